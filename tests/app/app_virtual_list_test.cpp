// Virtual lists in an App: the list reads its live scroll position from the document, a scroll
// rebuilds the view with the rows of the new position in the same row elements, and row actions
// queued on the list reach the provider.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "quorvex/app.hpp"
#include "quorvex/dock.hpp"

namespace quorvex {
namespace {

struct ListApp {
  App app;
  VirtualListProvider provider;
  std::vector<std::string> calls;

  explicit ListApp(std::size_t count = 1000) {
    provider.item_count = [count] { return count; };
    provider.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
    provider.activate = [this](std::size_t i, SelectMod mod) {
      calls.push_back("activate " + std::to_string(i) + " " + std::to_string(int(mod)));
    };
    app.set_view([this](View& v) {
      View::Scope host = v.container("qvx-virtual-host");
      v.virtual_list("rows", provider);
    });
    app.document().layout(320, 480);
  }

  // The list's block in the document (the element named "rows"), or -1.
  int32_t list_block() {
    detail::DocumentImpl const& doc = app.document().impl();
    for (int32_t i = 0; i < int32_t(doc.model.blocks.size()); ++i) {
      dom::Element const* e = detail::element_for_block(doc, i);
      if (e && e->get_attribute("data-qvx-name") == "rows") return i;
    }
    return -1;
  }
  dom::Element* list_element() { return detail::element_for_block(app.document().impl(), list_block()); }
  Block const& block(int32_t index) { return app.document().impl().model.blocks[size_t(index)]; }
  Block const& block_of(dom::Element const* e) {
    return block(detail::block_index_for_exact_element(app.document().impl(), e));
  }
  std::size_t index_of(dom::Element const* e, std::string_view name) {
    return std::stoull(std::string(e->get_attribute(name)));
  }
  // The row elements: the list's children between its two spacers.
  std::vector<dom::Element*> rows() {
    std::vector<dom::Element*> out;
    dom::Element* list = list_element();
    for (dom::Element* e = list ? list->first_element_child() : nullptr; e; e = e->next_element_sibling()) {
      out.push_back(e);
    }
    if (out.size() < 2) return {};
    return std::vector<dom::Element*>(out.begin() + 1, out.end() - 1);
  }
  // "data-index" of each row element, in order.
  std::vector<std::string> row_indices() {
    std::vector<std::string> out;
    for (dom::Element* e : rows()) out.emplace_back(e->get_attribute("data-index"));
    return out;
  }
  // A rebuild patches the document; the frame loop would lay it out before the next event.
  void rebuild() {
    app.rebuild_view();
    app.document().layout(320, 480);
  }
  void pointer_move() {
    Event move;
    move.type = EventType::MouseMove;
    move.pos = {10, 10};
    app.dispatch(move);
  }
};

TEST(AppVirtualList, AScrolledListRebuildsWithTheRowsOfItsPosition) {
  ListApp a;
  ScrollGeometry const g = a.app.document().virtual_scroll_geometry("rows", false);
  ASSERT_TRUE(g.found);
  EXPECT_GT(g.viewport, 330);              // the host's 340px
  EXPECT_EQ(a.row_indices().size(), 98u);  // built before the first layout: no viewport yet
  a.rebuild();
  std::vector<std::string> const top = a.row_indices();
  ASSERT_EQ(top.size(), 18u);  // 14 rows fill the viewport, 4 more follow
  EXPECT_EQ(top.front(), "0");

  dom::Element* const first_slot = a.rows().front();
  int32_t const block = a.list_block();
  ASSERT_GE(block, 0);
  ASSERT_TRUE(detail::set_block_scroll_y(a.app.document().impl(), block, 2400));
  a.pointer_move();  // the scroll queued by the document is drained after dispatch
  EXPECT_TRUE(a.app.impl().rebuild_requested);
  a.rebuild();
  std::vector<std::string> const scrolled = a.row_indices();
  ASSERT_EQ(scrolled.size(), 20u);  // now with two rows before the first visible one
  EXPECT_EQ(scrolled.front(), "98");
  EXPECT_EQ(scrolled.back(), "117");
  EXPECT_EQ(a.rows().front(), first_slot);  // the slot's element was reused
  EXPECT_EQ(a.list_element()->get_attribute("data-first-item"), "100");
}

// A billion rows of 24px (2.4e10 px) are more than layout can place: the list is laid out at a
// bounded extent, and scrolling it down in steps of every size moves through its rows always
// forward, with the first visible row where the viewport starts, until the last row shows.
TEST(AppVirtualList, ABillionRowsScrollForwardToTheLastRow) {
  std::size_t const count = 1'000'000'000;
  ListApp a(count);
  a.rebuild();
  int32_t const list = a.list_block();
  ASSERT_GE(list, 0);
  int32_t const range = a.block(list).content_h - a.block(list).rect.h;
  ASSERT_GT(range, 0);
  EXPECT_LE(a.block(list).content_h, 1 << 24);  // every layout position a float holds exactly
  auto const scroll_to = [&](int32_t y) {
    detail::set_block_scroll_y(a.app.document().impl(), list, y);
    a.pointer_move();
    a.rebuild();
  };

  std::size_t previous = 0;
  int32_t step = 1;
  for (int32_t y = 1; y < range; y += step, step *= 3) {
    SCOPED_TRACE(y);
    scroll_to(y);
    EXPECT_EQ(a.block(list).scroll_y, y);  // the new layout kept the position: the list did not move back
    std::size_t const first = a.index_of(a.list_element(), "data-first-item");
    EXPECT_GT(first, previous);
    previous = first;
    // The first visible row starts at most a row above the viewport's top.
    auto const rows = a.rows();
    auto const row =
        std::find_if(rows.begin(), rows.end(), [&](dom::Element* e) { return a.index_of(e, "data-index") == first; });
    ASSERT_NE(row, rows.end());
    int32_t const top = a.block_of(*row).rect.y - a.block(list).rect.y - a.block(list).scroll_y;
    EXPECT_LE(top, 1);
    EXPECT_GT(top, -24);
  }
  // Scrolled to the end: the last rows are built, and the last one ends inside the viewport.
  scroll_to(INT32_MAX);
  std::vector<std::string> const last = a.row_indices();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), std::to_string(count - 1));
  EXPECT_GT(a.index_of(a.list_element(), "data-first-item"), previous);
  Block const& end = a.block_of(a.rows().back());
  EXPECT_LE(end.rect.y + end.rect.h, a.block(list).rect.y + a.block(list).rect.h + a.block(list).scroll_y);
}

TEST(AppVirtualList, RowActionsQueuedOnTheListReachTheProvider) {
  ListApp a;
  auto& queue = a.app.document().impl().queues.widget_changes;
  queue.push_back({"rows", "activate:12:toggle", true});
  a.pointer_move();
  queue.push_back({"rows", "activate:1000:", true});  // past the last row: ignored
  a.pointer_move();
  EXPECT_EQ(a.calls, std::vector<std::string>{"activate 12 1"});
}

// The wheel scrolls the list under a resting pointer; the frame's rebuild puts other rows in the
// same row elements and replays the pointer; then the pointer moves on. At every step only the
// row under the pointer is hovered: the element lit before the rebuild does not stay lit.
TEST(AppVirtualList, AfterAWheelScrollOnlyTheRowUnderThePointerIsHovered) {
  ListApp a;
  a.rebuild();
  detail::DocumentImpl& doc = a.app.document().impl();
  auto event = [&](EventType type, Point pos, float dy = 0) {
    Event e;
    e.type = type;
    e.pos = pos;
    e.wheel_dy = dy;
    a.app.dispatch(e);
  };
  // The data-index of each row element in the hover or active state.
  auto lit_rows = [&](uint8_t bit) {
    std::vector<std::string> out;
    for (dom::Element* row : a.rows()) {
      detail::ElementId const id = doc.styles.style_store.lookup(row);
      if (doc.styles.style_store.is_current(id) && (doc.styles.style_store.state_bits(id) & bit))
        out.emplace_back(row->get_attribute("data-index"));
    }
    return out;
  };
  // The data-index of the row under a point.
  auto row_at = [&](Point p) {
    for (dom::Element* row : a.rows()) {
      Rect const r = detail::block_border_visual_rect(doc, detail::block_index_for_exact_element(doc, row));
      if (r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h) return std::string(row->get_attribute("data-index"));
    }
    return std::string("none");
  };
  Rect const list = a.block(a.list_block()).rect;
  Point const rest{list.x + 20, list.y + 60};
  event(EventType::MouseMove, rest);
  ASSERT_EQ(lit_rows(detail::kStateHover), std::vector<std::string>{row_at(rest)});
  for (int step = 0; step < 3; ++step) {
    event(EventType::MouseWheel, rest, -3);
    ASSERT_TRUE(a.app.impl().rebuild_requested) << step;
    a.rebuild();
    event(EventType::MouseMove, rest);  // the replayed pointer
    EXPECT_EQ(lit_rows(detail::kStateHover), std::vector<std::string>{row_at(rest)}) << step;
    Point const on{rest.x, rest.y + 50 + 30 * step};
    event(EventType::MouseMove, on);
    EXPECT_EQ(lit_rows(detail::kStateHover), std::vector<std::string>{row_at(on)}) << step;
    event(EventType::MouseMove, rest);
  }
  // A press held over a row through a scroll's rebuild leaves no row active after its release.
  event(EventType::MouseDown, rest);
  event(EventType::MouseWheel, rest, -3);
  a.rebuild();
  event(EventType::MouseUp, rest);
  event(EventType::MouseMove, {rest.x, rest.y + 40});
  EXPECT_TRUE(lit_rows(detail::kStateActive).empty());
}

// A tree of height 100% in a dock pane fills the pane: the pane's tab panel, which its column
// flexes to the pane's height, is definite for it. So the rows a folder opens into are built for
// the whole pane, not for the few rows the tree held before it opened.
TEST(AppVirtualList, ATreeFillingADockPaneBuildsTheRowsThePaneShowsAfterAFolderOpens) {
  bool open = false;
  VirtualTreeProvider tree;
  std::size_t const files = 40;
  tree.item_count = [&] { return open ? files + 2 : 2; };
  tree.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
  tree.depth = [&](std::size_t i) { return open && i > 0 && i <= files ? 1 : 0; };
  tree.is_expandable = [&](std::size_t i) { return i == 0 || i == (open ? files + 1 : 1); };
  tree.is_expanded = [&](std::size_t i) { return open && i == 0; };
  App app;
  app.set_view([&](View& v) {
    v.document_view("workspace", [&](View& w) {
      w.document([](View& d) { d.text("Document"); });
      w.dockpanel(
          "Files", DockLocation::docked(Dock::Left, 240),
          [&](View& p) { p.virtual_tree("files", tree).attr("style", "height:100%"); }, {}, "files");
    });
  });
  app.document().layout(900, 700);
  Rect const closed = app.document().find_element_rect("files");
  EXPECT_GT(closed.h, 600);  // the pane's height less its tab bar, not its two rows
  open = true;  // the user opens the first folder
  app.rebuild_view();
  app.document().layout(900, 700);
  Rect const shown = app.document().find_element_rect("files");
  EXPECT_EQ(shown.h, closed.h);
  int built = 0;
  for (std::size_t i = 0; i < files + 2; ++i) {
    Rect const row = app.document().find_element_rect("[data-index=" + std::to_string(i) + "]");
    if (row.h > 0) ++built;
  }
  EXPECT_GE(built * 24, shown.h) << "the rows built end above the pane's bottom";
}

}  // namespace
}  // namespace quorvex
