// Text of DOM subtrees, text controls and the attribute fields of a block.
#include <gtest/gtest.h>

#include "framework/document/collect/element_text.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"

namespace {

namespace qd = quorvex::dom;
using namespace quorvex::detail;
using quorvex::Block;
using WS = ComputedStyle::WhiteSpace;

// The elements that by_id returns belong to the DOM inside doc, so a Loaded must outlive the
// pointers taken from it. Each test keeps one as a local for this reason.
struct Loaded {
  quorvex::Document doc;
  explicit Loaded(std::string_view html) { doc.set_html(html); }
  qd::Element* by_id(std::string_view id) { return find_dom_element_by_id(doc.impl(), id); }
};

// The source mixes a leading newline, a space-tab-space run, a CRLF, a lone CR and trailing
// spaces, so one string exercises both collapsing and line-break handling.
TEST(NodeText, WhiteSpaceProcessing) {
  Loaded p("<div id=a>\n  two \t words\r\nand\rmore  </div>");
  qd::Element* a = p.by_id("a");
  // Normal and NoWrap fold each run of white space, line breaks included, to one space and drop it
  // at both ends.
  EXPECT_EQ(node_text(a, WS::Normal), "two words and more");
  EXPECT_EQ(node_text(a, WS::NoWrap), "two words and more");
  // Pre keeps the run lengths: space, tab, space comes out as three spaces, while CRLF and the
  // lone CR each give one newline.
  EXPECT_EQ(node_text(a, WS::Pre), "\n  two   words\nand\nmore  ");
  // PreLine is compared with PreWrap rather than with a literal, so this fixes only that the two
  // agree.
  EXPECT_EQ(node_text(a, WS::PreLine), node_text(a, WS::PreWrap));
  EXPECT_EQ(node_text(nullptr, WS::Normal), "");
  // The element's only child, a text node, is read in place and gives the same.
  qd::Node* text = a->first_child();
  // The loop below dereferences this child and relies on it holding the div's whole text.
  ASSERT_TRUE(text && text->is_text());
  for (WS ws : {WS::Normal, WS::NoWrap, WS::Pre, WS::PreLine, WS::PreWrap})
    EXPECT_EQ(node_text(text, ws), node_text(a, ws)) << int(ws);
}

// Document order decides among several marked options, across optgroup borders: in d, "one" and
// the grouped "two" are both marked and the later "two" wins. With no mark, as in c and e, the
// first option counts, grouped or not. A select without options gives an empty string.
TEST(SelectText, TheLastMarkedOptionElseTheFirstInOptgroupsToo) {
  Loaded p(
      "<select id=a><option>one</option><option selected> two </option></select>"
      "<select id=b><optgroup><option selected>x</option></optgroup></select>"
      "<select id=c><option> first </option><option>second</option></select>"
      "<select id=d><option selected>one</option><optgroup><option selected>two</option></optgroup>"
      "<option>three</option></select>"
      "<select id=e><optgroup><option>in a group</option></optgroup><option>after</option></select>"
      "<select id=f><optgroup></optgroup></select>");
  EXPECT_EQ(select_display_text(p.by_id("a")), "two");
  EXPECT_EQ(select_display_text(p.by_id("b")), "x");
  EXPECT_EQ(select_display_text(p.by_id("c")), "first");
  EXPECT_EQ(select_display_text(p.by_id("d")), "two");
  EXPECT_EQ(select_display_text(p.by_id("e")), "in a group");
  EXPECT_EQ(select_display_text(p.by_id("f")), "");
}

// An empty type counts as a text field. The comparison is case-sensitive, so "Text" is refused
// although "text" is accepted.
TEST(TextControls, InputTypesThatTakeText) {
  for (char const* type : {"", "text", "search", "email", "url", "tel", "password", "number"})
    EXPECT_TRUE(input_type_accepts_text(type)) << type;
  for (char const* type : {"checkbox", "radio", "range", "button", "Text", "date"})
    EXPECT_FALSE(input_type_accepts_text(type)) << type;
}

TEST(TextControls, PasswordsShowOneBulletPerCharacter) {
  Block b;
  b.tag = "input";
  b.edit_control().type = "password";
  // The value is four bytes but three characters, as the accented letter takes two bytes in UTF-8.
  // Three bullets of three bytes each come out, so byte offsets in the value and in the displayed
  // text differ.
  EXPECT_EQ(text_control_display_value(b, "h\xC3\xA9!"), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(text_control_display_value(b, ""), "");
  b.edit_control().type = "text";
  EXPECT_EQ(text_control_display_value(b, "abc"), "abc");
}

TEST(TextControls, RecordedCaretAndSelectionAreClampedToTheValue) {
  Loaded p("<input id=i value=abcd>");
  qd::Element* input = p.by_id("i");
  auto& d = p.doc.impl();
  Block b;
  // The last argument is the value to fall back on; it is used as long as text_values has no entry
  // for the element.
  fill_text_control_state(d, input, b, "abcd");
  EXPECT_EQ(b.value(), "abcd");
  EXPECT_EQ(b.caret(), 4u);  // none recorded: the end
  // A caret of 10 is cut to the length, 4. With no selection recorded, both selection ends land on
  // the caret.
  d.text.text_carets[input] = 10;
  fill_text_control_state(d, input, b, "abcd");
  EXPECT_EQ(b.caret(), 4u);
  EXPECT_EQ(b.selection_start(), 4u);
  EXPECT_EQ(b.selection_end(), 4u);
  // The recorded value now replaces "abcd". It has five bytes, so the selection end of 99 becomes
  // 5, while the caret of 2 is in range and stays, though it lies at neither end of the selection.
  d.text.text_values[input] = "live!";
  d.text.text_selections[input] = {1, 99};
  d.text.text_carets[input] = 2;
  fill_text_control_state(d, input, b, "abcd");
  EXPECT_EQ(b.value(), "live!");
  EXPECT_EQ(b.caret(), 2u);
  EXPECT_EQ(b.selection_start(), 1u);
  EXPECT_EQ(b.selection_end(), 5u);
}

TEST(TextControls, CompositionIsSplicedAtTheCaret) {
  Loaded p("<input id=i><input id=j>");
  auto& d = p.doc.impl();
  Block b;
  b.tag = "input";
  b.edit_control().value = "abcd";
  b.edit_control().caret = 2;
  b.text = "abcd";
  // Set beforehand so that the final check can show the splice clearing it.
  b.showing_placeholder = true;
  splice_composition_display(d, p.by_id("i"), b);  // no composition: nothing
  EXPECT_EQ(b.text, "abcd");
  d.text.composition.element = p.by_id("i");
  d.text.composition.preedit = "XY";
  splice_composition_display(d, p.by_id("j"), b);  // another element: nothing
  EXPECT_EQ(b.text, "abcd");
  splice_composition_display(d, p.by_id("i"), b);
  // The caret of 2 splits "abcd" into "ab" and "cd", with the preedit between them. The result is
  // also stored in the composition record.
  EXPECT_EQ(b.text, "abXYcd");
  EXPECT_EQ(d.text.composition.composed, "abXYcd");
  EXPECT_FALSE(b.showing_placeholder);
}

TEST(TextControls, UserTextAreaSizeOverridesPositiveAxesOnly) {
  Loaded p("<textarea id=t></textarea>");
  auto& d = p.doc.impl();
  qd::Element* t = p.by_id("t");
  ResolvedStyle style;
  style.computed.width = 10;
  style.computed.width_percent = 5000;
  style.computed.height = 20;
  apply_user_textarea_size(d, t, style);  // nothing recorded
  EXPECT_EQ(style.computed.width, 10);
  // A zero axis means no user size there: the width becomes 300 and the height stays 20. The
  // percentage width is reset with it, so no percentage is left beside the pixel width.
  d.text.user_textarea_sizes[t] = {300, 0};
  apply_user_textarea_size(d, t, style);
  EXPECT_EQ(style.computed.width, 300);
  EXPECT_EQ(style.computed.width_percent, -1);
  EXPECT_EQ(style.computed.height, 20);
  d.text.user_textarea_sizes[t] = {0, 120};
  // Given a real percentage first, so that its reset below is visible.
  style.computed.height_percent = 50;
  apply_user_textarea_size(d, t, style);
  EXPECT_EQ(style.computed.height, 120);
  EXPECT_EQ(style.computed.height_percent, ComputedStyle::kNoHeightPercent);
}

TEST(BlockMetadata, RefreshRereadsTheAttributeFields) {
  Loaded p("<input id=i type=checkbox class='a b' checked disabled role=switch><div id=d class=x title=t>x</div>"
           "<textarea id=t rows=5000 cols=wide placeholder=p></textarea>");
  Block input;
  input.tag = "input";
  // Starts as true so that the refresh has to turn it off for a checkbox. The text is no attribute
  // field and must survive.
  input.accepts_text = true;
  input.text = "kept";
  refresh_block_metadata_from_element(input, p.by_id("i"));
  EXPECT_EQ(input.type(), "checkbox");
  EXPECT_EQ(input.role(), "switch");
  EXPECT_TRUE(input.checked);
  EXPECT_TRUE(input.disabled);
  EXPECT_FALSE(input.accepts_text);
  EXPECT_EQ(input.text, "kept");

  Block div;
  div.tag = "div";
  div.text = "x";
  refresh_block_metadata_from_element(div, p.by_id("d"));
  EXPECT_FALSE(div.accepts_text);
  EXPECT_FALSE(div.control.has());  // no control record for a plain element
  EXPECT_EQ(div.text, "x");

  Block area;
  area.tag = "textarea";
  refresh_block_metadata_from_element(area, p.by_id("t"));
  EXPECT_TRUE(area.accepts_text);
  EXPECT_EQ(area.placeholder(), "p");
  EXPECT_EQ(area.control.get().rows, 1000);  // clamped
  EXPECT_EQ(area.control.get().cols, 20);    // no digits: the default
  // A null element leaves the block as it was, so the clamped row count from the previous refresh
  // is still there.
  refresh_block_metadata_from_element(area, nullptr);  // nothing
  EXPECT_EQ(area.control.get().rows, 1000);
}

}  // namespace
