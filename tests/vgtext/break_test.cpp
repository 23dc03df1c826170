/*
 * Checks how text is split into rows at a given width and where the box around those rows lies. A
 * table of cases feeds a helper that gathers row texts by calling the breaker until the text is
 * used up, each call resuming where the last row says the next begins. Expected numbers follow
 * from Ahem at 10 px, where a row is ten times its character count wide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts.hpp"

namespace quorvex::vg::testing {
namespace {

using BreakLines = FontsTest;

// Ahem at 10 px: every character, blanks and ideographs included, is 10 wide.
std::vector<std::string> rows_of(FontStore& store, TextStyle const& s, std::string_view text, float width,
                                 size_t chunk = 3) {
  std::vector<std::string> out;
  std::vector<TextRow> rows(chunk);
  size_t start = 0;
  while (start < text.size()) {
    // Row offsets count from the start of rest, not of text, so start advances by the last row's
    // next, which also steps over blanks or a newline dropped between rows.
    std::string_view rest = text.substr(start);
    size_t n = store.break_lines(s, rest, width, rows);
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      EXPECT_LE(rows[i].start, rows[i].end);
      EXPECT_LE(rows[i].end, rows[i].next);
      out.emplace_back(rest.substr(rows[i].start, rows[i].end - rows[i].start));
      EXPECT_FLOAT_EQ(rows[i].width, store.text_bounds(s, 0, 0, out.back()));
    }
    EXPECT_GT(rows[n - 1].next, 0u);
    start += rows[n - 1].next;
  }
  return out;
}

TEST_F(BreakLines, Table) {
  TextStyle s = style(ahem, 10.0f);
  struct Case {
    char const* name;
    std::string text;
    float width;
    std::vector<std::string> rows;
  } const cases[] = {
      {"plain", "hello world", 60, {"hello", "world"}},
      {"fits", "hello world", 110, {"hello world"}},
      {"blanks hang and are skipped", "ab   cd", 25, {"ab", "cd"}},
      {"tab breaks", "ab\tcd", 25, {"ab", "cd"}},
      {"long word cut", "abcdefghij", 35, {"abc", "def", "ghi", "j"}},
      {"word after word too long", "a bcdefgh", 45, {"a", "bcde", "fgh"}},
      {"narrower than a glyph", "abc", 5, {"a", "b", "c"}},
      {"newlines", "ab\ncd\n\nef", 1000, {"ab", "cd", "", "ef"}},
      {"crlf", "ab\r\ncd", 1000, {"ab", "cd"}},
      {"newline inside wrap", "aa bb\ncc dd", 55, {"aa bb", "cc dd"}},
      {"cjk between ideographs",
       "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6",
       25,
       {"\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\x97\xE7\xAC\xA6"}},
      {"cjk full stop stays",
       "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE5\xAD\x97",
       25,
       {"\xE4\xB8\xAD", "\xE6\x96\x87\xE3\x80\x82", "\xE5\xAD\x97"}},
      {"cjk opening bracket stays",
       "\xE4\xB8\xAD\xE3\x80\x8C\xE6\x96\x87",
       25,
       {"\xE4\xB8\xAD", "\xE3\x80\x8C\xE6\x96\x87"}},
      {"mixed latin and cjk", "ab \xE4\xB8\xAD\xE6\x96\x87 cd", 45, {"ab \xE4\xB8\xAD", "\xE6\x96\x87 cd"}},
      {"latin word not split at cjk rules", "abcd", 1000, {"abcd"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // At width 35 three letters fit (30) and a fourth would not (40), so ten letters make four
    // rows; with room for three rows, the fourth takes a second call.
    EXPECT_EQ(rows_of(store, s, c.text, c.width), c.rows);
    EXPECT_EQ(rows_of(store, s, c.text, c.width, 1), c.rows);  // continuing row by row
  }
}

TEST_F(BreakLines, EmptyTextAndUnknownFont) {
  TextRow rows[4];
  EXPECT_EQ(store.break_lines(style(ahem), "", 100, rows), 0u);
  EXPECT_EQ(store.break_lines(style(-1), "abc", 100, rows), 0u);
  // No room for rows also gives 0, the value that ends the loop in rows_of.
  EXPECT_EQ(store.break_lines(style(ahem), "abc", 100, {}), 0u);
}

TEST_F(BreakLines, BoxBoundsAlignRows) {
  TextStyle s = style(ahem, 10.0f);
  s.line_height = 1.5f;
  float b[4];
  s.align = AlignCenter | AlignBaseline;
  // Each row is 50 wide, centred in 60, so the left edge is 100 + 5. The first row runs from 8
  // above the baseline to 2 below, and the second sits 10 * 1.5 = 15 lower.
  store.text_box_bounds(s, 100, 50, 60, "hello world", b);
  EXPECT_FLOAT_EQ(b[0], 105.0f);
  EXPECT_FLOAT_EQ(b[2], 155.0f);
  EXPECT_FLOAT_EQ(b[1], 42.0f);
  EXPECT_FLOAT_EQ(b[3], 52.0f + 15.0f);
  s.align = AlignRight | AlignTop;
  // The widest row, "there", sets the left edge: 160 - 50 = 110.
  store.text_box_bounds(s, 100, 50, 60, "hi\nthere", b);
  EXPECT_FLOAT_EQ(b[0], 100.0f + 60 - 50);
  EXPECT_FLOAT_EQ(b[2], 160.0f);
  EXPECT_FLOAT_EQ(b[1], 50.0f);
  EXPECT_FLOAT_EQ(b[3], 60.0f + 15.0f);
}

}  // namespace
}  // namespace quorvex::vg::testing
