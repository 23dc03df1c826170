// Virtual lists in an App: the list reads its live scroll position from the document, a scroll
// rebuilds the view with the rows of the new position in the same row elements, and row actions
// queued on the list reach the provider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "quorvex/app.hpp"

namespace quorvex {
namespace {

struct ListApp {
  App app;
  VirtualListProvider provider;
  std::vector<std::string> calls;

  ListApp() {
    provider.item_count = [] { return std::size_t(1000); };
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

TEST(AppVirtualList, RowActionsQueuedOnTheListReachTheProvider) {
  ListApp a;
  auto& queue = a.app.document().impl().queues.widget_changes;
  queue.push_back({"rows", "activate:12:toggle", true});
  a.pointer_move();
  queue.push_back({"rows", "activate:1000:", true});  // past the last row: ignored
  a.pointer_move();
  EXPECT_EQ(a.calls, std::vector<std::string>{"activate 12 1"});
}

}  // namespace
}  // namespace quorvex
