/*
 * Checks the behaviour that Painter supplies itself, on top of the operations a back end must
 * implement, without needing a graphics context. A test calls one of the default methods on a
 * RecordingPainter, the default forwards to a pure operation, and the test inspects what was
 * appended to the calls list. That shows how gradients, rings and image handles are reduced to
 * simpler calls, and which inputs lead to no call. The last tests exercise the path helpers
 * directly: one builds the flat float array for a rounded rectangle, the other reads such an array
 * back command by command.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "framework/render/image_registry.hpp"
#include "quorvex/painter.hpp"

namespace {

using namespace quorvex;

// Implements every pure operation by recording its name and the arguments the defaults pass on.
class RecordingPainter : public Painter {
 public:
  // The overrides fill this by position in braces, so the order of the first four fields matters.
  // Fields that an operation does not set stay at their defaults.
  struct Call {
    std::string op;
    Rect rect;
    // The layout depends on the operation: angle then four corner radii for a linear gradient,
    // four corner radii then centre and size for a radial one, radius then width for a rounded
    // stroke.
    std::vector<float> floats;
    std::vector<Color> colors;
    PathPaint paint;
    std::vector<float> path;
    uint32_t id = 0;
  };
  // Kept in call order, so an empty list means no recording override was reached.
  std::vector<Call> calls;

  void begin_frame(int, int, float) override { calls.push_back({"begin_frame"}); }
  void end_frame() override { calls.push_back({"end_frame"}); }
  void fill_rect(Rect const& r, Color) override { calls.push_back({"fill_rect", r}); }
  void stroke_rect(Rect const& r, Color, float) override { calls.push_back({"stroke_rect", r}); }
  void stroke_line(float, float, float, float, Color, float) override { calls.push_back({"stroke_line"}); }
  void fill_circle(float, float, float, Color) override { calls.push_back({"fill_circle"}); }
  void stroke_arc(float, float, float, float, float, Color, float) override { calls.push_back({"stroke_arc"}); }
  void fill_rounded_rect(Rect const& r, float, Color) override { calls.push_back({"fill_rounded_rect", r}); }
  void stroke_rounded_rect(Rect const& r, float radius, Color c, float width) override {
    calls.push_back({"stroke_rounded_rect", r, {radius, width}, {c}});
  }
  void fill_rounded_rect_varying(Rect const& r, float, float, float, float, Color) override {
    calls.push_back({"fill_rounded_rect_varying", r});
  }
  void stroke_rounded_rect_varying(Rect const& r, float, float, float, float, Color, float) override {
    calls.push_back({"stroke_rounded_rect_varying", r});
  }
  void fill_linear_gradient_rect(Rect const& r, float angle, Color from, Color to, float tl, float tr, float br,
                                 float bl) override {
    calls.push_back({"fill_linear_gradient_rect", r, {angle, tl, tr, br, bl}, {from, to}});
  }
  void fill_radial_gradient_rect(Rect const& r, Color inner, Color outer, float tl, float tr, float br, float bl,
                                 float cx, float cy, float size) override {
    calls.push_back({"fill_radial_gradient_rect", r, {tl, tr, br, bl, cx, cy, size}, {inner, outer}});
  }
  void fill_path(float const* path, size_t count, PathPaint const& paint) override {
    Call c{"fill_path"};
    c.paint = paint;
    // Copied because the caller's array need not outlive the call, while the tests read the path
    // afterwards.
    c.path.assign(path, path + count);
    calls.push_back(c);
  }
  void fill_box_shadow(Rect const& r, float, Color, float, float, float, float, bool) override {
    calls.push_back({"fill_box_shadow", r});
  }
  // The font, text, clip and alpha overrides record nothing, so the calls list cannot show whether
  // a default used them.
  uint32_t resolve_font(std::string_view, int, int, bool) override { return 0; }
  int measure_text(uint32_t, std::string_view) override { return 0; }
  TextMetrics text_metrics(uint32_t) override { return {}; }
  void draw_text(uint32_t, Point const&, std::string_view, Color) override {}
  Size measure_text_box(uint32_t, std::string_view, float, float, float) override { return {}; }
  void draw_text_box(uint32_t, float, float, std::string_view, Color, float, float, float, TextAlign) override {}
  uint32_t load_image(std::string_view) override { return 0; }
  Size image_size(uint32_t) override { return {}; }
  // Overriding this overload hides the base class's other draw_image forms, so the
  // using-declaration below is needed for tests to call the one taking an ImageHandle. Only the
  // destination and the image id are recorded, not the source rectangle.
  void draw_image(uint32_t image, Rect const& dst, Rect const&) override {
    Call c{"draw_image", dst};
    c.id = image;
    calls.push_back(c);
  }
  using Painter::draw_image;
  void push_clip(Rect const&) override {}
  void pop_clip() override {}
  void push_alpha(float) override {}
  void pop_alpha() override {}
};

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// Keeps the order and offsets exactly as given, so tests can pass positions outside 0 to 1 and see
// how the painter treats them.
std::vector<Painter::GradientStop> stops(std::initializer_list<std::pair<float, Color>> list) {
  std::vector<Painter::GradientStop> out;
  for (auto [o, c] : list) out.push_back({o, c});
  return out;
}

TEST(PainterDefaults, LinearGradientWithOneOrTwoStopsUsesTheTwoColourForm) {
  RecordingPainter p;
  Rect r{10, 20, 100, 50};
  auto one = stops({{0.3f, kRed}});
  p.fill_linear_gradient_rect_n(r, 45, one.data(), one.size(), 1, 2, 3, 4);
  auto two = stops({{0.0f, kRed}, {1.0f, kBlue}});
  p.fill_linear_gradient_rect_n(r, 45, two.data(), two.size(), 1, 2, 3, 4);
  // Asserting the count first ends the test before an index could run past the list.
  ASSERT_EQ(p.calls.size(), 2u);
  EXPECT_EQ(p.calls[0].op, "fill_linear_gradient_rect");
  // A single stop supplies both end colours, and its offset of 0.3 has no effect.
  EXPECT_EQ(p.calls[0].colors, (std::vector<Color>{kRed, kRed}));
  EXPECT_EQ(p.calls[0].floats, (std::vector<float>{45, 1, 2, 3, 4}));
  EXPECT_EQ(p.calls[1].colors, (std::vector<Color>{kRed, kBlue}));
}

// Two stops with positions inside the line keep them: a path paint with both offsets.
TEST(PainterDefaults, LinearGradientWithTwoPlacedStopsBuildsAPathPaint) {
  RecordingPainter p;
  auto two = stops({{0.2f, kRed}, {0.8f, kBlue}});
  p.fill_linear_gradient_rect_n(Rect{0, 0, 200, 100}, 90, two.data(), two.size(), 0, 0, 0, 0);
  // The two-colour form has no parameter for offsets, so going through it would lose 0.2 and 0.8.
  ASSERT_EQ(p.calls.size(), 1u);
  PathPaint const& paint = p.calls[0].paint;
  EXPECT_EQ(paint.kind, 1);
  EXPECT_EQ(paint.stop_count, 2);
  EXPECT_FLOAT_EQ(paint.stop_offsets[0], 0.2f);
  EXPECT_FLOAT_EQ(paint.stop_offsets[1], 0.8f);
}

TEST(PainterDefaults, LinearGradientWithManyStopsBuildsAPathPaint) {
  RecordingPainter p;
  std::vector<Painter::GradientStop> nine;
  // The offsets are -0.5, then 0.125 to 0.875 in steps of one eighth, then 1.5. The red channel
  // holds the index of the stop, so a surviving colour tells which stop it came from.
  for (int i = 0; i < 9; ++i) nine.push_back({i == 0 ? -0.5f : i == 8 ? 1.5f : i / 8.0f, Color{uint8_t(i), 0, 0, 255}});
  p.fill_linear_gradient_rect_n(Rect{0, 0, 200, 100}, 90, nine.data(), nine.size(), 0, 0, 0, 0);
  ASSERT_EQ(p.calls.size(), 1u);
  PathPaint const& paint = p.calls[0].paint;
  EXPECT_EQ(paint.kind, 1);
  EXPECT_EQ(paint.stop_count, 8);          // the ninth stop is dropped
  EXPECT_EQ(paint.stop_offsets[0], 0.0f);  // clamped from -0.5
  // Index 7 in the last slot shows that the first eight stops are kept as they are, rather than
  // the ninth replacing the eighth.
  EXPECT_EQ(paint.stop_colors[7].r, 7);
  // 90 degrees runs from the left edge to the right edge through the centre.
  EXPECT_NEAR(paint.x0, 0, 1e-3);
  EXPECT_NEAR(paint.y0, 50, 1e-3);
  EXPECT_NEAR(paint.x1, 200, 1e-3);
  EXPECT_NEAR(paint.y1, 50, 1e-3);
  EXPECT_EQ(p.calls[0].path.size(), 16u);  // plain rectangle outline: move, four lines, close

  // The middle offset of 1.5 is clamped to 1. The same painter is reused, so this result is the
  // second call.
  auto three = stops({{0, kRed}, {1.5f, kGreen}, {1, kBlue}});
  p.fill_linear_gradient_rect_n(Rect{0, 0, 200, 100}, 0, three.data(), three.size(), 0, 0, 0, 0);
  PathPaint const& up = p.calls[1].paint;
  EXPECT_EQ(up.stop_offsets[1], 1.0f);
  // 0 degrees runs from the bottom edge to the top edge.
  EXPECT_NEAR(up.x0, 100, 1e-3);
  // y grows downwards, so the start at y = 100 is the bottom edge of the rectangle.
  EXPECT_NEAR(up.y0, 100, 1e-3);
  EXPECT_NEAR(up.y1, 0, 1e-3);
}

TEST(PainterDefaults, GradientGuardsDrawNothing) {
  RecordingPainter p;
  auto three = stops({{0, kRed}, {0.5f, kGreen}, {1, kBlue}});
  // Each call breaks one condition: zero width, a null stop array, a negative height and a count
  // of zero. Three stops are used so that the multi-stop route is the one being guarded.
  p.fill_linear_gradient_rect_n(Rect{0, 0, 0, 10}, 0, three.data(), 3, 0, 0, 0, 0);
  p.fill_linear_gradient_rect_n(Rect{0, 0, 10, 10}, 0, nullptr, 3, 0, 0, 0, 0);
  p.fill_radial_gradient_rect_n(Rect{0, 0, 10, -1}, three.data(), 3, 0, 0, 0, 0, 50, 50, 100, 0, 0);
  p.fill_radial_gradient_rect_n(Rect{0, 0, 10, 10}, three.data(), 0, 0, 0, 0, 0, 50, 50, 100, 0, 0);
  EXPECT_TRUE(p.calls.empty());
}

// The first two case values are radii as percentages of the 200 by 100 box: 50 and 25 give 100 and
// 25 pixels. If just one is set, the other axis still gets a radius, here half its side. With
// neither, the size is a percentage of the distance from the centre to a corner, kept between 1
// and 100.
TEST(PainterDefaults, RadialGradientRadii) {
  struct Case {
    float rx_pct, ry_pct, size;
    float want_r1, want_ry;
  };
  auto three = stops({{0, kRed}, {0.5f, kGreen}, {1, kBlue}});
  // The distance from the centre (100, 50) to a corner, about 111.8. A size of 50 therefore gives
  // about 55.9, 0.5 is raised to 1 percent and gives about 1.118, and 150 is held at the full
  // distance.
  float corner = std::sqrt(100.0f * 100 + 50.0f * 50);
  for (Case c : {Case{50, 0, 100, 100, 50}, Case{50, 25, 100, 100, 25}, Case{0, 50, 100, 100, 50},
                 Case{50, 100, 100, 100, 0} /* equal radii store ry 0 */, Case{0, 0, 100, corner, 0},
                 Case{0, 0, 0.5f, corner * 0.01f, 0}, Case{0, 0, 50, corner * 0.5f, 0}, Case{0, 0, 150, corner, 0}}) {
    // A fresh painter for each case keeps calls[0] tied to the case being checked.
    RecordingPainter p;
    p.fill_radial_gradient_rect_n(Rect{0, 0, 200, 100}, three.data(), 3, 0, 0, 0, 0, 50, 50, c.size, c.rx_pct,
                                  c.ry_pct);
    ASSERT_EQ(p.calls.size(), 1u);
    PathPaint const& paint = p.calls[0].paint;
    EXPECT_EQ(paint.kind, 2);
    EXPECT_FLOAT_EQ(paint.x0, 100);
    EXPECT_FLOAT_EQ(paint.y0, 50);
    EXPECT_NEAR(paint.r1, c.want_r1, 1e-3) << c.rx_pct << " " << c.ry_pct << " " << c.size;
    EXPECT_NEAR(paint.ry, c.want_ry, 1e-3) << c.rx_pct << " " << c.ry_pct << " " << c.size;
  }
}

TEST(PainterDefaults, RadialGradientWithTwoStopsUsesInnerAndLastColour) {
  RecordingPainter p;
  auto two = stops({{0, kRed}, {1, kBlue}});
  p.fill_radial_gradient_rect_n(Rect{0, 0, 10, 10}, two.data(), 2, 1, 1, 1, 1, 30, 40, 80, 50, 50);
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].op, "fill_radial_gradient_rect");
  EXPECT_EQ(p.calls[0].colors, (std::vector<Color>{kRed, kBlue}));
  // Corner radii, centre and size pass through unchanged. The two-colour form takes no radius
  // percentages, so the final 50, 50 of the call do not show up here.
  EXPECT_EQ(p.calls[0].floats, (std::vector<float>{1, 1, 1, 1, 30, 40, 80}));
}

TEST(PainterDefaults, RingStrokesInsideAndZeroThicknessDrawsNothing) {
  RecordingPainter p;
  // Zero and negative thickness are both tried, so the guard has to cover more than equality with
  // zero.
  p.fill_rounded_rect_ring(Rect{0, 0, 10, 10}, 3, 0, kRed);
  p.fill_rounded_rect_ring(Rect{0, 0, 10, 10}, 3, -1, kRed);
  EXPECT_TRUE(p.calls.empty());
  p.fill_rounded_rect_ring(Rect{0, 0, 10, 10}, 3, 2, kRed);
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].op, "stroke_rounded_rect");
  // The radius stays 3 and the ring's thickness becomes the stroke width of 2.
  EXPECT_EQ(p.calls[0].floats, (std::vector<float>{3, 2}));
}

// A back end that does not override these operations gets a plain refusal: false for the font,
// image id 0, and no drawing. The null pointers are acceptable only because the defaults do not
// read them.
TEST(PainterDefaults, OptionalOperationsDoNothing) {
  RecordingPainter p;
  EXPECT_FALSE(p.register_font_face("x", 400, false, "data"));
  EXPECT_EQ(p.create_image_rgba(2, 2, nullptr), 0u);
  p.update_image_rgba(1, nullptr);
  p.delete_image(1);
  p.fill_linear_stripes_rect(Rect{0, 0, 5, 5}, 45, kRed, 4, 0, 0, 0, 0);
  p.fill_grid_rect(Rect{0, 0, 5, 5}, kRed, 4, 1, 0, 0, 0, 0);
  p.stroke_path(nullptr, 0, PathPaint{}, 1, LineCap::Butt, LineJoin::Miter);
  p.draw_native_image(1, 2, 2, true, Rect{});
  p.push_transform(Mat2x3{});
  p.pop_transform();
  EXPECT_TRUE(p.calls.empty());
}

TEST(PainterDefaults, DrawImageThroughHandle) {
  RecordingPainter p;
  p.draw_image(ImageHandle{}, Rect{0, 0, 4, 4}, Rect{});
  EXPECT_TRUE(p.calls.empty());  // an empty handle draws and records nothing

  struct MakesImages : RecordingPainter {
    // The fixed id 77 can be followed from the registry through the handle to the recorded draw
    // call.
    uint32_t create_image_rgba(int, int, uint8_t const*) override { return 77; }
  } maker;
  auto registry = detail::ImageRegistry::create();
  // The registry is bound to the painter that creates images and to the current thread before an
  // image is requested. Drawing then goes through p, a separate painter that only records.
  registry->bind(&maker, std::this_thread::get_id());
  // Four bytes per pixel for a 4 by 4 image, 64 in all.
  std::vector<uint8_t> const pixels(4 * 4 * 4, 0);
  ImageHandle handle = registry->create_image(4, 4, pixels);
  EXPECT_TRUE(handle.is_valid());
  p.draw_image(handle, Rect{1, 2, 3, 4}, Rect{});
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].id, 77u);

  registry.reset();  // the renderer is gone: the handle is no longer valid
  EXPECT_FALSE(handle.is_valid());
  EXPECT_EQ(handle.backend_id(), 0u);
  // The handle outlives the registry, so drawing with it has to be harmless: its id is now 0 and
  // the call count stays at 1.
  p.draw_image(handle, Rect{1, 2, 3, 4}, Rect{});
  EXPECT_EQ(p.calls.size(), 1u);
}

TEST(PainterDefaults, DefaultPathPaintIsZeroWithOpaqueBlackStops) {
  PathPaint paint;
  EXPECT_EQ(paint.kind, 0);
  EXPECT_EQ(paint.stop_count, 0);
  // Covers the whole array although stop_count is 0, so entries that nobody has filled are known
  // to be opaque black.
  for (Color c : paint.stop_colors) EXPECT_EQ(c, (Color{0, 0, 0, 255}));
  EXPECT_EQ(paint.r1, 0);
}

TEST(RoundedRectPath, PlainRectangleIsMoveFourLinesClose) {
  std::vector<float> path;
  // The arguments are x, y, width and height, so the right edge is 1 + 30 = 31 and the bottom 2 +
  // 40 = 42. The fourth line returns to the start before the close.
  detail::append_rounded_rect_path(path, 1, 2, 30, 40, 0, 0, 0, 0);
  EXPECT_EQ(path, (std::vector<float>{kPathMove, 1, 2, kPathLine, 31, 2, kPathLine, 31, 42, kPathLine, 1, 42, kPathLine,
                                      1, 2, kPathClose}));
}

TEST(RoundedRectPath, OversizedRadiiMeetInHalfCircles) {
  std::vector<float> path;
  // The radii are given as top-left, top-right, bottom-right, bottom-left. Three of them become
  // curves of 7 floats each, one opcode and three points, which add 21 to the 16 of the plain
  // outline.
  detail::append_rounded_rect_path(path, 0, 0, 100, 20, 50, 50, -3, 50);
  // Radii clamp to half the shorter side (10); a negative radius becomes 0 and adds no curve.
  ASSERT_EQ(path.size(), 16u + 3 * 7);
  EXPECT_EQ(path[0], kPathMove);
  EXPECT_EQ(path[1], 10);
  EXPECT_EQ(path[3], kPathLine);
  EXPECT_EQ(path[4], 90);  // R - tr
  EXPECT_EQ(path[6], kPathCubic);
  // The first control point lies 0.5522848 of the radius past the start of the curve, at about
  // 95.52. That factor is the usual one for approximating a quarter circle with a cubic.
  EXPECT_FLOAT_EQ(path[7], 90 + 10 * 0.5522848f);
  EXPECT_EQ(path[11], 100);  // the curve ends at (R, y + tr)
  EXPECT_EQ(path[12], 10);
  EXPECT_EQ(path.back(), kPathClose);
}

TEST(PathReader, StopsAtUnknownOpcodeOrTruncatedCommand) {
  struct Case {
    // Opcodes and coordinates share one float array, and that is why the expected opcodes are
    // floats too. A command is reported only if its coordinates are all present: the cubic needs
    // six and has four. Nothing after an unknown opcode is read, even a valid line, as its length
    // cannot be known.
    std::vector<float> path;
    std::vector<float> ops;
  };
  std::vector<Case> cases = {
      {{kPathMove, 0, 0, kPathLine, 1, 1, kPathClose}, {kPathMove, kPathLine, kPathClose}},
      {{kPathMove, 0, 0, kPathCubic, 1, 1, 2, 2}, {kPathMove}},  // cubic cut short
      {{kPathMove, 0, 0, 7.0f, kPathLine, 1, 1}, {kPathMove}},   // unknown opcode
      {{kPathMove, 0}, {}},
      {{}, {}},
      {{kPathClose, kPathClose}, {kPathClose, kPathClose}},
  };
  for (auto const& c : cases) {
    detail::PathReader reader(c.path.data(), c.path.size());
    std::vector<float> ops;
    detail::PathCommand cmd;
    while (reader.next(cmd)) ops.push_back(cmd.op);
    EXPECT_EQ(ops, c.ops);
    // Asking again after the end must not resume in the middle of a broken command.
    EXPECT_FALSE(reader.next(cmd));  // stays stopped
  }
}

}  // namespace
