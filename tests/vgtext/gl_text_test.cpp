// Text drawn through the GL back end, checked pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "gfx/vg_backend.hpp"
#include "gl_harness.hpp"
#include "vg/text/atlas.hpp"
#include "vg/text/text_draw.hpp"
#include "vg/vg.hpp"

namespace quorvex::vg {
namespace {

using test::color_near;
using test::Pixels;
using test::Rgba;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};
char const* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlText : public test::GlTest {
 protected:
  GlText() : GlTest(200, 200) {}

  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    auto backend = gfx::create_vg_backend(device());
    ASSERT_TRUE(backend);
    ctx = Context::create(std::move(backend), true);
    ASSERT_TRUE(ctx) << device().last_error();
    ahem = fonts.add_font_file("ahem", (std::string(QUORVEX_TEST_DATA) + "/fonts/Ahem.ttf").c_str());
    ASSERT_GE(ahem, 0);
    renderer = std::make_unique<TextRenderer>(*ctx, fonts);
  }
  void TearDown() override {
    renderer.reset();
    ctx.reset();
    GlTest::TearDown();
  }

  Pixels const& render(std::function<void(Context&)> const& paint) {
    EXPECT_TRUE(begin_target_pass(0, 0, 0, 0));
    ctx->begin_frame(float(width_), float(height_), 1.0f);
    ctx->set_fill_color(rgba(255, 255, 255));
    paint(*ctx);
    ctx->end_frame();
    device().end_pass();
    device().commit();
    renderer->frame_done();
    return read_target();
  }

  FontStore fonts;
  int ahem = -1;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<TextRenderer> renderer;
};

TEST_F(GlText, AhemGlyphsFillTheirEmSquares) {
  auto const& px = render([&](Context& c) {
    c.set_font_id(ahem);
    c.set_font_size(40);
    renderer->text(10, 80, "A B");  // squares over x 10..50 and 90..130, y 48..88
  });
  struct Probe {
    int x, y;
    Rgba expect;
  } const probes[] = {{12, 50, kWhite},  {48, 86, kWhite}, {30, 68, kWhite}, {70, 68, kClear}, {92, 50, kWhite},
                      {128, 86, kWhite}, {30, 45, kClear}, {30, 91, kClear}, {140, 68, kClear}};
  for (auto const& p : probes) EXPECT_TRUE(color_near(px, p.x, p.y, p.expect, 2)) << p.x << "," << p.y;
}

TEST_F(GlText, FallbackGlyphDrawsBesideLatin) {
  if (!std::ifstream(kDejaVu).good()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  int dejavu = fonts.add_font_file("dejavu", kDejaVu);
  ASSERT_GE(dejavu, 0);
  ASSERT_TRUE(fonts.add_fallback(ahem, dejavu));
  auto const& px = render([&](Context& c) {
    c.set_font_id(ahem);
    c.set_font_size(48);
    renderer->text(10, 100, "A\xD0\x96");  // Ahem square, then Ж from DejaVu Sans
  });
  EXPECT_TRUE(color_near(px, 34, 80, kWhite, 2));  // inside the square (x 10..58)
  // Ж starts at x 58 and is 2206/2048 of 48 px wide; its central stem is solid
  int const mid = 58 + int(2206.0f * 48.0f / 2048.0f * 0.5f);
  EXPECT_GT(px.at(mid, 85).a, 200) << px.at(mid, 85);
  EXPECT_EQ(px.at(mid, 50).a, 0);   // above the capital height
  EXPECT_EQ(px.at(mid, 105).a, 0);  // below the baseline
}

TEST_F(GlText, TextDrawnBeforeAnAtlasResetStaysIntact) {
  auto const& px = render([&](Context& c) {
    c.set_font_id(ahem);
    c.set_font_size(30);
    renderer->text(10, 50, "A");  // probe glyph at x 10..40, y 26..56
    // Many sizes, drawn outside the target, until the atlas has grown and been reset.
    GlyphAtlas& atlas = fonts.atlas();
    float size = 20;
    for (int i = 0; atlas.resets() < 1 && i < 2000; ++i, size += 0.5f) {
      c.set_font_size(size);
      renderer->text(500, 500, "A");
    }
    EXPECT_EQ(atlas.resets(), 1);
    c.set_font_size(30);
    renderer->text(110, 150, "A");  // after the reset: x 110..140, y 126..156
  });
  EXPECT_TRUE(color_near(px, 25, 40, kWhite, 2));
  EXPECT_TRUE(color_near(px, 125, 140, kWhite, 2));
  EXPECT_TRUE(color_near(px, 60, 40, kClear, 2));
}

TEST_F(GlText, DejaVuTextHasInkWhereGlyphsAre) {
  if (!std::ifstream(kDejaVu).good()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  int dejavu = fonts.add_font_file("dejavu", kDejaVu);
  ASSERT_GE(dejavu, 0);
  auto const& px = render([&](Context& c) {
    c.set_font_id(dejavu);
    c.set_font_size(40);
    c.set_text_align(AlignLeft | AlignTop);
    renderer->text(10, 10, "l l");
  });
  // 'l' is a vertical stem: 40 px size, stem near x 10 + 0.094 em .. in units 193..377 of 2048
  int const stem = 10 + int((193.0f + 377.0f) * 0.5f * 40.0f / 2048.0f);
  int const top = 10 + int(1901.0f * 40 / 2048) - int(1556.0f * 40 / 2048) + 3;  // below the stem top
  EXPECT_GT(px.at(stem, top + 10).a, 200) << px.at(stem, top + 10);
  EXPECT_EQ(px.at(stem + 8, top + 10).a, 0);  // between the two stems
}

}  // namespace
}  // namespace quorvex::vg
