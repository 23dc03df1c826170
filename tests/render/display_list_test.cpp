// Recording, replay, bounds and diff of display lists. A second DisplayListBuilder serves as the
// recording painter that replays are checked against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/render/display_list.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

std::vector<uint8_t> op_bytes(PaintOp const& op) { return {op.bytes, op.bytes + 32}; }

// A backing painter with fixed metrics: every text is 7 px per byte, ascent 12, descent 4.
class FixedMetrics : public DisplayListBuilder {
 public:
  int measure_text(uint32_t, std::string_view text) override { return int(text.size()) * 7; }
  TextMetrics text_metrics(uint32_t) override { return {12.0f, 4.0f, 18.0f}; }
  Size measure_text_box(uint32_t, std::string_view text, float, float, float) override {
    return {int(text.size()) * 7, 18};
  }
};

// Records one of every op kind through the public interface.
void record_every_kind(Painter& p) {
  Color const c{10, 20, 30, 255};
  p.fill_rect({1, 2, 3, 4}, c);
  p.stroke_rect({1, 2, 3, 4}, c, 1.5f);
  p.stroke_line(1, 2, 3, 4, c, 2);
  p.fill_circle(5, 6, 7, c);
  p.stroke_arc(5, 6, 7, 0, 90, c, 1);
  p.fill_rounded_rect({0, 0, 20, 20}, 4, c);
  p.stroke_rounded_rect({0, 0, 20, 20}, 4, c, 1);
  p.fill_rounded_rect_varying({0, 0, 20, 20}, 1, 2, 3, 4, c);
  p.stroke_rounded_rect_varying({0, 0, 20, 20}, 1, 2, 3, 4, c, 2);
  p.fill_linear_gradient_rect({0, 0, 50, 50}, 45, c, Color{1, 2, 3, 4}, 1, 2, 3, 4);
  p.fill_radial_gradient_rect({0, 0, 50, 50}, c, Color{1, 2, 3, 4}, 1, 2, 3, 4, 30, 70, 50);
  p.fill_linear_stripes_rect({0, 0, 50, 50}, 45, c, 8, 0, 0, 0, 0);
  p.fill_grid_rect({0, 0, 50, 50}, c, 10, 1, 0, 0, 0, 0);
  p.fill_box_shadow({10, 10, 50, 50}, 4, c, 2, 3, 6, 1, false);
  p.draw_text(7, {3, 4}, "abc", c);
  p.draw_text_box(7, 3.5f, 4.25f, "wrapped text", c, 100, 1.5f, 0.5f, Painter::TextAlign::Center);
  p.draw_image(9, {0, 0, 10, 10}, {1, 1, 5, 5});
  p.draw_native_image(1234, 64, 32, true, {0, 0, 64, 32});
  p.push_clip({0, 0, 100, 100});
  p.push_alpha(0.5f);
  p.push_transform(Mat2x3{1, 0, 0, 1, 5, 6});
  float const path[] = {kPathMove, 0, 0, kPathLine, 10, 0, kPathCubic, 10, 5, 5, 10, 0, 10, kPathClose};
  PathPaint paint;
  paint.kind = 1;
  paint.stop_count = 3;
  paint.stop_colors[1] = c;
  paint.stop_offsets[2] = 1;
  p.fill_path(path, std::size(path), paint);
  p.stroke_path(path, std::size(path), paint, 2, LineCap::Round, LineJoin::Bevel);
  p.pop_transform();
  p.pop_alpha();
  p.pop_clip();
}

DisplayList finished(void (*record)(Painter&)) {
  DisplayListBuilder b;
  b.begin_frame(800, 600, 1);
  record(b);
  b.end_frame();
  return std::move(b.list());
}

// ---- Record format ----------------------------------------------------------------------

TEST(DisplayListRecord, FillRectIsByteExact) {
  DisplayListBuilder b;
  b.fill_rect({10, 20, 30, 40}, Color{255, 128, 0, 255});
  std::vector<uint8_t> expected = {0, 0, 0, 0, 0x0A, 0, 0x14, 0, 0x1E, 0, 0x28, 0, 0xFF, 0, 0x80, 0xFF};
  expected.resize(32, 0);
  ASSERT_EQ(b.list().ops.size(), 1u);
  EXPECT_EQ(op_bytes(b.list().ops[0]), expected);
}

TEST(DisplayListRecord, FieldsAreClampedAsTheFormatSays) {
  DisplayListBuilder b;
  b.fill_linear_gradient_rect({0, 0, 9, 9}, 0, {}, {}, 300, -4, 0, 0);
  b.fill_radial_gradient_rect({0, 0, 9, 9}, {}, {}, 0, 0, 0, 0, 100.6f, 50, 0.4f);
  b.fill_grid_rect({0, 0, 9, 9}, {}, 0.5f, 1, 0, 0, 0, 0);
  b.fill_grid_rect({0, 0, 9, 9}, {}, 70000, 1, 0, 0, 0, 0);
  b.fill_rounded_rect_ring({0, 0, 40, 40}, 8, 2.7f, {});
  b.draw_native_image(1, 100000, 5, false, {0, 0, 4, 4});
  auto const& ops = b.list().ops;
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[0].bytes[14], 255);
  EXPECT_EQ(ops[0].bytes[15], 0);
  EXPECT_EQ(ops[1].bytes[16], 100);  // centre x
  EXPECT_EQ(ops[1].bytes[18], 1);    // size 0.4 rounds to 0, then the lower bound
  EXPECT_EQ(ops[2].get<uint16_t>(12), 1);
  EXPECT_EQ(ops[3].get<uint16_t>(12), 65535);
  EXPECT_EQ(ops[4].kind(), PaintOpKind::BoxShadow);
  EXPECT_EQ(ops[4].get<int16_t>(22), 2);  // spread
  EXPECT_EQ(ops[4].get<int16_t>(20), 0);  // blur
  EXPECT_EQ(ops[4].get<uint16_t>(24), 8);
  EXPECT_EQ(ops[4].bytes[26], 1);
  EXPECT_EQ(ops[5].get<uint16_t>(20), 65535);
}

TEST(DisplayListRecord, PathBoxAndPayloadAlignment) {
  DisplayListBuilder b;
  b.draw_text(1, {0, 0}, "abc", {});  // three payload bytes before the path
  float const path[] = {kPathMove, 10.5f, 20.25f, kPathLine, 30, 40};
  b.fill_path(path, 6, PathPaint{});
  PaintOp const& op = b.list().ops[1];
  EXPECT_EQ(op.get<uint32_t>(4) % 4, 0u);
  EXPECT_EQ(op.get<uint32_t>(8), 9u * 4 + 6 * 4);
  EXPECT_EQ(op.rect16(12), (Rect{9, 19, 22, 22}));
}

// The path record and the text-box op field by field, little-endian, as the format lays them out.
TEST(DisplayListRecord, PathRecordAndTextBoxLayout) {
  std::vector<uint8_t> expected;
  auto put = [&](auto v) {
    auto const* p = reinterpret_cast<uint8_t const*>(&v);
    expected.insert(expected.end(), p, p + sizeof(v));
  };
  PathPaint paint;
  paint.kind = 2;
  paint.repeat = 1;
  paint.x0 = 1, paint.y0 = 2, paint.x1 = 3, paint.y1 = 4, paint.r0 = 5, paint.r1 = 6, paint.ry = 7;
  paint.stop_count = 2;
  paint.stop_offsets[0] = 0.25f, paint.stop_offsets[1] = 0.75f;
  paint.stop_colors[0] = {1, 2, 3, 4}, paint.stop_colors[1] = {5, 6, 7, 8};
  float const path[] = {kPathMove, 1, 2, kPathClose};
  DisplayListBuilder b;
  b.stroke_path(path, 4, paint, 3, LineCap::Square, LineJoin::Round);
  put(uint32_t(2 | 1 << 8));  // the kind, and the repeat flag above it
  for (float v : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f}) put(v);
  put(uint32_t(2));
  put(0.25f), put(0.75f);
  put(uint32_t(0x01020304)), put(uint32_t(0x05060708));
  for (float v : path) put(v);
  EXPECT_EQ(b.list().payload, expected);
  PaintOp const& op = b.list().ops[0];
  EXPECT_EQ(op.get<uint32_t>(8), uint32_t(expected.size()));
  EXPECT_EQ(op.rect16(12), (Rect{-2, -1, 6, 6}));  // pad 3 / 2 + 1
  EXPECT_EQ(op.get<float>(20), 3.0f);
  EXPECT_EQ(op.bytes[24], 2);
  EXPECT_EQ(op.bytes[25], 1);

  b.draw_text_box(0x00070010, 5.5f, 6.25f, "hi", {9, 8, 7, 6}, 120.9f, 1.25f, -0.5f, Painter::TextAlign::Justify);
  PaintOp const& t = b.list().ops[1];
  EXPECT_EQ(t.kind(), PaintOpKind::TextBox);
  EXPECT_EQ(t.get<uint32_t>(4), 0x00070010u);
  EXPECT_EQ(t.get<int16_t>(8), 5);
  EXPECT_EQ(t.get<int16_t>(10), 6);
  EXPECT_EQ(t.get<uint32_t>(12), 0x09080706u);
  EXPECT_EQ(t.get<uint32_t>(16), uint32_t(expected.size()));  // the text follows the path record
  EXPECT_EQ(t.get<uint16_t>(20), 2);
  EXPECT_EQ(t.get<uint16_t>(22), 120);
  EXPECT_EQ(t.get<uint16_t>(24), 125);
  EXPECT_EQ(t.get<int16_t>(26), -50);
  EXPECT_EQ(t.bytes[28], 3);
  EXPECT_EQ(t.bytes[29], 8 << 4 | 4);  // sixteenths: 0.5 and 0.25
}

TEST(DisplayListRecord, OpsThatRecordNothing) {
  DisplayListBuilder b;
  float const close_only[] = {kPathClose, kPathClose};
  float const line[] = {kPathMove, 0, 0, kPathLine, 5, 5};
  b.stroke_path(line, 6, PathPaint{}, 0, LineCap::Butt, LineJoin::Miter);
  b.fill_path(close_only, 2, PathPaint{});
  b.draw_native_image(0, 10, 10, false, {0, 0, 10, 10});
  b.draw_image(ImageHandle{}, {0, 0, 10, 10}, {});
  EXPECT_TRUE(b.list().ops.empty());
}

TEST(DisplayListRecord, TextBoxSubPixelAndMeasuredBounds) {
  FixedMetrics backing;
  DisplayListBuilder b(&backing);
  b.draw_text_box(1, 10.3f, 5.0f, "ab", {}, 100, 0, 0, Painter::TextAlign::Right);
  b.draw_text_box(1, 10.99f, 5.0f, "ab", {}, 100, 0, 0, Painter::TextAlign::Left);
  b.draw_text(1, {4, 5}, "abc", {});
  auto const& ops = b.list().ops;
  EXPECT_EQ(ops[0].get<int16_t>(8), 10);
  EXPECT_EQ(ops[0].bytes[29] >> 4, 5);
  EXPECT_EQ(ops[1].bytes[29] >> 4, 15);
  // Right-aligned: the box starts max_width - measured width to the right.
  EXPECT_EQ(b.list().text_bounds[0], (Rect{10 + 86, 5, 15, 19}));
  EXPECT_EQ(b.list().text_bounds[2], (Rect{4, 5, 21, 16}));
  DisplayListBuilder bare;
  bare.draw_text(1, {4, 5}, "abc", {});
  EXPECT_EQ(bare.list().text_bounds[0], (Rect{4, 5, 0, 0}));
}

TEST(DisplayListRecord, BeginFrameClearsEverything) {
  DisplayList list = finished(record_every_kind);
  ASSERT_GT(list.ops.size(), 10u);
  DisplayListBuilder b;
  b.list() = std::move(list);
  b.begin_frame(800, 600, 2.0f);
  EXPECT_TRUE(b.list().ops.empty());
  EXPECT_TRUE(b.list().payload.empty());
  EXPECT_EQ(b.list().hash, 0u);
}

// Values that do not fit the 16-bit fields saturate instead of wrapping back on screen.
TEST(DisplayListRecord, FarCoordinatesAreClampedNotWrapped) {
  Rect const viewport{0, 0, 1920, 1080};
  DisplayListBuilder b;
  b.fill_rect({70000, 0, 100, 20}, {});             // would wrap to x = 4464
  b.fill_rect({0, 65600, 500, 20}, {});             // would wrap to y = 64
  b.fill_rect({-40000, -40000, 80000, 80000}, {});  // spans the page
  b.fill_box_shadow({0, 0, 10, 10}, 0, {}, 70000, 0, 0, 0, false);
  b.draw_text(1, {10, 70000}, "far down", {});
  ASSERT_EQ(b.list().ops.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    Rect r;
    ASSERT_TRUE(replay_op_bounds(b.list(), size_t(i), r));
    EXPECT_FALSE(rects_intersect(r, viewport)) << "op " << i << " came back at " << r.x << "," << r.y;
  }
  Rect const page = b.list().ops[2].rect16(4);
  EXPECT_LE(page.x, 0);
  EXPECT_LE(page.y, 0);
  EXPECT_GE(page.x + page.w, viewport.w);
  EXPECT_GE(page.y + page.h, viewport.h);
  EXPECT_EQ(b.list().ops[3].get<int16_t>(16), 32767);
}

// Translations are folded into the coordinates: a page scrolled under a translation is recorded
// where it is seen, and only a translation's fraction of a pixel is left for a transform op.
TEST(DisplayListRecord, TranslationsAreFoldedIntoTheCoordinates) {
  DisplayList list = finished([](Painter& p) {
    p.push_transform(Mat2x3{1, 0, 0, 1, 0, -20000});
    p.fill_rect({10, 20010, 100, 50}, {});
    p.push_transform(Mat2x3{1, 0, 0, 1, 0.5f, -40000.25f});
    p.draw_text(1, {10, 60100}, "far", {});
    p.pop_transform();
    p.fill_rect({10, 20070, 100, 50}, {});
    p.pop_transform();
    p.fill_rect({1, 2, 3, 4}, {});
  });
  ASSERT_EQ(list.ops.size(), 6u);
  EXPECT_EQ(list.ops[0].rect16(4), (Rect{10, 10, 100, 50}));
  ASSERT_EQ(list.ops[1].kind(), PaintOpKind::PushTransform);
  EXPECT_EQ(list.ops[1].get<float>(20), -0.5f);  // 0.5 = 1 - 0.5
  EXPECT_EQ(list.ops[1].get<float>(24), -0.25f);
  EXPECT_EQ(list.ops[2].get<int16_t>(8), 11);
  EXPECT_EQ(list.ops[2].get<int16_t>(10), 100);
  EXPECT_EQ(list.ops[3].kind(), PaintOpKind::PopTransform);
  EXPECT_EQ(list.ops[4].rect16(4), (Rect{10, 70, 100, 50}));
  EXPECT_EQ(list.ops[5].rect16(4), (Rect{1, 2, 3, 4}));
  // Replaying the list records it again unchanged.
  DisplayListBuilder again;
  replay_list(list, again);
  ASSERT_EQ(again.list().ops.size(), list.ops.size());
  for (size_t i = 0; i < list.ops.size(); ++i) EXPECT_EQ(op_bytes(again.list().ops[i]), op_bytes(list.ops[i])) << i;
}

// A matrix without an inverse (or with factors that are not numbers) moves nothing into the
// coordinates: it is recorded with its own translation.
TEST(DisplayListRecord, TransformsWithoutAnInverseAreRecordedAsTheyCome) {
  for (Mat2x3 const m : {Mat2x3{0, 0, 0, 0, 5, 6}, Mat2x3{std::nanf(""), 0, 0, 1, 5, 6}}) {
    DisplayListBuilder b;
    b.push_transform(m);
    b.fill_rect({1, 2, 3, 4}, {});
    b.pop_transform();
    ASSERT_EQ(b.list().ops.size(), 3u);
    EXPECT_EQ(b.list().ops[0].get<float>(20), 5.0f);
    EXPECT_EQ(b.list().ops[0].get<float>(24), 6.0f);
    EXPECT_EQ(b.list().ops[1].rect16(4), (Rect{1, 2, 3, 4}));
  }
}

// Coordinates the 16-bit fields can hold are recorded as they are.
TEST(DisplayListRecord, CoordinatesThatFitAreKeptExactly) {
  float const path[] = {kPathMove, 10, 20000, kPathLine, 30, 20040};
  DisplayListBuilder b;
  b.fill_path(path, std::size(path), PathPaint{});
  EXPECT_EQ(b.list().ops[0].rect16(12), (Rect{9, 19999, 22, 42}));
}

TEST(DisplayListRecord, LongTextIsCutAtACharacterBoundary) {
  std::string text(65534, 'a');
  text += "\xC3\xA9";  // a two-byte character straddling the 65535 limit
  DisplayListBuilder b;
  b.draw_text(1, {0, 0}, text, {});
  PaintOp const& op = b.list().ops[0];
  EXPECT_EQ(op.get<uint16_t>(20), 65534);
  EXPECT_EQ(b.list().payload.size(), 65534u);
}

TEST(DisplayListRecord, HashIsFnv1aOverOpsThenPayload) {
  DisplayList a = finished(record_every_kind);
  DisplayList b = finished(record_every_kind);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_NE(a.hash, 0u);
  EXPECT_EQ(a.ops.size(), b.ops.size());
  EXPECT_EQ(std::memcmp(a.ops.data(), b.ops.data(), a.ops.size() * 32), 0);
  EXPECT_EQ(a.payload, b.payload);
  DisplayList c = finished([](Painter& p) {
    record_every_kind(p);
    p.fill_rect({0, 0, 1, 1}, {});
  });
  EXPECT_NE(a.hash, c.hash);
  EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);  // the published FNV-1a 64 vector
}

// ---- Replay -----------------------------------------------------------------------------

TEST(DisplayListReplay, ReplayOntoARecorderReproducesTheList) {
  DisplayList original = finished(record_every_kind);
  DisplayListBuilder copy;
  copy.begin_frame(800, 600, 1);
  replay_list(original, copy);
  copy.end_frame();
  ASSERT_EQ(copy.list().ops.size(), original.ops.size());
  for (size_t i = 0; i < original.ops.size(); ++i)
    EXPECT_EQ(op_bytes(copy.list().ops[i]), op_bytes(original.ops[i])) << "op " << i;
  EXPECT_EQ(copy.list().payload, original.payload);
  EXPECT_EQ(copy.list().hash, original.hash);
}

TEST(DisplayListReplay, UnreadableOpsAndUnmatchedPopsAreSkipped) {
  DisplayListBuilder src;
  src.pop_clip();  // no push before it
  src.push_alpha(0.5f);
  src.pop_clip();  // closes nothing of its kind
  src.draw_text(1, {0, 0}, "abc", {});
  src.fill_path(std::vector<float>{kPathMove, 1, 1, kPathLine, 2, 2}.data(), 6, PathPaint{});
  DisplayList list = std::move(src.list());
  list.ops[3].put<uint32_t>(16, 1000);  // text offset past the payload
  list.ops[4].put<uint32_t>(8, 20);     // path record too short for its header
  PaintOp unknown;
  unknown.bytes[0] = 30;
  list.ops.push_back(unknown);

  DisplayListBuilder out;
  replay_list(list, out);
  auto const& ops = out.list().ops;
  // push_alpha, the text (empty), then the pop_alpha that closes the open push.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind(), PaintOpKind::PushAlpha);
  EXPECT_EQ(ops[1].kind(), PaintOpKind::Text);
  EXPECT_EQ(ops[1].get<uint16_t>(20), 0);
  EXPECT_EQ(ops[2].kind(), PaintOpKind::PopAlpha);
}

// ---- Bounds -------------------------------------------------------------------------------

TEST(DisplayListBounds, OpBoundsTable) {
  DisplayListBuilder b;
  b.stroke_rect({10, 10, 100, 50}, {}, 1.5f);
  b.fill_circle(50.5f, 50.5f, 10, {});
  b.fill_box_shadow({100, 100, 20, 20}, 0, {}, 0, 0, 4, -3, false);
  b.stroke_line(10, 20, 30, 5, {}, 1);
  b.pop_clip();
  struct Case {
    size_t index;
    bool has;
    Rect expected;
  } const cases[] = {
      {0, true, {8, 8, 104, 54}},  {1, true, {39, 39, 23, 23}},
      {2, true, {94, 94, 32, 32}},  // g = 0 + 4 + 2
      {3, true, {8, 3, 24, 19}},   {4, false, {}},
  };
  for (Case const& c : cases) {
    Rect r;
    EXPECT_EQ(replay_op_bounds(b.list(), c.index, r), c.has) << c.index;
    if (c.has) {
      EXPECT_EQ(r, c.expected) << c.index;
    }
  }
}

TEST(DisplayListBounds, TransformBounds) {
  EXPECT_EQ(replay_transform_bounds({0, 0, 10, 10}, Mat2x3{1, 0, 0, 1, 5.5f, 0}), (Rect{4, -1, 13, 12}));
  EXPECT_EQ(replay_transform_bounds({0, 0, 10, 10}, Mat2x3{}), (Rect{0, 0, 10, 10}));
}

TEST(DisplayListBounds, SeventyNestedClipsRecordEndsForTheOuterSixtyFour) {
  DisplayListBuilder b;
  for (int i = 0; i < 70; ++i) b.push_clip({i, i, 100, 100});
  for (int i = 0; i < 70; ++i) b.pop_clip();
  b.end_frame();
  auto const& ends = b.list().clip_ends;
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(ends[i], 139 - i) << i;
  for (uint32_t i = 64; i < 70; ++i) EXPECT_EQ(ends[i], kNoIndex) << i;
}

// ---- Culled replay ------------------------------------------------------------------------

TEST(DisplayListCulling, ClipGroupMissingTheClipIsCulledWhole) {
  DisplayList list = finished([](Painter& p) {
    p.fill_rect({0, 0, 10, 10}, {});
    p.push_clip({500, 500, 10, 10});
    p.fill_rect({0, 0, 1000, 1000}, {});
    p.fill_rect({0, 0, 1000, 1000}, {});
    p.pop_clip();
  });
  DisplayListBuilder out;
  ReplayCounts const counts = replay_clipped(list, out, {0, 0, 100, 100});
  EXPECT_EQ(counts.replayed, 1u);
  EXPECT_EQ(counts.culled, 4u);
  EXPECT_EQ(out.list().ops.size(), 1u);
}

TEST(DisplayListCulling, TransformGroupWithBoundsOutsideTheClipIsCulledWhole) {
  DisplayList list = finished([](Painter& p) {
    p.push_transform(Mat2x3{2, 0, 0, 2, 400, 0});  // a translation alone would be folded
    p.fill_rect({0, 0, 10, 10}, {});
    p.fill_rect({20, 0, 10, 10}, {});
    p.pop_transform();
    p.push_alpha(0.5f);
    p.pop_alpha();
  });
  ASSERT_TRUE(list.groups[0].has_bounds);
  DisplayListBuilder out;
  ReplayCounts const counts = replay_clipped(list, out, {0, 0, 100, 100});
  EXPECT_EQ(counts.culled, 4u);
  EXPECT_EQ(counts.replayed, 2u);
  // An empty clip keeps only the ops that have no bounds.
  ReplayCounts const empty = replay_clipped(list, out, {0, 0, 0, 0});
  EXPECT_EQ(empty.replayed, 2u);
  EXPECT_EQ(empty.replayed + empty.culled, uint32_t(list.ops.size()));
}

// A rotation around a translation: the painter translates first, then rotates, and culling
// must see the content where the painter draws it.
TEST(DisplayListCulling, NestedTransformsComposeInThePaintersOrder) {
  DisplayList list = finished([](Painter& p) {
    p.push_transform(Mat2x3{0, 1, -1, 0, 0, 0});  // 90 degrees: (x, y) -> (-y, x)
    p.push_transform(Mat2x3{1, 0, 0, 1, 100, 0});
    p.fill_rect({0, 0, 10, 10}, {});
    p.pop_transform();
    p.pop_transform();
  });
  // Drawn at x -10..0, y 100..110.
  DisplayListBuilder out;
  EXPECT_EQ(replay_clipped(list, out, {-20, 95, 30, 20}).replayed, uint32_t(list.ops.size()));
  EXPECT_EQ(replay_clipped(list, out, {85, -5, 20, 20}).replayed, 0u);
  ASSERT_TRUE(list.groups[0].has_bounds);
  EXPECT_TRUE(rects_intersect(list.groups[0].bounds, {-10, 100, 10, 10}));
}

// ---- Diff ---------------------------------------------------------------------------------

struct DiffCase {
  char const* name;
  void (*change)(Painter&);
  bool valid;
  uint32_t changed_ops;
  Rect bounds;
};

void base_page(Painter& p) {
  p.fill_rect({0, 0, 100, 20}, {200, 0, 0, 255});
  p.push_alpha(0.5f);
  p.fill_rect({0, 40, 50, 50}, {0, 0, 200, 255});
  p.pop_alpha();
}

TEST(DisplayListDiff, ChangesAndTheirRegions) {
  DiffCase const cases[] = {
      {"identical", base_page, true, 0, {}},
      {"colour",
       [](Painter& p) {
         p.fill_rect({0, 0, 100, 20}, {0, 200, 0, 255});
         p.push_alpha(0.5f);
         p.fill_rect({0, 40, 50, 50}, {0, 0, 200, 255});
         p.pop_alpha();
       },
       true,
       1,
       {0, 0, 100, 20}},
      {"widened",
       [](Painter& p) {
         p.fill_rect({0, 0, 150, 20}, {200, 0, 0, 255});
         p.push_alpha(0.5f);
         p.fill_rect({0, 40, 50, 50}, {0, 0, 200, 255});
         p.pop_alpha();
       },
       true,
       1,
       {100, 0, 50, 20}},
      {"alpha",
       [](Painter& p) {
         p.fill_rect({0, 0, 100, 20}, {200, 0, 0, 255});
         p.push_alpha(0.6f);
         p.fill_rect({0, 40, 50, 50}, {0, 0, 200, 255});
         p.pop_alpha();
       },
       false,
       1,
       {}},
      {"appended rect",
       [](Painter& p) {
         base_page(p);
         p.fill_rect({300, 300, 10, 10}, {});
       },
       true,
       0,
       {300, 300, 10, 10}},
      {"appended pop",
       [](Painter& p) {
         base_page(p);
         p.pop_clip();
       },
       false,
       0,
       {}},
  };
  DisplayList const before = finished(base_page);
  for (DiffCase const& c : cases) {
    DisplayList const after = finished(c.change);
    DisplayListDiff const d = display_list_diff_bounds(before, after);
    EXPECT_EQ(d.valid, c.valid) << c.name;
    EXPECT_EQ(d.changed_ops, c.changed_ops) << c.name;
    if (c.valid) {
      EXPECT_EQ(d.bounds, c.bounds) << c.name;
    }
  }
  DisplayListDiff const same = display_list_diff_bounds(before, finished(base_page));
  EXPECT_EQ(same.first_kind, 255);
  EXPECT_EQ(same.largest_kind, 255);
  DisplayListDiff const widened = display_list_diff_bounds(before, finished(cases[2].change));
  EXPECT_EQ(widened.largest_kind, 0);
  EXPECT_EQ(widened.largest_bounds, (Rect{100, 0, 50, 20}));
}

TEST(DisplayListDiff, TextsDifferingOnlyInPayloadOffsetAreEqual) {
  DisplayList a = finished([](Painter& p) { p.draw_text(1, {0, 0}, "same", {}); });
  DisplayList b = finished([](Painter& p) {
    p.draw_text(1, {0, 0}, "same", {});
    p.push_alpha(1);
    p.pop_alpha();
  });
  // Give b's text a different offset over the same bytes.
  b.payload.insert(b.payload.begin(), {'x', 'y'});
  b.ops[0].put<uint32_t>(16, 2);
  b.ops.resize(1);
  b.text_bounds.resize(1);
  prepare_replay_metadata(b);
  DisplayListDiff const d = display_list_diff_bounds(a, b);
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(d.changed_ops, 0u);
}

// ---- Scrolled frames ------------------------------------------------------------------------

// Logs what reaches it in window coordinates: every drawing op's box (or a text's position and
// string) under the transforms pushed on it, so a list replayed onto it can be compared with
// the same drawing painted on it directly.
class WindowLog : public DisplayListBuilder {
 public:
  struct Item {
    char kind;
    Rect box;
    std::string text;
    friend bool operator==(Item const&, Item const&) = default;
  };
  std::vector<Item> items;

  void fill_rect(Rect const& r, Color) override { add('r', r.x, r.y, r.w, r.h); }
  void push_clip(Rect const& r) override { add('c', r.x, r.y, r.w, r.h); }
  void draw_text(uint32_t, Point const& pos, std::string_view text, Color) override { add('t', pos.x, pos.y, 0, 0, text); }
  void draw_text_box(uint32_t, float x, float y, std::string_view text, Color, float, float, float,
                     TextAlign) override {
    add('b', x, y, 0, 0, text);
  }
  void stroke_line(float x1, float y1, float x2, float y2, Color, float) override {
    add('l', x1, y1, double(x2) - x1, double(y2) - y1);
  }
  void fill_path(float const* path, size_t count, PathPaint const& paint) override {
    // The first point and the gradient's start, both of which move with the path.
    ASSERT_GE(count, 3u);
    add('p', path[1], path[2], 0, 0);
    add('g', paint.x0, paint.y0, 0, 0);
  }
  void push_transform(Mat2x3 const& m) override {
    stack_.push_back(current_);
    current_ = compose_pushed(current_, m);
  }
  void pop_transform() override {
    if (stack_.empty()) return;
    current_ = stack_.back();
    stack_.pop_back();
  }
  // The items that touch the viewport, boxes cut to it (positions of texts and paths are points).
  std::vector<Item> on_screen(Rect const& viewport) const {
    std::vector<Item> out;
    for (Item const& i : items) {
      Rect r = i.box;
      r.w = std::max(r.w, 1), r.h = std::max(r.h, 1);
      if (!rects_intersect(r, viewport)) continue;
      out.push_back(i);
      if (i.box.w != 0 || i.box.h != 0) {  // boxes and lines as far as they are seen
        int const l = std::max(r.x, viewport.x), t = std::max(r.y, viewport.y);
        int const rr = std::min(r.x + r.w, viewport.x + viewport.w), b = std::min(r.y + r.h, viewport.y + viewport.h);
        out.back().box = Rect{l, t, rr - l, b - t};
      }
    }
    return out;
  }

 private:
  // Rectangles go through all four corners (drawing ops here are axis-aligned under the
  // transforms used), points through the matrix alone.
  void add(char kind, double x, double y, double w, double h, std::string_view text = {}) {
    auto map = [&](double px, double py, double& ox, double& oy) {
      Mat2x3 const& m = current_;
      ox = m.a * px + m.c * py + m.e;
      oy = m.b * px + m.d * py + m.f;
    };
    double x0, y0, x1, y1;
    map(x, y, x0, y0);
    map(x + w, y + h, x1, y1);
    long const l = std::lround(std::min(x0, x1)), t = std::lround(std::min(y0, y1));
    long const rr = std::lround(std::max(x0, x1)), b = std::lround(std::max(y0, y1));
    items.push_back({kind, Rect{int(l), int(t), int(rr - l), int(b - t)}, std::string(text)});
  }
  Mat2x3 current_;
  std::vector<Mat2x3> stack_;
};

constexpr int kPageHeight = 60000, kRowHeight = 20;
Rect const kViewport{0, 0, 800, 600};

// A long page of rows with text, painted in page coordinates.
void paint_rows(Painter& p) {
  p.fill_rect({0, 0, 800, kPageHeight}, {});
  for (int y = 0; y < kPageHeight; y += kRowHeight) {
    std::string const label = "row " + std::to_string(y / kRowHeight);
    p.fill_rect({0, y, 800, kRowHeight - 2}, {});
    p.draw_text(1, {8, y + 4}, label, {});
    p.draw_text_box(1, 300.5f, float(y) + 2.25f, label, {}, 200, 1.2f, 0, Painter::TextAlign::Left);
    p.stroke_line(0, float(y) + 19.5f, 800, float(y) + 19.5f, {}, 1);
    if (y % 200 == 0) {
      float const path[] = {kPathMove, 600, float(y), kPathLine, 620, float(y + 10), kPathLine, 600, float(y + 10)};
      PathPaint paint;
      paint.kind = 1;
      paint.x0 = 600, paint.y0 = float(y), paint.x1 = 620, paint.y1 = float(y + 10);
      p.fill_path(path, std::size(path), paint);
    }
  }
}

// The page painted through `transform` (a scroll, maybe with more on top) straight onto the log
// and through a recorded list: both must put the same things on screen.
void expect_replay_matches_direct(Mat2x3 const& scroll, Mat2x3 const& extra, size_t min_on_screen) {
  auto paint = [&](Painter& p) {
    p.push_transform(scroll);
    p.push_transform(extra);
    p.push_clip({0, 0, 800, kPageHeight});
    paint_rows(p);
    p.pop_clip();
    p.pop_transform();
    p.pop_transform();
  };
  WindowLog direct;
  paint(direct);
  DisplayListBuilder recorder;
  recorder.begin_frame(kViewport.w, kViewport.h, 1);
  paint(recorder);
  recorder.end_frame();
  WindowLog replayed;
  replay_list(recorder.list(), replayed);
  std::vector<WindowLog::Item> const want = direct.on_screen(kViewport);
  std::vector<WindowLog::Item> const got = replayed.on_screen(kViewport);
  ASSERT_GE(want.size(), min_on_screen);
  EXPECT_EQ(got.size(), want.size());
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].box, want[i].box) << i << " " << want[i].kind << " " << want[i].text;
    EXPECT_EQ(got[i].text, want[i].text) << i;
  }
  // Culled replay finds the same content.
  WindowLog culled;
  replay_clipped(recorder.list(), culled, kViewport);
  EXPECT_EQ(culled.on_screen(kViewport).size(), want.size());
}

// A page scrolled as a whole (a translation over page coordinates) to its bottom and middle:
// the rows there come out where direct painting puts them.
TEST(DisplayListScrolled, LongPageScrolledByATranslation) {
  for (int scroll : {kPageHeight - 600, kPageHeight / 2, 33000, 0}) {
    SCOPED_TRACE(scroll);
    expect_replay_matches_direct(Mat2x3{1, 0, 0, 1, 0, -float(scroll)}, Mat2x3{}, 30 * 4);
  }
  // A fractional scroll keeps its fraction.
  expect_replay_matches_direct(Mat2x3{1, 0, 0, 1, 0.5f, -59400.5f}, Mat2x3{}, 30 * 4);
}

// Transforms that are not translations, over a page scrolled far down: a quarter turn and a
// half scale around a point near the bottom of the page.
TEST(DisplayListScrolled, RotatedAndScaledContentFarDownThePage) {
  float const cx = 400, cy = 59700;
  Mat2x3 const scroll{1, 0, 0, 1, 0, -59400};
  // (x, y) -> (cx - (y - cy), cy + (x - cx))
  expect_replay_matches_direct(scroll, Mat2x3{0, 1, -1, 0, cx + cy, cy - cx}, 20);
  expect_replay_matches_direct(scroll, Mat2x3{0.5f, 0, 0, 0.5f, cx * 0.5f, cy * 0.5f}, 20);
}

// Recorded in window coordinates, the text ops of a scrolled frame are the visible rows', and
// content scrolled out of the window is clamped off screen rather than dropped into view.
TEST(DisplayListScrolled, TextOpsOfAScrolledFrameAreRecorded) {
  DisplayListBuilder b;
  b.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(kPageHeight - 600)});
  paint_rows(b);
  b.pop_transform();
  b.end_frame();
  size_t text_on_screen = 0;
  for (size_t i = 0; i < b.list().ops.size(); ++i) {
    PaintOp const& op = b.list().ops[i];
    if (op.kind() != PaintOpKind::Text) continue;
    Rect r{op.get<int16_t>(8), op.get<int16_t>(10), 1, 1};
    if (rects_intersect(r, kViewport)) ++text_on_screen;
  }
  EXPECT_EQ(text_on_screen, 30u);
}

}  // namespace
