// A page loaded into a document, laid out by the document layout pass and drawn by the renderer,
// checked pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "gl_harness.hpp"
#include "preview_document.hpp"

namespace quorvex::preview {
namespace {

using test::color_near;
using test::Pixels;
using test::Rgba;

// Row of a red rounded box (100 px), a green box with a blue border that grows from 150 px,
// then a line of white text that wraps below them.
constexpr char kPage[] = R"(<style>
  * { box-sizing: border-box }
  body { margin: 0; background: #102030; display: flex; flex-wrap: wrap; gap: 10px; padding: 10px }
  .a { width: 100px; height: 50px; background: #ff0000; border-radius: 10px }
  .b { flex: 1 1 150px; height: 50px; background: rgb(0 255 0); border: 4px solid #0000ff }
  p { margin: 0; color: white; font-size: 30px; font-weight: bold }
  #gone { display: none }
</style>
<div class="a"></div><div class="b" style="border-color: blue"></div><p>Hello page</p><div id="gone" class="a"></div>)";

class HtmlPreview : public test::GlTest {
 protected:
  HtmlPreview() : GlTest(300, 200) {}

  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    renderer.init_gl();
    ASSERT_TRUE(renderer.ready());
  }
  void TearDown() override {
    renderer.shutdown();
    GlTest::TearDown();
  }

  Pixels const& render(PreviewDocument& page, int width) {
    renderer.set_clear_color(page.canvas_color());
    FrameTarget target;
    target.width = width;
    target.height = height_;
    target.gl_framebuffer = device().gl_name(this->target().framebuffer);
    renderer.render_to(page, target);
    return read_target();
  }

  // Pixels in the rectangle close to white (text ink).
  static int white_pixels(Pixels const& px, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += px.at(x, y).r > 200 && px.at(x, y).b > 200 && px.at(x, y).g > 200;
    return n;
  }

  Renderer renderer;
};

constexpr Rgba kCanvas{0x10, 0x20, 0x30, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(HtmlPreview, BoxesTakeTheirStyledColoursSizesAndPlaces) {
  PreviewDocument page;
  page.load(kPage);
  auto const& px = render(page, 300);
  EXPECT_TRUE(color_near(px, 150, 190, kCanvas, 2));  // the body's background fills the canvas
  EXPECT_TRUE(color_near(px, 60, 35, kRed, 2));       // .a: x 10..110, y 10..60
  EXPECT_NE(px.at(11, 11), kRed);                     // its rounded corner
  EXPECT_TRUE(color_near(px, 115, 35, kCanvas, 2));   // the 10 px gap
  // .b grows from 150 px into the rest of the 280 px line: x 120..290, a 4 px blue border.
  EXPECT_TRUE(color_near(px, 122, 35, kBlue, 2));
  EXPECT_TRUE(color_near(px, 200, 35, kGreen, 2));
  EXPECT_TRUE(color_near(px, 288, 35, kBlue, 2));
  EXPECT_TRUE(color_near(px, 294, 35, kCanvas, 2));
  // The paragraph wrapped onto the second flex line (y from 70) and has ink there.
  EXPECT_GT(white_pixels(px, 10, 70, 290, 110), 100);
  EXPECT_EQ(white_pixels(px, 10, 10, 290, 60), 0);
}

// Every painted box of the page is where layout put it and has the colour its style gives it:
// the centre of each coloured box shows its background, the middle of its left edge its border.
TEST_F(HtmlPreview, PixelsFollowThePagesOwnBoxes) {
  PreviewDocument page;
  page.load(kPage);
  auto const& px = render(page, 300);
  detail::DocumentImpl const& doc = page.document().impl();
  int checked = 0;
  for (Block const& b : doc.model.blocks) {
    std::string_view const cls = detail::block_class_name(doc, b);
    if (cls.find_first_not_of(" \t\n") == std::string_view::npos || detail::block_id(doc, b) == "gone") continue;
    detail::AnimatedStyle const& a = doc.styles.style_store.animated(b.element);
    Color const bg = detail::to_color(a.background_color);
    EXPECT_TRUE(color_near(px, b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2, Rgba{bg.r, bg.g, bg.b, 255}, 2))
        << cls;
    if (doc.styles.style_store.computed(b.element).border_left_width > 0) {
      Color const border = detail::to_color(a.border_color);
      EXPECT_TRUE(color_near(px, b.rect.x + 1, b.rect.y + b.rect.h / 2, Rgba{border.r, border.g, border.b, 255}, 2));
    }
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// What the small painter the example once had could not do: opacity, stacking, inline SVG with
// named colours, and scrolling the page.
TEST_F(HtmlPreview, OpacityStackingAndInlineSvgPaintThroughTheDocument) {
  PreviewDocument page;
  page.load(R"(<style>body { margin: 0; background: #ffffff } div { height: 40px }</style>
    <div style="opacity: 0.5; background: #0000ff"></div>
    <div style="position: relative; z-index: 2; background: #00ff00; margin-bottom: -20px"></div>
    <div style="background: #ff0000"></div>
    <div style="width: 100px"><svg viewBox="0 0 10 10"><rect width="10" height="10" fill="purple"/></svg></div>
    <div style="height: 400px"></div>)");
  auto const& px = render(page, 300);
  EXPECT_TRUE(color_near(px, 150, 20, Rgba{127, 127, 255, 255}, 3));  // half-transparent blue on white
  EXPECT_TRUE(color_near(px, 150, 70, kGreen, 2));                    // the raised box over the red one
  EXPECT_TRUE(color_near(px, 150, 90, kRed, 2));
  EXPECT_TRUE(color_near(px, 50, 120, Rgba{128, 0, 128, 255}, 2));  // the drawing fills its block
  EXPECT_TRUE(color_near(px, 150, 120, Rgba{255, 255, 255, 255}, 2));
  page.scroll_by(100);
  auto const& scrolled = render(page, 300);
  EXPECT_TRUE(color_near(scrolled, 50, 20, Rgba{128, 0, 128, 255}, 2));
}

TEST_F(HtmlPreview, NarrowerViewportWrapsItemsOntoNewLines) {
  PreviewDocument page;
  page.load(kPage);
  render(page, 300);
  // 180 px: the green box no longer fits beside the red one and moves to the second line,
  // where it stretches to the whole 160 px content width.
  auto const& px = render(page, 180);
  EXPECT_TRUE(color_near(px, 60, 35, kRed, 2));
  EXPECT_TRUE(color_near(px, 145, 35, kCanvas, 2));
  EXPECT_TRUE(color_near(px, 90, 95, kGreen, 2));  // y 70..120
  EXPECT_TRUE(color_near(px, 12, 95, kBlue, 2));
  EXPECT_GT(white_pixels(px, 10, 130, 170, 200), 100);  // the text on the third line
}

TEST_F(HtmlPreview, ShippedPageRendersItsHeaderAndCards) {
  std::ifstream file(QUORVEX_PREVIEW_DEFAULT_PAGE, std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream html;
  html << file.rdbuf();
  PreviewDocument page;
  page.load(html.str());
  EXPECT_GT(page.document().impl().model.blocks.size(), 100u);
  auto const& px = render(page, 300);
  EXPECT_TRUE(color_near(px, 5, 5, Rgba{0xee, 0xf1, 0xf7, 255}, 2));  // body background, 20 px padding
  Rgba const header = px.at(40, 30);                                  // gradient from #4f46e5
  EXPECT_LT(header.g, 120);
  EXPECT_GT(header.b, 200);
  EXPECT_GT(page.content_size().h, 200);  // taller than the viewport at this width
}

TEST_F(HtmlPreview, EmptyAndTextOnlyPagesLoad) {
  for (char const* html : {"", "just text", "<div><div><span>deep</span></div></div>"}) {
    PreviewDocument page;
    page.load(html);
    auto const& px = render(page, 300);
    EXPECT_TRUE(color_near(px, 290, 190, Rgba{255, 255, 255, 255}, 0)) << html;  // white canvas
  }
}

}  // namespace
}  // namespace quorvex::preview
