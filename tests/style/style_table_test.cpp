// The style table: items share entries by bytes and source, keep their sources through
// assign and rebase, and read styles that never move.
#include <gtest/gtest.h>

#include <vector>

#include "framework/style/style_table.hpp"

namespace quorvex::detail {
namespace {

ComputedStyle style(int16_t font_size, int16_t margin_top = 0) {
  ComputedStyle s;
  s.font_size = font_size;
  s.margin_top = margin_top;
  return s;
}

TEST(StyleTable, EqualStylesShareAnEntryAndReadBackAsGiven) {
  std::vector<ComputedStyle> const store = {style(10), style(12), style(10), style(12), style(14)};
  StyleTable t;
  ComputedStyle const copy = store[0];  // equal bytes at another address
  for (ComputedStyle const& s : store) t.push_back(s);
  t.push_back(copy);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t.entry_count(), 3u);
  int16_t const sizes[] = {10, 12, 10, 12, 14, 10};
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].font_size, sizes[i]) << i;
    EXPECT_EQ(&t.source(i), &t[i]) << i;  // pushed styles are their own sources
  }
  EXPECT_EQ(&t[0], &t[5]);
}

// A style pushed from an address that held another style before is not taken for that one.
TEST(StyleTable, AnAddressSeenBeforeWithOtherBytesIsReadAgain) {
  StyleTable t;
  ComputedStyle s = style(10);
  t.push_back(s);
  s.font_size = 20;
  t.push_back(s);
  EXPECT_EQ(t[0].font_size, 10);
  EXPECT_EQ(t[1].font_size, 20);
}

TEST(StyleTable, AssignKeepsTheSourceAndRebaseTakesANewOne) {
  StyleTable t(std::vector<ComputedStyle>{style(10), style(10), style(10)});
  ComputedStyle const* const before = &t[0];
  t.assign(0, style(10, 5));
  t.assign(1, style(10, 5));
  EXPECT_EQ(t[0].margin_top, 5);
  EXPECT_EQ(&t[0], &t[1]);  // one source, equal styles: one entry
  EXPECT_EQ(t.source(0).margin_top, 0);
  EXPECT_EQ(&t.source(0), before);
  EXPECT_EQ(before->margin_top, 0);  // the entry read before is unchanged
  EXPECT_EQ(t[2].margin_top, 0);

  // The same bytes made from another source are another entry: each knows its own source.
  t.rebase(2, style(11), style(10, 5));
  EXPECT_EQ(t[2].margin_top, 5);
  EXPECT_EQ(t.source(2).font_size, 11);
  EXPECT_NE(&t[2], &t[0]);
  EXPECT_EQ(t.source(0).font_size, 10);
}

// Entries stay where they are while many more are made, and clear() empties the table.
TEST(StyleTable, StylesReadStayPutWhileTheTableGrows) {
  StyleTable t;
  t.push_back(style(1));
  ComputedStyle const* const first = &t[0];
  for (int16_t k = 2; k < 2000; ++k) t.push_back(style(k));
  EXPECT_EQ(&t[0], first);
  EXPECT_EQ(first->font_size, 1);
  EXPECT_EQ(t[1998].font_size, 1999);
  t.clear();
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.entry_count(), 0u);
  t.push_back(style(3));
  EXPECT_EQ(t[0].font_size, 3);
}

}  // namespace
}  // namespace quorvex::detail
