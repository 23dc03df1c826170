// The vector painter drawn through the GL back end, checked pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "painter_gl_test.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::color_near;
using test::Pixels;
using test::Rgba;

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
// An untouched pixel. Most comparisons against it use a tolerance of 0, so even the faintest stray
// coverage fails the test.
constexpr Rgba kClear{0, 0, 0, 0};

class PainterPixels : public test::VectorPainterGlTest {
 protected:
  // The canvas is 200 wide and 160 high. The sample points and shapes below are laid out for that
  // size, such as the gradient that fills the full width.
  PainterPixels() : VectorPainterGlTest(200, 160) {}

  Pixels const& render(std::function<void(Painter&)> const& paint) { return paint_frame(paint); }

  // Counts pixels in the half-open range x0 to x1, y0 to y1. The alpha threshold of 100 leaves out
  // faint edge pixels, so text tests can ask for a rough amount of ink without depending on exact
  // glyph shapes.
  int covered(Pixels const& px, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += px.at(x, y).a > 100;
    return n;
  }
};

TEST_F(PainterPixels, HardShadowNeverPaintsUnderTheBox) {
  // The box spans 50 to 110 by 50 to 90 and the offset moves the shadow to 60 to 120 by 60 to 100.
  // So (115, 95) is in the shadow but outside the box, and (125, 105) is past both.
  Pixels const& px = render([](Painter& p) { p.fill_box_shadow({50, 50, 60, 40}, 0, kBlack, 10, 10, 0, 0, false); });
  EXPECT_TRUE(color_near(px, 55, 55, kClear, 0));           // under the box: the hole
  EXPECT_TRUE(color_near(px, 115, 95, {0, 0, 0, 255}, 2));  // the offset part
  EXPECT_TRUE(color_near(px, 125, 105, kClear, 0));
}

TEST_F(PainterPixels, OffsetInsetShadowStaysInsideTheBox) {
  // The box ends at 100 on both axes while the hole is shifted by 20, so (105, 105) lies in the
  // hole but beyond the box edge.
  Pixels const& px = render([](Painter& p) { p.fill_box_shadow({40, 40, 60, 60}, 0, kBlack, 20, 20, 0, 4, true); });
  EXPECT_TRUE(color_near(px, 45, 45, {0, 0, 0, 255}, 2));  // top-left, not covered by the hole
  EXPECT_TRUE(color_near(px, 80, 80, kClear, 0));          // inside the hole
  EXPECT_TRUE(color_near(px, 105, 105, kClear, 0));        // where the hole sticks out of the box
}

TEST_F(PainterPixels, BlurredShadowFadesOutwards) {
  Pixels const& px = render([](Painter& p) { p.fill_box_shadow({40, 40, 60, 60}, 0, kBlack, 0, 0, 10, 0, false); });
  EXPECT_TRUE(color_near(px, 70, 70, kClear, 0));
  // The box's right edge is at x = 100, so these sit about 1, 6 and 12 pixels outside it. Row 70
  // is the middle of the box, which keeps the corners from influencing the fade.
  uint8_t const near = px.at(101, 70).a, mid = px.at(106, 70).a, far = px.at(112, 70).a;
  EXPECT_GT(near, mid);
  EXPECT_GT(mid, far);
  EXPECT_GT(near, 60);
  EXPECT_TRUE(color_near(px, 140, 70, kClear, 0));
}

TEST_F(PainterPixels, InsetShadowBandAlongTheTop) {
  Pixels const& px = render([](Painter& p) {
    p.push_transform(Mat2x3{1, 0, 0, 1, 0.4f, 0.3f});  // a translation: the band snaps to pixels
    p.fill_box_shadow({40, 40, 80, 60}, 0, kBlack, 0, 3, 0, 0, true);
    p.pop_transform();
  });
  // The offset of 3 fills rows 40, 41 and 42. Near-full black on the first and last of them, and
  // nothing on rows 39 and 43, shows that the fractional translation leaves no half-covered rows.
  EXPECT_TRUE(color_near(px, 60, 40, {0, 0, 0, 255}, 2));
  EXPECT_TRUE(color_near(px, 60, 42, {0, 0, 0, 255}, 2));
  EXPECT_TRUE(color_near(px, 60, 43, kClear, 0));
  EXPECT_TRUE(color_near(px, 60, 39, kClear, 0));
}

TEST_F(PainterPixels, ThreeStopGradient) {
  Painter::GradientStop const stops[] = {{0, {255, 0, 0, 255}}, {0.5f, {0, 255, 0, 255}}, {1, {0, 0, 255, 255}}};
  Pixels const& px = render([&](Painter& p) {
    p.fill_linear_gradient_rect_n({0, 0, 200, 20}, 90, stops, 3, 0, 0, 0, 0);
  });
  EXPECT_TRUE(color_near(px, 1, 10, {255, 0, 0, 255}, 8));
  EXPECT_TRUE(color_near(px, 100, 10, {0, 255, 0, 255}, 8));
  EXPECT_TRUE(color_near(px, 198, 10, {0, 0, 255, 255}, 8));
  // x = 50 is a quarter of the way along, halfway between the red stop at 0 and the green one at
  // 0.5, hence 128 of each.
  EXPECT_TRUE(color_near(px, 50, 10, {128, 128, 0, 255}, 12));
}

TEST_F(PainterPixels, GridAndStripes) {
  Pixels const& px = render([](Painter& p) {
    p.fill_grid_rect({0, 0, 100, 100}, kWhite, 10, 1, 0, 0, 0, 0);
    p.fill_linear_stripes_rect({100, 0, 100, 100}, 0, kWhite, 8, 0, 0, 0, 0);
  });
  // Lines one pixel wide repeat every 10 pixels, so columns 0 and 10 are hit. Row 5 avoids the
  // horizontal lines, and (5, 5) is the middle of a cell.
  EXPECT_TRUE(color_near(px, 0, 5, {255, 255, 255, 255}, 2));
  EXPECT_TRUE(color_near(px, 10, 5, {255, 255, 255, 255}, 2));
  EXPECT_TRUE(color_near(px, 5, 5, kClear, 0));
  // Angle 0: horizontal stripes, two of each four rows of a period of 8 filled.
  int filled = 0;
  // Counting over one whole period keeps the check independent of which four rows are filled.
  for (int y = 0; y < 8; ++y) filled += px.at(150, y).a > 128;
  EXPECT_EQ(filled, 4);
  // Two columns of the same row must match, which rules out slanted or vertical stripes.
  EXPECT_EQ(px.at(150, 1).a, px.at(180, 1).a);
}

TEST_F(PainterPixels, ClipsIntersectAndTransformsApply) {
  Pixels const& px = render([](Painter& p) {
    // The clips span 20 to 70 and 40 to 140, leaving 40 to 70. The point (30, 30) is only in the
    // first and (80, 80) only in the second, so each clip is tested on its own.
    p.push_clip({20, 20, 50, 50});
    p.push_clip({40, 40, 100, 100});  // the caller did not intersect
    p.fill_rect({0, 0, 200, 160}, kWhite);
    p.pop_clip();
    p.pop_clip();
    // The square lands at 150 to 160 by 100 to 110, outside both earlier clips, so it appears only
    // if the two pops really removed them.
    p.push_transform(Mat2x3{1, 0, 0, 1, 150, 100});
    // Nested alphas multiply: 0.5 * 0.5 * 255 is about 64.
    p.push_alpha(0.5f);
    p.push_alpha(0.5f);
    p.fill_rect({0, 0, 10, 10}, kWhite);
    p.pop_alpha();
    p.pop_alpha();
    p.pop_transform();
  });
  EXPECT_TRUE(color_near(px, 50, 50, {255, 255, 255, 255}, 2));
  EXPECT_TRUE(color_near(px, 30, 30, kClear, 0));
  EXPECT_TRUE(color_near(px, 80, 80, kClear, 0));              // outside the outer clip
  EXPECT_TRUE(color_near(px, 155, 105, {64, 64, 64, 64}, 3));  // a quarter of white, premultiplied
}

TEST_F(PainterPixels, TextInRoboto) {
  uint32_t const font = painter_->resolve_font("Roboto, sans-serif", 32, 400, false);
  // The upper 16 bits of the font value hold the index of the face, which is compared with the
  // index the font table gives for Roboto.
  ASSERT_EQ(int(font >> 16), fonts_.find_font("Roboto"));
  int const width = painter_->measure_text(font, "HHH");
  Pixels const& px = render([&](Painter& p) { p.draw_text(font, {10, 10}, "HHH", kWhite); });
  EXPECT_GT(covered(px, 10, 10, 10 + width, 50), 150);
  // Text starts at x = 10, so its advance ends at 10 + width; starting at 12 + width allows two
  // pixels for soft edges.
  EXPECT_EQ(covered(px, 12 + width, 0, 200, 160), 0);  // nothing beyond the measured advance
}

TEST_F(PainterPixels, CjkTextDrawsThroughTheFallbackFaces) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") &&
      !std::filesystem::exists("/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc"))
    GTEST_SKIP() << "fonts-noto-cjk is not installed (bash scripts/setup.sh --cjk)";
  uint32_t const font = painter_->resolve_font("sans-serif", 32, 400, false);
  // The order of the steps matters: resolving and measuring Latin text must come before any CJK
  // drawing, because the flag is already set once the fallback faces have loaded.
  EXPECT_FALSE(painter_->cjk_loaded);
  int const latin = painter_->measure_text(font, "abc");
  EXPECT_FALSE(painter_->cjk_loaded);  // Latin text never loads them
  EXPECT_GT(latin, 0);
  Pixels const& px = render([&](Painter& p) { p.draw_text(font, {10, 10}, "日本語", kWhite); });
  EXPECT_TRUE(painter_->cjk_loaded);
  EXPECT_FALSE(painter_->cjk_regular_fonts.empty());
  EXPECT_GT(covered(px, 10, 10, 120, 50), 200);
}

TEST_F(PainterPixels, NativeImageUpsideDown) {
  // A 2 x 2 texture: top row red, bottom row blue; drawn flipped, blue comes out on top.
  uint8_t const texels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  gfx::Texture tex = device().make_texture({.width = 2, .height = 2, .data = texels});
  auto* backend = static_cast<gfx::VgBackend*>(&ctx_->backend());
  painter_->set_native_image_wrapper([&](uint64_t id, int32_t w, int32_t h, vg::ImageFlags flags) {
    return backend->wrap_texture(gfx::Texture{uint32_t(id)}, {}, w, h, flags);
  });
  Pixels const& px = render([&](Painter& p) {
    p.draw_native_image(tex.id, 2, 2, false, {0, 0, 40, 40});
    p.draw_native_image(tex.id, 2, 2, true, {50, 0, 40, 40});
  });
  // Each texel row covers 20 pixels, so rows 5 and 35 are well away from the middle, where
  // filtering could mix red and blue.
  EXPECT_TRUE(color_near(px, 20, 5, {255, 0, 0, 255}, 4));
  EXPECT_TRUE(color_near(px, 20, 35, {0, 0, 255, 255}, 4));
  EXPECT_TRUE(color_near(px, 70, 5, {0, 0, 255, 255}, 4));
  EXPECT_TRUE(color_near(px, 70, 35, {255, 0, 0, 255}, 4));
  EXPECT_TRUE(device().valid(tex));  // the painter wrapped it without taking it
  // The test still owns the texture after drawing, so it has to release it itself.
  device().destroy(tex);
}

}  // namespace
