// Inline SVG drawn by the vector painter through the GL back end, checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "framework/layout/svg/svg_render.hpp"
#include "painter_gl_test.hpp"
#include "svg_test_support.hpp"

namespace quorvex::detail {
namespace {

using test::color_near;
using test::Pixels;
using test::Rgba;

// Draws inline SVG through the real painter into a 200 x 160 frame and compares single pixels with
// expected colours, so it also covers rasterising, blending and gradient shading. Each test passes
// markup and a block rectangle to render, which wraps the markup in a div, paints its svg children
// in one frame and returns the pixels. The sampled points sit close to edges, where a wrong scale,
// width or cap would change the colour.
constexpr Rgba kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class SvgPixels : public test::VectorPainterGlTest {
 protected:
  SvgPixels() : VectorPainterGlTest(200, 160) {}

  // Paints the svg children of a div holding `markup` onto the block rectangle.
  Pixels const& render(std::string const& markup, Rect block_rect) {
    // The block holds raw pointers to the element and to both local styles, so the document and
    // the styles must live until the frame has been painted.
    test::SvgDoc doc("<div>" + markup + "</div>");
    ComputedStyle computed;
    AnimatedStyle animated;
    SvgBlock block;
    block.element = doc.find("div");
    block.rect = block_rect;
    block.computed = &computed;
    block.animated = &animated;
    return paint_frame([&](Painter& p) { paint_direct_child_svgs(block, cache_, p); });
  }

  // Counts every pixel with an alpha above 0, so even a faint edge pixel anywhere in the frame is
  // noticed.
  int covered(Pixels const& px) {
    int n = 0;
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x) n += px.at(x, y).a > 0;
    return n;
  }

  // Shared by all render calls within one test. GoogleTest creates a new fixture for each test, so
  // nothing cached carries over to the next one.
  SvgPathCache cache_;
};

TEST_F(SvgPixels, ViewBoxStretchesOntoTheBlock) {
  Pixels const& px =
      render(R"~(<svg viewBox="0 0 10 10"><rect width="10" height="10" fill="#f00"/></svg>)~", {20, 20, 100, 50});
  // A block at 20 with width 100 covers pixel columns 20 to 119, and with height 50 rows 20 to 69.
  // The first loop samples the corners and the centre, the second the nearest pixels outside each
  // edge.
  for (auto [x, y] : {std::pair{20, 20}, {119, 20}, {20, 69}, {119, 69}, {70, 45}})
    EXPECT_TRUE(color_near(px, x, y, kRed, 2)) << x << ',' << y;
  for (auto [x, y] : {std::pair{19, 45}, {120, 45}, {70, 19}, {70, 70}})
    EXPECT_TRUE(color_near(px, x, y, kClear, 2)) << x << ',' << y;
}

TEST_F(SvgPixels, PresentationAttributes) {
  Pixels const& px =
      render(R"~(<svg><g fill="#00f" opacity="0.5"><rect x="10" y="10" width="40" height="40"/></g>)~"
             R"~(<rect x="60" y="10" width="40" height="40" fill="none" stroke="#0f0" stroke-width="6"/>)~"
             R"~(<circle cx="150" cy="30" r="20" fill="#f00" transform="translate(0 80)"/>)~"
             R"~(<line x1="20" y1="100" x2="60" y2="100" stroke="#0f0" stroke-width="10" stroke-linecap="round"/>)~"
             R"~(<line x1="20" y1="130" x2="60" y2="130" stroke="#0f0" stroke-width="10"/></svg>)~",
             {0, 0, 200, 160});
  EXPECT_TRUE(color_near(px, 30, 30, {0, 0, 128, 128}, 3));  // half opacity, premultiplied
  // A stroke of width 6 reaches 3 pixels to each side of the edge at x = 60, from 57 to 63.
  // Columns 58 and 61 are therefore painted and 55 is not.
  EXPECT_TRUE(color_near(px, 61, 30, kGreen, 2));            // the stroke straddles the edge
  EXPECT_TRUE(color_near(px, 58, 30, kGreen, 2));
  EXPECT_TRUE(color_near(px, 55, 30, kClear, 2));
  EXPECT_TRUE(color_near(px, 80, 30, kClear, 2));  // not filled
  // The translation moves the circle's centre from y 30 to 110, and its old place must stay empty.
  EXPECT_TRUE(color_near(px, 150, 110, kRed, 2));
  EXPECT_TRUE(color_near(px, 150, 30, kClear, 2));
  // Both lines start at x = 20 with width 10. The round cap adds a half circle of radius 5 that
  // reaches x = 15, while the butt cap stops at 20.
  EXPECT_TRUE(color_near(px, 17, 100, kGreen, 2));  // round cap past the end
  EXPECT_TRUE(color_near(px, 17, 130, kClear, 2));  // butt cap
  EXPECT_TRUE(color_near(px, 40, 130, kGreen, 2));
}

TEST_F(SvgPixels, Gradients) {
  // The three rects are stacked without overlapping, one for each gradient, so every sample
  // depends on a single gradient.
  Pixels const& px = render(
      R"~(<svg><defs><linearGradient id="g"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/>)~"
      R"~(</linearGradient><linearGradient id="u" gradientUnits="userSpaceOnUse" x1="40" x2="60">)~"
      R"~(<stop stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient>)~"
      R"~(<radialGradient id="r"><stop stop-color="#f00"/><stop offset="1" stop-color="#00f"/></radialGradient>)~"
      R"~(</defs><rect width="100" height="20" fill="url(#g)"/>)~"
      R"~(<rect y="30" width="100" height="20" fill="url(#u)"/>)~"
      R"~(<rect y="60" width="100" height="50" fill="url(#r)"/></svg>)~",
      {0, 0, 200, 160});
  EXPECT_TRUE(color_near(px, 0, 10, kRed, 8));
  EXPECT_TRUE(color_near(px, 99, 10, kBlue, 8));
  EXPECT_TRUE(color_near(px, 50, 10, {128, 0, 127, 255}, 8));
  // User space: the ramp lies between local x 40 and 60, padded by its end colours.
  EXPECT_TRUE(color_near(px, 20, 40, kRed, 2));
  EXPECT_TRUE(color_near(px, 50, 40, {128, 0, 127, 255}, 10));
  EXPECT_TRUE(color_near(px, 80, 40, kBlue, 2));
  // Radial: red at the centre, blue past 0.5 x sqrt(6250), about 39.5 px.
  EXPECT_TRUE(color_near(px, 50, 85, kRed, 10));
  // Both points are farther from the centre (50, 85) than the radius of 39.5: about 54.6 for this
  // one and 53.2 for the next. They show the last stop's colour filling the corners.
  EXPECT_TRUE(color_near(px, 1, 61, kBlue, 2));
  EXPECT_TRUE(color_near(px, 98, 108, kBlue, 2));
}

TEST_F(SvgPixels, ViewBoxWithoutSizeDrawsNothing) {
  // These view boxes parse but have no usable size. 1e400 is beyond the range of a double and
  // becomes infinite. The red rect would leave visible pixels if the view box were merely ignored,
  // so a count of 0 rules out that fallback.
  for (char const* box : {"0 0 0 10", "0 0 10 -1", "0 0 1e400 10"}) {
    Pixels const& px =
        render(std::string("<svg viewBox=\"") + box + R"~("><rect width="10" height="10" fill="#f00"/></svg>)~",
               {0, 0, 200, 160});
    EXPECT_EQ(covered(px), 0) << box;
  }
}

}  // namespace
}  // namespace quorvex::detail
