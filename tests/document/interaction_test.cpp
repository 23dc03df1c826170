// What the document answers the application shell besides dispatch: text input, the caret
// blink, resources.
#include <gtest/gtest.h>

#include <algorithm>

#include "doc_helpers.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;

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
  d.model.blocks[size_t(d.input.focused_block)].edit_control().selection_end = 2;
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
  EXPECT_EQ(doc.find_element_rect("[class=a]"), (Rect{1, 2, 3, 4}));  // the first in document order
  EXPECT_EQ(doc.find_element_rect("#two"), (Rect{5, 6, 7, 8}));
  EXPECT_EQ(doc.find_element_rect("section"), Rect{});
  EXPECT_EQ(doc.find_element_rect("[[nonsense"), Rect{});
  EXPECT_FALSE(doc.take_dock_structure_changed());
  doc.impl().dock.dock_structure_dirty = true;
  EXPECT_TRUE(doc.take_dock_structure_changed());
  EXPECT_FALSE(doc.take_dock_structure_changed());
}

// The recorded overrides come out as copies, one pair each; a reset forgets them and the
// remembered tabs, and loading a page keeps both.
TEST(DockServices, PlacementOverridesAndTheirReset) {
  Document doc;
  doc.set_html("<p>x</p>");
  EXPECT_TRUE(doc.dock_overrides().empty());
  Document::DockPlacement floating;
  floating.present = floating.floating = true;
  floating.x = 12;
  floating.w = 300;
  doc.impl().dock.dock_overrides["files"] = floating;
  doc.impl().dock.dock_overrides["console"] = Document::DockPlacement{true, false, "files", 3, 140};
  doc.impl().dock.dock_active_tabs["files"] = "outline";
  doc.set_html("<p>y</p>");
  auto overrides = doc.dock_overrides();
  ASSERT_EQ(overrides.size(), 2u);
  std::sort(overrides.begin(), overrides.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
  EXPECT_EQ(overrides[0].first, "console");
  EXPECT_EQ(overrides[0].second.parent, "files");
  EXPECT_EQ(overrides[0].second.size, 140);
  EXPECT_EQ(overrides[1].first, "files");
  EXPECT_EQ(overrides[1].second.w, 300);
  overrides[1].second.w = 1;  // a copy: the document keeps its own
  EXPECT_EQ(doc.impl().dock.dock_overrides["files"].w, 300);
  doc.reset_dock_state();
  EXPECT_TRUE(doc.dock_overrides().empty());
  EXPECT_TRUE(doc.impl().dock.dock_active_tabs.empty());
}

}  // namespace
}  // namespace quorvex::detail
