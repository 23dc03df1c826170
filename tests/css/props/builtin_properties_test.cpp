// The table's own properties that style code reads: box, flex, position, text and font values.
#include "helpers.hpp"

namespace quorvex::css::test {
namespace {

using P = PropertyId;

// Rows without a fourth field check acceptance only. The records are checked first because equal
// text could hide a side stored wrongly.
TEST(BuiltinProperties, Box) {
  // Four-sided shorthands come out with all four sides, expanded as CSS expands them.
  auto m = record<FourSides>(P::Margin, "0 auto");
  // With two values the first sets top and bottom and the second sets right and left. The
  // comparison covers kind and unit too, so a bare 0 must stay a plain number and not become a
  // length in pixels.
  EXPECT_TRUE(same(m.top, num(0)));
  EXPECT_TRUE(same(m.right, key(kw::Auto)));
  EXPECT_TRUE(same(m.bottom, num(0)));
  EXPECT_TRUE(same(m.left, key(kw::Auto)));
  auto three = record<FourSides>(P::Padding, "1px 2px 3px");
  // The third value is the bottom, so left has none of its own and copies right, giving 2px.
  EXPECT_TRUE(same(three.left, px(2)));
  auto all = record<FourSides>(P::Margin, "inherit");
  // A lone inherit is copied to all four sides, so code that reads one side sees it without
  // looking at the others.
  for (LengthPercentage const& side : {all.top, all.right, all.bottom, all.left})
    EXPECT_TRUE(same(side, key(kw::Inherit)));
  // A bare number is accepted only when it is zero: "0" passes for min-height, while "5" and "10"
  // fail. inherit has to stand alone, so "1px inherit" fails. Negative padding and widths are kept
  // as written, which means a parsed record is no proof that the number is in range. Units come
  // back in their usual spelling, so 2VW becomes 2vw but 10Q keeps its capital.
  run_cases({
      {P::Margin, "10px 5%", true, "10px 5%"},
      {P::Margin, "10px 5% 10px 5%", true, "10px 5%"},  // the shortest form that gives the four
      {P::Margin, "1px 2px 3px 2px", true, "1px 2px 3px"},
      {P::Margin, "1px 2px 3px 4px", true, "1px 2px 3px 4px"},
      {P::Margin, "-4px", true, "-4px"},
      {P::Margin, "1px 2px 3px 4px 5px", false},
      {P::Margin, "inherit", true, "inherit"},
      {P::Margin, "1px inherit", false},
      {P::Margin, "5", false},
      {P::MarginLeft, "auto", true, "auto"},
      {P::MarginTop, "1.5em", true, "1.5em"},
      {P::MarginTop, "1px 2px", false},
      {P::Padding, "1px 2px", true, "1px 2px"},
      {P::Padding, "-1px", true, "-1px"},
      {P::Padding, "auto", false},
      {P::PaddingLeft, "5%", true, "5%"},
      {P::PaddingRight, "-5%", true},
      {P::Width, "50%", true, "50%"},
      {P::Width, "auto", true, "auto"},
      {P::Width, "max-content", true, "max-content"},
      {P::Width, "-5px", true, "-5px"},  // style code ignores it, but sees it
      {P::Width, "none", false},
      {P::Width, "10", false},
      {P::Height, "33.3%", true, "33.3%"},
      {P::MinWidth, "auto", true},
      {P::MinHeight, "0", true, "0"},
      {P::MaxWidth, "none", true, "none"},
      {P::MaxHeight, "auto", false},
      {P::BoxSizing, "border-box", true, "border-box"},
      {P::BoxSizing, "padding-box", false},
      {P::Width, "10Q", true, "10Q"},
      {P::Width, "2VW", true, "2vw"},
      {P::Width, "3deg", false},
  });
}

// The shorthand may leave out parts, and the record still has to hold a usable grow, shrink and
// basis. The first table checks those three numbers and the second checks the text.
TEST(BuiltinProperties, Flex) {
  // type is 0 for an ordinary value and holds the keyword for none and initial.
  struct Row {
    char const* text;
    ValueId type;
    double grow, shrink;
    LengthPercentage basis;
  };
  // A missing basis becomes 0% once a grow number is given, so "1" means 1 1 0%. The basis may
  // also come first: "10px 2" gives grow 2, shrink 1 and basis 10px. In "1 1 0" the last zero is
  // the basis and stays a plain number, which is a different record from 0%.
  for (Row r :
       {Row{"1", 0, 1, 1, pct(0)}, Row{"auto", 0, 1, 1, key(kw::Auto)}, Row{"none", kw::None, 0, 0, key(kw::Auto)},
        Row{"2 3", 0, 2, 3, pct(0)}, Row{"2 3 10px", 0, 2, 3, px(10)}, Row{"10px 2", 0, 2, 1, px(10)},
        Row{"30%", 0, 1, 1, pct(30)}, Row{"1 1 0", 0, 1, 1, num(0)}, Row{"0 0 auto", 0, 0, 0, key(kw::Auto)},
        Row{"content", 0, 1, 1, key(kw::Content)}, Row{"initial", kw::Initial, 0, 1, key(kw::Auto)}}) {
    SCOPED_TRACE(r.text);
    auto f = record<FlexValue>(P::Flex, r.text);
    // auto and content leave type at 0 and appear only in basis, so type alone does not tell
    // whether a keyword was written.
    EXPECT_EQ(f.type, r.type);
    // Exact comparison is fine here because the expected factors are small whole numbers, which a
    // double holds exactly.
    EXPECT_EQ(f.grow.value, r.grow);
    EXPECT_EQ(f.shrink.value, r.shrink);
    EXPECT_TRUE(same(f.basis, r.basis));
  }
  // "1 2 3" fails because a third number must be a basis, and a basis other than zero needs a
  // unit. "1px 2px" fails because it gives two bases. A negative factor is rejected, yet a
  // negative flex-basis is accepted. flex-flow fills in the missing direction when written out, so
  // "wrap" becomes "row wrap". auto is valid for align-self but not for align-items.
  run_cases({
      {P::Flex, "1", true, "1 1 0%"},
      {P::Flex, "auto", true, "1 1 auto"},
      {P::Flex, "none", true, "none"},
      {P::Flex, "1 2 3", false},
      {P::Flex, "-1", false},
      {P::Flex, "1px 2px", false},
      {P::Flex, "1 red", false},
      {P::Flex, "none 1", false},
      {P::FlexGrow, "0.5", true, "0.5"},
      {P::FlexGrow, "-1", false},
      {P::FlexShrink, "2", true, "2"},
      {P::FlexBasis, "150%", true, "150%"},
      {P::FlexBasis, "content", true},
      {P::FlexBasis, "-1px", true},
      {P::FlexDirection, "column-reverse", true, "column-reverse"},
      {P::FlexDirection, "columns", false},
      {P::FlexWrap, "wrap-reverse", true},
      {P::FlexFlow, "column wrap", true, "column wrap"},
      {P::FlexFlow, "wrap", true, "row wrap"},
      {P::FlexFlow, "wrap wrap", false},
      {P::AlignItems, "baseline", true, "baseline"},
      {P::AlignItems, "space-evenly", false},
      {P::AlignItems, "auto", false},
      {P::AlignSelf, "auto", true, "auto"},
      {P::AlignSelf, "flex-end", true},
      {P::Order, "-2", true, "-2"},
      {P::Order, "1.5", false},
  });
}

TEST(BuiltinProperties, PositionAndStacking) {
  // z-index takes only the integer form, so "1e3" fails although its value is whole. Opacity is
  // not clamped here: -1 and 150% come back as written, and whoever uses the record must bring
  // them into range. Display takes a single keyword, so "block flow" fails.
  run_cases({
      {P::Display, "inline-flex", true, "inline-flex"},
      {P::Display, "table-header-group", true},
      {P::Display, "contents", true},
      {P::Display, "block flow", false},
      {P::Display, "flexbox", false},
      {P::Position, "sticky", true, "sticky"},
      {P::Position, "absolute fixed", false},
      {P::Top, "-10px", true, "-10px"},
      {P::Left, "auto", true, "auto"},
      {P::Right, "10%", true, "10%"},
      {P::Bottom, "none", false},
      {P::Float, "inline-start", true},
      {P::Float, "center", false},
      {P::Visibility, "collapse", true, "collapse"},
      {P::OverflowY, "scroll", true},
      {P::OverflowX, "hidden", true},
      {P::OverflowX, "hidden auto", false},
      {P::ZIndex, "99999", true, "99999"},
      {P::ZIndex, "auto", true, "auto"},
      {P::ZIndex, "-3", true, "-3"},
      {P::ZIndex, "1.5", false},
      {P::ZIndex, "1e3", false},
      {P::ZIndex, "1px", false},
      {P::Opacity, "0.5", true, "0.5"},
      {P::Opacity, "150%", true, "150%"},
      {P::Opacity, "-1", true, "-1"},
      {P::Opacity, "auto", false},
      {P::Clear, "both", true},
  });
  // z-index shares the LengthPercentage record, with kw::Number as its type, so it can hold either
  // auto or an integer.
  auto z = record<LengthPercentage>(P::ZIndex, "12");
  EXPECT_EQ(z.type, kw::Number);
  EXPECT_EQ(z.number, 12);
  EXPECT_FALSE(z.is_float);
  // The flag follows how the number was written, not its value: 1.0 is whole but still counts as a
  // float. The same() helper ignores this flag, so it needs its own check.
  EXPECT_TRUE(record<LengthPercentage>(P::Opacity, "1.0").is_float);
}

TEST(BuiltinProperties, ColorsAndBorders) {
  // Each short hex digit is doubled and the missing alpha becomes FF. A colour that cannot be
  // converted makes rgba_of return a marker value, so the comparison fails instead of reading an
  // empty result.
  EXPECT_EQ(rgba_of(record<ColorValue>(P::BackgroundColor, "#fff")), 0xFFFFFFFFu);
  EXPECT_EQ(record<ColorValue>(P::BorderTopColor, "currentcolor").type, kw::CurrentColor);
  auto b = record<BorderSide>(P::Border, "1px solid red");
  EXPECT_TRUE(same(b.width, px(1)));
  EXPECT_EQ(b.style, kw::Solid);
  EXPECT_EQ(rgba_of(b.color), 0xFF0000FFu);
  // Parts left out of the shorthand keep type 0 and are not filled with their initial values. A
  // reader must treat 0 as "not written", which is also how "solid" can be written back as just
  // "solid".
  auto none = record<BorderSide>(P::Border, "none");
  EXPECT_EQ(none.style, kw::None);
  EXPECT_EQ(none.width.type, 0u);
  EXPECT_EQ(none.color.type, 0u);
  // The three parts may come in any order, because each is recognised by its kind and not by its
  // place.
  auto top = record<BorderSide>(P::BorderTop, "blue dashed 2px");
  EXPECT_TRUE(same(top.width, px(2)));
  EXPECT_EQ(top.style, kw::Dashed);
  // A keyword width is stored as the type of the width itself, so the number means nothing until
  // the type has been checked.
  EXPECT_EQ(record<BorderSide>(P::BorderLeft, "thick").width.type, kw::Thick);
  // Each part may appear once, so two widths, two styles or two colours fail. A malformed colour
  // function spoils the whole border, even though the width and style before it are good.
  run_cases({
      {P::Border, "1px solid red", true, "1px solid red"},
      {P::Border, "solid", true, "solid"},
      {P::Border, "0", true, "0"},
      {P::Border, "1px 2px", false},
      {P::Border, "solid dashed", false},
      {P::Border, "red blue", false},
      {P::Border, "2 solid", false},
      {P::Border, "1px solid rgb(1 2)", false},
      {P::Border, "inherit", true, "inherit"},
      {P::BorderRight, "medium double #000", true, "medium double #000"},
      {P::Color, "inherit", true, "inherit"},
      {P::Color, "transparent", true, "transparent"},
      {P::BackgroundColor, "none", false},
  });
}

TEST(BuiltinProperties, TextAndFont) {
  // Weights outside the usual range still parse, as 0 and 1200 show, but a negative line-height
  // fails. Repeated decoration lines fail, and none cannot be combined with another line. Family
  // names lose their quotes when they can be read back without them: "Fira Code" does, while "a,b"
  // keeps them because its comma would split the name. A name containing a bare inherit is
  // rejected, alone in the list or not.
  run_cases({
      {P::FontSize, "2em", true, "2em"},
      {P::FontSize, "150%", true, "150%"},
      {P::FontSize, "larger", true, "larger"},
      {P::FontSize, "-1px", true},
      {P::FontSize, "12", false},
      {P::FontWeight, "1200", true, "1200"},  // capped by style code
      {P::FontWeight, "1000", true, "1000"},
      {P::FontWeight, "0", true},
      {P::FontWeight, "10px", false},
      {P::FontWeight, "bold", true, "bold"},
      {P::FontWeight, "650.5", true, "650.5"},
      {P::FontStyle, "oblique", true},
      {P::FontStyle, "slanted", false},
      {P::FontStretch, "condensed", true},
      {P::FontStretch, "75%", true},
      {P::LineHeight, "1.5", true, "1.5"},
      {P::LineHeight, "20px", true, "20px"},
      {P::LineHeight, "normal", true, "normal"},
      {P::LineHeight, "-1", false},
      {P::LetterSpacing, "0.5px", true, "0.5px"},
      {P::LetterSpacing, "normal", true},
      {P::LetterSpacing, "10%", false},
      {P::TextIndent, "-2em", true, "-2em"},
      {P::TextIndent, "10%", true},
      {P::TextAlign, "justify-all", true},
      {P::TextAlign, "middle", false},
      {P::TextTransform, "uppercase", true, "uppercase"},
      {P::WhiteSpace, "pre-wrap", true, "pre-wrap"},
      {P::WhiteSpace, "break-spaces", true},
      {P::WhiteSpace, "wrap", false},
      {P::VerticalAlign, "middle", true, "middle"},
      {P::VerticalAlign, "top", true, "top"},
      {P::VerticalAlign, "-2px", true, "-2px"},
      {P::VerticalAlign, "first text-top 10%", true, "first text-top 10%"},
      {P::VerticalAlign, "top bottom", false},
      {P::VerticalAlign, "foo", false},
      {P::TextDecorationLine, "underline overline", true, "underline overline"},
      {P::TextDecorationLine, "blink", true, "blink"},
      {P::TextDecorationLine, "none", true, "none"},
      {P::TextDecorationLine, "underline underline", false},
      {P::TextDecorationLine, "none underline", false},
      {P::TextDecoration, "underline dotted red", true, "underline dotted red"},
      {P::TextDecoration, "red", true, "red"},
      {P::TextDecoration, "line-through wavy", true},
      {P::TextDecoration, "underline red blue", false},
      {P::TextDecorationStyle, "wavy", true},
      {P::FontFamily, "Arial, sans-serif", true, "Arial, sans-serif"},
      {P::FontFamily, "Open Sans, \"Fira Code\", monospace", true, "Open Sans, Fira Code, monospace"},
      {P::FontFamily, "\"a,b\"", true, "\"a,b\""},
      {P::FontFamily, "Arial,", false},
      {P::FontFamily, ", Arial", false},
      {P::FontFamily, "Arial inherit", false},
      {P::FontFamily, "Arial, inherit", false},
      {P::FontFamily, "12px", false},
  });
  // Baseline-type keywords such as text-bottom land in alignment, while center lands in shift as a
  // keyword. Code that looks at only one of the two fields misses some values.
  auto va = record<VerticalAlign>(P::VerticalAlign, "text-bottom");
  EXPECT_EQ(va.alignment, kw::TextBottom);
  EXPECT_EQ(record<VerticalAlign>(P::VerticalAlign, "center").shift.type, kw::Center);
  // Every line has its own field, so the written order does not matter for drawing, and a line
  // that was not named stays 0. In this value type holds line-through, the keyword written first.
  auto line = record<TextDecorationLine>(P::TextDecorationLine, "line-through underline");
  EXPECT_EQ(line.type, kw::LineThrough);
  EXPECT_EQ(line.underline, kw::Underline);
  EXPECT_EQ(line.line_through, kw::LineThrough);
  EXPECT_EQ(line.overline, 0u);
  // The words of an unquoted name are joined by a single space, however many separated them in the
  // source.
  auto fam = record<FontFamily>(P::FontFamily, "Open  Sans, serif");
  // The check must stop the test here, since the lines below index both entries.
  ASSERT_EQ(fam.entries.size(), 2u);
  EXPECT_EQ(fam.entries[0].name, "Open Sans");
  EXPECT_TRUE(fam.entries[1].generic);
  EXPECT_EQ(fam.entries[1].id, kw::Serif);
  // serif is generic only when it is the whole entry. Followed by another word it is part of an
  // ordinary family name and keeps its spelling.
  auto serif_name = record<FontFamily>(P::FontFamily, "serif Pro");
  EXPECT_FALSE(serif_name.entries.at(0).generic);
  EXPECT_EQ(serif_name.entries.at(0).name, "serif Pro");
}

}  // namespace
}  // namespace quorvex::css::test
