// The properties the style engine adds to the table: records and serialized text.
#include <cmath>

#include "helpers.hpp"

namespace quorvex::css::test {
namespace {

using P = PropertyId;

// Rows give the property, the input, whether it is accepted and, where stated, the serialized
// text. The two properties differ on purpose: stretch passes for align-content and is refused for
// justify-content. Upper-case input is matched and comes back in lower case.
TEST(ContentDistribution, SpaceEvenlyAndStretch) {
  run_cases({
      {P::JustifyContent, "space-evenly", true, "space-evenly"},
      {P::AlignContent, "space-evenly", true, "space-evenly"},
      {P::JustifyContent, "SPACE-EVENLY", true, "space-evenly"},
      {P::JustifyContent, "stretch", false},
      {P::AlignContent, "stretch", true, "stretch"},
      {P::JustifyContent, "start", true, "start"},
      {P::AlignContent, "end", true, "end"},
      {P::JustifyContent, "space-between", true},
      {P::JustifyContent, "inherit", true, "inherit"},
      {P::JustifyContent, "center center", false},
      {P::JustifyContent, "left", false},
      {P::AlignContent, "baseline", false},
  });
  // The ids are written as plain numbers, so a change in the keyword numbering fails here even
  // when the text still round-trips.
  EXPECT_EQ(record<KeywordValue>(P::JustifyContent, "space-evenly").id, 373u);
  EXPECT_EQ(record<KeywordValue>(P::AlignContent, "stretch").id, 10u);
}

TEST(BoxShadow, KeywordsAndLayerCounts) {
  // none is a record of its own, with a keyword type and an empty layer list, which is why it
  // cannot be followed by lengths in the rows below.
  auto none = record<BoxShadow>(P::BoxShadow, "none");
  EXPECT_EQ(none.type, kw::None);
  EXPECT_TRUE(none.layers.empty());
  // A layer takes two to four lengths, with at most one colour and one inset. The third length,
  // the blur, may not be negative, while the fourth, the spread, may: "2px 3px -1px" fails but
  // "2px 3px 4px -5px red" passes. Zero is the only bare number accepted. A fifth layer refuses
  // the whole value instead of being dropped.
  run_cases({
      {P::BoxShadow, "none 2px 2px", false},
      {P::BoxShadow, "inherit", true, "inherit"},
      {P::BoxShadow, "2px", false},
      {P::BoxShadow, "2px 3px -1px", false},
      {P::BoxShadow, "2px 3px 4px -5px red", true, "2px 3px 4px -5px red"},
      {P::BoxShadow, "inset inset 1px 1px", false},
      {P::BoxShadow, "1px 1px red blue", false},
      {P::BoxShadow, "0 0 4px black", true, "0 0 4px black"},
      {P::BoxShadow, "1 1 4px black", false},
      {P::BoxShadow, "1px 1px 10%", false},
      {P::BoxShadow, "1px 1px,", false},
      {P::BoxShadow, "1px 1px 1px 1px 1px", false},
      {P::BoxShadow, "1px 1px 2deg", false},
      {P::BoxShadow, "1px 1px, 2px 2px, 3px 3px, 4px 4px", true, "1px 1px, 2px 2px, 3px 3px, 4px 4px"},
      {P::BoxShadow, "1px 1px, 2px 2px, 3px 3px, 4px 4px, 5px 5px", false},
      {P::BoxShadow, "2px 3px red, inset 0 0 4px blue", true, "2px 3px red, inset 0 0 4px blue"},
  });
}

TEST(BoxShadow, LayerRecords) {
  auto s = record<BoxShadow>(P::BoxShadow, "2px 3px");
  // With layers present the record's type is kw::Length, which tells it apart from none and the
  // inherited forms.
  EXPECT_EQ(s.type, kw::Length);
  ASSERT_EQ(s.layers.size(), 1u);
  EXPECT_TRUE(same(s.layers[0].offset_x, px(2)));
  EXPECT_TRUE(same(s.layers[0].offset_y, px(3)));
  // Type 0 marks a part that was not written. It differs from a written 0, which is stored as a
  // number, as the fourth layer further down shows.
  EXPECT_EQ(s.layers[0].blur.type, 0u);
  EXPECT_EQ(s.layers[0].spread.type, 0u);
  EXPECT_EQ(s.layers[0].color.type, 0u);
  EXPECT_FALSE(s.layers[0].inset);

  // Colour and inset may stand on either side of the lengths, and their order leaves no mark on
  // the record, so the two compare equal.
  auto a = record<BoxShadow>(P::BoxShadow, "red 2px 2px inset");
  auto b = record<BoxShadow>(P::BoxShadow, "inset 2px 2px red");
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a.layers[0].inset);
  // rgba_of puts red in the highest byte and alpha in the lowest, so opaque red is 0xFF0000FF and
  // opaque blue 0x0000FFFF.
  EXPECT_EQ(rgba_of(a.layers[0].color), 0xFF0000FFu);

  // Lengths are assigned by position within their own layer. In "4px 4px 0 2px" the 0 is needed to
  // reach the spread: it becomes the blur, kept as the number 0 and not as 0px, and 2px becomes
  // the spread.
  auto four = record<BoxShadow>(P::BoxShadow, "1px 1px, 2px 2px 3px, 3px 3px, 4px 4px 0 2px");
  ASSERT_EQ(four.layers.size(), 4u);
  EXPECT_TRUE(same(four.layers[1].blur, px(3)));
  EXPECT_TRUE(same(four.layers[3].blur, num(0)));
  EXPECT_TRUE(same(four.layers[3].spread, px(2)));
}

TEST(Borders, ColorStyleWidth) {
  // With two values the first goes to top and bottom and the second to right and left.
  auto bc = record<BorderColor>(P::BorderColor, "red blue");
  EXPECT_EQ(rgba_of(bc.top), 0xFF0000FFu);
  EXPECT_EQ(rgba_of(bc.right), 0x0000FFFFu);
  EXPECT_EQ(rgba_of(bc.bottom), 0xFF0000FFu);
  EXPECT_EQ(rgba_of(bc.left), 0x0000FFFFu);
  // With three values the left side has none of its own and repeats the right one, so both are
  // dashed.
  auto three = record<BorderStyle>(P::BorderStyle, "solid dashed dotted");
  EXPECT_EQ(three.top, kw::Solid);
  EXPECT_EQ(three.right, kw::Dashed);
  EXPECT_EQ(three.bottom, kw::Dotted);
  EXPECT_EQ(three.left, kw::Dashed);
  // Border widths accept a bare number such as 2 and keep it as a number, unlike the radii, gaps
  // and insets below, which refuse it.
  auto bw = record<BorderWidth>(P::BorderWidth, "2");
  EXPECT_TRUE(same(bw.top, num(2)));
  EXPECT_TRUE(same(bw.left, num(2)));
  // Keywords and lengths may be mixed, and a negative width is accepted and kept with its sign.
  auto kws = record<BorderWidth>(P::BorderWidth, "thick -2px");
  EXPECT_TRUE(same(kws.top, key(kw::Thick)));
  EXPECT_TRUE(same(kws.right, px(-2)));
  // The colour and style shorthands are written back with four values even when one was given, so
  // "red" becomes "red red red red". A lone inherit is also repeated for the four sides, but it
  // cannot be mixed with a colour.
  run_cases({
      {P::BorderColor, "red", true, "red red red red"},
      {P::BorderColor, "red green blue", true, "red green blue green"},
      {P::BorderColor, "inherit", true, "inherit inherit inherit inherit"},
      {P::BorderColor, "red 1px", false},
      {P::BorderColor, "red red red red red", false},
      {P::BorderColor, "red inherit", false},
      {P::BorderStyle, "none dashed", true, "none dashed none dashed"},
      {P::BorderStyle, "solid wavy", false},
      {P::BorderStyle, "a b c d e", false},
      {P::BorderWidth, "thin medium thick 2px", true, "thin medium thick 2px"},
      {P::BorderWidth, "1px 2px 3px 4px 5px", false},
      {P::BorderWidth, "10%", false},
      {P::BorderTopWidth, "3", true, "3"},
      {P::BorderLeftWidth, "thick", true, "thick"},
      {P::BorderRightWidth, "1px 2px", false},
      {P::BorderBottomWidth, "auto", false},
      {P::BorderCollapse, "SEPARATE", true, "separate"},
      {P::BorderCollapse, "collapse", true, "collapse"},
      {P::BorderCollapse, "inherit", true, "inherit"},
      {P::BorderCollapse, "collapsed", false},
      {P::BorderCollapse, "\"collapse\"", false},
  });
  // separate has id 0, so a zero id in this record is a real value and must not be read as
  // missing.
  EXPECT_EQ(record<KeywordValue>(P::BorderCollapse, "SEPARATE").id, 0u);
  EXPECT_EQ(record<KeywordValue>(P::BorderCollapse, "collapse").id, 357u);
}

TEST(Radii, CornerAndShorthand) {
  // A single length on a corner fills both its horizontal and its vertical radius.
  auto corner = record<CornerRadius>(P::BorderTopLeftRadius, "5px");
  EXPECT_TRUE(same(corner.horizontal, px(5)));
  EXPECT_TRUE(same(corner.vertical, px(5)));
  // Corners are stored clockwise from the top left. Two values alternate, so opposite corners
  // match: 10px for indexes 0 and 2, 20px for 1 and 3.
  auto br = record<BorderRadius>(P::BorderRadius, "10px 20px");
  EXPECT_TRUE(same(br.corners[0].horizontal, px(10)));  // top-left
  EXPECT_TRUE(same(br.corners[1].horizontal, px(20)));  // top-right
  EXPECT_TRUE(same(br.corners[2].horizontal, px(10)));  // bottom-right
  EXPECT_TRUE(same(br.corners[3].horizontal, px(20)));  // bottom-left
  for (auto const& c : br.corners) EXPECT_EQ(c.horizontal, c.vertical);
  // Values before the slash are horizontal radii and those after it vertical. Without a slash the
  // vertical radii copy the horizontal ones, as the loop above checks.
  auto slash = record<BorderRadius>(P::BorderRadius, "10px / 20px");
  for (auto const& c : slash.corners) {
    EXPECT_TRUE(same(c.horizontal, px(10)));
    EXPECT_TRUE(same(c.vertical, px(20)));
  }
  // The missing fourth value comes from the top-right corner, so index 3 gets 2px and not the last
  // value written.
  auto three = record<BorderRadius>(P::BorderRadius, "1px 2px 3px");
  EXPECT_TRUE(same(three.corners[2].horizontal, px(3)));
  EXPECT_TRUE(same(three.corners[3].horizontal, px(2)));
  // Output is shortened where values repeat: four times 10px is written as one, and "3px 3px" on a
  // corner as "3px". A slash needs one to four values on both sides and may appear once. A bare 2
  // is refused, but a bare 0 is a valid radius. The keyword inherit has to stand alone.
  run_cases({
      {P::BorderRadius, "10px 10px 10px 10px", true, "10px"},
      {P::BorderRadius, "10px 20px", true, "10px 20px"},
      {P::BorderRadius, "1px 2px 3px", true, "1px 2px 3px"},
      {P::BorderRadius, "1px 2px 3px 4px", true, "1px 2px 3px 4px"},
      {P::BorderRadius, "10px / 20px", true, "10px / 20px"},
      {P::BorderRadius, "25%", true, "25%"},
      {P::BorderRadius, "10px /", false},
      {P::BorderRadius, "1px 2px 3px 4px 5px", false},
      {P::BorderRadius, "1px / 2px / 3px", false},
      {P::BorderRadius, "/ 2px", false},
      {P::BorderRadius, "1px * 2px", false},
      {P::BorderRadius, "1px / 1px 2px 3px 4px 5px", false},
      {P::BorderRadius, "2", false},
      {P::BorderRadius, "inherit", true, "inherit"},
      {P::BorderRadius, "inherit 2px", false},
      {P::BorderTopLeftRadius, "2", false},
      {P::BorderTopRightRadius, "1px 2px", true, "1px 2px"},
      {P::BorderBottomLeftRadius, "3px 3px", true, "3px"},
      {P::BorderBottomRightRadius, "1px 2px 3px", false},
      {P::BorderBottomRightRadius, "0 10%", true, "0 10%"},
  });
}

TEST(Gap, ShorthandAndLonghands) {
  // The first value is the row gap and the second the column gap; a single value fills both.
  auto one = record<Gap>(P::Gap, "10px");
  EXPECT_TRUE(same(one.row, px(10)));
  EXPECT_TRUE(same(one.column, px(10)));
  auto mixed = record<Gap>(P::Gap, "normal 5%");
  EXPECT_TRUE(same(mixed.row, key(kw::Normal)));
  EXPECT_TRUE(same(mixed.column, pct(5)));
  // Equal gaps are written back as one value. auto is refused, though normal is accepted, and 0 is
  // the only bare number allowed. The longhands take one value.
  run_cases({
      {P::Gap, "10px 10px", true, "10px"},
      {P::Gap, "10px 10%", true, "10px 10%"},
      {P::Gap, "10px auto", false},
      {P::Gap, "2", false},
      {P::Gap, "inherit", true, "inherit"},
      {P::Gap, "1px 2px 3px", false},
      {P::Gap, "0", true, "0"},
      {P::RowGap, "normal", true, "normal"},
      {P::ColumnGap, "12px", true, "12px"},
      {P::ColumnGap, "2", false},
      {P::RowGap, "1px 2px", false},
  });
}

TEST(KeywordProperties, OverflowListStyleContent) {
  // These properties take a single component here: a second overflow keyword, a position after the
  // list marker or a second content string refuses the value. Content strings are written back
  // without their quotes, so the text of "abc" is abc.
  run_cases({
      {P::Overflow, "hidden", true, "hidden"},
      {P::Overflow, "AUTO", true, "auto"},
      {P::Overflow, "clip", true, "clip"},
      {P::Overflow, "hidden scroll", false},
      {P::Overflow, "overlay", false},
      {P::ListStyle, "square", true, "square"},
      {P::ListStyle, "square inside", false},
      {P::ListStyleType, "DECIMAL", true, "decimal"},
      {P::ListStyleType, "none", true, "none"},
      {P::ListStyleType, "lower-roman", false},
      {P::ListStyleType, "\"-\"", false},
      {P::Content, "\"abc\"", true, "abc"},
      {P::Content, "none", true, "none"},
      {P::Content, "normal", true, "normal"},
      {P::Content, "counter(x)", false},
      {P::Content, "\"a\" \"b\"", false},
      {P::Content, "attr(title)", false},
  });
  // Marker styles get ids of their own: disc and circle are 8192 and 8193, far from ordinary
  // keyword ids such as 323 for scroll. list-style and list-style-type both store them in a
  // KeywordValue.
  EXPECT_EQ(record<KeywordValue>(P::ListStyle, "square").id, kMarkerSquare);
  EXPECT_EQ(record<KeywordValue>(P::ListStyleType, "disc").id, 8192u);
  EXPECT_EQ(record<KeywordValue>(P::ListStyleType, "circle").id, 8193u);
  EXPECT_EQ(record<KeywordValue>(P::Overflow, "scroll").id, 323u);
  // Single quotes work like double ones and are not part of the stored text. The type
  // kContentString says that text holds the content.
  auto content = record<Content>(P::Content, "'abc'");
  EXPECT_EQ(content.type, kContentString);
  EXPECT_EQ(content.text, "abc");
}

TEST(Inset, SidesExpandLikeMargins) {
  auto one = record<FourSides>(P::Inset, "5px");
  for (LengthPercentage const& side : {one.top, one.right, one.bottom, one.left}) EXPECT_TRUE(same(side, px(5)));
  // Bottom repeats top and left repeats right when only two values are given, so 5px is vertical
  // and 10% horizontal.
  auto two = record<FourSides>(P::Inset, "5px 10%");
  EXPECT_TRUE(same(two.right, pct(10)));
  EXPECT_TRUE(same(two.bottom, px(5)));
  EXPECT_TRUE(same(two.left, pct(10)));
  // Keywords such as unset count only as the whole value: "1px inherit" is refused. Lengths need a
  // unit, so 3 fails while 0 passes as one of the sides.
  run_cases({
      {P::Inset, "auto 0 1px 2%", true, "auto 0 1px 2%"},
      {P::Inset, "5px", true, "5px"},
      {P::Inset, "unset", true, "unset"},
      {P::Inset, "1px 2px 3px 4px 5px", false},
      {P::Inset, "1px inherit", false},
      {P::Inset, "1px red", false},
      {P::Inset, "3", false},
  });
}

TEST(Font, Shorthand) {
  // Parts that are not written are filled in: style and line height become normal. size_kind is
  // kw::Length when size holds a measured value, and otherwise the size keyword itself, such as
  // kw::Large below.
  auto f = record<Font>(P::Font, "12px serif");
  EXPECT_EQ(f.size_kind, kw::Length);
  EXPECT_TRUE(same(f.size, px(12)));
  ASSERT_EQ(f.family.entries.size(), 1u);
  EXPECT_TRUE(f.family.entries[0].generic);
  EXPECT_EQ(f.family.entries[0].id, kw::Serif);
  EXPECT_EQ(f.style, kw::Normal);
  EXPECT_TRUE(same(f.line_height, key(kw::Normal)));

  // The value after the slash is the line height; 1.5 stays a bare number, distinct from a
  // percentage. A family entry is either generic, identified by id, or a named font, identified by
  // name, so check generic before reading either.
  auto g = record<Font>(P::Font, "bold 12px/1.5 Arial, sans-serif");
  EXPECT_TRUE(same(g.weight, key(kw::Bold)));
  EXPECT_TRUE(same(g.line_height, num(1.5)));
  ASSERT_EQ(g.family.entries.size(), 2u);
  EXPECT_FALSE(g.family.entries[0].generic);
  EXPECT_EQ(g.family.entries[0].name, "Arial");
  EXPECT_TRUE(g.family.entries[1].generic);
  EXPECT_EQ(g.family.entries[1].id, kw::SansSerif);

  // Unquoted words are separate entries even without a comma, so Open Sans gives the two names
  // Open and Sans. A quoted name, such as "Fira Code" below, stays whole.
  auto open = record<Font>(P::Font, "12px Open Sans");
  ASSERT_EQ(open.family.entries.size(), 2u);
  EXPECT_EQ(open.family.entries[0].name, "Open");
  EXPECT_EQ(open.family.entries[1].name, "Sans");

  auto w = record<Font>(P::Font, "600 large/120% \"Fira Code\"");
  // A numeric weight is stored as a number and bold as a keyword, so code that reads weight has to
  // handle both forms.
  EXPECT_TRUE(same(w.weight, num(600)));
  EXPECT_EQ(w.size_kind, kw::Large);
  EXPECT_TRUE(same(w.line_height, pct(120)));
  EXPECT_EQ(w.family.entries[0].name, "Fira Code");
  EXPECT_EQ(record<Font>(P::Font, "italic 1em x").style, kw::Italic);
  // Fixed is an ordinary font name; only monospace is recognised as generic here.
  auto fixed = record<Font>(P::Font, "12px Fixed, monospace");
  ASSERT_EQ(fixed.family.entries.size(), 2u);
  EXPECT_FALSE(fixed.family.entries[0].generic);
  EXPECT_EQ(fixed.family.entries[0].name, "Fixed");
  EXPECT_TRUE(fixed.family.entries[1].generic);
  EXPECT_EQ(record<Font>(P::Font, "inherit").type, kw::Inherit);

  // The serialized form is the size alone, so family, weight and line height cannot be recovered
  // from it. Size and family are both required. Before the size one style or weight passes, but
  // "italic bold" together is refused, and so is normal. A weight of 1001 and a negative size are
  // refused too.
  run_cases({
      {P::Font, "12px serif", true, "12px"},
      {P::Font, "small serif", true, "small"},
      {P::Font, "italic bold 12px Arial", false},
      {P::Font, "12px", false},
      {P::Font, "12px/2", false},
      {P::Font, "normal 12px Arial", false},
      {P::Font, "-12px Arial", false},
      {P::Font, "1001 12px x", false},
      {P::Font, "12px/red x", false},
      {P::Font, "12px Arial 3", false},
      {P::Font, "0 serif", true},
      {P::Font, "inherit", true, "inherit"},
  });
}

TEST(Background, ColorAndSkippedComponents) {
  // The colour is picked out of the list, while the image URL, repeat and position are accepted
  // and passed over. The URL leaves no gradient behind.
  auto bg = record<Background>(P::Background, "red url(x.png) no-repeat center");
  EXPECT_EQ(rgba_of(bg.color), 0xFF0000FFu);
  EXPECT_TRUE(bg.gradients.empty());
  EXPECT_EQ(record<Background>(P::Background, "inherit").color.type, kw::Inherit);
  // The colour is found on either side of the skipped parts. Skipping has limits: var() and an
  // rgb() with too few channels refuse the whole value, even beside a url() that would be passed
  // over.
  run_cases({
      {P::Background, "red url(x.png) no-repeat center", true, "red"},
      {P::Background, "url(x.png) blue", true, "blue"},
      {P::Background, "var(--bg)", false},
      {P::Background, "rgb(1 2) url(x)", false},
      {P::Background, "linear-gradient(red, blue)", true, ""},
      {P::BackgroundImage, "linear-gradient(red, blue)", true},
      {P::BackgroundImage, "none", true},
  });
}

TEST(Background, LinearGradients) {
  auto bg = record<Background>(P::Background, "linear-gradient(red, blue)");
  ASSERT_EQ(bg.gradients.size(), 1u);
  // g refers into bg, so bg has to stay alive and its gradient list unchanged while g is used.
  Gradient const& g = bg.gradients[0];
  EXPECT_EQ(g.kind, Gradient::Linear);
  // Without a written direction the angle is 180, the downward direction; "to top" is 0 and angles
  // grow clockwise.
  EXPECT_EQ(g.angle, 180);
  ASSERT_EQ(g.stops.size(), 2u);
  EXPECT_EQ(rgba_of(g.stops[0].color), 0xFF0000FFu);
  EXPECT_EQ(rgba_of(g.stops[1].color), 0x0000FFFFu);
  // Missing positions stay marked as missing; the parser does not fill in 0% and 100%, so whoever
  // uses the stops has to place them.
  EXPECT_FALSE(g.stops[0].has_position);
  EXPECT_FALSE(g.stops[1].has_position);
  EXPECT_EQ(bg.stored_gradients(), 1u);
  EXPECT_EQ(bg.last_gradient(), &bg.gradients[0]);

  struct AngleCase {
    char const* text;
    double angle;
  };
  // Angles are converted to degrees: 0.25turn is 0.25 * 360 = 90 and 100grad is 100 * 0.9 = 90.
  // Negative angles keep their sign instead of wrapping to 315. The first row names AngleCase
  // because the element type cannot be deduced from bare braces.
  for (AngleCase c : {AngleCase{"linear-gradient(to left, red, blue)", 270},
                      {"linear-gradient(to top, red, blue)", 0},
                      {"linear-gradient(TO RIGHT, red, blue)", 90},
                      {"linear-gradient(0.25turn, red, blue)", 90},
                      {"linear-gradient(1rad, red, blue)", 57.29577951308232},
                      {"linear-gradient(100grad, red, blue)", 90},
                      {"linear-gradient(-45deg, red, blue)", -45}})
    EXPECT_DOUBLE_EQ(record<Background>(P::Background, c.text).gradients.at(0).angle, c.angle) << c.text;

  // A linear gradient needs at least two colour stops separated by commas, and a direction, if
  // given, needs its own comma. After "to" only a single side is accepted, so the corner form "to
  // top left" is refused.
  for (char const* bad :
       {"linear-gradient(to top left, red, blue)", "linear-gradient(45deg red, blue)", "linear-gradient(red)",
        "linear-gradient(to, red, blue)", "linear-gradient(to middle, red, blue)", "linear-gradient(red blue)",
        "linear-gradient(red, 10px)", "linear-gradient(red, blue; x)", "linear-gradient(red, blue green)",
        "linear-gradient()"})
    EXPECT_FALSE(parse(P::Background, bad)) << bad;

  // auto copies the gradient out of the record, so it can be used after this statement. from and
  // to are the first and last stops of the list.
  auto pos = record<Background>(P::Background, "linear-gradient(red 1em, blue 90%)").gradients.at(0);
  EXPECT_TRUE(pos.from.has_position);  // a relative length is kept with its unit
  EXPECT_EQ(pos.from.unit, Unit::Em);
  EXPECT_TRUE(pos.to.has_position);
  EXPECT_EQ(pos.to.position, 90);

  // Equal positions are kept as two stops, which gives a hard edge between the colours; they are
  // not merged.
  auto hard = record<Background>(P::Background, "linear-gradient(red 50%, blue 50%)").gradients.at(0);
  EXPECT_EQ(hard.kind, Gradient::Linear);
  EXPECT_EQ(hard.stops.size(), 2u);
  // Two stops at one position do not end the list.
  auto banded = record<Background>(P::Background, "linear-gradient(red 50%, blue 50%, green)").gradients.at(0);
  EXPECT_EQ(banded.kind, Gradient::Linear);
  EXPECT_EQ(banded.stops.size(), 3u);
  // to holds green only if reading went on past the equal pair. The CSS colour green is 0x008000;
  // full-strength green is lime.
  EXPECT_EQ(rgba_of(banded.to.color), 0x008000FFu);
  // A stop with two positions is two stops; lengths are kept in px.
  auto twice = record<Background>(P::Background, "linear-gradient(red 10px 20px, blue 1in)").gradients.at(0);
  // red yields stops at 10 and 20, then blue follows at 1in = 96px, which makes three stops from
  // two written items.
  ASSERT_EQ(twice.stops.size(), 3u);
  EXPECT_TRUE(twice.stops[1].has_position && twice.stops[1].position_px);
  EXPECT_EQ(twice.stops[1].position, 20);
  EXPECT_EQ(rgba_of(twice.stops[1].color), 0xFF0000FFu);
  EXPECT_EQ(twice.stops[2].position, 96);
  // The list ends at the gradient's own parenthesis, nested functions included.
  auto nested = record<Background>(P::Background, "linear-gradient(red 5%, blue 5%, rgb(0 0 0)) white");
  // white can become the background colour only if the closing parenthesis of rgb() did not end
  // the gradient early.
  EXPECT_EQ(rgba_of(nested.color), 0xFFFFFFFFu);
  EXPECT_EQ(nested.gradients.size(), 1u);

  EXPECT_EQ(record<Background>(P::Background, "repeating-linear-gradient(red, blue 10%)").gradients.at(0).kind,
            Gradient::RepeatingLinear);
  auto rings = record<Background>(P::Background, "repeating-radial-gradient(circle, red, blue 10px)").gradients.at(0);
  EXPECT_EQ(rings.kind, Gradient::RepeatingRadial);
  EXPECT_TRUE(rings.circle);
}

TEST(Background, GridPaperPattern) {
  auto bg = record<Background>(P::Background,
                               "linear-gradient(#ccc 1px, transparent 1px), "
                               "linear-gradient(90deg, #ccc 1px, transparent 1px)");
  // Comma-separated backgrounds give one gradient each, in the order written.
  ASSERT_EQ(bg.gradients.size(), 2u);
  for (Gradient const& g : bg.gradients) {
    EXPECT_EQ(g.kind, Gradient::Linear);
    EXPECT_EQ(rgba_of(g.from.color), 0xCCCCCCFFu);
    // transparent has zero alpha as well as zero colour, so the packed value is 0 and not
    // 0x000000FF, which is black.
    EXPECT_EQ(rgba_of(g.to.color), 0u);
    EXPECT_TRUE(g.from.has_position && g.from.position_px);  // a length position in px
    EXPECT_EQ(g.from.position, 1);
  }
  EXPECT_EQ(bg.gradients[0].angle, 180);
  EXPECT_EQ(bg.gradients[1].angle, 90);
  EXPECT_EQ(record<BackgroundSize>(P::BackgroundSize, "20px 20px, 20px 20px").pairs.size(), 2u);
}

TEST(Background, RadialGradients) {
  auto at = record<Background>(P::Background, "radial-gradient(circle at 30% 40%, red, blue)").gradients.at(0);
  EXPECT_EQ(at.kind, Gradient::Radial);
  // A percentage centre is stored as the plain number, 30 for 30%, and not as a fraction.
  EXPECT_EQ(at.center_x, 30);
  EXPECT_EQ(at.center_y, 40);
  // The side keywords become percentages: top sets the y centre to 0 and left the x centre to 0,
  // whatever order they are written in.
  auto corner = record<Background>(P::Background, "radial-gradient(at top left, red, blue)").gradients.at(0);
  EXPECT_EQ(corner.center_x, 0);
  EXPECT_EQ(corner.center_y, 0);
  // One percentage is copied to both radii.
  auto radius = record<Background>(P::Background, "radial-gradient(50%, red, blue)").gradients.at(0);
  EXPECT_EQ(radius.radius_x, 50);
  EXPECT_EQ(radius.radius_y, 50);
  EXPECT_TRUE(radius.has_radius);
  // Two sizes without a shape make an ellipse. The extent becomes Explicit, so the radii are used
  // instead of a distance to a side or corner.
  auto two = record<Background>(P::Background, "radial-gradient(50% 20%, red, blue)").gradients.at(0);
  EXPECT_EQ(two.radius_x, 50);
  EXPECT_EQ(two.radius_y, 20);
  EXPECT_FALSE(two.circle);
  EXPECT_EQ(two.extent, Gradient::Explicit);
  auto lengths = record<Background>(P::Background, "radial-gradient(circle 10px, red, blue)").gradients.at(0);
  EXPECT_TRUE(lengths.has_radius && lengths.radius_x_px && lengths.circle);
  EXPECT_EQ(lengths.radius_x, 10);
  // No position was written, so the centre stays at its default of 50%.
  EXPECT_EQ(lengths.center_x, 50);
  auto lone = record<Background>(P::Background, "radial-gradient(2in, red, blue)").gradients.at(0);
  EXPECT_TRUE(lone.circle);  // one length and no shape: a circle
  // Absolute units are converted on reading: 2 * 96 = 192 px.
  EXPECT_EQ(lone.radius_x, 192);
  // Each axis has its own px flag, since one radius can be a length and the other a percentage.
  // Check both before using the numbers.
  auto mixed = record<Background>(P::Background, "radial-gradient(ellipse 30px 40%, red, blue)").gradients.at(0);
  EXPECT_TRUE(mixed.radius_x_px);
  EXPECT_FALSE(mixed.radius_y_px);
  EXPECT_EQ(mixed.radius_y, 40);
  struct ExtentCase {
    char const* text;
    bool circle;
    uint8_t extent;
  };
  // With neither size nor extent written, the gradient is an ellipse reaching the farthest corner.
  // Shape and extent are accepted in either order.
  for (ExtentCase c : {ExtentCase{"radial-gradient(red, blue)", false, Gradient::FarthestCorner},
                       {"radial-gradient(circle, red, blue)", true, Gradient::FarthestCorner},
                       {"radial-gradient(closest-side, red, blue)", false, Gradient::ClosestSide},
                       {"radial-gradient(circle closest-corner at 10% 10%, red, blue)", true, Gradient::ClosestCorner},
                       {"radial-gradient(farthest-side ellipse, red, blue)", false, Gradient::FarthestSide}}) {
    Gradient const g = record<Background>(P::Background, c.text).gradients.at(0);
    EXPECT_EQ(g.circle, c.circle) << c.text;
    EXPECT_EQ(g.extent, c.extent) << c.text;
  }
  // A circle takes one length, so a percentage or a pair of lengths is refused, as is a negative
  // radius. "at" needs a position after it, and a prelude without colour stops is not a gradient.
  for (char const* bad : {"radial-gradient(square, red, blue)", "radial-gradient(at, red, blue)",
                          "radial-gradient(circle at 10deg, red, blue)", "radial-gradient(circle)",
                          "radial-gradient(circle foo, red, blue)", "radial-gradient(at left)",
                          "radial-gradient(circle 20%, red, blue)", "radial-gradient(circle ellipse, red, blue)",
                          "radial-gradient(circle 10px 20px, red, blue)", "radial-gradient(-5px, red, blue)"})
    EXPECT_FALSE(parse(P::Background, bad)) << bad;
}

// Lengths in units that need the element or the viewport keep their number and unit; absolute
// ones are px at once. Centres may be lengths too.
TEST(Background, GradientLengthsKeepRelativeUnits) {
  // The record is given a name because g below is a reference into it.
  auto stops = record<Background>(P::Background, "linear-gradient(red 2em, blue 3rem, lime 10vw, white 1in)");
  Gradient const& g = stops.gradients.at(0);
  ASSERT_EQ(g.stops.size(), 4u);
  struct StopCase {
    double position;
    Unit unit;
  };
  StopCase const expected[] = {{2, Unit::Em}, {3, Unit::Rem}, {10, Unit::Vw}, {96, Unit::Px}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // position_px is true for em, rem and vw as well. It separates lengths from percentages; the
    // unit says what the number is measured in, so 2em must still be resolved before it is used as
    // pixels.
    EXPECT_TRUE(g.stops[i].has_position && g.stops[i].position_px);
    EXPECT_EQ(g.stops[i].position, expected[i].position);
    EXPECT_EQ(g.stops[i].unit, expected[i].unit);
  }
  // Percentages have no unit here: Unit::None goes with a false px flag.
  EXPECT_EQ(record<Background>(P::Background, "linear-gradient(red 10%, blue)").gradients.at(0).stops[0].unit,
            Unit::None);

  // A false px flag means that axis is a percentage. An axis that was not written is 50 with
  // Unit::None.
  struct CentreCase {
    char const* text;
    double x, y;
    bool x_px, y_px;
    Unit x_unit, y_unit;
  };
  // "at 10px" sets x and leaves y centred. right becomes 100 percent, and 1cm becomes 96 / 2.54,
  // about 37.8 px. A bare 0 counts as a length here, so it is stored as 0 px and not as 0 percent.
  for (CentreCase c : {CentreCase{"radial-gradient(at 30px 2em, red, blue)", 30, 2, true, true, Unit::Px, Unit::Em},
                       {"radial-gradient(circle at 10px, red, blue)", 10, 50, true, false, Unit::Px, Unit::None},
                       {"radial-gradient(at right 1cm, red, blue)", 100, 96 / 2.54, false, true, Unit::None, Unit::Px},
                       {"radial-gradient(at 0 25%, red, blue)", 0, 25, true, false, Unit::Px, Unit::None}}) {
    SCOPED_TRACE(c.text);
    Gradient const r = record<Background>(P::Background, c.text).gradients.at(0);
    EXPECT_DOUBLE_EQ(r.center_x, c.x);
    EXPECT_DOUBLE_EQ(r.center_y, c.y);
    EXPECT_EQ(r.center_x_px, c.x_px);
    EXPECT_EQ(r.center_y_px, c.y_px);
    EXPECT_EQ(r.center_x_unit, c.x_unit);
    EXPECT_EQ(r.center_y_unit, c.y_unit);
  }
  auto radius = record<Background>(P::Background, "radial-gradient(3em 20%, red, blue)").gradients.at(0);
  EXPECT_TRUE(radius.radius_x_px);
  EXPECT_EQ(radius.radius_x, 3);
  EXPECT_EQ(radius.radius_x_unit, Unit::Em);
  EXPECT_FALSE(radius.radius_y_px);
  // A lone length makes a circle even when its unit is relative and its size is not yet known in
  // px.
  EXPECT_TRUE(record<Background>(P::Background, "radial-gradient(2vmin, red, blue)").gradients.at(0).circle);
}

TEST(Background, GradientAndStopLimits) {
  std::string five =
      "linear-gradient(red, blue), linear-gradient(red, green), linear-gradient(red, white),"
      " linear-gradient(red, black), linear-gradient(red, yellow)";
  auto bg = record<Background>(P::Background, five);
  // Five gradients are accepted but count as four stored. last_gradient() still reaches the fifth,
  // red to yellow, while index 3 holds the fourth, red to black. Code that needs the last layer
  // therefore must not derive it from the stored count.
  EXPECT_EQ(bg.stored_gradients(), 4u);
  ASSERT_NE(bg.last_gradient(), nullptr);
  EXPECT_EQ(rgba_of(bg.last_gradient()->to.color), 0xFFFF00FFu);
  EXPECT_EQ(rgba_of(bg.gradients[3].to.color), 0x000000FFu);

  auto ten = record<Background>(P::Background, "linear-gradient(red, blue, red, blue, red, blue, red, blue, red, lime)")
                 .gradients.at(0);
  // At most eight stops are kept, but the end colour survives. The eighth stop written is blue,
  // yet slot 7 holds lime, the tenth, so the last slot goes to the final stop.
  EXPECT_EQ(ten.stops.size(), 8u);
  EXPECT_EQ(rgba_of(ten.stops[7].color), 0x00FF00FFu);
  EXPECT_EQ(rgba_of(ten.to.color), 0x00FF00FFu);
}

TEST(BackgroundSize, Pairs) {
  auto one = record<BackgroundSize>(P::BackgroundSize, "10px");
  ASSERT_EQ(one.pairs.size(), 1u);
  EXPECT_TRUE(same(one.pairs[0].width, px(10)));
  // A missing height becomes auto; it does not copy the width, unlike the second value of a gap or
  // radius.
  EXPECT_TRUE(same(one.pairs[0].height, key(kw::Auto)));
  auto two = record<BackgroundSize>(P::BackgroundSize, "10px 20px, 30px");
  ASSERT_EQ(two.pairs.size(), 2u);
  EXPECT_TRUE(same(two.pairs[0].height, px(20)));
  EXPECT_TRUE(same(two.pairs[1].width, px(30)));
  // The fourth pair is dropped without refusing the value, so the number of pairs can be smaller
  // than the number written.
  EXPECT_EQ(record<BackgroundSize>(P::BackgroundSize, "1px, 2px, 3px, 4px").pairs.size(), 3u);
  // Only the width of a pair shows in the serialized text, so "auto 50%" comes back as "auto". A
  // trailing comma is accepted, unlike in box-shadow. cover and contain are refused, and a bare
  // number must be 0.
  run_cases({
      {P::BackgroundSize, "cover", false},
      {P::BackgroundSize, "contain", false},
      {P::BackgroundSize, "10px,", true, "10px"},
      {P::BackgroundSize, "auto 50%", true, "auto"},
      {P::BackgroundSize, "0 0", true, "0"},
      {P::BackgroundSize, "2 2", false},
      {P::BackgroundSize, "10px 2", false},
      {P::BackgroundSize, "10px cover", false},
      {P::BackgroundSize, "10px 10px 10px", false},
      {P::BackgroundSize, "inherit", true, "inherit"},
      {P::BackgroundSize, "inherit, 1px", false},
  });
}

TEST(Transform, Functions) {
  // Type 0 means no transform and type 1 a function list. inherit has no functions either, so an
  // empty list alone does not identify none.
  EXPECT_EQ(record<Transform>(P::Transform, "none").type, 0u);
  EXPECT_EQ(record<Transform>(P::Transform, "inherit").functions.size(), 0u);
  auto t = record<Transform>(P::Transform, "translate(10px)");
  EXPECT_EQ(t.type, 1u);
  ASSERT_EQ(t.functions.size(), 1u);
  EXPECT_EQ(t.functions[0].kind, TransformFunction::Translate);
  EXPECT_TRUE(same(t.functions[0].x, px(10)));
  // translate with one argument leaves y at the number 0, whereas scale below copies its single
  // argument to y.
  EXPECT_TRUE(same(t.functions[0].y, num(0)));
  // Arguments may be separated by commas or by spaces; the records are equal, so the separator is
  // not remembered.
  EXPECT_EQ(record<Transform>(P::Transform, "translate(10px, 20%)"),
            record<Transform>(P::Transform, "translate(10px 20%)"));
  auto s = record<Transform>(P::Transform, "scale(2)").functions.at(0);
  EXPECT_EQ(s.numbers[0].value, 2);
  EXPECT_EQ(s.numbers[1].value, 2);
  auto s2 = record<Transform>(P::Transform, "scale(2, 3)").functions.at(0);
  EXPECT_EQ(s2.numbers[1].value, 3);
  auto sy = record<Transform>(P::Transform, "scaleY(3)").functions.at(0);
  EXPECT_EQ(sy.kind, TransformFunction::ScaleY);
  // ScaleY still fills both slots: x gets the neutral factor 1 and y the argument, so numbers
  // reads as x, y for either kind of scale.
  EXPECT_EQ(sy.numbers[0].value, 1);
  EXPECT_EQ(sy.numbers[1].value, 3);
  auto r = record<Transform>(P::Transform, "rotate(0.5turn)").functions.at(0);
  // The angle keeps its number and unit, 0.5 and Turn. Gradient angles are converted to degrees on
  // reading, so the two cannot be used in the same way.
  EXPECT_EQ(r.angle.value, 0.5);
  EXPECT_EQ(r.angle.unit, Unit::Turn);
  auto m = record<Transform>(P::Transform, "matrix(1, 0, 0, 1, 10, 20)");
  EXPECT_EQ(m, record<Transform>(P::Transform, "matrix(1 0 0 1 10 20)"));
  EXPECT_EQ(m.functions.at(0).numbers[5].value, 20);
  // A list of functions is written back as the fixed word transform-list and not as its functions,
  // so this text cannot be parsed again to get the record. A zero length may lack its unit, as in
  // translate(0), but a zero angle may not. matrix needs six numbers, and one unknown function
  // refuses the whole list.
  run_cases({
      {P::Transform, "translate(10px,)", false},
      {P::Transform, "translate(5)", false},
      {P::Transform, "translate(0)", true, "transform-list"},
      {P::Transform, "rotate(45deg)", true, "transform-list"},
      {P::Transform, "rotate(0)", false},
      {P::Transform, "rotateZ(1rad) rotatex(2grad) rotatey(3deg)", true},
      {P::Transform, "matrix(1, 0, 0, 1, 10)", false},
      {P::Transform, "skew(10deg)", false},
      {P::Transform, "translate3d(1px, 1px, 1px)", false},
      {P::Transform, "translate(1px) foo", false},
      {P::Transform, "translatex(1px", true},  // closed by the end of the value
      {P::Transform, "scale(a)", false},
      {P::Transform, "none", true, "none"},
      {P::Transform, "foo", false},
      {P::Transform, "10px", false},
  });
  // Eight functions are the limit, and the ninth refuses the value instead of being dropped as
  // surplus gradient stops are. The trailing space left by the loop does not matter.
  std::string eight, nine;
  for (int i = 0; i < 8; ++i) eight += "scale(1) ";
  nine = eight + "scale(1)";
  EXPECT_EQ(record<Transform>(P::Transform, eight).functions.size(), 8u);
  EXPECT_FALSE(parse(P::Transform, nine));
}

TEST(TransformOrigin, Positions) {
  struct Row {
    char const* text;
    LengthPercentage x, y;
  };
  // Keywords become percentages, and a single one leaves the other axis at 50%. Lengths and the
  // bare 0 keep their own form. inherit carries 50% 50%, so the coordinates alone do not tell it
  // from center.
  for (Row r : {Row{"left top", pct(0), pct(0)}, Row{"top left", pct(0), pct(0)}, Row{"top center", pct(50), pct(0)},
                Row{"10px top", px(10), pct(0)}, Row{"inherit", pct(50), pct(50)}, Row{"right", pct(100), pct(50)},
                Row{"bottom", pct(50), pct(100)}, Row{"center", pct(50), pct(50)}, Row{"10% 0", pct(10), num(0)}}) {
    auto o = record<TransformOrigin>(P::TransformOrigin, r.text);
    EXPECT_TRUE(same(o.x, r.x)) << r.text;
    EXPECT_TRUE(same(o.y, r.y)) << r.text;
  }
  // Order matters in part: "top center" and "10px top" are accepted above, while "center top" and
  // "top 10px" are refused. Keywords are written back as percentages, so top comes out as 0%.
  run_cases({
      {P::TransformOrigin, "center top", false},
      {P::TransformOrigin, "top 10px", false},
      {P::TransformOrigin, "left right", false},
      {P::TransformOrigin, "center left", false},  // center already set both axes
      {P::TransformOrigin, "10px 20px 30px", false},
      {P::TransformOrigin, "5 5", false},
      {P::TransformOrigin, "10px top", true, "10px 0%"},
  });
}

TEST(Animation, Longhands) {
  // Times are stored in seconds, so 250ms becomes 250 / 1000 = 0.25. The unit is matched without
  // regard to case, and 0 may stand without one.
  EXPECT_EQ(record<Animation>(P::AnimationDuration, "250ms").duration, 0.25);
  EXPECT_EQ(record<Animation>(P::AnimationDuration, "2S").duration, 2);
  EXPECT_EQ(record<Animation>(P::AnimationDuration, "0").duration, 0);
  EXPECT_EQ(record<Animation>(P::AnimationDelay, "-1s").delay, -1);
  // infinite is stored as 0, the same count that a written 0 gives. Code that plays the animation
  // has to treat 0 as endless before it compares the count with anything.
  EXPECT_EQ(record<Animation>(P::AnimationIterationCount, "infinite").iteration_count, 0);
  EXPECT_EQ(record<Animation>(P::AnimationIterationCount, "0").iteration_count, 0);
  EXPECT_EQ(record<Animation>(P::AnimationIterationCount, "2.5").iteration_count, 2.5);
  EXPECT_EQ(record<Animation>(P::AnimationIterationCount, "-1").iteration_count, -1);
  EXPECT_EQ(record<Animation>(P::AnimationTimingFunction, "ease-in-out").timing, Animation::EaseInOut);
  EXPECT_EQ(record<Animation>(P::AnimationTimingFunction, "STEP-END").timing, Animation::StepEnd);
  EXPECT_EQ(record<Animation>(P::AnimationDirection, "alternate-reverse").direction, 3u);
  EXPECT_EQ(record<Animation>(P::AnimationFillMode, "both").fill_mode, 3u);
  EXPECT_EQ(record<Animation>(P::AnimationPlayState, "paused").play_state, 1u);
  // none clears has_name instead of storing a name, so test has_name and not the text.
  auto none = record<Animation>(P::AnimationName, "none");
  EXPECT_FALSE(none.has_name);
  auto str = record<Animation>(P::AnimationName, "\"spin\"");
  auto ident = record<Animation>(P::AnimationName, "spin");
  EXPECT_EQ(str.name, "spin");
  EXPECT_EQ(ident.name, "spin");
  EXPECT_TRUE(ident.has_name);
  // The longhand keeps inherit as an ordinary name.
  EXPECT_EQ(record<Animation>(P::AnimationName, "inherit").name, "inherit");
  // Fields that a longhand does not set hold their defaults; the iteration count starts at 1, not
  // at 0, which would mean infinite.
  EXPECT_EQ(record<Animation>(P::AnimationDuration, "1s").iteration_count, 1);
  // The serialized text is the animation name alone, so a record that only has a duration is
  // written as none. Timing functions with arguments are refused, as is a nonzero time without a
  // unit.
  run_cases({
      {P::AnimationDuration, "2", false},
      {P::AnimationDuration, "50%", false},
      {P::AnimationDuration, "1s", true, "none"},
      {P::AnimationName, "spin", true, "spin"},
      {P::AnimationName, "a b", false},
      {P::AnimationTimingFunction, "cubic-bezier(0.1, 0.7, 1, 0.1)", false},
      {P::AnimationTimingFunction, "steps(4)", false},
      {P::AnimationIterationCount, "1s", false},
      {P::AnimationDirection, "forwards", false},
      {P::AnimationFillMode, "normal", false},
      {P::AnimationPlayState, "stopped", false},
  });
}

TEST(Animation, Shorthand) {
  auto a = record<Animation>(P::Animation, "spin 1s");
  EXPECT_EQ(a.name, "spin");
  EXPECT_EQ(a.duration, 1);
  // Times are assigned by order: the first is the duration and the second the delay, with the name
  // allowed after them.
  auto b = record<Animation>(P::Animation, "1s 2s spin");
  EXPECT_EQ(b.duration, 1);
  EXPECT_EQ(b.delay, 2);
  // The parts may be mixed freely. ease-in stands between the two times and does not disturb their
  // order, so 1s is still the duration and 2s the delay.
  auto all = record<Animation>(P::Animation, "spin 1s ease-in 2s infinite alternate both paused");
  EXPECT_EQ(all.name, "spin");
  EXPECT_EQ(all.duration, 1);
  EXPECT_EQ(all.timing, Animation::EaseIn);
  EXPECT_EQ(all.delay, 2);
  EXPECT_EQ(all.iteration_count, 0);
  EXPECT_EQ(all.direction, 2u);
  EXPECT_EQ(all.fill_mode, 3u);
  EXPECT_EQ(all.play_state, 1u);
  auto none = record<Animation>(P::Animation, "none");
  EXPECT_EQ(none.fill_mode, 0u);
  EXPECT_FALSE(none.has_name);
  // A keyword is offered to its own slot first. The first ease sets the timing; with that slot
  // taken, the second becomes the name, and a third has nowhere left to go.
  auto ease = record<Animation>(P::Animation, "ease ease");
  EXPECT_EQ(ease.timing, Animation::Ease);
  EXPECT_EQ(ease.name, "ease");
  // Bare zeros count as times until duration and delay are both filled; the third then becomes the
  // iteration count. A third value with a time unit is refused instead.
  auto zeros = record<Animation>(P::Animation, "0 0 0");
  EXPECT_EQ(zeros.duration, 0);
  EXPECT_EQ(zeros.delay, 0);
  EXPECT_EQ(zeros.iteration_count, 0);
  // Only one animation is accepted, so a comma-separated list is refused. A quoted name is refused
  // after spin. The name may be missing, in which case the text is none.
  run_cases({
      {P::Animation, "1s 2s 3s", false},
      {P::Animation, "ease ease ease", false},
      {P::Animation, "spin 1s, fade 2s", false},
      {P::Animation, "spin 3 4", false},
      {P::Animation, "spin 50%", false},
      {P::Animation, "spin \"x\"", false},
      {P::Animation, "spin 1s", true, "spin"},
      {P::Animation, "1s", true, "none"},
  });
}

}  // namespace
}  // namespace quorvex::css::test
