// Hit testing inside the clip rectangle: content scrolled out of a box that clips is not painted
// outside it, so it takes no hover, press, wheel or dock-target test there; what is painted
// there (the content above the box, a fixed-position box that escapes the clip) does. Each case
// is checked through dispatch and through both hit-test paths, the walk and the index.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/pixel_math.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;
using test::down;
using test::move;
using test::up;

// A button over a box of twenty 20 px paragraphs, a footer under it: button 0..30, box 30..150,
// footer 150..190.
std::string box_page(std::string const& inside = "") {
  std::string html =
      "<style>body{margin:0} p{margin:0;height:20px}</style>"
      "<button id=btn style='display:block;height:30px;width:100%;margin:0'>Go</button>"
      "<div id=box style='height:120px;overflow-y:auto'>" +
      inside;
  for (int i = 0; i < 20; ++i) html += "<p id=p" + std::to_string(i) + ">row " + std::to_string(i) + "</p>";
  return html + "</div><div id=below style='height:40px'>below</div>";
}

Event wheel_at(int32_t x, int32_t y, int32_t steps) {
  Event e = test::pointer(EventType::MouseWheel, x, y);
  e.wheel_dy = -float(steps);  // down: the content moves up
  return e;
}

// The id of the nearest element with one that holds the block, or "" for none.
std::string id_at(Document& doc, int32_t block) {
  DocumentImpl const& d = doc.impl();
  for (int32_t i = block; valid_block_index(d.model.blocks, i); i = d.model.blocks[size_t(i)].parent) {
    dom::Element const* e = element_for_block(d, i);
    if (e && !e->get_attribute("id").empty()) return std::string(e->get_attribute("id"));
    if (d.model.blocks[size_t(i)].parent >= i) break;
  }
  return "";
}

struct Case {
  char const* what;
  std::string html;
  int32_t wheel_steps;     // wheel steps given over the box first
  Point probe;             // where the pointer goes then
  char const* hidden;      // a block whose box lies under the probe, scrolled out of view; or null
  char const* expect;      // the element hit there
  bool wheel_scrolls_box;  // a wheel step at the probe scrolls the box
};

std::vector<Case> cases() {
  std::string const fixed_inside = "<div id=fixed style='position:fixed;left:0;top:0;width:120px;height:26px'>F</div>";
  return {
      // After one step (24 px) p0 lies at 6..26, over the button's lower part.
      {"the button over a scrolled box", box_page(), 1, {10, 20}, "p0", "btn", false},
      // p1 at 26..46 is half cut by the box's top edge at 30.
      {"a row cut by the top edge, inside", box_page(), 1, {10, 36}, nullptr, "p1", true},
      {"a row cut by the top edge, outside", box_page(), 1, {10, 28}, "p1", "btn", false},
      // p7 at 146..166 is half cut by the bottom edge at 150.
      {"a row cut by the bottom edge, inside", box_page(), 1, {10, 148}, nullptr, "p7", true},
      {"a row cut by the bottom edge, outside", box_page(), 1, {10, 155}, "p7", "below", false},
      // Two steps: p0 at -18..2, p1 at 2..22, under the fixed box at 0..26, which escapes the clip
      // (and the box's scrolling: the box does not contain it, so the wheel over it passes the box by).
      {"a fixed box inside a scrolled box", box_page(fixed_inside), 2, {10, 12}, "p1", "fixed", false},
      {"beside the fixed box", box_page(fixed_inside), 2, {150, 12}, "p1", "btn", false},
  };
}

// Both paths of the hit test, and the dock-target test, give `expect` at the probe.
void expect_both_paths(Document& doc, Case const& c) {
  DocumentImpl const& d = doc.impl();
  (void)doc.take_dirty_rects();
  (void)doc.take_paint_dirty();
  int32_t const x = c.probe.x, y = c.probe.y;
  EXPECT_EQ(id_at(doc, hit_test_blocks_by_scan(d, x, y, false)), c.expect) << "walk";
  EXPECT_EQ(id_at(doc, hit_test_blocks_by_scan(d, x, y, true)), c.expect) << "walk, dock target";
  // A scene first seen is walked; the next query builds the index.
  EXPECT_EQ(id_at(doc, hit_test_blocks(d, x, y)), c.expect) << "walk, by the first query";
  ASSERT_EQ(indexed_scrollable_blocks(d), nullptr);
  (void)hit_test_blocks(d, 0, 0);
  ASSERT_NE(indexed_scrollable_blocks(d), nullptr) << "the index stands";
  EXPECT_EQ(id_at(doc, hit_test_blocks(d, x, y)), c.expect) << "index";
  EXPECT_EQ(id_at(doc, hit_test_blocks_for_dock_target(d, x, y)), c.expect) << "index, dock target";
}

TEST(HitClip, ABlockIsHitOnlyInsideItsClipRectangle) {
  for (Case const& c : cases()) {
    SCOPED_TRACE(c.what);
    Document doc;
    test::load_page(doc, c.html);
    doc.layout(400, 300);
    doc.dispatch(wheel_at(10, 100, c.wheel_steps));
    DocumentImpl& d = doc.impl();
    int32_t const box = block_of(doc, "box");
    ASSERT_GE(box, 0);
    ASSERT_EQ(d.model.blocks[size_t(box)].scroll_y, 24 * c.wheel_steps) << "the box scrolled";
    if (c.hidden) {  // the fixture shows the fault: the hidden row's box lies under the probe
      Rect const r = block_border_visual_rect(d, block_of(doc, c.hidden));
      ASSERT_TRUE(rect_contains(r, c.probe)) << c.hidden << " lies under the probe";
      EXPECT_FALSE(point_in_block_clip(d, block_of(doc, c.hidden), c.probe));
    }
    expect_both_paths(doc, c);

    // Hover, press and release land on what is painted there.
    doc.dispatch(move(c.probe.x, c.probe.y));
    EXPECT_EQ(id_at(doc, d.input.hovered_block), c.expect) << "hover";
    doc.dispatch(down(c.probe.x, c.probe.y));
    EXPECT_EQ(id_at(doc, d.input.active_block), c.expect) << "press";
    doc.dispatch(up(c.probe.x, c.probe.y));
    EXPECT_EQ(id_at(doc, d.input.hovered_block), c.expect) << "after the release";

    // The wheel scrolls the box only where the box's content is painted.
    int32_t const before = d.model.blocks[size_t(box)].scroll_y;
    doc.dispatch(wheel_at(c.probe.x, c.probe.y, 1));
    EXPECT_EQ(d.model.blocks[size_t(box)].scroll_y != before, c.wheel_scrolls_box) << "wheel";
  }
}

// A box that scrolls inside the scrolled box, moved above it: its scrollbar is not painted there,
// so neither the scrollbar lookup nor the hit test finds it (walked, then indexed).
TEST(HitClip, AScrollbarOutsideTheClipIsNotFound) {
  std::string const inner =
      "<div id=inner style='height:60px;width:300px;overflow-y:auto'><div style='height:400px'>tall</div></div>";
  Document doc;
  test::load_page(doc, box_page(inner));
  doc.layout(400, 300);
  doc.dispatch(wheel_at(10, 100, 2));  // the inner box now spans -18..42, the outer one 30..150
  DocumentImpl& d = doc.impl();
  int32_t const scroller = block_of(doc, "inner");
  ASSERT_EQ(d.model.blocks[size_t(block_of(doc, "box"))].scroll_y, 48);
  ScrollbarGeometry g;
  ASSERT_TRUE(vertical_scrollbar_geometry(d, scroller, g));
  Point const outside{g.track.x + 1, 20}, inside{g.track.x + 1, 36};
  ASSERT_TRUE(rect_contains(g.track, outside));
  ASSERT_TRUE(rect_contains(g.track, inside));
  (void)doc.take_dirty_rects();
  (void)doc.take_paint_dirty();
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "index" : "walk");
    ASSERT_EQ(indexed_scrollable_blocks(d) != nullptr, indexed);
    int32_t block = -1;
    ScrollbarGeometry found;
    EXPECT_FALSE(find_vertical_scrollbar_at(d, outside, block, found));
    EXPECT_TRUE(find_vertical_scrollbar_at(d, inside, block, found));
    EXPECT_EQ(block, scroller);
    EXPECT_EQ(id_at(doc, hit_test_blocks_by_scan(d, outside.x, outside.y, false)), "btn");
    (void)hit_test_blocks(d, 0, 0);  // the second query on the scene builds the index
  }
  EXPECT_EQ(id_at(doc, hit_test_blocks(d, outside.x, outside.y)), "btn");
}

}  // namespace
}  // namespace quorvex::detail
