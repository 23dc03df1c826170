// The first hit test after a change walks the blocks, passing over the subtrees a clip keeps away
// from the point. It must still find the block now under a pointer that stood still: in a
// scroller that scrolled, in a layer that opened, in a box that escapes a clip, and where a block
// moved; the scrollbar strip under the pointer too. And it examines fewer blocks than the page
// has when the point lies outside a large clipped subtree.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "doc_helpers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/model/blocks.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Document;
using quorvex::Point;

// header 0-40; a pane scrolling 50 rows of 30 px at 40-240 (x 0-300); a clipping box at 240-290
// (x 0-100) holding an absolutely positioned box and a fixed layer, both hidden, that lie outside
// it; then two strips, "mover" at 290-320 and "below" at 320-350.
std::string page() {
  std::string html =
      "<style>body{margin:0} div{box-sizing:border-box}</style>"
      "<div id=header style='height:40px;width:300px'></div>"
      "<div id=pane style='overflow:auto;height:200px;width:300px'>";
  for (int i = 0; i < 50; ++i) html += "<div id=r" + std::to_string(i) + " style='height:30px;width:280px'></div>";
  html +=
      "</div>"
      "<div id=clip style='overflow:hidden;width:100px;height:50px'>"
      "<div id=esc style='position:absolute;left:400px;top:480px;width:60px;height:40px;display:none'></div>"
      "<div id=layer style='position:fixed;left:400px;top:400px;width:80px;height:50px;display:none'></div>"
      "</div>"
      "<div id=mover style='height:30px;width:300px'></div>"
      "<div id=below style='height:30px;width:300px'></div>";
  return html;
}

std::string id_of(Document& doc, int32_t block) {
  DocumentImpl const& d = doc.impl();
  return block < 0 ? "(none)" : std::string(block_id(d, d.model.blocks[size_t(block)]));
}

struct Case {
  char const* name;
  Point pointer;
  std::function<void(Document&)> change;
  char const* hit;        // the id of the block under the pointer after the change
  char const* scrollbar;  // the id of the scroller whose strip takes the pointer, or ""
};

TEST(HitRetest, FindsWhatIsUnderAPointerThatStoodStillAfterAChange) {
  Case const cases[] = {
      {"a scroller that scrolled", {50, 100},
       [](Document& doc) { set_block_scroll_y(doc.impl(), block_of(doc, "pane"), 90); }, "r5", ""},
      {"rows scrolled away stay clipped below their scroller", {50, 250},
       [](Document& doc) { set_block_scroll_y(doc.impl(), block_of(doc, "pane"), 60); }, "clip", ""},
      {"a fixed layer that opened outside a clip", {420, 420},
       [](Document& doc) {
         doc.set_attribute_by_id("layer", "style", "position:fixed;left:400px;top:400px;width:80px;height:50px");
       },
       "layer", ""},
      {"an absolute box escaping a clip shown under the pointer", {430, 500},
       [](Document& doc) {
         doc.set_attribute_by_id("esc", "style", "position:absolute;left:400px;top:480px;width:60px;height:40px");
       },
       "esc", ""},
      {"a block that grew under the pointer", {50, 335},
       [](Document& doc) { doc.set_attribute_by_id("mover", "style", "height:60px;width:300px"); }, "mover", ""},
      {"the strip of a scroller that scrolled", {296, 100},
       [](Document& doc) { set_block_scroll_y(doc.impl(), block_of(doc, "pane"), 120); }, "pane", "pane"},
  };
  for (Case const& c : cases) {
    for (bool const with_strip : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (with_strip ? " (hit and strip)" : " (hit)"));
      Document doc;
      doc.set_html(page());
      doc.layout(800, 600);
      DocumentImpl& d = doc.impl();
      (void)doc.take_dirty_rects();
      (void)doc.take_paint_dirty();
      // The scene stood still long enough for the index: the pointer rested there.
      (void)hit_test_blocks(d, c.pointer.x, c.pointer.y);
      (void)hit_test_blocks(d, c.pointer.x, c.pointer.y);
      ASSERT_NE(indexed_scrollable_blocks(d), nullptr);
      c.change(doc);
      doc.layout(800, 600);  // the changed blocks laid out, as the re-test does before it hits
      (void)doc.take_dirty_rects();
      (void)doc.take_paint_dirty();
      int32_t strip = -1;
      int32_t const hit = with_strip ? hit_test_blocks_and_scrollbar(d, c.pointer, strip)
                                     : hit_test_blocks(d, c.pointer.x, c.pointer.y);
      ASSERT_EQ(indexed_scrollable_blocks(d), nullptr) << "the first query after the change walked the blocks";
      EXPECT_EQ(id_of(doc, hit), c.hit);
      EXPECT_EQ(hit, hit_test_blocks_by_scan(d, c.pointer.x, c.pointer.y, false));
      if (with_strip) {
        EXPECT_EQ(strip < 0 ? std::string() : id_of(doc, strip), c.scrollbar);
        EXPECT_EQ(strip, scrollbar_block_at_by_scan(d, c.pointer));
      }
      // The index built afterwards agrees.
      EXPECT_EQ(hit_test_blocks(d, c.pointer.x, c.pointer.y), hit);
      EXPECT_EQ(scrollbar_block_at(d, c.pointer), scrollbar_block_at_by_scan(d, c.pointer));
    }
  }
}

// A pointer over the header after the pane below it scrolled: the rows the pane clips away from
// the point are passed over, so the walk examines far fewer blocks than the page has.
TEST(HitRetest, PassesOverTheSubtreeOfAScrollerWhoseClipLeavesThePointOut) {
  std::string html = "<style>body{margin:0}</style><div id=header style='height:40px;width:300px'></div>"
                     "<div id=pane style='overflow:auto;height:200px;width:300px'>";
  for (int i = 0; i < 400; ++i) html += "<div style='height:30px;width:280px'><span>row</span></div>";
  html += "</div>";
  Document doc;
  doc.set_html(html);
  doc.layout(800, 600);
  DocumentImpl& d = doc.impl();
  set_block_scroll_y(d, block_of(doc, "pane"), 300);
  (void)doc.take_dirty_rects();
  uint64_t const before = d.frame.hit_probes;
  int32_t strip = -1;
  EXPECT_EQ(id_of(doc, hit_test_blocks_and_scrollbar(d, {20, 20}, strip)), "header");
  EXPECT_EQ(strip, -1);
  uint64_t const probes = d.frame.hit_probes - before;
  ASSERT_EQ(indexed_scrollable_blocks(d), nullptr) << "the query walked the blocks";
  EXPECT_LT(probes, 20u) << "of " << d.model.blocks.size() << " blocks";
}

}  // namespace
