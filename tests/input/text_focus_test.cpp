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
