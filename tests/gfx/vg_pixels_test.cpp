// The vector core drawn through the GL back end, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "gfx/vg_backend.hpp"
#include "gl_harness.hpp"
#include "vg/vg.hpp"

namespace quorvex::gfx {
namespace {

using test::color_near;
using test::partly_covered;
using test::Pixels;
using test::Rgba;

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

class VgPixelTest : public test::GlTest {
 protected:
  VgPixelTest() : GlTest(200, 200) {}

  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    auto backend = create_vg_backend(device(), vg_flags::Antialias | vg_flags::StencilStrokes);
    ASSERT_TRUE(backend);
    backend_ = backend.get();
    vg_ = vg::Context::create(std::move(backend), true);
    ASSERT_TRUE(vg_) << device().last_error();
  }

  void TearDown() override {
    vg_.reset();
    GlTest::TearDown();
  }

  // One pass on the target cleared to `clear`, one vector frame drawn by `paint`.
  Pixels const& render(std::function<void(vg::Context&)> const& paint, float const clear[4] = nullptr) {
    float none[4] = {0, 0, 0, 0};
    clear = clear ? clear : none;
    EXPECT_TRUE(begin_target_pass(clear[0], clear[1], clear[2], clear[3]));
    vg_->begin_frame(float(width_), float(height_), 1.0f);
    paint(*vg_);
    vg_->end_frame();
    device().end_pass();
    device().commit();
    return read_target();
  }

  // Along a row from inside a shape to outside it: full coverage, then at least one partly
  // covered pixel, then nothing; alpha never rises on the way out.
  ::testing::AssertionResult soft_edge(Pixels const& px, int y, int x_in, int x_out) {
    int step = x_out > x_in ? 1 : -1;
    if (px.at(x_in, y).a != 255) return ::testing::AssertionFailure() << "inside pixel " << px.at(x_in, y);
    if (px.at(x_out, y).a != 0) return ::testing::AssertionFailure() << "outside pixel " << px.at(x_out, y);
    bool partial = false;
    for (int x = x_in; x != x_out; x += step) {
      if (px.at(x + step, y).a > px.at(x, y).a) return ::testing::AssertionFailure() << "alpha rises at x " << x + step;
      partial = partial || partly_covered(px, x, y);
    }
    if (!partial) return ::testing::AssertionFailure() << "hard edge: no partly covered pixel on row " << y;
    return ::testing::AssertionSuccess();
  }

  VgBackend* backend_ = nullptr;
  std::unique_ptr<vg::Context> vg_;
};

TEST_F(VgPixelTest, ConvexRoundedRectDrawsWithoutTheStencilAndSoftEdges) {
  auto const& px = render([](vg::Context& c) {
    c.begin_path();
    c.rounded_rect(20.3f, 40.3f, 160, 100, 30);
    c.set_fill_color(vg::rgba(255, 0, 0));
    c.fill();
  });
  EXPECT_EQ(backend_->last_flush().convex_fills, 1u);
  EXPECT_EQ(backend_->last_flush().convex_fringes, 1u);
  EXPECT_EQ(backend_->last_flush().stencil_fills, 0u);
  EXPECT_TRUE(color_near(px, 100, 90, kRed, 0));
  EXPECT_TRUE(color_near(px, 25, 90, kRed, 0));      // straight left edge, inside
  EXPECT_TRUE(color_near(px, 25, 45, kClear, 0));    // cut away by the top-left corner
  EXPECT_TRUE(color_near(px, 175, 135, kClear, 0));  // and the bottom-right one
  EXPECT_TRUE(color_near(px, 100, 30, kClear, 0));
  EXPECT_TRUE(soft_edge(px, 90, 30, 10));
  EXPECT_TRUE(soft_edge(px, 90, 170, 190));
}

TEST_F(VgPixelTest, ConcaveStarFillsItsCentreUnderTheNonzeroRule) {
  // A pentagram drawn in one stroke: its centre is wound twice, so it stays filled under
  // nonzero (an even-odd fill would leave a hole).
  auto const& px = render([](vg::Context& c) {
    c.begin_path();
    for (int i = 0; i < 5; ++i) {
      float a = -float(M_PI) / 2 + float(i) * 4 * float(M_PI) / 5;
      float x = 100 + 90 * std::cos(a), y = 105 + 90 * std::sin(a);
      if (i == 0)
        c.move_to(x, y);
      else
        c.line_to(x, y);
    }
    c.close_path();
    c.set_fill_color(vg::rgba(0, 0, 255));
    c.fill();
  });
  EXPECT_GE(backend_->last_flush().stencil_fills, 1u);
  EXPECT_EQ(backend_->last_flush().cover_quads, 1u);
  EXPECT_EQ(backend_->last_flush().convex_fills, 0u);
  EXPECT_TRUE(color_near(px, 100, 105, kBlue, 0));   // the doubly wound centre
  EXPECT_TRUE(color_near(px, 100, 30, kBlue, 0));    // the top point
  EXPECT_TRUE(color_near(px, 40, 60, kClear, 0));    // between two points
  EXPECT_TRUE(color_near(px, 100, 185, kClear, 0));  // below, between the lower points
  EXPECT_TRUE(soft_edge(px, 105, 100, 199));
}

TEST_F(VgPixelTest, RingWithAHoleLeavesTheHoleEmpty) {
  auto const& px = render([](vg::Context& c) {
    c.begin_path();
    c.circle(100, 100, 60.3f);
    c.circle(100, 100, 30.3f);
    c.path_winding(vg::Solidity::Hole);
    c.set_fill_color(vg::rgba(0, 255, 0));
    c.fill();
  });
  EXPECT_EQ(backend_->last_flush().stencil_fills, 2u);
  EXPECT_TRUE(color_near(px, 100, 100, kClear, 0));
  EXPECT_TRUE(color_near(px, 145, 100, kGreen, 0));
  EXPECT_TRUE(color_near(px, 100, 55, kGreen, 0));
  EXPECT_TRUE(color_near(px, 190, 100, kClear, 0));
  EXPECT_TRUE(soft_edge(px, 100, 140, 120)) << "inner edge";
  EXPECT_TRUE(soft_edge(px, 100, 150, 170)) << "outer edge";
}

struct CapCase {
  vg::LineCap cap;
  bool beyond_end;  // (end + 5, y): inside a square or round cap, not a butt
  bool off_corner;  // (end + 7, y + 8): inside only a square cap
};

TEST_F(VgPixelTest, StrokeCapsExtendAsTheirShape) {
  CapCase const cases[] = {
      {vg::LineCap::Butt, false, false},
      {vg::LineCap::Square, true, true},
      {vg::LineCap::Round, true, false},
  };
  auto const& px = render([&](vg::Context& c) {
    c.set_stroke_width(20);
    c.set_stroke_color(vg::rgba(255, 255, 255));
    for (int i = 0; i < 3; ++i) {
      float y = 40.5f + 60.0f * float(i);  // long edges half across pixel rows
      c.set_line_cap(cases[i].cap);
      c.begin_path();
      c.move_to(50, y);
      c.line_to(150, y);
      c.stroke();
    }
  });
  EXPECT_EQ(backend_->last_flush().stroke_draws, 9u) << "three passes for each of three strokes";
  for (int i = 0; i < 3; ++i) {
    int y = 40 + 60 * i;
    SCOPED_TRACE(int(cases[i].cap));
    EXPECT_TRUE(color_near(px, 100, y, kWhite, 0));
    EXPECT_TRUE(color_near(px, 100, y + 15, kClear, 0));
    EXPECT_TRUE(color_near(px, 155, y, cases[i].beyond_end ? kWhite : kClear, 0));
    EXPECT_TRUE(color_near(px, 44, y, cases[i].beyond_end ? kWhite : kClear, 0));
    EXPECT_TRUE(color_near(px, 157, y + 8, cases[i].off_corner ? kWhite : kClear, 0));
    EXPECT_TRUE(partly_covered(px, 100, y + 10)) << "the stroke's long edges are antialiased";
    EXPECT_TRUE(partly_covered(px, 100, y - 10));
  }
}

struct JoinCase {
  vg::LineJoin join;
  Rgba at_42;  // (100, 42): 8 above the apex
  Rgba at_36;  // (100, 36): 14 above it
};

TEST_F(VgPixelTest, StrokeJoinsShapeTheCorner) {
  // A V with its apex at (100, 50): the outer corner of a miter reaches 19.4 above the
  // apex, a round join 10, and a bevel cuts it off 5.1 above.
  JoinCase const cases[] = {
      {vg::LineJoin::Miter, kWhite, kWhite},
      {vg::LineJoin::Round, kWhite, kClear},
      {vg::LineJoin::Bevel, kClear, kClear},
  };
  for (JoinCase const& jc : cases) {
    SCOPED_TRACE(int(jc.join));
    auto const& px = render([&](vg::Context& c) {
      c.set_stroke_width(20);
      c.set_line_join(jc.join);
      c.set_line_cap(vg::LineCap::Butt);
      c.set_stroke_color(vg::rgba(255, 255, 255));
      c.begin_path();
      c.move_to(40, 150);
      c.line_to(100, 50);
      c.line_to(160, 150);
      c.stroke();
    });
    EXPECT_TRUE(color_near(px, 100, 42, jc.at_42, 8));
    EXPECT_TRUE(color_near(px, 100, 36, jc.at_36, 8));
    EXPECT_TRUE(color_near(px, 100, 55, kWhite, 0));
    EXPECT_TRUE(color_near(px, 100, 100, kClear, 0));
    keep_image(std::to_string(int(jc.join)), px);
  }
}

TEST_F(VgPixelTest, LinearAndRadialGradientsInterpolate) {
  auto const& px = render([](vg::Context& c) {
    c.begin_path();
    c.rect(0, 0, 200, 50);
    c.set_fill_paint(vg::linear_gradient(0, 0, 200, 0, vg::rgba(255, 0, 0), vg::rgba(0, 0, 255)));
    c.fill();
    c.begin_path();
    c.rect(50, 100, 100, 100);
    c.set_fill_paint(vg::radial_gradient(100, 150, 10, 40, vg::rgba(255, 255, 255), vg::rgba(0, 0, 0)));
    c.fill();
  });
  // Linear: t = x / 200 at the pixel centre.
  for (int x : {10, 60, 100, 150, 190}) {
    float t = (float(x) + 0.5f) / 200.0f;
    Rgba expected{uint8_t(std::lround(255 * (1 - t))), 0, uint8_t(std::lround(255 * t)), 255};
    EXPECT_TRUE(color_near(px, x, 25, expected, 3));
  }
  // Radial: white up to radius 10, black from 40, linear between.
  EXPECT_TRUE(color_near(px, 100, 150, kWhite, 0));
  EXPECT_TRUE(color_near(px, 52, 102, {0, 0, 0, 255}, 0));
  auto radial = [](int x, int y) {
    float d = std::hypot(float(x) + 0.5f - 100, float(y) + 0.5f - 150);
    float t = std::clamp((d - 10) / 30, 0.0f, 1.0f);
    uint8_t g = uint8_t(std::lround(255 * (1 - t)));
    return Rgba{g, g, g, 255};
  };
  for (auto [x, y] : {std::pair{125, 150}, {100, 125}, {80, 130}, {110, 170}})
    EXPECT_TRUE(color_near(px, x, y, radial(x, y), 3)) << x << ", " << y;
}

TEST_F(VgPixelTest, ImagePatternMapsTexelsOntoTheShape) {
  // 2 x 2: red, green / blue, white; nearest filtering spreads each over a 40 x 40 quadrant.
  uint8_t const texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto const& px = render([&](vg::Context& c) {
    int img = c.create_image_rgba(2, 2, vg::ImageFlags::Nearest, texels);
    ASSERT_GT(img, 0);
    c.begin_path();
    c.rect(40, 40, 80, 80);
    c.set_fill_paint(vg::image_pattern(40, 40, 80, 80, 0, img, 1.0f));
    c.fill();
    // Alpha image: coverage times the pattern's colour (white at half alpha).
    uint8_t const mask[] = {255, 0, 0, 255};
    int alpha = c.create_image_alpha(2, 2, vg::ImageFlags::Nearest, mask);
    c.begin_path();
    c.rect(140, 140, 40, 40);
    c.set_fill_paint(vg::image_pattern(140, 140, 40, 40, 0, alpha, 0.5f));
    c.fill();
  });
  EXPECT_TRUE(color_near(px, 60, 60, kRed, 0));
  EXPECT_TRUE(color_near(px, 100, 60, kGreen, 0));
  EXPECT_TRUE(color_near(px, 60, 100, kBlue, 0));
  EXPECT_TRUE(color_near(px, 100, 100, kWhite, 0));
  EXPECT_TRUE(color_near(px, 130, 100, kClear, 0));
  EXPECT_TRUE(color_near(px, 150, 150, {128, 128, 128, 128}, 1));
  EXPECT_TRUE(color_near(px, 170, 150, kClear, 0));
  EXPECT_TRUE(color_near(px, 170, 170, {128, 128, 128, 128}, 1));
}

TEST_F(VgPixelTest, ScissorClipsTheFill) {
  auto const& px = render([](vg::Context& c) {
    c.scissor(50, 50, 100, 100);
    c.intersect_scissor(0, 0, 120, 200);  // leaves 50..120 x 50..150
    c.begin_path();
    c.rect(0, 0, 200, 200);
    c.set_fill_color(vg::rgba(0, 255, 0));
    c.fill();
  });
  EXPECT_TRUE(color_near(px, 100, 100, kGreen, 0));
  EXPECT_TRUE(color_near(px, 52, 52, kGreen, 0));
  EXPECT_TRUE(color_near(px, 40, 100, kClear, 0));
  EXPECT_TRUE(color_near(px, 130, 100, kClear, 0));
  EXPECT_TRUE(color_near(px, 100, 160, kClear, 0));
  EXPECT_TRUE(color_near(px, 100, 40, kClear, 0));
}

TEST_F(VgPixelTest, TranslucentFillsBlendOverWhatIsThere) {
  float const blue[4] = {0, 0, 1, 1};
  auto const& px = render(
      [](vg::Context& c) {
        c.begin_path();
        c.rect(0, 0, 100, 100);
        c.set_fill_color(vg::rgba(255, 0, 0, 128));
        c.fill();
        c.set_global_alpha(0.5f);
        c.begin_path();
        c.rect(100, 0, 100, 100);
        c.set_fill_color(vg::rgba(255, 0, 0));
        c.fill();
        // Two overlapping translucent strokes with the stencil: the overlap is blended once.
        c.set_global_alpha(1.0f);
        c.set_stroke_width(10);
        c.set_stroke_color(vg::rgba(255, 255, 255, 128));
        c.begin_path();
        c.move_to(20, 150);
        c.line_to(180, 150);
        c.line_to(180, 180);
        c.line_to(100, 120);
        c.stroke();
      },
      blue);
  Rgba half{128, 0, 127, 255};
  EXPECT_TRUE(color_near(px, 50, 50, half, 2));
  EXPECT_TRUE(color_near(px, 150, 50, half, 2));
  EXPECT_TRUE(color_near(px, 50, 150, {128, 128, 255, 255}, 2));
  // Where the last segment crosses the first one, the colour is the same as elsewhere.
  Rgba crossing = px.at(140, 150);
  EXPECT_TRUE(color_near(px, 140, 150, {128, 128, 255, 255}, 2)) << crossing;
}

TEST_F(VgPixelTest, SeveralVectorFramesShareOneGpuFrame) {
  ASSERT_TRUE(begin_target_pass());
  vg_->begin_frame(200, 200, 1);
  vg_->begin_path();
  vg_->rect(10, 10, 80, 80);
  vg_->set_fill_color(vg::rgba(255, 0, 0));
  vg_->fill();
  vg_->end_frame();
  VgFlushStats first = backend_->last_flush();

  vg_->begin_frame(200, 200, 1);
  vg_->begin_path();
  vg_->circle(150, 150, 40);
  vg_->set_fill_color(vg::rgba(0, 0, 255));
  vg_->fill();
  vg_->end_frame();
  VgFlushStats second = backend_->last_flush();
  device().end_pass();

  EXPECT_EQ(first.vertex_offset, 0);
  EXPECT_GE(second.vertex_offset, int64_t(first.vertices * sizeof(vg::Vertex)))
      << "the second frame's vertices must not overwrite the first's";
  auto const& px = read_target();
  EXPECT_TRUE(color_near(px, 50, 50, kRed, 0));
  EXPECT_TRUE(color_near(px, 150, 150, kBlue, 0));
  device().commit();

  // The next GPU frame starts the buffer over.
  render([](vg::Context& c) {
    c.begin_path();
    c.rect(0, 0, 10, 10);
    c.fill();
  });
  EXPECT_EQ(backend_->last_flush().vertex_offset, 0);
}

TEST_F(VgPixelTest, TextureUpdatesReachTheGpuBeforeTheDrawsThatFollow) {
  std::vector<uint8_t> red(4 * 4 * 4), blue(4 * 4 * 4);
  for (size_t i = 0; i < red.size(); i += 4) {
    red[i] = red[i + 3] = 255;
    blue[i + 2] = blue[i + 3] = 255;
  }
  int img = 0;
  ASSERT_TRUE(begin_target_pass());
  // Frame 1: made empty, filled red by an update, drawn on the left.
  vg_->begin_frame(200, 200, 1);
  img = vg_->create_image_rgba(4, 4, vg::ImageFlags::Nearest, nullptr);
  ASSERT_GT(img, 0);
  ASSERT_TRUE(vg_->update_image(img, red.data()));
  vg_->begin_path();
  vg_->rect(0, 0, 100, 100);
  vg_->set_fill_paint(vg::image_pattern(0, 0, 100, 100, 0, img, 1));
  vg_->fill();
  vg_->end_frame();
  // Frame 2 in the same pass: the bottom half turned blue, drawn on the right. The left
  // copy keeps what it was drawn with.
  vg_->begin_frame(200, 200, 1);
  ASSERT_TRUE(vg_->update_image_region(img, 0, 2, 4, 2, blue.data()));
  vg_->begin_path();
  vg_->rect(100, 0, 100, 100);
  vg_->set_fill_paint(vg::image_pattern(100, 0, 100, 100, 0, img, 1));
  vg_->fill();
  vg_->end_frame();
  device().end_pass();
  auto const& px = read_target();
  EXPECT_TRUE(color_near(px, 50, 20, kRed, 0));
  EXPECT_TRUE(color_near(px, 50, 80, kRed, 0));
  EXPECT_TRUE(color_near(px, 150, 20, kRed, 0));
  EXPECT_TRUE(color_near(px, 150, 80, kBlue, 0));
}

// A frame needs one uniform block per fill (two for stencilled fills and strokes): 2,500 fills
// take several times what the device's default uniform ring holds. Every one of them must
// reach the target, for each kind of draw.
TEST_F(VgPixelTest, AFrameNeedingMoreUniformsThanTheRingHoldsDrawsEveryFill) {
  enum class Shape { ConvexFill, StencilFill, Stroke };
  constexpr int kCells = 50, kCell = 4;  // a 50 x 50 grid of 4 px cells covers the target
  auto cell_color = [](int i) { return Rgba{uint8_t(i % kCells * 5), uint8_t(i / kCells * 5), 200, 255}; };
  for (Shape shape : {Shape::ConvexFill, Shape::StencilFill, Shape::Stroke}) {
    SCOPED_TRACE(int(shape));
    auto const& px = render([&](vg::Context& c) {
      for (int i = 0; i < kCells * kCells; ++i) {
        float const x = float(i % kCells * kCell), y = float(i / kCells * kCell);
        Rgba const k = cell_color(i);
        c.begin_path();
        if (shape == Shape::Stroke) {
          c.move_to(x, y + 1.5f);
          c.line_to(x + 3, y + 1.5f);
          c.set_stroke_width(3);
          c.set_stroke_color(vg::rgba(k.r, k.g, k.b));
          c.stroke();
          continue;
        }
        c.rect(x, y, 3, 3);
        if (shape == Shape::StencilFill) c.rect(x + 1, y + 1, 1, 1);  // two sub-paths go through the stencil
        c.set_fill_color(vg::rgba(k.r, k.g, k.b));
        c.fill();
      }
    });
    int wrong = 0;
    for (int i = 0; i < kCells * kCells; ++i) {
      int const x = i % kCells * kCell + 1, y = i / kCells * kCell + 1;
      if (!color_near(px, x, y, cell_color(i), 2)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(color_near(px, 1, 1, cell_color(0), 2));                        // the first fill
    EXPECT_TRUE(color_near(px, 197, 197, cell_color(kCells * kCells - 1), 2));  // the last
  }
}

}  // namespace
}  // namespace quorvex::gfx
