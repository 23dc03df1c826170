// The colour reader and the conversion to RGBA.
#include "helpers.hpp"

namespace quorvex::css::test {
namespace {

// rgba packs red in the highest byte, then green, blue, and alpha in the lowest.
struct Converts {
  char const* text;
  uint32_t rgba;
};

TEST(ColorReader, ConvertingForms) {
  // Channels are clamped and then rounded: 300 becomes 255, -5 becomes 0, and 10% of 255 is 25.5,
  // which rounds to 26 or 0x1A. none counts as 0. Hues wrap, so -120 is 240 degrees, which is
  // blue. 0.5turn, 200grad and 3.14159265rad all mean half a circle and give cyan.
  for (Converts c : {
           Converts{"#abc", 0xAABBCCFF},
           {"#ABCD", 0xAABBCCDD},
           {"#11223380", 0x11223380},
           {"#0f0f0f", 0x0F0F0FFF},
           {"rgb(255, 0, 0)", 0xFF0000FF},
           {"rgba(255, 0, 0, 50%)", 0xFF000080},  // 127.5 rounds away from zero
           {"rgba(300, -5, 0, 2)", 0xFF0000FF},
           {"rgb(100%, 50%, 0%)", 0xFF8000FF},
           {"rgb(255 128 0)", 0xFF8000FF},
           {"rgb(255 128 0 / 0.5)", 0xFF800080},
           {"rgba(0, 0, 0, 0.9)", 0x000000E6},  // 229.5 from the parsed number, not 229.499 from a float
           {"RGB(0 0 255 / 25%)", 0x0000FF40},
           {"rgb(10% 128 none)", 0x1A8000FF},  // modern syntax may mix numbers and percentages
           {"rgba(1, 2, 3)", 0x010203FF},
           {"hsl(120, 100%, 50%)", 0x00FF00FF},
           {"hsl(-120, 100%, 50%)", 0x0000FFFF},
           {"hsl(0.5turn, 100%, 50%)", 0x00FFFFFF},
           {"hsl(120deg 100% 25%)", 0x008000FF},
           {"hsla(0, 100%, 50%, 0.5)", 0xFF000080},
           {"hsl(3.14159265rad 100% 50%)", 0x00FFFFFF},
           {"hsl(200grad 100% 50%)", 0x00FFFFFF},
           {"rebeccapurple", 0x663399FF},
           {"RebeccaPurple", 0x663399FF},
           {"grey", 0x808080FF},
           {"gray", 0x808080FF},
           {"aliceblue", 0xF0F8FFFF},
           {"yellowgreen", 0x9ACD32FF},
           {"transparent", 0x00000000},
           {"rgb(1e300 -1e300 1e39)", 0xFF00FFFF},  // saturates, never infinite
       }) {
    SCOPED_TRACE(c.text);
    auto col = parse_color(c.text);
    // This has to stop the test, because the next line dereferences the result.
    ASSERT_TRUE(col.has_value());
    auto rgba = color_to_rgba(*col);
    ASSERT_TRUE(rgba.has_value());
    EXPECT_EQ(*rgba, c.rgba) << std::hex << *rgba;
  }
}

// These are valid colours, so parsing must succeed, but color_to_rgba returns nothing for them.
// Callers must handle the empty result and not take it for a syntax error.
TEST(ColorReader, ReadButNotConverted) {
  for (char const* text :
       {"currentcolor", "CurrentColor", "Canvas", "ButtonText", "lab(50% 40 59.5)", "oklch(60% 0.15 50 / 0.5)",
        "hwb(194 0% 0%)", "color(display-p3 1 0.5 0)", "lch(52.2% 72.2 50)", "oklab(0.4 0.1 -0.1)"}) {
    SCOPED_TRACE(text);
    auto col = parse_color(text);
    ASSERT_TRUE(col.has_value());
    EXPECT_FALSE(color_to_rgba(*col).has_value());
  }
  EXPECT_EQ(parse_color("currentcolor")->type, kw::CurrentColor);
  EXPECT_EQ(parse_color("lab(50% 40 59.5)")->type, kw::Lab);
}

TEST(ColorReader, Rejects) {
  // Comma and space syntax cannot be mixed within one function. The comma form is stricter: it
  // takes no none, does not mix numbers with percentages, and needs percent signs in hsl. Hex
  // colours have 3, 4, 6 or 8 digits. Anything left after the colour, as in "rgb(1 2 3) red",
  // makes the whole text fail.
  for (char const* text : {
           "#ggg",
           "#12345",
           "#1",
           "#123456789",
           "rgb(1, 2)",
           "rgb(1 2 3 4)",
           "rgb(1, 2 3)",
           "rgb(10%, 2, 3)",
           "rgb()",
           "rgb(1, 2, 3,)",
           "rgb(1, 2, 3, 4, 5)",
           "rgb(1px, 2, 3)",
           "rgb(none, 2, 3)",
           "rgb(1 2 3 / )",
           "rgb(1 2 3 / 4 / 5)",
           "hsl(10%, 50%, 50%)",
           "hsl(10, 50, 50)",
           "hsl(10px 50% 50%)",
           "rgb(1 2 3) red",
           "lab()",
           "lab(foo)",
           "color(srgb)",
           "lab(1 2 3 4)",
           "lab(1 2 3 / 1 / 1)",
           "notacolor",
           "inherit",
           "12px",
           "\"red\"",
           "url(x)",
           "calc(1)",
           "rgb(calc(1) 2 3)",
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_color(text).has_value());
  }
}

TEST(ColorReader, UnclosedFunctionClosesAtEnd) {
  // CSS Syntax closes a function cut off by the end of the input.
  auto col = parse_color("rgb(1 2 3");
  // With no alpha given, the colour is opaque, hence the FF in the last byte.
  ASSERT_TRUE(col.has_value());
  EXPECT_EQ(rgba_of(*col), 0x010203FFu);
}

TEST(ColorReader, Serialization) {
  struct Row {
    char const* in;
    char const* out;
  };
  // The written form survives: hex stays hex with its digit count, and percentages and the slash
  // are kept. Only case, spacing and number spelling are normalised, so .5 becomes 0.5.
  for (Row r : {Row{"#ABC", "#abc"},
                {"#AABBCCDD", "#aabbccdd"},
                {"#abcd", "#abcd"},
                {"Red", "red"},
                {"rgb(255,0,0)", "rgb(255, 0, 0)"},
                {"rgba(255, 0, 0, .5)", "rgba(255, 0, 0, 0.5)"},
                {"rgb(255 0 0 / 50%)", "rgb(255 0 0 / 50%)"},
                {"hsl(120deg 100% 50%)", "hsl(120deg 100% 50%)"},
                {"currentColor", "currentcolor"}}) {
    SCOPED_TRACE(r.in);
    auto col = parse_color(r.in);
    ASSERT_TRUE(col.has_value()) << r.in;
    EXPECT_EQ(serialize_color(*col), r.out);
  }
  // The exact text is not fixed here, only that the reader accepts its own output even for
  // enormous numbers.
  auto huge = parse_color("hsl(0deg 1e60 100% / 1e60)");
  ASSERT_TRUE(huge.has_value());
  EXPECT_TRUE(parse_color(serialize_color(*huge)).has_value());
}

TEST(ColorReader, MalformedFunctionInvalidatesWholeValue) {
  // A colour function the reader rejects is an error, not a skipped component.
  EXPECT_FALSE(parse(PropertyId::Background, "rgb(1, 2) url(x.png)"));
  EXPECT_FALSE(parse(PropertyId::BoxShadow, "1px 1px rgb(1 2)"));
  // An unknown word is skipped by background, unlike the broken colour function above, which fails
  // the value.
  EXPECT_TRUE(parse(PropertyId::Background, "foo url(x.png)"));
  EXPECT_FALSE(parse(PropertyId::Color, "rgb(1 2 3 4)"));
  EXPECT_FALSE(parse(PropertyId::Color, "red blue"));
  EXPECT_EQ(rgba_of(record<ColorValue>(PropertyId::Color, "#0f08")), 0x00FF0088u);
  // The property accepts inherit although parse_color rejects it, so the keyword is handled
  // outside the plain colour reader.
  EXPECT_EQ(record<ColorValue>(PropertyId::Color, "inherit").type, kw::Inherit);
}

}  // namespace
}  // namespace quorvex::css::test
