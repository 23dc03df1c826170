// The framework's ASCII rules: only ASCII bytes fold or count as white space, and the two
// white-space sets differ exactly by vertical tab.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/ascii.hpp"

namespace quorvex::detail {
namespace {

TEST(Ascii, WhiteSpaceSets) {
  for (int b = 0; b < 256; ++b) {
    char const c = char(b);
    bool const html = c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    EXPECT_EQ(is_ascii_ws(c), html) << b;
    EXPECT_EQ(is_c_space(c), html || c == '\v') << b;
  }
}

TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower(std::string_view("Plx-MENU_9\xC3\x89")), "plx-menu_9\xC3\x89");
  std::string text = "ABC def \xC4";
  ascii_lower_in_place(text);
  EXPECT_EQ(text, "abc def \xC4");
  EXPECT_EQ(ascii_lower('Z'), 'z');
  EXPECT_EQ(ascii_lower('['), '[');  // the byte after 'Z'
  EXPECT_EQ(ascii_lower('@'), '@');  // the byte before 'A'
}

TEST(Ascii, CaseInsensitiveComparisons) {
  struct Case {
    std::string_view a, b;
    bool equal, starts, ends;
  };
  Case const cases[] = {
      {"Sans-Serif", "sans-serif", true, true, true},
      {"sans", "SANS-serif", false, false, false},
      {"SANS-serif", "sans", false, true, false},
      {"ui-MONOSPACE", "monospace", false, false, true},
      {"\xC3\x89", "\xC3\xA9", false, false, false},  // no folding beyond ASCII
      {"", "", true, true, true},
      {"a", "", false, true, true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(iequals_ascii(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(istarts_with_ascii(c.a, c.b), c.starts) << c.a << " / " << c.b;
    EXPECT_EQ(iends_with_ascii(c.a, c.b), c.ends) << c.a << " / " << c.b;
  }
}

TEST(Ascii, Trimming) {
  EXPECT_EQ(trim_ascii_ws(" \t\n\f\ra b\r\n"), "a b");
  EXPECT_EQ(trim_ascii_ws("\va\v"), "\va\v");  // vertical tab is not HTML or CSS white space
  EXPECT_EQ(trim_c_space("\v a \v"), "a");
  EXPECT_EQ(trim_c_space(" \t "), "");
  EXPECT_EQ(trim_ascii("--x--", [](char c) { return c == '-'; }), "x");
}

}  // namespace
}  // namespace quorvex::detail
