// The pointer takes what is painted on top: on a page of overlapping pairs (a block in each way of
// stacking before a later in-flow block, float and inline block; the browser's screenshot beside
// it, tests/data/paint/documents/stacking_overlaps), the point in the middle of each overlap is
// hit, hovered and pressed on the one of the pair whose colour the browser shows there, through
// both paths of the hit test; and points on pages of clipped and stacked boxes take the element
// the browser answered there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/core/pixel_math.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "input_helpers.hpp"
#include "vg/image_decode.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;

std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string id_of(Document& doc, int32_t block) {
  dom::Element const* e = block >= 0 ? element_for_block(doc.impl(), block) : nullptr;
  return e ? std::string(e->get_attribute("id")) : "";
}

// The largest channel difference between a 0xRRGGBBAA colour and a screenshot pixel.
int distance(uint32_t color, uint8_t const* px) {
  return std::max({std::abs(int(color >> 24) - px[0]), std::abs(int((color >> 16) & 0xff) - px[1]),
                   std::abs(int((color >> 8) & 0xff) - px[2])});
}

TEST(StackingHit, ThePointerTakesWhatTheBrowserPaintsOnTop) {
  std::string const page = QUORVEX_TEST_DATA "/paint/documents/stacking_overlaps";
  std::string const html = read_file(page + ".html"), png = read_file(page + ".png");
  ASSERT_FALSE(html.empty());
  vg::DecodedImage shot;
  ASSERT_TRUE(vg::decode_image(reinterpret_cast<uint8_t const*>(png.data()), png.size(), vg::kMaxDecodedPixels, shot));
  ASSERT_EQ(shot.w, 420);
  Document doc;
  doc.set_html(html);
  doc.layout(420, 200);
  DocumentImpl& d = doc.impl();
  for (char const* subject : {"flow", "absolute", "relative", "transform", "opacity", "zero", "negative"})
    for (char const* later : {"block", "float", "inline"}) {
      std::string const a = std::string(subject) + "-" + later, b = std::string(later) + "-after-" + subject;
      SCOPED_TRACE(a);
      int32_t const first = block_of(doc, a.c_str()), second = block_of(doc, b.c_str());
      ASSERT_TRUE(first >= 0 && second >= 0);
      Rect const ra = block_border_visual_rect(d, first), rb = block_border_visual_rect(d, second);
      int32_t const x0 = std::max(ra.x, rb.x), x1 = std::min(ra.x + ra.w, rb.x + rb.w);
      int32_t const y0 = std::max(ra.y, rb.y), y1 = std::min(ra.y + ra.h, rb.y + rb.h);
      ASSERT_TRUE(x0 < x1 && y0 < y1) << "the pair overlaps";
      int32_t const x = (x0 + x1) / 2, y = (y0 + y1) / 2;
      // Whose colour the browser shows in the middle of the overlap.
      uint8_t const* px = shot.pixels + (size_t(y) * size_t(shot.w) + size_t(x)) * 4;
      uint32_t const ca = d.styles.style_store.animated(d.model.blocks[size_t(first)].element).background_color;
      uint32_t const cb = d.styles.style_store.animated(d.model.blocks[size_t(second)].element).background_color;
      ASSERT_LE(std::min(distance(ca, px), distance(cb, px)), 40) << "the browser shows one of the pair";
      std::string const top = distance(ca, px) < distance(cb, px) ? a : b;

      (void)doc.take_dirty_rects();
      (void)doc.take_paint_dirty();
      EXPECT_EQ(id_of(doc, hit_test_blocks_by_scan(d, x, y, false)), top) << "walk";
      // A scene first seen is walked; the next query builds the index.
      (void)hit_test_blocks(d, 0, 0);
      (void)hit_test_blocks(d, 0, 0);
      ASSERT_NE(indexed_scrollable_blocks(d), nullptr);
      EXPECT_EQ(id_of(doc, hit_test_blocks(d, x, y)), top) << "index";
      doc.dispatch(test::move(x, y));
      EXPECT_EQ(id_of(doc, d.input.hovered_block), top) << "hover";
      doc.dispatch(test::down(x, y));
      EXPECT_EQ(id_of(doc, d.input.active_block), top) << "press";
      doc.dispatch(test::up(x, y));
    }
  vg::free_decoded_image(shot);
}

// Points on pages of boxes cut by what contains them, translated in and out of boxes that clip,
// z-index on static blocks and on flex items, and the body's box over a z-index -1 box
// of the page, with the element the browser's elementFromPoint answered there (recorded beside
// the screenshots; "" for the body and the root, which are no blocks here). Where that element
// paints a background, the screenshot shows its colour at the point.
TEST(StackingHit, ThePointerTakesWhatTheBrowserAnswersOnClippedAndStackedPages) {
  struct Probe {
    char const* page;
    int32_t x, y;
    char const* id;
  };
  static Probe const kProbes[] = {
      // Clipping boxes hold only what they contain.
      {"clip_containing_block", 20, 100, "menu-hidden"},
      {"clip_containing_block", 80, 130, "sub-hidden"},
      {"clip_containing_block", 60, 160, "anchor-hidden"},
      {"clip_containing_block", 160, 100, "menu-auto"},
      {"clip_containing_block", 200, 30, "placed-auto"},
      {"clip_containing_block", 200, 60, "menu-auto"},
      {"clip_containing_block", 300, 60, "anchor-positioned"},
      {"clip_containing_block", 330, 130, "placed-escaping"},
      {"clip_containing_block", 300, 200, "placed-escaping"},
      // Boxes clip in their own coordinates.
      {"clip_transforms", 50, 140, ""},
      {"clip_transforms", 50, 100, "down"},
      {"clip_transforms", 150, 60, "up"},
      {"clip_transforms", 195, 30, "spacer"},
      {"clip_transforms", 250, 60, "slide-2"},
      {"clip_transforms", 360, 170, ""},
      {"clip_transforms", 360, 100, "moved"},
      // z-index on static blocks and on flex items.
      {"z_static", 50, 60, "relative-after-static"},
      {"z_static", 40, 160, "static-negative"},
      {"z_static", 150, 40, "flex-2"},
      {"z_static", 130, 120, "flex-negative-row"},
      // The body over the page's negative layer.
      {"body_stacking", 100, 60, "flow"},
      {"body_stacking", 50, 40, ""},
      {"body_stacking", 20, 20, "under"},
      {"body_canvas_border", 50, 40, ""},
      {"body_canvas_border", 20, 20, "under"},
      // Pages written as an application would: a menu placed outside its toolbar, a carousel.
      {"app_toolbar_menu", 150, 95, "hot-entry"},
      {"app_toolbar_menu", 100, 20, "open-tool"},
      {"app_toolbar_menu", 100, 190, "card-1"},
      {"app_carousel", 200, 100, "current"},
      {"app_carousel", 300, 30, "current"},
      {"app_carousel", 380, 100, "caption"},
      {"app_carousel", 30, 100, "prev"},
      {"app_carousel", 5, 100, ""},
  };
  for (Probe const& probe : kProbes) {
    SCOPED_TRACE(std::string(probe.page) + " " + std::to_string(probe.x) + "," + std::to_string(probe.y));
    std::string const page = QUORVEX_TEST_DATA "/paint/documents/" + std::string(probe.page);
    std::string const html = read_file(page + ".html"), png = read_file(page + ".png");
    ASSERT_FALSE(html.empty());
    vg::DecodedImage shot;
    ASSERT_TRUE(
        vg::decode_image(reinterpret_cast<uint8_t const*>(png.data()), png.size(), vg::kMaxDecodedPixels, shot));
    Document doc;
    doc.set_html(html);
    doc.layout(shot.w, shot.h);
    DocumentImpl& d = doc.impl();
    if (*probe.id) {
      int32_t const expected = block_of(doc, probe.id);
      ASSERT_GE(expected, 0);
      uint32_t const color = d.styles.style_store.animated(d.model.blocks[size_t(expected)].element).background_color;
      uint8_t const* px = shot.pixels + (size_t(probe.y) * size_t(shot.w) + size_t(probe.x)) * 4;
      if ((color & 0xffu) == 0xffu) {
        EXPECT_LE(distance(color, px), 40) << "the browser shows the element there";
      }
    }
    vg::free_decoded_image(shot);

    (void)doc.take_dirty_rects();
    (void)doc.take_paint_dirty();
    EXPECT_EQ(id_of(doc, hit_test_blocks_by_scan(d, probe.x, probe.y, false)), probe.id) << "walk";
    (void)hit_test_blocks(d, 0, 0);
    (void)hit_test_blocks(d, 0, 0);
    ASSERT_NE(indexed_scrollable_blocks(d), nullptr);
    EXPECT_EQ(id_of(doc, hit_test_blocks(d, probe.x, probe.y)), probe.id) << "index";
    doc.dispatch(test::move(probe.x, probe.y));
    EXPECT_EQ(id_of(doc, d.input.hovered_block), probe.id) << "hover";
    doc.dispatch(test::down(probe.x, probe.y));
    EXPECT_EQ(id_of(doc, d.input.active_block), probe.id) << "press";
    doc.dispatch(test::up(probe.x, probe.y));
  }
}

}  // namespace
}  // namespace quorvex::detail
