// Focus moves and the word a double click selects.
#include <gtest/gtest.h>

#include "framework/input/text_focus.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;

TEST(WordBounds, Table) {
  struct Case {
    std::string_view text;
    size_t pos;
    std::pair<size_t, size_t> bounds;
  };
  Case const cases[] = {
      {"ab cd", 5, {3, 5}},           // at the end: the last word
      {"ab ", 3, {0, 3}},             // the word plus the final space
      {"a  b", 2, {2, 3}},            // a lone separator
      {"ab cd", 2, {0, 2}},           // a space after a word selects the word
      {"na\xC3\xAFve x", 0, {0, 2}},  // non-ASCII bytes end a word
      {"", 0, {0, 0}},
      {"hello world", 11, {6, 11}},
      {"a_1 b", 1, {0, 3}},
  };
  for (Case const& c : cases) EXPECT_EQ(word_bounds_at(c.text, c.pos), c.bounds) << c.text << " @" << c.pos;
}

TEST(Focus, MovesTheFocusBitAndFocusRulesFollow) {
  Document doc;
  test::load_page(doc, "<style>input:focus{padding-left:5px}</style><input id=a><input id=b>");
  DocumentImpl& d = doc.impl();
  int32_t const a = block_of(doc, "a"), b = block_of(doc, "b");
  d.text.text_history.undo.push_back({});
  EXPECT_TRUE(set_focus(d, a));
  EXPECT_EQ(d.input.focused_block, a);
  EXPECT_TRUE(d.text.text_history.undo.empty());  // history never spans two controls
  EXPECT_EQ(test::computed_of(doc, "a").padding_left, 5);
  d.text.text_history.undo.push_back({});
  EXPECT_FALSE(set_focus(d, a));  // already focused: nothing, history kept
  EXPECT_EQ(d.text.text_history.undo.size(), 1u);
  EXPECT_TRUE(set_focus(d, b));
  EXPECT_EQ(test::computed_of(doc, "a").padding_left, 0);
  EXPECT_EQ(test::computed_of(doc, "b").padding_left, 5);
  EXPECT_TRUE(set_focus(d, -1));  // blurs
  EXPECT_EQ(d.input.focused_block, -1);
  EXPECT_EQ(test::computed_of(doc, "b").padding_left, 0);
  EXPECT_FALSE(set_focus(d, 12345));  // out of range is a blur, and nothing is focused
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

TEST(Utf8Boundaries, Table) {
  std::string_view const an = "a\xC3\xB1";  // a, n with tilde at 1
  EXPECT_EQ(snap_utf8_boundary(an, 2), 1u);
  EXPECT_EQ(snap_utf8_boundary(an, 9), 3u);
  EXPECT_EQ(snap_utf8_boundary(an, 0), 0u);
  EXPECT_EQ(previous_utf8_boundary(an, 3), 1u);
  EXPECT_EQ(previous_utf8_boundary(an, 1), 0u);
  EXPECT_EQ(previous_utf8_boundary(an, 99), 1u);
  EXPECT_EQ(next_utf8_boundary(an, 1), 3u);
  EXPECT_EQ(next_utf8_boundary(an, 3), 3u);
  EXPECT_EQ(decode_utf8_at("\xE2\x82\xAC", 0), 0x20ACu);
  EXPECT_EQ(decode_utf8_at("\xE2\x82", 0), 0x82u | (0x2u << 6));  // cut short: the bytes present
  EXPECT_EQ(decode_utf8_at("\x80", 0), 0u);
  EXPECT_EQ(decode_utf8_at("a", 1), 0u);
}

TEST(WordBoundaries, Table) {
  struct Case {
    std::string_view text;
    size_t pos, previous, next;
  };
  Case const cases[] = {
      {"foo  bar", 0, 0, 5},
      {"foo  bar", 8, 5, 8},
      {"foo  bar", 5, 0, 8},
      {" foo", 4, 1, 4},
      {"na\xC3\xAFve x", 0, 0, 7},  // non-ASCII bytes belong to words here
      {"", 0, 0, 0},
      {"a.b", 99, 2, 3},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(previous_word_boundary(c.text, c.pos), c.previous) << c.text << " @" << c.pos;
    EXPECT_EQ(next_word_boundary(c.text, c.pos), c.next) << c.text << " @" << c.pos;
  }
}

TEST(TextControlModel, SelectionsClampAndTheEmittedValueSkipsThePlaceholder) {
  Document doc;
  test::load_page(doc, "<input id=a value=hello><input id=b placeholder=hint>");
  Block& a = doc.impl().model.blocks[size_t(block_of(doc, "a"))];
  a.edit_control().selection_start = 40;  // the value was shortened from outside
  a.edit_control().selection_end = 2;
  EXPECT_EQ(normalized_selection(a), std::make_pair(size_t(2), size_t(5)));
  EXPECT_EQ(selected_text(a), "llo");
  Block& b = doc.impl().model.blocks[size_t(block_of(doc, "b"))];
  EXPECT_TRUE(b.showing_placeholder);
  EXPECT_EQ(emitted_text_control_value(b), "");
  b.edit_control().selection_start = 0;
  b.edit_control().selection_end = 4;
  EXPECT_EQ(selected_text(b), "");
}

}  // namespace
}  // namespace quorvex::detail
