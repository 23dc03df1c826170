// What the document answers the application shell before input dispatch exists: hover chains,
// text input, the caret blink, resources.
#include <gtest/gtest.h>

#include <thread>

#include "doc_helpers.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;

TEST(Interaction, EventsChangeNothingYet) {
  Document doc;
  doc.set_html("<p>x</p>");
  for (EventType t : {EventType::MouseMove, EventType::MouseDown, EventType::KeyDown, EventType::TextInput,
                      EventType::Resize, EventType::Composition}) {
    Event e;
    e.type = t;
    EXPECT_EQ(doc.dispatch(e), DispatchResult{}) << int(t);
  }
  EXPECT_EQ(doc.hovered_cursor(), 0);
}

TEST(Interaction, HoverChainRunsFromTheHoveredBlockToTheRoot) {
  Document doc;
  doc.set_html("<div id=outer class='a b' title=t><span id=inner>x</span></div>");
  std::vector<Document::HoverInfo> chain(3);
  doc.hovered_info_chain(chain);
  EXPECT_TRUE(chain.empty());  // nothing hovered
  int32_t const inner = block_of(doc, "inner");
  ASSERT_GE(inner, 0);
  doc.impl().hovered_block = inner;
  doc.impl().blocks[size_t(inner)].rect = {1, 2, 3, 4};
  doc.hovered_info_chain(chain);
  ASSERT_GE(chain.size(), 2u);
  EXPECT_TRUE(chain[0].valid);
  EXPECT_EQ(chain[0].elem_id, "inner");
  EXPECT_EQ(chain[0].bounds, (Rect{1, 2, 3, 4}));
  // Up through the anonymous run that holds the span, to the div.
  Document::HoverInfo const& outer = chain.back();
  EXPECT_EQ(outer.elem_id, "outer");
  EXPECT_EQ(outer.classes, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(outer.tag, "div");
  doc.impl().hovered_block = 9999;  // stale index: nothing, no crash
  doc.hovered_info_chain(chain);
  EXPECT_TRUE(chain.empty());
}

TEST(Interaction, TextInputIsActiveForAFocusedEnabledTextControl) {
  Document doc;
  doc.set_html("<input id=t><input id=d disabled><p id=p>x</p>");
  EXPECT_FALSE(doc.text_input_active());
  doc.impl().focused_block = block_of(doc, "t");
  EXPECT_TRUE(doc.text_input_active());
  doc.impl().focused_block = block_of(doc, "d");
  EXPECT_FALSE(doc.text_input_active());
  doc.impl().focused_block = block_of(doc, "p");
  EXPECT_FALSE(doc.text_input_active());
}

TEST(Interaction, TheCaretBlinksOnlyInAFocusedTextControl) {
  Document doc;
  doc.set_html("<input id=t value=abc>");
  DocumentImpl& d = doc.impl();
  EXPECT_FALSE(doc.tick_caret_blink());  // no focus: nothing to repaint
  d.focused_block = block_of(doc, "t");
  d.blocks[size_t(d.focused_block)].rect = {0, 0, 50, 20};
  d.caret_blink_interval_ms = 20;
  d.caret_blink_epoch = std::chrono::steady_clock::now();
  d.caret_visible = true;
  EXPECT_FALSE(doc.tick_caret_blink());  // first interval: still shown
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_TRUE(doc.tick_caret_blink());  // second interval: hidden
  EXPECT_FALSE(d.caret_visible);
  EXPECT_FALSE(doc.tick_caret_blink());
  EXPECT_EQ(doc.take_dirty_rects(), (std::vector<Rect>{{0, 0, 50, 20}}));
  // A selection keeps the caret shown: it reappears at once.
  d.blocks[size_t(d.focused_block)].selection_end = 2;
  EXPECT_TRUE(doc.tick_caret_blink());
  EXPECT_TRUE(d.caret_visible);
  EXPECT_FALSE(doc.tick_caret_blink());
}

TEST(FrameSource, ResourcesComeThroughTheLoader) {
  Document doc;
  std::string bytes = "old";
  EXPECT_FALSE(doc.load_resource("a.png", bytes));  // no loader
  doc.set_resource_loader([](std::string_view url) -> std::string {
    if (url == "boom") throw std::runtime_error("x");
    return url == "a.png" ? "PNG" : "";
  });
  EXPECT_TRUE(doc.load_resource("a.png", bytes));
  EXPECT_EQ(bytes, "PNG");
  EXPECT_FALSE(doc.load_resource("b.png", bytes));
  EXPECT_FALSE(doc.load_resource("boom", bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(doc.has_active_animations());
}

}  // namespace
}  // namespace quorvex::detail
