// White space, inline-style rewriting, hex colours and keyword readers.
#include <gtest/gtest.h>

#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

// Checks small text readers: white-space trimming, merging properties into an inline style, and
// reading hex colours and keywords. The calls are independent and take literal text. The readers
// differ in strictness: the resize reader accepts surrounding spaces and mixed case, whereas the
// hex reader refuses a leading space and the cursor reader needs the exact lower-case word.
TEST(Readers, TrimsExactlyCssWhiteSpace) {
  EXPECT_EQ(trim_css_ws(" \t\n\f\r a b \r\n"), "a b");
  EXPECT_EQ(trim_css_ws("\va\v"), "\va\v");  // vertical tab is not CSS white space
  EXPECT_EQ(trim_css_ws(" \t "), "");
  EXPECT_EQ(trim_c_space("\v a \v"), "a");
}

// Old declarations of a given property are removed and the new ones appended in order. With b set
// to 3, "a:1;;  ; b :2;junk" loses its empty pieces and the old b, keeps junk, and ends as
// "a:1;junk;b:3".
TEST(Readers, StyleWithProperties) {
  using Props = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    char const* style;
    Props props;
    char const* result;
  };
  Case const cases[] = {
      {"width:1px; height: 2px", {{"width", "5px"}}, "height: 2px;width:5px"},
      {"color: red", {{"width", "10px"}}, "color: red;width:10px"},
      {"", {{"a", "1"}, {"b", "2"}}, "a:1;b:2"},
      {"a:1;;  ; b :2;junk", {{"b", "3"}}, "a:1;junk;b:3"},
      {" left : 3px ; top:4px ", {{"left", "1px"}, {"top", "2px"}}, "left:1px;top:2px"},
      {"a:1", {}, "a:1"},
  };
  for (Case const& c : cases) EXPECT_EQ(style_with_properties(c.style, c.props), c.result) << c.style;
}

TEST(Readers, HexColours) {
  struct Case {
    char const* text;
    bool ok;
    // Red is in the highest byte and alpha in the lowest. Short forms double each digit, so #0f08
    // gives 00 ff 00 88; a missing alpha becomes ff.
    uint32_t rgba;
  };
  Case const cases[] = {
      {"#0f08", true, 0x00ff0088},
      {"#abc", true, 0xaabbccff},
      {"#ABCDEF", true, 0xabcdefff},
      {"#11223380", true, 0x11223380},
      {"#aBcD", true, 0xaabbccdd},
      {"#abcd1", false, 0},
      {"rgb(0,0,0)", false, 0},
      {"#", false, 0},
      {"#ab", false, 0},
      {"#abcdefg", false, 0},
      {"#abcdefabc", false, 0},
      {"abc", false, 0},
      {" #abc", false, 0},
      {"#ggg", false, 0},
  };
  for (Case const& c : cases) {
    uint32_t out = 0xdeadbeef;
    EXPECT_EQ(parse_hex_color(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.rgba : 0xdeadbeef) << c.text;  // untouched on failure
  }
}

TEST(Readers, ResizeKeywords) {
  struct Case {
    char const* text;
    // Recognized words carry 0x100, which keeps "none" (0x100) apart from unknown text (0).
    uint16_t result;
  };
  Case const cases[] = {
      {"none", 0x100},
      {"initial", 0x100},
      {"both", 0x101},
      {" BOTH ", 0x101},
      {"horizontal", 0x102},
      {"inline", 0x102},
      {"vertical", 0x103},
      {"Block", 0x103},
      {"both !important", 0x101},
      {"both!important", 0x101},
      {"auto", 0},
      {"", 0},
      {"!both", 0},
  };
  for (Case const& c : cases) EXPECT_EQ(parse_resize_keyword(c.text), c.result) << c.text;
}

TEST(Readers, CursorKeywords) {
  struct Case {
    char const* text;
    // 0 covers both "default" and unknown words, so a caller cannot tell them apart.
    uint8_t code;
  };
  Case const cases[] = {
      {"pointer", 1},   {"text", 2},       {"crosshair", 3}, {"move", 4},       {"not-allowed", 5},
      {"ew-resize", 6}, {"col-resize", 6}, {"ns-resize", 7}, {"row-resize", 7}, {"default", 0},
      {"Pointer", 0},   {" pointer", 0},   {"grab", 0},      {"", 0},
  };
  for (Case const& c : cases) EXPECT_EQ(parse_cursor_keyword(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace quorvex::detail
