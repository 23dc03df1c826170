// Box painting of backgrounds, shadows, gradients and images, through a recording painter.
#include <gmock/gmock.h>
#include <cmath>
#include <gtest/gtest.h>

#include "framework/layout/paint/box_paint.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::RecordingPainter;
using ::testing::ElementsAre;

// One box with its styles, painted as often as a test likes. paint points at the members beside
// it, so a copied Box would still read the original's styles, while a change to computed or
// animated shows in the next background().
struct Box {
  ComputedStyle computed;
  AnimatedStyle animated;
  BoxPaint paint;
  Box(Rect r) {
    paint.rect = r;
    paint.computed = &computed;
    paint.animated = &animated;
  }
  std::vector<PathPaint> fill_paints;  // of the last background()
  // Uses a new painter for each call, so the result holds only that call's ops and a test can
  // change one property and paint again. fill_paints is replaced too, which invalidates references
  // into it.
  std::vector<std::string> background() {
    RecordingPainter p;
    paint_box_background(p, paint);
    fill_paints = p.fill_paints;
    return p.ops;
  }
};

// Sets style, side bits and widths but no colour: most callers need the border only for how far it
// insets the background, the shadows or the image.
void set_border(ComputedStyle& s, int16_t t, int16_t r, int16_t b, int16_t l) {
  s.border_style = ComputedStyle::BorderStyle::Solid;
  s.border_sides = kAllSides;
  s.border_top_width = t;
  s.border_right_width = r;
  s.border_bottom_width = b;
  s.border_left_width = l;
}

void set_radius(ComputedStyle& s, int16_t r) {
  s.radius_top_left = s.radius_top_right = s.radius_bottom_right = s.radius_bottom_left = r;
}

// The same box is painted three times. One nonzero corner is enough to need the op with four
// radii, while four equal corners go back to the op with a single radius.
TEST(BoxBackground, ColourFillsTheBoxSquareOrRounded) {
  Box box({10, 10, 40, 20});
  box.animated.background_color = 0xff000080;
  EXPECT_THAT(box.background(), ElementsAre("fill_rect 10,10 40x20 #ff000080"));
  box.computed.radius_top_left = 6;
  EXPECT_THAT(box.background(), ElementsAre("fill_rounded_rect_varying 10,10 40x20 [6 0 0 0] #ff000080"));
  // 50% of the 40x20 box's smaller side is 20 / 2 = 10.
  set_radius(box.computed, -5000);  // 50% of the smaller side
  EXPECT_THAT(box.background(), ElementsAre("fill_rounded_rect 10,10 40x20 r10 #ff000080"));
}

// The first box has an opaque colour but no height; the second has a size but a colour whose alpha
// byte is 0.
TEST(BoxBackground, TransparentOrEmptyBoxesPaintNoBackground) {
  Box box({0, 0, 40, 0});
  box.animated.background_color = 0xff0000ff;
  EXPECT_TRUE(box.background().empty());
  Box clear({0, 0, 40, 40});
  clear.animated.background_color = 0xff000000;
  EXPECT_TRUE(clear.background().empty());
}

// The content box is inset by border plus padding, 2 + 4 = 6 on each side: 100 - 12 = 88 by 60 -
// 12 = 48, with radius 10 - 6 = 4. The padding box is inset by the border alone: 96x56 with radius
// 10 - 2 = 8.
TEST(BoxBackground, ContentBoxClipShrinksTheAreaAndItsRadii) {
  Box box({0, 0, 100, 60});
  box.animated.background_color = 0x00ff00ff;
  set_radius(box.computed, 10);
  set_border(box.computed, 2, 2, 2, 2);
  box.computed.padding_top = box.computed.padding_right = box.computed.padding_bottom = box.computed.padding_left = 4;
  box.computed.background_clip = ComputedStyle::BackgroundClip::ContentBox;
  EXPECT_THAT(box.background(), ElementsAre("fill_rounded_rect 6,6 88x48 r4 #00ff00ff"));
  box.computed.background_clip = ComputedStyle::BackgroundClip::PaddingBox;
  EXPECT_THAT(box.background(), ElementsAre("fill_rounded_rect 2,2 96x56 r8 #00ff00ff"));
}

TEST(BoxBackground, AClippedChildBorrowsTheContainersInnerCornersWhereItTouchesTheClip) {
  ComputedStyle container;
  set_radius(container, 12);
  set_border(container, 2, 2, 2, 2);
  // The first rect is the clip, the container's padding box, and the second is its border box.
  // Only pointers link the child to cc and cc to the container style, so both must live until
  // painting is done.
  ClipContainer cc{{102, 102, 96, 96}, {100, 100, 100, 100}, &container};
  Box child({102, 102, 96, 30});  // the top part of the container's padding box
  child.animated.background_color = 0x0000ffff;
  child.paint.clip_container = &cc;
  // The container's inner radius is 12 - 2 = 10. The child meets the clip's two top corners and
  // borrows them, but it ends at y 132, far above the clip's bottom at 198, so its lower corners
  // stay square.
  EXPECT_THAT(child.background(), ElementsAre("fill_rounded_rect_varying 102,102 96x30 [10 10 0 0] #0000ffff"));
  // This box touches no edge of the clip, so it borrows nothing and paints as a plain rect.
  Box inside({110, 110, 20, 20});
  inside.animated.background_color = 0x0000ffff;
  inside.paint.clip_container = &cc;
  EXPECT_THAT(inside.background(), ElementsAre("fill_rect 110,110 20x20 #0000ffff"));
}

// The child covers the whole container, so its background would adopt the radius of 12. The border
// uses the child's own radius instead, which is 0, hence r0 in the ring.
TEST(BoxBackground, AdoptedCornersLeaveBordersSquare) {
  ComputedStyle container;
  set_radius(container, 12);
  ClipContainer cc{{0, 0, 50, 50}, {0, 0, 50, 50}, &container};
  Box child({0, 0, 50, 50});
  set_border(child.computed, 1, 1, 1, 1);
  child.animated.border_color = 0x000000ff;
  child.paint.clip_container = &cc;
  RecordingPainter p;
  paint_box_borders(p, child.paint);
  EXPECT_THAT(p.ops, ElementsAre("ring 0,0 50x50 r0 t1 #000000ff"));
}

TEST(BoxShadows, LayersPaintLastListedFirstAndAllZeroLayersNotAtAll) {
  Box box({10, 10, 50, 50});
  set_radius(box.computed, 4);
  // The fields are colour, x, y, blur, spread and inset. The outer layers paint first, from the
  // last listed to the first, and the inset layer follows them although it is listed last. The
  // green layer has a visible colour, but with no offset, blur or spread it is skipped.
  std::vector<BoxShadowLayer> layers = {{0xff0000ff, 1, 1, 0, 0, 0},
                                        {0x00ff00ff, 0, 0, 0, 0, 0},
                                        {0x0000ffff, 0, 0, 8, 2, 0},
                                        {0x000000ff, 2, 2, 4, 0, 1}};
  box.paint.shadows = &layers;
  EXPECT_THAT(box.background(), ElementsAre("shadow 10,10 50x50 r4 #0000ffff 0,0 blur 8 spread 2",
                                            "shadow 10,10 50x50 r4 #ff0000ff 1,1 blur 0 spread 0",
                                            "inset_shadow 10,10 50x50 r4 #000000ff 2,2 blur 4 spread 0"));
}

// The padding box starts at 1,3 and measures 40 - 1 - 1 = 38 by 40 - 3 - 1 = 36. One radius serves
// all the corners, so the widest border is taken off it: 10 - 3 = 7. Inset layers also paint last
// listed first.
TEST(BoxShadows, InsetLayersUseThePaddingBoxAndARadiusLessTheWidestBorder) {
  Box box({0, 0, 40, 40});
  set_radius(box.computed, 10);
  set_border(box.computed, 3, 1, 1, 1);
  std::vector<BoxShadowLayer> layers = {{0x000000ff, 0, 2, 4, 0, 1}, {0x000000ff, 1, 0, 0, 0, 1}};
  box.paint.shadows = &layers;
  EXPECT_THAT(box.background(), ElementsAre("inset_shadow 1,3 38x36 r7 #000000ff 1,0 blur 0 spread 0",
                                            "inset_shadow 1,3 38x36 r7 #000000ff 0,2 blur 4 spread 0"));
}

// paint.shadows is left unset, so the shadow comes from the animated style. Setting shadow_inset
// changes the kind of op and keeps the colour and blur; with no border the rect stays the same
// too.
TEST(BoxShadows, TheSingleShadowOfTheStyleIsUsedWithoutALayerList) {
  Box box({0, 0, 20, 20});
  box.animated.shadow_color = 0x00000080;
  box.animated.shadow_blur = 6;
  EXPECT_THAT(box.background(), ElementsAre("shadow 0,0 20x20 r0 #00000080 0,0 blur 6 spread 0"));
  box.animated.shadow_inset = 1;
  EXPECT_THAT(box.background(), ElementsAre("inset_shadow 0,0 20x20 r0 #00000080 0,0 blur 6 spread 0"));
}

TEST(BoxGradients, TwoStopAndMultiStopStyleGradients) {
  Box box({0, 0, 200, 100});
  box.animated.gradient_kind = GradientKind::Linear;
  box.animated.gradient_angle = 90;
  box.animated.gradient_from = 0xff0000ff;
  box.animated.gradient_to = 0x0000ffff;
  EXPECT_THAT(box.background(), ElementsAre("linear 0,0 200x100 90 #ff0000ff>#0000ffff [0 0 0 0]"));
  // Once a stop list is set, it replaces gradient_from and gradient_to. Clearing the pointer
  // further down brings the two colours back.
  std::vector<GradientStop> stops = {{0, 0xff0000ff}, {0.5f, 0x00ff00ff}, {1, 0x0000ffff}};
  box.paint.gradient_stops = &stops;
  EXPECT_THAT(box.background(), ElementsAre("linear_n 0,0 200x100 90 3: 0#ff0000ff 0.5#00ff00ff 1#0000ffff [0 0 0 0]"));
  box.animated.gradient_kind = GradientKind::Radial;
  // Only the x centre changes; the 50 expected for y is the style's default, as is the size of 100
  // until it is set to 60.
  box.animated.gradient_center_x = 25;
  EXPECT_THAT(box.background(), ElementsAre("radial_n 0,0 200x100 3: 0#ff0000ff 0.5#00ff00ff 1#0000ffff [0 0 0 0] at "
                                            "25,50 size 100 radii 0,0"));
  box.paint.gradient_stops = nullptr;
  box.animated.gradient_size = 60;
  EXPECT_THAT(box.background(), ElementsAre("radial 0,0 200x100 #ff0000ff>#0000ffff [0 0 0 0] at 25,50 size 60"));
}

// Radial shapes and repeating lists come as the primary layer, painted in the style gradient's
// place as a path paint: the ending shape's radii by its size keyword, the stops spanned between
// the first and the last (lengths placed on the gradient line), repeating when the list repeats.
TEST(BoxGradients, PrimaryLayersPaintShapedAndRepeatingGradients) {
  Box box({0, 0, 200, 100});
  box.animated.gradient_kind = GradientKind::Radial;
  std::vector<BackgroundLayer> layers(1);
  // l refers to the only element of layers, and paint points at layers itself, so each edit
  // through l reaches the next background(). Adding a layer could move the element and leave l
  // dangling.
  BackgroundLayer& l = layers[0];
  l.primary = true;
  l.center_x = 50, l.center_y = 50;
  l.stops = {{0, 0xff0000ff}, {1, 0x0000ffff}};
  box.paint.background_layers = &layers;
  struct Case {
    GradientKind kind;
    bool circle;
    RadialExtent extent;
    float r1, ry;  // ry 0: a circle
  };
  float const root2 = std::sqrt(2.0f);
  // The centre is 100,50, so the sides are 100 px away across and 50 px down. A circle takes the
  // nearer one, 50, the farther one, 100, or the distance to the corner, hypot(100, 50) = 111.8.
  // An ellipse through the corner keeps the 100:50 ratio and grows by the root of 2, to 141.4 by
  // 70.7.
  Case const cases[] = {
      {GradientKind::Radial, false, RadialExtent::FarthestCorner, 100 * root2, 50 * root2},
      {GradientKind::Radial, true, RadialExtent::FarthestCorner, std::hypot(100.0f, 50.0f), 0},
      {GradientKind::Radial, false, RadialExtent::ClosestSide, 100, 50},
      {GradientKind::Radial, true, RadialExtent::ClosestSide, 50, 0},
      {GradientKind::Radial, true, RadialExtent::FarthestSide, 100, 0},
  };
  for (Case const& c : cases) {
    l.kind = c.kind, l.circle = c.circle, l.extent = c.extent;
    // Exactly one op is expected although the style's own gradient kind is set as well: the
    // primary layer takes its place and is not added to it.
    ASSERT_THAT(box.background(), ElementsAre(::testing::StartsWith("fill_path")));
    PathPaint const& p = box.fill_paints.at(0);
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.repeat, 0);
    EXPECT_NEAR(p.r1, c.r1, 0.01f) << int(c.extent);
    EXPECT_NEAR(p.ry, c.ry, 0.01f) << int(c.extent);
    EXPECT_EQ(p.x0, 100);
    EXPECT_EQ(p.y0, 50);
  }
  // Explicit sizes: px, or percentages of the box's width and height.
  l.extent = RadialExtent::Explicit, l.circle = false, l.radius_x = 40, l.radius_y = 30, l.radius_y_px = true;
  box.background();
  // radius_x is a percentage, 40% of 200 = 80, while radius_y_px marks the 30 as pixels.
  EXPECT_NEAR(box.fill_paints.at(0).r1, 80, 0.01f);
  EXPECT_NEAR(box.fill_paints.at(0).ry, 30, 0.01f);

  // A repeating linear list of lengths: 10 px bands along a horizontal line of 200 px.
  l.kind = GradientKind::RepeatingLinear, l.angle = 90;
  // The third field marks an offset as a length in pixels. The first and last stops become the
  // paint's ends, x 10 and 30, so the pattern repeats every 20 px, and the middle stop lands at
  // (20 - 10) / (30 - 10) = 0.5.
  l.stops = {{10, 0xff0000ff, true}, {20, 0x0000ffff, true}, {30, 0xff0000ff, true}};
  box.background();
  // lin refers into fill_paints, so it must be read before the next background() replaces that
  // vector.
  PathPaint const& lin = box.fill_paints.at(0);
  EXPECT_EQ(lin.kind, 1);
  EXPECT_EQ(lin.repeat, 1);
  EXPECT_NEAR(lin.x0, 10, 0.01f);
  EXPECT_NEAR(lin.x1, 30, 0.01f);
  EXPECT_NEAR(lin.stop_offsets[1], 0.5f, 1e-5f);
  // A list with no room between its ends paints its average colour.
  l.stops = {{10, 0xff0000ff, true}, {10, 0x0000ffff, true}};
  box.background();
  EXPECT_EQ(box.fill_paints.at(0).kind, 0);
  // With both stops at 10 the span is 0 and no offset can be worked out by dividing by it. Red and
  // blue average to 127.5 in each of their channels, rounded up to 128.
  EXPECT_EQ(box.fill_paints.at(0).stop_colors[0], (Color{128, 0, 128, 255}));
}

TEST(BoxGradients, BackgroundLayersPaintLastFirstOverTheStyleGradientAndTakeEightStops) {
  Box box({0, 0, 100, 100});
  box.animated.background_color = 0xffffffff;
  box.animated.gradient_kind = GradientKind::Linear;
  box.animated.gradient_from = box.animated.gradient_to = 0x000000ff;
  // Neither this layer nor the next is primary, so the style gradient is kept and the layers are
  // painted over it.
  BackgroundLayer top{GradientKind::Linear, 45, 0, 0, 0, 0, {{0, 0xff0000ff}, {1, 0x00ff00ff}}};
  BackgroundLayer under{GradientKind::Radial, 0, 30, 70, 50, 0, {}};
  under.extent = RadialExtent::Explicit;
  under.radius_y = 50;
  // Nine stops, at 0, 1/8 and so on up to 1, are one more than a path paint takes; stop_count
  // below shows the cut to 8.
  for (int i = 0; i < 9; ++i) under.stops.push_back({float(i) / 8, 0x0000ffff});
  // Kind None drops this layer even though it has two stops. That leaves four ops: the colour, the
  // style gradient, under and then top, which is listed first and so ends up uppermost.
  BackgroundLayer skipped{GradientKind::None, 0, 0, 0, 0, 0, {{0, 0}, {1, 0}}};
  std::vector<BackgroundLayer> layers = {top, under, skipped};
  box.paint.background_layers = &layers;
  auto const ops = box.background();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0], "fill_rect 0,0 100x100 #ffffffff");
  EXPECT_EQ(ops[1].substr(0, 6), "linear");
  EXPECT_THAT(ops[2], ::testing::StartsWith("fill_path"));
  // Index 0 is the layer under: the two linear gradients have ops of their own and record no path
  // paint.
  PathPaint const& radial = box.fill_paints.at(0);
  EXPECT_EQ(radial.stop_count, 8);
  EXPECT_EQ(radial.x0, 30);
  EXPECT_EQ(radial.y0, 70);
  EXPECT_NEAR(radial.r1, 50, 0.01f);  // 50% of the width
  EXPECT_NEAR(radial.ry, 0, 0.01f);   // 50% of the height, as wide: a circle
  EXPECT_EQ(ops[3], "linear_n 0,0 100x100 45 2: 0#ff0000ff 1#00ff00ff [0 0 0 0]");
}

// The last two numbers of the op are the grid size, 10, and the line width, where the stored 0 has
// become 1.
TEST(BoxGradients, GridPatternReadsAZeroLineWidthAsOne) {
  Box box({0, 0, 50, 50});
  box.animated.grid_color = 0x00000040;
  box.animated.grid_size = 10;
  box.animated.grid_line_width = 0;
  EXPECT_THAT(box.background(), ElementsAre("grid 0,0 50x50 #00000040 10 1"));
}

// Border and padding inset the target by 1 + 4 = 5 on each side, leaving 40x40. The whole 100x50
// source is mapped onto that square, so its proportions are not kept. A source that yields no
// image adds no op, and as no colour is set the list stays empty.
TEST(BoxImage, AnImageIsStretchedOntoTheContentBox) {
  Box box({0, 0, 50, 50});
  set_border(box.computed, 1, 1, 1, 1);
  box.computed.padding_top = box.computed.padding_right = box.computed.padding_bottom = box.computed.padding_left = 4;
  box.paint.image_source = "photo.png";
  EXPECT_THAT(box.background(), ElementsAre("image 7 5,5 40x40 from 0,0 100x50"));
  box.paint.image_source = "missing.png";
  EXPECT_TRUE(box.background().empty());
}

}  // namespace
