// The strip of a scroller's vertical scrollbar takes the pointer only where its thumb paints on top:
// over the scroller and its content it does; under a fixed header or a modal's backdrop the box
// painted there takes the hover, the cursor and the click, and the list underneath does not
// scroll (a fixed box written inside the list, but not contained by it, too). And the lookup of the scrollbar under the pointer costs the same per move however many
// scrollers the page holds.
#include <gtest/gtest.h>

#include <string>

#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;
using test::down;
using test::move;
using test::up;

constexpr int32_t kCursorPointer = 1;

std::string id_of(Document& doc, int32_t block) {
  dom::Element const* e = block >= 0 ? element_for_block(doc.impl(), block) : nullptr;
  return e ? std::string(e->get_attribute("id")) : "";
}

// A 300 x 200 list of twenty 40 px rows at the top left; its strip runs over x 292..297 and its
// thumb over y 2..50, so a press at (295, 120) lands on the strip below the thumb.
std::string list_page(std::string const& inside, std::string const& after) {
  std::string html =
      "<style>body{margin:0} p{margin:0;height:40px}"
      " .cover{position:fixed;left:0;top:0;width:400px;cursor:pointer}</style>"
      "<div id=list style='width:300px;height:200px;overflow:auto'>" +
      inside;
  for (int i = 0; i < 20; ++i) html += "<p id=p" + std::to_string(i) + ">row " + std::to_string(i) + "</p>";
  return html + "</div>" + after;
}

TEST(ScrollbarStrip, TakesThePointerOnlyWhereItPaintsOnTop) {
  struct Case {
    char const* what;
    std::string html;
    char const* target;  // the element the pointer lands on; null: the strip
  };
  Case const cases[] = {
      {"nothing above the list", list_page("", ""), nullptr},
      {"a positioned row of the list under the strip",
       list_page("<div id=row style='position:relative;height:300px;cursor:pointer'></div>", ""), nullptr},
      {"a fixed header over the list",
       list_page("", "<div id=header class=cover data-qvx-clickable style='height:150px'></div>"), "header"},
      {"a modal's backdrop over the page",
       list_page("",
                 "<div id=backdrop class=cover data-qvx-clickable style='height:300px'></div>"
                 "<div id=modal style='position:fixed;left:40px;top:40px;width:100px;height:60px'></div>"),
       "backdrop"},
      // A fixed box the list holds in its markup but does not contain paints over its thumb.
      {"a modal's backdrop emitted inside the list",
       list_page("<div id=backdrop class=cover data-qvx-clickable style='height:300px'></div>", ""), "backdrop"},
      // Inside a transformed box the fixed box is the list's own: the thumb paints over it.
      {"a fixed box inside a transformed box of the list",
       list_page("<div style='transform:translateX(0)'><div id=cover class=cover data-qvx-clickable"
                 " style='height:300px'></div></div>",
                 ""),
       nullptr},
  };
  Point const at{295, 120};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    test::load_page(doc, c.html);
    doc.attach_script(DocumentScript::UiControls);
    DocumentImpl& d = doc.impl();
    doc.dispatch(move(at.x, at.y));
    int32_t const list = block_of(doc, "list");
    ASSERT_TRUE(block_is_scrollable_y(d, list));
    for (int pass = 0; pass < 3; ++pass) {  // the walk, then the index once the scene stands
      (void)doc.take_dirty_rects();
      (void)doc.take_paint_dirty();
      int32_t block = -1;
      ScrollbarGeometry g;
      bool const strip = find_vertical_scrollbar_at(d, at, block, g);
      EXPECT_EQ(strip, c.target == nullptr) << "pass " << pass;
      if (strip) EXPECT_EQ(block, list);
    }
    doc.dispatch(move(at.x, at.y));
    EXPECT_EQ(id_of(doc, d.input.hovered_block), c.target ? c.target : "") << "hover";
    EXPECT_EQ(doc.hovered_cursor() == kCursorPointer, c.target != nullptr) << "cursor";
    doc.dispatch(down(at.x, at.y));
    doc.dispatch(up(at.x, at.y));
    EXPECT_EQ(doc.take_activated_widgets(), c.target ? std::vector<std::string>{c.target} : std::vector<std::string>{})
        << "click";
    EXPECT_EQ(d.model.blocks[size_t(list)].scroll_y > 0, c.target == nullptr) << "the list scrolled";
  }
}

// Blocks examined per pointer move over a page of `n` small scrollers, once the scene stands:
// over a scroller's content and over its strip, in the middle of the page.
double probes_per_move(int n) {
  std::string html =
      "<style>body{margin:0} #grid{display:flex;flex-wrap:wrap;width:1200px}"
      " .s{overflow:auto;width:24px;height:16px} .c{height:40px}</style><div id=grid>";
  for (int i = 0; i < n; ++i) html += "<div class=s id=s" + std::to_string(i) + "><div class=c></div></div>";
  html += "</div>";
  Document doc;
  test::load_page(doc, html);
  DocumentImpl& d = doc.impl();
  doc.dispatch(move(1, 1));
  int32_t const mid = block_of(doc, "s" + std::to_string(n / 2));
  EXPECT_TRUE(block_is_scrollable_y(d, mid));
  Rect const r = d.model.blocks[size_t(mid)].rect;
  Point const inside{r.x + 4, r.y + 8}, strip{r.x + r.w - 5, r.y + 8};
  for (int k = 0; k < 3; ++k) {  // a frame takes the repaints; the index is built
    (void)doc.take_dirty_rects();
    (void)doc.take_paint_dirty();
    doc.dispatch(move(inside.x, inside.y));
  }
  int32_t block = -1;
  ScrollbarGeometry g;
  EXPECT_TRUE(find_vertical_scrollbar_at(d, strip, block, g));
  EXPECT_EQ(block, mid);
  constexpr int kMoves = 20;
  uint64_t const before = d.frame.hit_probes;
  for (int k = 0; k < kMoves; ++k) {
    Point const p = k % 2 ? strip : inside;
    doc.dispatch(move(p.x, p.y));
    EXPECT_EQ(d.input.hovered_block, k % 2 ? -1 : mid + 1);  // the strip, or the scroller's content
  }
  EXPECT_TRUE(d.frame.dirty_rects.empty());
  return double(d.frame.hit_probes - before) / kMoves;
}

TEST(ScrollbarStrip, APointerMoveCostsTheSameWhateverTheNumberOfScrollers) {
  double const small = probes_per_move(2500), large = probes_per_move(10000);
  EXPECT_GT(small, 0);
  EXPECT_LE(large, 2.5 * small) << small << " blocks per move at 2,500 scrollers, " << large << " at 10,000";
}

}  // namespace
}  // namespace quorvex::detail
