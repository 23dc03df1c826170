// The hit-test index against a walk over every block: random pages of positioned, stacked,
// transformed, scrolled and pointer-transparent boxes, changed between queries the ways a running
// document changes (scrolling, attribute mutations, relayout at another width, hover, frames
// taking the queued repaints), answer the same blocks at every probed point, and the scrollbar
// lookup the same scrollbar.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "doc_helpers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/docking/dock_tab_gestures.hpp"
#include "framework/document/input/hover.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Document;
using quorvex::Point;
using quorvex::Rect;
using quorvex::ScrollbarGeometry;

std::string random_page(std::mt19937& rng, int boxes) {
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  std::string html =
      "<style>.hot{transform:translate(7px,3px)} .top{z-index:4;position:relative}"
      "div:nth-child(3n):hover{transform:translate(4px,2px)} div:nth-child(4n):hover{overflow:auto}</style>";
  int open = 0;
  for (int i = 0; i < boxes; ++i) {
    std::string style = "width:" + std::to_string(20 + pick(300)) + "px;height:" + std::to_string(8 + pick(90)) + "px;";
    switch (pick(9)) {
      case 0: style += "position:absolute;left:" + std::to_string(pick(900)) + "px;top:" + std::to_string(pick(1500)) + "px;"; break;
      case 1: style += "position:relative;z-index:" + std::to_string(pick(5) - 1) + ";"; break;
      case 2: style += "transform:rotate(" + std::to_string(pick(90)) + "deg) scale(1." + std::to_string(pick(9)) + ");"; break;
      case 3: style += "overflow:auto;height:40px;"; break;
      case 4: style += "pointer-events:none;"; break;
      case 5: style += "position:fixed;left:" + std::to_string(pick(600)) + "px;top:" + std::to_string(pick(600)) + "px;"; break;
      default: break;
    }
    html += "<div id=b" + std::to_string(i) + " style='" + style + "'>t" + std::to_string(i);
    if (open < 6 && pick(3) == 0) {
      ++open;  // the next boxes nest inside this one
    } else {
      html += "</div>";
      while (open > 0 && pick(3) == 0) html += "</div>", --open;
    }
  }
  while (open-- > 0) html += "</div>";
  return html;
}

void expect_same_answers(Document& doc, std::mt19937& rng, std::string const& where) {
  DocumentImpl const& d = doc.impl();
  for (int k = 0; k < 120; ++k) {
    int32_t const x = int32_t(rng() % 1300) - 10, y = int32_t(rng() % 2200) - 10;
    ASSERT_EQ(hit_test_blocks(d, x, y), hit_test_blocks_by_scan(d, x, y, false)) << where << " at " << x << "," << y;
    ASSERT_EQ(hit_test_blocks_for_dock_target(d, x, y), hit_test_blocks_by_scan(d, x, y, true)) << where;
    int32_t block = -1;
    ScrollbarGeometry g;
    find_vertical_scrollbar_at(d, {x, y}, block, g);
    ASSERT_EQ(block, scrollbar_block_at_by_scan(d, {x, y})) << where << " at " << x << "," << y;
  }
}

TEST(HitIndex, AnswersEqualAWalkOverEveryBlockWhileTheDocumentChanges) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    Document doc;
    doc.set_html(random_page(rng, 60 + int(rng() % 60)));
    int width = 1280;
    doc.layout(width, 800);
    for (int step = 0; step < 30; ++step) {
      std::string const where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      if (rng() % 2) {  // a frame takes what was queued
        doc.take_dirty_rects();
        doc.take_paint_dirty();
      }
      expect_same_answers(doc, rng, where);
      if (HasFatalFailure()) return;
      DocumentImpl& d = doc.impl();
      std::string const id = "b" + std::to_string(rng() % 60);
      switch (rng() % 5) {
        case 0:
          for (int32_t i = 0; i < int32_t(d.model.blocks.size()); ++i)
            if (block_is_scrollable_y(d, i)) set_block_scroll_y(d, i, int32_t(rng() % 200));
          break;
        case 1: doc.set_attribute_by_id(id, "class", rng() % 2 ? "hot" : "top"); break;
        case 2: doc.set_attribute_by_id(id, "style", "pointer-events: none; width:50px;height:30px"); break;
        case 3:
          width = 600 + int(rng() % 700);
          doc.layout(width, 800);
          break;
        default:  // the pointer moves: the hover chain restyles as a dispatched move does
          d.input.hovered_block = hit_test_blocks(d, int32_t(rng() % 1280), int32_t(rng() % 1500));
          refresh_hover_chain(d, nullptr);
          break;
      }
      if (d.frame.content_size.w == 0) doc.layout(width, 800);
    }
  }
}

// The clip rectangles the hit test carries down the block list equal the per-block query, on
// pages of nested, fixed, scrolled and transformed boxes, visited whole or every third block.
TEST(HitIndex, ClipWalkEqualsTheClipOfEachBlock) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    Document doc;
    doc.set_html(random_page(rng, 80));
    doc.layout(1280, 800);
    DocumentImpl& d = doc.impl();
    for (int32_t i = 0; i < int32_t(d.model.blocks.size()); ++i)
      if (block_is_scrollable_y(d, i)) set_block_scroll_y(d, i, int32_t(rng() % 200));
    int clipped = 0;
    for (int32_t stride : {1, 3}) {
      ClipWalk walk(d);
      for (int32_t i = 0; i < int32_t(d.model.blocks.size()); i += stride) {
        BlockClip expected{{-1, -1, -1, -1}, {}}, got{{-1, -1, -1, -1}, {}};
        bool const want = clip_for_block(d, i, expected);
        BlockPlacement const placement{scroll_offset_y_for(d.model.blocks, d.styles.style_store, i),
                                       effective_transform_for(d, i)};
        ASSERT_EQ(walk.clip(i, placement, got), want) << "seed " << seed << " block " << i;
        if (want) {
          ASSERT_EQ(got, expected) << "seed " << seed << " block " << i;
        }
        clipped += want;
      }
    }
    EXPECT_GT(clipped, 0) << "seed " << seed << ": the page has clipped blocks";
  }
}

// The ghost of a dragged tab follows the pointer over the workspace and is never hit (nor its
// label): its moves keep the index, which still answers what a walk answers.
TEST(HitIndex, IsKeptWhileTheTabDragGhostMoves) {
  Document doc;
  std::string html;
  for (int i = 0; i < 40; ++i)
    html += "<div id=b" + std::to_string(i) + " style='height:20px;width:" + std::to_string(100 + i * 5) + "px'>t</div>";
  html +=
      "<div id=__dockghost class=plx-dockpane__tab-ghost style='position:fixed;z-index:1000;pointer-events:none;"
      "left:10px;top:8px;width:80px;height:20px'>Tab</div>";
  doc.set_html(html);
  doc.layout(800, 600);
  DocumentImpl& d = doc.impl();
  quorvex::dom::Element* ghost = find_dom_element_by_id(d, "__dockghost");
  ASSERT_NE(ghost, nullptr);
  d.dock.tab_drag_ghost.ghost = ghost;
  d.dock.tab_drag_ghost.block = block_index_for_exact_element(d, ghost);
  d.dock.tab_drag_ghost.panel_id = "p";
  (void)doc.take_dirty_rects();
  (void)doc.take_paint_dirty();
  std::mt19937 rng(7);
  expect_same_answers(doc, rng, "before the drag");  // the first query scans, the next build
  ASSERT_NE(indexed_scrollable_blocks(d), nullptr);
  for (int step = 1; step <= 8; ++step) {
    Point const p{step * 37, step * 23};
    ASSERT_TRUE(update_tab_drag_ghost(d, "Tab", p));
    EXPECT_FALSE(d.frame.paint_dirty) << "a move queues the ghost's areas, not a full repaint";
    if (step % 2) (void)doc.take_dirty_rects();
    EXPECT_NE(indexed_scrollable_blocks(d), nullptr) << "kept at step " << step;
    for (int32_t y = p.y; y < p.y + 40; y += 5)
      for (int32_t x = p.x; x < p.x + 100; x += 9)
        ASSERT_EQ(hit_test_blocks(d, x, y), hit_test_blocks_by_scan(d, x, y, false)) << step << " at " << x << "," << y;
    expect_same_answers(doc, rng, "step " + std::to_string(step));
  }
  // Anything else that moves blocks still drops it.
  doc.set_attribute_by_id("b3", "style", "height:60px");
  doc.layout(800, 600);
  EXPECT_EQ(indexed_scrollable_blocks(d), nullptr);
}

}  // namespace
