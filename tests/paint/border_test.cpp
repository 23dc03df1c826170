// Borders: uniform rings, circles, the border-line routine, collapsed borders and the side strips
// of rounded boxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/layout/paint/box_paint.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::RecordingPainter;
using ::testing::ElementsAre;
using Style = ComputedStyle::BorderStyle;

// Opaque black, the same colour as the 0x000000ff that Bordered sets, so both kinds of test expect
// #000000ff.
constexpr Color kInk{0, 0, 0, 255};

// One box, its styles and the painter that records it. paint points at this object's own computed
// and animated members, so a copied Bordered would still paint from the original's styles.
struct Bordered {
  ComputedStyle computed;
  AnimatedStyle animated;
  BoxPaint paint;
  RecordingPainter painter;
  // Widths come in the order top, right, bottom, left. Every side bit is set whatever the widths
  // are, so a side passed as 0 must disappear because of its width alone.
  Bordered(Rect r, Style style, int16_t t, int16_t rt, int16_t b, int16_t l) {
    paint.rect = r;
    paint.computed = &computed;
    paint.animated = &animated;
    computed.border_style = style;
    computed.border_sides = kAllSides;
    computed.border_top_width = t;
    computed.border_right_width = rt;
    computed.border_bottom_width = b;
    computed.border_left_width = l;
    animated.border_color = 0x000000ff;
  }
  void radius(int16_t r) {
    computed.radius_top_left = computed.radius_top_right = computed.radius_bottom_right = computed.radius_bottom_left =
        r;
  }
  // Gives one side its own colour; sides whose bit is not set keep border_color. Pass a single
  // side bit: the comparisons are for equality, so a mask of two sides would set the bits but
  // store no colour.
  void side_color(uint8_t bit, uint32_t color) {
    animated.border_color_sides |= bit;
    if (bit == kSideTop) animated.border_top_color = color;
    if (bit == kSideRight) animated.border_right_color = color;
    if (bit == kSideBottom) animated.border_bottom_color = color;
    if (bit == kSideLeft) animated.border_left_color = color;
  }
  // Returns a reference into painter, so the box must outlive the result. Nothing is cleared here
  // between calls, which is why the tests use a new Bordered for each expected list.
  std::vector<std::string> const& paint_borders() {
    paint_box_borders(painter, paint);
    return painter.ops;
  }
};

TEST(Borders, UniformSolidIsOneRing) {
  Bordered box({0, 0, 40, 30}, Style::Solid, 2, 2, 2, 2);
  EXPECT_THAT(box.paint_borders(), ElementsAre("ring 0,0 40x30 r0 t2 #000000ff"));
  Bordered rounded({0, 0, 40, 30}, Style::Solid, 2, 2, 2, 2);
  rounded.radius(6);
  EXPECT_THAT(rounded.paint_borders(), ElementsAre("ring 0,0 40x30 r6 t2 #000000ff"));
  Bordered varying({0, 0, 40, 30}, Style::Solid, 3, 3, 3, 3);
  varying.computed.radius_top_left = 8;
  // Corners of different radii: two strips of the one colour, exactly inside the box.
  EXPECT_THAT(varying.paint_borders(),
              ElementsAre(::testing::StartsWith("fill_path"), ::testing::StartsWith("fill_path")));
  // The raw floats mix op codes with x and y values, so one bound serves them all: 40, the longer
  // side. The loop stops before the last float, the close op.
  for (auto const& path : varying.painter.paths)
    for (size_t i = 0; i + 1 < path.size(); ++i) EXPECT_TRUE(path[i] > -1e-3f && path[i] < 40 + 1e-3f) << path[i];
}

// Each box keeps its 2 px widths and drops one other condition: the style, the colour's alpha (the
// lowest byte), or the side bits.
TEST(Borders, NoStyleOrNoVisibleSidePaintsNothing) {
  Bordered none({0, 0, 40, 30}, Style::None, 2, 2, 2, 2);
  EXPECT_TRUE(none.paint_borders().empty());
  Bordered clear({0, 0, 40, 30}, Style::Solid, 2, 2, 2, 2);
  clear.animated.border_color = 0x00000000;
  EXPECT_TRUE(clear.paint_borders().empty());
  Bordered unset({0, 0, 40, 30}, Style::Solid, 2, 2, 2, 2);
  unset.computed.border_sides = 0;
  EXPECT_TRUE(unset.paint_borders().empty());
}

// A radius of -5000 means 50%, here 20 px, which makes the box a circle. The stroke runs along the
// middle of the border, so its radius is 20 - 4 / 2 = 18. Each side gets 90 degrees, with the top
// centred on 0.
TEST(Borders, ACircleWithTwoColoursIsFourQuarterArcs) {
  Bordered box({0, 0, 40, 40}, Style::Solid, 4, 4, 4, 4);
  box.radius(-5000);
  box.side_color(kSideTop, 0xff0000ff);
  EXPECT_THAT(box.paint_borders(),
              ElementsAre("stroke_arc 20,20 r18 -45..45 #ff0000ff 4", "stroke_arc 20,20 r18 45..135 #000000ff 4",
                          "stroke_arc 20,20 r18 135..225 #000000ff 4", "stroke_arc 20,20 r18 225..315 #000000ff 4"));
}

// Top and bottom take the full width and the left rule fits between them: it starts at 10 + 1 = 11
// and ends at 40 - 3 = 37, so it is 26 tall and no corner is painted twice. The right side has
// width 0 and gives no rule.
TEST(Borders, SquareSolidSidesAreRulesCutAtTheBoxEdges) {
  Bordered box({10, 10, 40, 30}, Style::Solid, 1, 0, 3, 2);
  EXPECT_THAT(box.paint_borders(), ElementsAre("fill_rect 10,10 40x1 #000000ff", "fill_rect 10,37 40x3 #000000ff",
                                               "fill_rect 10,11 2x26 #000000ff"));
}

// The rule covers y 9 to 10, just above a box that begins at y 10. Without border_collapse it
// would start at y 10, inside the box.
TEST(Borders, CollapsedBordersSitOnTheBoxEdges) {
  Bordered box({10, 10, 40, 30}, Style::Solid, 1, 0, 0, 0);
  box.computed.border_collapse = 1;
  EXPECT_THAT(box.paint_borders(), ElementsAre("fill_rect 10,9 40x1 #000000ff"));
}

// The coordinates give the middle of the line, so y 0.5 with width 1 fills y 0 to 1. Dashes start
// every 3 + 1 = 4 px, and the third is cut from 3 to 2 px at the line's end, x 10.
TEST(BorderLines, DashesAreThreeWidthsLongWithOneWidthGaps) {
  RecordingPainter p;
  paint_border_line(p, Style::Dashed, kInk, 0, 0.5f, 10, 0.5f, 1);
  EXPECT_THAT(p.ops,
              ElementsAre("fill_rect 0,0 3x1 #000000ff", "fill_rect 4,0 3x1 #000000ff", "fill_rect 8,0 2x1 #000000ff"));
}

// The first centre lies half a width past the start, at 2 + 2 = 4, and the next ones follow every
// 2 * 4 = 8 px. A centre exactly on the end, y 20, is still drawn.
TEST(BorderLines, DotsAreCirclesOfHalfTheWidthEveryTwoWidths) {
  RecordingPainter p;
  paint_border_line(p, Style::Dotted, kInk, 0, 2, 0, 20, 4);
  EXPECT_THAT(p.ops, ElementsAre("fill_circle 0,4 r2 #000000ff", "fill_circle 0,12 r2 #000000ff",
                                 "fill_circle 0,20 r2 #000000ff"));
}

// Width 6 around y 3 spans 0 to 6: a rule of 2, a gap of 2 and a rule of 2. At width 2 a third is
// less than a pixel, so each rule is held to 1 px and the two touch, at x 4 and 5.
TEST(BorderLines, DoubleIsTwoRulesOfAThirdOfTheWidth) {
  RecordingPainter p;
  paint_border_line(p, Style::Double, kInk, 0, 3, 20, 3, 6);
  EXPECT_THAT(p.ops, ElementsAre("fill_rect 0,0 20x2 #000000ff", "fill_rect 0,4 20x2 #000000ff"));
  RecordingPainter thin;
  paint_border_line(thin, Style::Double, kInk, 5, 0, 5, 10, 2);
  EXPECT_THAT(thin.ops, ElementsAre("fill_rect 4,0 1x10 #000000ff", "fill_rect 5,0 1x10 #000000ff"));
}

TEST(BorderLines, ZeroWidthOrLengthDrawsNothing) {
  RecordingPainter p;
  paint_border_line(p, Style::Solid, kInk, 0, 0, 10, 0, 0);
  paint_border_line(p, Style::Dashed, kInk, 3, 3, 3, 3, 2);
  EXPECT_TRUE(p.ops.empty());
}

// ---- strips of rounded boxes --------------------------------------------------------------------

// Every point of a path: move, line and curve end points and control points.
std::vector<std::pair<float, float>> points(std::vector<float> const& path) {
  std::vector<std::pair<float, float>> out;
  PathReader reader(path.data(), path.size());
  PathCommand cmd;
  while (reader.next(cmd)) {
    // A cubic carries two control points and its end point, a close carries none, and the other
    // ops carry one point. Since a Bézier curve stays within the hull of these points, bounding
    // them bounds the whole curve.
    int const n = cmd.op == kPathCubic ? 3 : cmd.op == kPathClose ? 0 : 1;
    for (int i = 0; i < n; ++i) out.emplace_back(cmd.args[2 * i], cmd.args[2 * i + 1]);
  }
  return out;
}

TEST(BorderStrips, ARoundedBoxWithOnlyABottomBorderPaintsOnlyTheBottomStrip) {
  Bordered box({0, 0, 100, 50}, Style::Solid, 0, 0, 4, 0);
  box.radius(10);
  auto const& ops = box.paint_borders();
  ASSERT_EQ(box.painter.paths.size(), 1u);
  // The op text includes the path's float count. Taking it from the recorded path keeps the test
  // independent of how many commands a strip is built from.
  EXPECT_THAT(ops, ElementsAre("fill_path " + std::to_string(box.painter.paths[0].size()) + " #000000ff"));
  // The strip stays in the lower corners: nothing of it reaches up the sides that have no border.
  for (auto [x, y] : points(box.painter.paths[0])) {
    // The lower corners have radius 10, so they begin at y 50 - 10 = 40.
    EXPECT_GE(y, 40.0f - 1e-3f) << x;
    EXPECT_LE(y, 50.0f + 1e-3f);
    EXPECT_GE(x, -1e-3f);
    EXPECT_LE(x, 100.0f + 1e-3f);
  }
}

// Top and right share black and join into one strip, the red bottom is a second, and the left has
// no width and adds none.
TEST(BorderStrips, SidesOfOneColourAreOneStripAndOtherColoursTheirOwn) {
  Bordered box({0, 0, 100, 50}, Style::Solid, 2, 2, 2, 0);
  box.radius(8);
  box.side_color(kSideBottom, 0xff0000ff);
  EXPECT_THAT(box.paint_borders(), ElementsAre(::testing::EndsWith("#000000ff"), ::testing::EndsWith("#ff0000ff")));
}

// Unequal widths rule out the single ring, so the border is filled as strips, as it is for unequal
// radii.
TEST(BorderStrips, OneColourAllRoundWithUnequalWidthsIsTwoStrips) {
  Bordered box({0, 0, 100, 50}, Style::Solid, 1, 2, 3, 4);
  box.radius(8);
  EXPECT_EQ(box.paint_borders().size(), 2u);
}

TEST(BorderStrips, TheTopStripFollowsTheOuterAndInnerCorners) {
  std::vector<float> path;
  float const widths[4] = {4, 0, 0, 0};
  // The arguments 0, 0 select the top side alone; widths and radii cover all four sides and
  // corners.
  append_border_strip(path, {0, 0, 100, 50}, {10, 10, 10, 10}, widths, 0, 0);
  auto const pts = points(path);
  // Starts at the left end of the top-left corner's arc (the left side has no width), passes the
  // top edge and ends at the inner arc's left end, which meets the outer one.
  EXPECT_NEAR(pts.front().first, 0, 1e-4);
  EXPECT_NEAR(pts.front().second, 10, 1e-4);
  bool reaches_top = false, reaches_inner = false;
  for (auto [x, y] : pts) {
    // The outer edge runs along y 0 and the inner one along y 4, the top width. Asking for x
    // beyond 80 proves that both reach the right-hand corner, whose arc starts at 100 - 10 = 90.
    reaches_top |= std::fabs(y) < 1e-4 && x > 80;
    reaches_inner |= std::fabs(y - 4) < 1e-4 && x > 80;
    EXPECT_LE(y, 10.0f + 1e-4f);
  }
  EXPECT_TRUE(reaches_top);
  EXPECT_TRUE(reaches_inner);
  EXPECT_EQ(path.back(), kPathClose);
}

// The shorter side is 20, so radii of 100 are cut to 10. Uncut, the corner arcs would begin 100 px
// along sides that are only 40 and 20 long.
TEST(BorderStrips, RadiiLargerThanTheBoxAreHeldToHalfItsShorterSide) {
  std::vector<float> path;
  float const widths[4] = {2, 2, 2, 2};
  append_border_strip(path, {0, 0, 40, 20}, {100, 100, 100, 100}, widths, 0, 1);
  for (auto [x, y] : points(path)) {
    EXPECT_GE(x, -1e-3f);
    EXPECT_LE(x, 40 + 1e-3f);
    EXPECT_GE(y, -1e-3f);
    EXPECT_LE(y, 20 + 1e-3f);
  }
}

}  // namespace
