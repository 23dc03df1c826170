// What the document answers the application shell before input dispatch exists: hover chains,
// text input, the caret blink, resources.
#include <gtest/gtest.h>

#include "doc_helpers.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;

TEST(Interaction, EventsAnswerAllFalse) {
  Document doc;
  doc.set_html("<p>x</p>");  // no :hover or :active rule applies
  for (EventType t : {EventType::MouseMove, EventType::MouseDown, EventType::KeyDown, EventType::TextInput,
                      EventType::Resize, EventType::Composition}) {
    Event e;
    e.type = t;
    EXPECT_EQ(doc.dispatch(e), DispatchResult{}) << int(t);
  }
  EXPECT_EQ(doc.hovered_cursor(), 0);
}

// The stand-in for input dispatch: a pointer move hovers the topmost block under it; a release
// over the pressed block (or inside it) with the same button activates its widget.
TEST(Interaction, AReleaseOverThePressedBlockActivatesItsWidget) {
  Document doc;
  doc.set_html("<div data-qvx-name=named id=x><span id=in>t</span></div><div id=plain></div><p></p>");
  // Laid out by hand: three rows 40 px high, the span inside the first.
  auto& blocks = doc.impl().model.blocks;
  for (Block& b : blocks) b.rect = {};
  blocks[size_t(block_of(doc, "x"))].rect = {0, 0, 200, 40};
  blocks[size_t(block_of(doc, "in"))].rect = {0, 20, 50, 20};
  blocks[size_t(block_of(doc, "plain"))].rect = {0, 40, 200, 40};
  for (Block& b : blocks) {
    if (b.tag == "p") b.rect = {0, 80, 200, 40};
  }
  auto event = [](EventType type, int y, MouseButton button = MouseButton::Left) {
    Event e;
    e.type = type;
    e.pos = {5, y};
    e.button = button;
    return e;
  };
  auto click = [&](int down_y, int up_y, MouseButton up_button = MouseButton::Left) {
    doc.dispatch(event(EventType::MouseDown, down_y));
    doc.dispatch(event(EventType::MouseUp, up_y, up_button));
    return doc.take_activated_widgets();
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(click(5, 30), Names{"named"});  // the name wins over the id
  EXPECT_EQ(click(45, 45), Names{"plain"});
  EXPECT_EQ(click(85, 85), Names{});                    // nothing names it
  EXPECT_EQ(click(5, 45), Names{});                     // released elsewhere
  EXPECT_EQ(click(5, 5, MouseButton::Right), Names{});  // another button
  EXPECT_EQ(click(500, 500), Names{});                  // nothing there
  doc.dispatch(event(EventType::MouseMove, 45));
  EXPECT_EQ(doc.impl().input.hovered_block, block_of(doc, "plain"));
}

// The hovered and pressed blocks take the :hover and :active rules; a change asks for a redraw.
TEST(Interaction, HoverAndActiveRulesFollowThePointer) {
  Document doc;
  doc.set_html("<style>#a:hover{padding-left:7px}#a:active{padding-left:9px}</style><div id=a></div><div id=b></div>");
  auto& blocks = doc.impl().model.blocks;
  for (Block& b : blocks) b.rect = {};
  blocks[size_t(block_of(doc, "a"))].rect = {0, 0, 200, 40};
  blocks[size_t(block_of(doc, "b"))].rect = {0, 40, 200, 40};
  auto padding = [&] { return detail::test::computed_of(doc, "a").padding_left; };
  auto at = [](EventType type, int y, MouseButton button = MouseButton::Left) {
    Event e;
    e.type = type;
    e.pos = {5, y};
    e.button = button;
    return e;
  };
  ASSERT_EQ(padding(), 0);
  EXPECT_TRUE(doc.dispatch(at(EventType::MouseMove, 10)).redraw_requested);
  EXPECT_EQ(padding(), 7);
  EXPECT_FALSE(doc.dispatch(at(EventType::MouseMove, 20)).redraw_requested);  // still over the same block
  EXPECT_FALSE(doc.dispatch(at(EventType::MouseDown, 20, MouseButton::Right)).redraw_requested);
  EXPECT_EQ(padding(), 7);  // only the primary button makes it active
  doc.dispatch(at(EventType::MouseUp, 20, MouseButton::Right));
  EXPECT_TRUE(doc.dispatch(at(EventType::MouseDown, 20)).redraw_requested);
  EXPECT_EQ(padding(), 9);
  EXPECT_TRUE(doc.dispatch(at(EventType::MouseUp, 20)).redraw_requested);
  EXPECT_EQ(padding(), 7);
  EXPECT_TRUE(doc.dispatch(at(EventType::MouseMove, 50)).redraw_requested);
  EXPECT_EQ(padding(), 0);
}

TEST(Interaction, HoverChainRunsFromTheHoveredBlockToTheRoot) {
  Document doc;
  doc.set_html("<div id=outer class='a b' title=t><span id=inner>x</span></div>");
  std::vector<Document::HoverInfo> chain(3);
  doc.hovered_info_chain(chain);
  EXPECT_TRUE(chain.empty());  // nothing hovered
  int32_t const inner = block_of(doc, "inner");
  ASSERT_GE(inner, 0);
  doc.impl().input.hovered_block = inner;
  doc.impl().model.blocks[size_t(inner)].rect = {1, 2, 3, 4};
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
  doc.impl().input.hovered_block = 9999;  // stale index: nothing, no crash
  doc.hovered_info_chain(chain);
  EXPECT_TRUE(chain.empty());
}

TEST(Interaction, HoverInformationNeverCarriesAPasswordValue) {
  Document doc;
  doc.set_html("<input id=p type=PassWord value=s3cret title=t><input id=t type=text value=shown>");
  std::vector<Document::HoverInfo> chain;
  auto value_of = [&](std::string_view id) {
    doc.impl().input.hovered_block = block_of(doc, id);
    doc.hovered_info_chain(chain);
    std::string value = "<absent>";
    if (!chain.empty()) {
      for (auto const& [name, v] : chain[0].attrs) {
        if (name == "value") value = v;
      }
    }
    return value;
  };
  EXPECT_EQ(value_of("p"), "");
  EXPECT_EQ(value_of("t"), "shown");
  // The other attributes stay.
  doc.impl().input.hovered_block = block_of(doc, "p");
  doc.hovered_info_chain(chain);
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain[0].attrs.size(), 4u);
}

TEST(Interaction, TextInputIsActiveForAFocusedEnabledTextControl) {
  Document doc;
  doc.set_html("<input id=t><input id=d disabled><p id=p>x</p>");
  EXPECT_FALSE(doc.text_input_active());
  doc.impl().input.focused_block = block_of(doc, "t");
  EXPECT_TRUE(doc.text_input_active());
  doc.impl().input.focused_block = block_of(doc, "d");
  EXPECT_FALSE(doc.text_input_active());
  doc.impl().input.focused_block = block_of(doc, "p");
  EXPECT_FALSE(doc.text_input_active());
}

TEST(Interaction, TheCaretBlinksOnlyInAFocusedTextControl) {
  Document doc;
  doc.set_html("<input id=t value=abc>");
  DocumentImpl& d = doc.impl();
  EXPECT_FALSE(doc.tick_caret_blink());  // no focus: nothing to repaint
  d.input.focused_block = block_of(doc, "t");
  d.model.blocks[size_t(d.input.focused_block)].rect = {0, 0, 50, 20};
  // Intervals of an hour: the phase the epoch is placed in holds however slow the machine is.
  d.text.caret_blink_interval_ms = 3600e3;
  d.text.caret_blink_epoch = std::chrono::steady_clock::now();
  d.text.caret_visible = true;
  EXPECT_FALSE(doc.tick_caret_blink());  // first interval: still shown
  d.text.caret_blink_epoch -= std::chrono::milliseconds(3600 * 1000 + 500);
  EXPECT_TRUE(doc.tick_caret_blink());  // second interval: hidden
  EXPECT_FALSE(d.text.caret_visible);
  EXPECT_FALSE(doc.tick_caret_blink());
  EXPECT_EQ(doc.take_dirty_rects(), (std::vector<Rect>{{0, 0, 50, 20}}));
  // A selection keeps the caret shown: it reappears at once.
  d.model.blocks[size_t(d.input.focused_block)].selection_end = 2;
  EXPECT_TRUE(doc.tick_caret_blink());
  EXPECT_TRUE(d.text.caret_visible);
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

namespace quorvex::detail {
namespace {

TEST(DockServices, ElementRectsBySelectorAndTheStructureFlag) {
  Document doc;
  doc.set_html("<div class=a id=one></div><div class=a id=two></div>");
  doc.impl().model.blocks[size_t(test::block_of(doc, "one"))].rect = {1, 2, 3, 4};
  doc.impl().model.blocks[size_t(test::block_of(doc, "two"))].rect = {5, 6, 7, 8};
  EXPECT_EQ(doc.find_element_rect(".a"), (Rect{1, 2, 3, 4}));  // the first in document order
  EXPECT_EQ(doc.find_element_rect("p, #two"), (Rect{5, 6, 7, 8}));
  EXPECT_EQ(doc.find_element_rect("section"), Rect{});
  EXPECT_EQ(doc.find_element_rect("[[nonsense"), Rect{});
  EXPECT_FALSE(doc.take_dock_structure_changed());
  doc.impl().dock.dock_structure_dirty = true;
  EXPECT_TRUE(doc.take_dock_structure_changed());
  EXPECT_FALSE(doc.take_dock_structure_changed());
}

}  // namespace
}  // namespace quorvex::detail
