// Declaration application: declarations parsed as the cascade parses them, applied in order to
// one style, and the members they must leave. One table per family of properties.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "css/css.hpp"
#include "framework/style/declaration_apply.hpp"

namespace quorvex::detail {
namespace {

// Each test feeds CSS text through the real declaration parser and then through apply_declaration,
// and checks the style that results. The tables are lists of CSS text paired with a check: run()
// hands each text to applied(), which builds up one style declaration by declaration, and the
// check reads it. Since order is kept, a text with two declarations shows what the later one
// clears, replaces or leaves of the earlier. Tests that need a parent, or several styles at once,
// call applied() directly. Colours are packed with red in the top byte and alpha in the lowest, so
// 0 is fully transparent.
constexpr uint32_t kRed = 0xff0000ff, kBlue = 0x0000ffff, kGreen = 0x008000ff;

// Applies every parsed declaration of `text` in order, as an overlay does (em base = the
// style's font size, viewport 800 x 600).
ResolvedStyle applied(std::string_view text, ResolvedStyle style = ResolvedStyle(),
                      ResolvedStyle const* parent = nullptr) {
  // Lives for the whole call because each context's lengths hold a pointer to it. The tests do not
  // read it back.
  ViewportFlags flags;
  for (css::Declaration const& d : css::parse_declaration_list(text)) {
    // ADD_FAILURE is not fatal, so a typo in a table fails the test by name while the remaining
    // declarations still apply. The skip also matters because d.parsed is dereferenced below.
    if (!d.is_parsed()) {
      ADD_FAILURE() << "'" << text << "': " << d.name << " did not parse";
      continue;
    }
    // Built anew for each declaration so that the em base follows a font-size written earlier in
    // the same text. With "font-size: 20px; line-height: 150%" the second declaration sees 20 and
    // the result is 30 px.
    ApplyContext c;
    c.lengths = {double(style.computed.font_size), 800, 600, &flags};
    // Null unless a test passes a parent, so in most tables "inherit" is applied with nothing to
    // inherit from.
    c.parent = parent;
    apply_declaration(d.id, d.parsed->value, style, c);
  }
  // The style came in by value, so the caller's starting style is untouched and can serve the next
  // case.
  return style;
}

// One row of a table. The check is usually a generic lambda, which std::function instantiates for
// ResolvedStyle const&. The text must outlive the run, which string literals do.
struct Case {
  char const* css;
  std::function<void(ResolvedStyle const&)> check;
};

// Runs the rows independently: each begins from a fresh copy of start, so rows can be added,
// removed or reordered without affecting one another. The parent is shared by all rows and is only
// read.
void run(std::vector<Case> const& cases, ResolvedStyle const& start = ResolvedStyle(),
         ResolvedStyle const* parent = nullptr) {
  for (Case const& c : cases) {
    // A failure inside a check reports a line of the lambda; the trace adds the CSS text of the
    // row that was running.
    SCOPED_TRACE(c.css);
    c.check(applied(c.css, start, parent));
  }
}

// Rows with two declarations for one property test the hand-over between px, percentage and auto,
// which live in separate members. A new form has to clear the members of the old one where layout
// would otherwise see both. Pixel margins are capped, so 100000px is stored as 32767, the largest
// signed 16-bit value.
TEST(ApplyBox, MarginsPaddingAndSizes) {
  run({
      {"margin: 0 auto",
       [](auto const& s) {
         auto const& c = s.computed;
         // The bitwise or is zero only when all four margins are zero, so one assertion covers
         // them. The auto sides also read 0 px and are told apart by their flags.
         EXPECT_EQ(c.margin_top | c.margin_right | c.margin_bottom | c.margin_left, 0);
         EXPECT_TRUE(c.margin_left_auto && c.margin_right_auto);
       }},
      {"margin: auto", [](auto const& s) { EXPECT_TRUE(s.computed.margin_left_auto && s.computed.margin_right_auto); }},
      {"margin: 10px 5%",  // percentages are kept for layout to resolve; their px read 0
       [](auto const& s) {
         auto const& c = s.computed;
         EXPECT_EQ(c.margin_top, 10);
         EXPECT_EQ(c.margin_right, 0);
         EXPECT_EQ(c.margin_bottom, 10);
         EXPECT_EQ(c.margin_left, 0);
         // The mask says which sides hold a percentage; without it a px value of 0 would look like
         // a written zero.
         EXPECT_EQ(c.margin_percent_sides, kSideRight | kSideLeft);
         // Percentages are kept in hundredths, so 5% is 500. The array runs top, right, bottom,
         // left, which makes index 1 the right side and 3 the left.
         EXPECT_EQ(c.margin_percent[1], 500);
         EXPECT_EQ(c.margin_percent[3], 500);
         EXPECT_FALSE(c.margin_left_auto);
       }},
      {"padding: 2.5% 4px; padding-top: 3px",
       [](auto const& s) {
         auto const& c = s.computed;
         // The two-value form gives 2.5% to top and bottom; the later padding-top in px then
         // clears only the top bit, leaving the bottom one.
         EXPECT_EQ(c.padding_percent_sides, kSideBottom);
         // Hundredths keep the fraction: 2.5% becomes 250.
         EXPECT_EQ(c.padding_percent[2], 250);
         EXPECT_EQ(c.padding_top, 3);
         EXPECT_EQ(c.padding_right, 4);
       }},
      {"margin-left: 12.5%; margin-left: 6px",
       [](auto const& s) {
         // A px value takes its side out of the percentage mask, or layout would go on using the
         // earlier 12.5%.
         EXPECT_EQ(s.computed.margin_percent_sides, 0);
         EXPECT_EQ(s.computed.margin_left, 6);
       }},
      {"margin: 1px 2px 3px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.margin_right, 2);
         EXPECT_EQ(s.computed.margin_bottom, 3);
         // With three values the left side copies the right one, here 2.
         EXPECT_EQ(s.computed.margin_left, 2);
       }},
      {"margin-left: auto; margin-left: 4px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.margin_left, 4);
         // A length must drop the auto flag, since the flag and the px value are separate members.
         EXPECT_FALSE(s.computed.margin_left_auto);
       }},
      {"margin-right: 3px; margin-right: auto",
       [](auto const& s) {
         // The reverse does not hold: auto sets its flag but leaves the earlier 3 px in place.
         // Code that reads a margin has to look at the flag as well as the number.
         EXPECT_EQ(s.computed.margin_right, 3);
         EXPECT_TRUE(s.computed.margin_right_auto);
       }},
      {"margin-top: 100000px", [](auto const& s) { EXPECT_EQ(s.computed.margin_top, 32767); }},
      {"padding: 4px -2px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.padding_top, 4);
         EXPECT_EQ(s.computed.padding_right, 0);  // negative sides are not stored
       }},
      {"width: 50%",
       [](auto const& s) {
         // -1 stands for no px width. The percentage is in hundredths, 50% being 5000, and a wider
         // value such as 250% is capped at 10000.
         EXPECT_EQ(s.computed.width, -1);
         EXPECT_EQ(s.computed.width_percent, 5000);
       }},
      {"width: 50%; width: -5px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.width, -1);
         // A negative width stores no length, yet it still removes the percentage set before it,
         // so both members end at -1.
         EXPECT_EQ(s.computed.width_percent, -1);
       }},
      {"width: 120px; width: 250%", [](auto const& s) { EXPECT_EQ(s.computed.width_percent, 10000); }},
      {"height: 33.3%",
       [](auto const& s) {
         EXPECT_EQ(s.computed.height, -1);
         // Height percentages are whole numbers, unlike those of width: 33.3% is stored as 33, not
         // 3330.
         EXPECT_EQ(s.computed.height_percent, 33);
       }},
      {"height: 20%; height: 7px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.height, 7);
         // A px height puts the percentage back to its own sentinel, so the two are never both in
         // force here.
         EXPECT_EQ(s.computed.height_percent, ComputedStyle::kNoHeightPercent);
       }},
      {"min-width: 5px; min-width: auto", [](auto const& s) { EXPECT_EQ(s.computed.min_width, -1); }},
      {"min-height: 5px; min-height: auto",
       [](auto const& s) {
         EXPECT_EQ(s.computed.min_height, 0);
         // The value 0 is shared by auto and a written zero; only this flag separates them, so
         // auto must clear it.
         EXPECT_EQ(s.computed.min_height_set, 0);
       }},
      // A written 0 is no automatic minimum: it is told apart from auto.
      {"min-height: 0",
       [](auto const& s) {
         EXPECT_EQ(s.computed.min_height, 0);
         EXPECT_EQ(s.computed.min_height_set, 1);
       }},
      {"min-height: 0px; min-height: auto", [](auto const& s) { EXPECT_EQ(s.computed.min_height_set, 0); }},
      {"min-height: 12px; min-height: 40%",
       [](auto const& s) {
         // A percentage min-height is not stored and does not disturb the earlier length: both the
         // 12 px and its flag stay.
         EXPECT_EQ(s.computed.min_height, 12);
         EXPECT_EQ(s.computed.min_height_set, 1);
       }},
      {"min-height: 3em", [](auto const& s) { EXPECT_EQ(s.computed.min_height_set, 1); }},
      {"max-width: 10%", [](auto const& s) { EXPECT_EQ(s.computed.max_width, -1); }},
      {"max-height: 0%", [](auto const& s) { EXPECT_EQ(s.computed.max_height, 0); }},
      {"box-sizing: border-box", [](auto const& s) { EXPECT_EQ(s.computed.border_box, 1); }},
  });
}

// Several rows pin keywords that have no value of their own in the style. Sticky is stored as
// Relative, "display: contents" leaves the earlier None in place, and align-content normal becomes
// Stretch. The single overflow member follows overflow-y: hidden on the x axis alone leaves it
// Visible. z-index is held beyond the 16-bit range, and auto reads as 0.
TEST(ApplyLayout, FlexPositionAndStacking) {
  using C = ComputedStyle;
  run({
      {"display: inline-flex", [](auto const& s) { EXPECT_EQ(s.computed.display, C::Display::InlineFlex); }},
      {"display: table-footer-group",
       [](auto const& s) { EXPECT_EQ(s.computed.display, C::Display::TableFooterGroup); }},
      {"display: table-header-group",
       [](auto const& s) { EXPECT_EQ(s.computed.display, C::Display::TableHeaderGroup); }},
      {"display: table-row-group", [](auto const& s) { EXPECT_EQ(s.computed.display, C::Display::TableRowGroup); }},
      {"display: none; display: contents", [](auto const& s) { EXPECT_EQ(s.computed.display, C::Display::None); }},
      {"flex: none",
       [](auto const& s) {
         // "flex: none" means 0 0 auto; the auto basis is stored as -1.
         EXPECT_EQ(s.computed.flex_grow, 0);
         EXPECT_EQ(s.computed.flex_shrink, 0);
         EXPECT_EQ(s.computed.flex_basis, -1);
       }},
      {"flex: 2 3 40px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.flex_grow, 2);
         EXPECT_EQ(s.computed.flex_shrink, 3);
         EXPECT_EQ(s.computed.flex_basis, 40);
         // A basis in px leaves the percentage member at -1, its mark for unset.
         EXPECT_EQ(s.computed.flex_basis_percent, -1);
       }},
      {"flex: 1",
       [](auto const& s) {
         EXPECT_EQ(s.computed.flex_grow, 1);
         // With the basis left out, the shorthand sets it to zero as a percentage, not as 0 px.
         // The 0 here therefore counts as set, unlike -1.
         EXPECT_EQ(s.computed.flex_basis_percent, 0);
       }},
      {"flex-flow: column wrap",
       [](auto const& s) {
         EXPECT_EQ(s.computed.flex_direction, C::FlexDirection::Column);
         EXPECT_EQ(s.computed.flex_wrap, C::FlexWrap::Wrap);
       }},
      {"flex-grow: 0.5; flex-shrink: 0.4",
       [](auto const& s) {
         // Factors are stored as floats; the f suffix makes the comparison exact, since 0.4 as a
         // double differs from the float nearest to it.
         EXPECT_EQ(s.computed.flex_grow, 0.5f);
         EXPECT_EQ(s.computed.flex_shrink, 0.4f);
       }},
      {"flex: 1.5 0.25 0px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.flex_grow, 1.5f);
         EXPECT_EQ(s.computed.flex_shrink, 0.25f);
       }},
      {"flex-grow: 1000", [](auto const& s) { EXPECT_EQ(s.computed.flex_grow, 1000.0f); }},
      {"align-content: space-between",
       [](auto const& s) { EXPECT_EQ(s.computed.align_content, C::AlignContent::SpaceBetween); }},
      {"align-content: center; align-content: normal",
       [](auto const& s) { EXPECT_EQ(s.computed.align_content, C::AlignContent::Stretch); }},
      {"align-content: flex-end", [](auto const& s) { EXPECT_EQ(s.computed.align_content, C::AlignContent::End); }},
      {"flex-basis: 150%",
       [](auto const& s) {
         // Basis percentages are whole numbers capped at 100, so 150% is stored as 100 and the px
         // member goes to -1.
         EXPECT_EQ(s.computed.flex_basis_percent, 100);
         EXPECT_EQ(s.computed.flex_basis, -1);
       }},
      {"justify-content: space-evenly",
       [](auto const& s) { EXPECT_EQ(s.computed.justify_content, C::JustifyContent::SpaceEvenly); }},
      {"align-items: end; align-self: flex-start",
       [](auto const& s) {
         // The flex-start and flex-end spellings share the Start and End values with the plain
         // ones.
         EXPECT_EQ(s.computed.align_items, C::AlignItems::End);
         EXPECT_EQ(s.computed.align_self, C::AlignSelf::Start);
       }},
      {"gap: 4px 6px; row-gap: 5px",
       [](auto const& s) {
         // In gap the row value comes first; the later row-gap replaces only that one and the
         // column keeps 6.
         EXPECT_EQ(s.computed.row_gap, 5);
         EXPECT_EQ(s.computed.column_gap, 6);
       }},
      {"position: sticky", [](auto const& s) { EXPECT_EQ(s.computed.position, C::Position::Relative); }},
      {"inset: 5px 10%",
       [](auto const& s) {
         auto const& c = s.computed;
         EXPECT_EQ(c.inset_top, 5);
         EXPECT_EQ(c.inset_bottom, 5);
         // Insets hold px and percentages in the same member, a percentage in hundredths: 10% is
         // 1000. The number alone is ambiguous, so inset_percent must be consulted before using
         // it.
         EXPECT_EQ(c.inset_right, 1000);
         EXPECT_EQ(c.inset_left, 1000);
         // This second mask records which sides were given at all, so that an inset of 0 differs
         // from auto.
         EXPECT_EQ(c.inset_set, kAllSides);
         EXPECT_EQ(c.inset_percent, kSideRight | kSideLeft);
       }},
      {"top: 3px; top: auto",
       [](auto const& s) {
         // auto both zeroes the value and clears the side's bit in the mask.
         EXPECT_EQ(s.computed.inset_top, 0);
         EXPECT_EQ(s.computed.inset_set, 0);
       }},
      {"left: 3px; left: inherit", [](auto const& s) { EXPECT_EQ(s.computed.inset_left, 3); }},
      {"float: inline-end", [](auto const& s) { EXPECT_EQ(s.computed.float_side, C::FloatSide::Right); }},
      {"float: left; float: none", [](auto const& s) { EXPECT_EQ(s.computed.float_side, C::FloatSide::None); }},
      {"overflow-x: hidden", [](auto const& s) { EXPECT_EQ(s.computed.overflow, C::Overflow::Visible); }},
      {"overflow-y: hidden", [](auto const& s) { EXPECT_EQ(s.computed.overflow, C::Overflow::Hidden); }},
      {"overflow: scroll", [](auto const& s) { EXPECT_EQ(s.computed.overflow, C::Overflow::Scroll); }},
      {"z-index: 99999", [](auto const& s) { EXPECT_EQ(s.computed.z_index, 99999); }},
      {"z-index: -70000", [](auto const& s) { EXPECT_EQ(s.computed.z_index, -70000); }},
      {"z-index: 5; z-index: auto", [](auto const& s) { EXPECT_EQ(s.computed.z_index, 0); }},
      {"visibility: collapse", [](auto const& s) { EXPECT_EQ(s.computed.visibility, C::Visibility::Collapse); }},
  });
}

// line_height packs several forms into one number. A positive value is a multiplier in hundredths
// (1.5 is 150), a negative one is px (20px is -20), and 0 means normal, which is why a written
// zero needs kZeroLineHeight. Letter spacing is in hundredths of a px, capped at 32767. Font
// weights above the range become 999, while a weight of 0 is ignored and the earlier 600 stays.
TEST(ApplyText, TextAndFont) {
  using C = ComputedStyle;
  run({
      {"font-weight: 1200", [](auto const& s) { EXPECT_EQ(s.computed.font_weight, 999); }},
      {"font-weight: 600; font-weight: 0", [](auto const& s) { EXPECT_EQ(s.computed.font_weight, 600); }},
      {"line-height: 1.5", [](auto const& s) { EXPECT_EQ(s.computed.line_height, 150); }},
      {"line-height: 20px", [](auto const& s) { EXPECT_EQ(s.computed.line_height, -20); }},
      // Zero is a line height of its own, not normal.
      {"line-height: 20px; line-height: 0px", [](auto const& s) { EXPECT_EQ(s.computed.line_height, C::kZeroLineHeight); }},
      {"line-height: 1.5; line-height: 0", [](auto const& s) { EXPECT_EQ(s.computed.line_height, C::kZeroLineHeight); }},
      {"line-height: 0%", [](auto const& s) { EXPECT_EQ(s.computed.line_height, C::kZeroLineHeight); }},
      {"line-height: 1px", [](auto const& s) { EXPECT_EQ(s.computed.line_height, -1); }},
      {"line-height: 1.5; line-height: normal", [](auto const& s) { EXPECT_EQ(s.computed.line_height, 0); }},
      // A percentage is a length of the element's own font size.
      {"font-size: 20px; line-height: 150%", [](auto const& s) { EXPECT_EQ(s.computed.line_height, -30); }},
      {"letter-spacing: 0.5px", [](auto const& s) { EXPECT_EQ(s.computed.letter_spacing, 50); }},
      {"letter-spacing: 2px; letter-spacing: normal", [](auto const& s) { EXPECT_EQ(s.computed.letter_spacing, 0); }},
      {"letter-spacing: 9999px", [](auto const& s) { EXPECT_EQ(s.computed.letter_spacing, 32767); }},
      {"font-size: 150%; font-size: larger", [](auto const& s) { EXPECT_EQ(s.computed.font_size, 16); }},
      {"font-size: 2em", [](auto const& s) { EXPECT_EQ(s.computed.font_size, 32); }},
      {"font-style: oblique", [](auto const& s) { EXPECT_EQ(s.computed.font_style, C::FontStyle::Oblique); }},
      {"font: italic 12px/30px serif",
       [](auto const& s) {
         EXPECT_EQ(s.computed.font_size, 12);
         // The length after the slash is stored in the same negative px form as the longhand.
         EXPECT_EQ(s.computed.line_height, -30);
         EXPECT_EQ(s.computed.font_style, C::FontStyle::Italic);
       }},
      {"font: bold 12px/150% serif",
       [](auto const& s) {
         EXPECT_EQ(s.computed.font_weight, 700);
         // 150% is taken of the 12 px in the same shorthand, giving 18. Taken of the starting font
         // size of 16 it would be 24, so the size has to be settled before the line height.
         EXPECT_EQ(s.computed.line_height, -18);
       }},
      {"line-height: 2; font-weight: 700; font: 10px sans-serif",  // the shorthand resets what it omits
       [](auto const& s) {
         EXPECT_EQ(s.computed.line_height, 0);
         EXPECT_EQ(s.computed.font_weight, 400);
       }},
      {"font-size: 10px; font: inherit", [](auto const& s) { EXPECT_EQ(s.computed.font_size, 10); }},
      {"font-size: 10px; font: initial", [](auto const& s) { EXPECT_EQ(s.computed.font_size, 16); }},
      {"text-indent: 10%",
       [](auto const& s) {
         // The indent is hundredths of a percent or px depending on the flag below: 10% is 1000
         // with the flag at 1.
         EXPECT_EQ(s.computed.text_indent, 1000);
         EXPECT_EQ(s.computed.text_indent_percent, 1);
       }},
      {"text-indent: 10%; text-indent: 4px",
       [](auto const& s) {
         EXPECT_EQ(s.computed.text_indent, 4);
         // A px indent must clear the flag, or 4 px would be read as 0.04%.
         EXPECT_EQ(s.computed.text_indent_percent, 0);
       }},
      {"text-align: right", [](auto const& s) { EXPECT_EQ(s.computed.text_align, C::TextAlign::End); }},
      {"text-transform: capitalize",
       [](auto const& s) { EXPECT_EQ(s.computed.text_transform, C::TextTransform::Capitalize); }},
      {"white-space: pre-line", [](auto const& s) { EXPECT_EQ(s.computed.white_space, C::WhiteSpace::PreLine); }},
      {"white-space: pre; white-space: break-spaces",
       [](auto const& s) { EXPECT_EQ(s.computed.white_space, C::WhiteSpace::Pre); }},
      {"vertical-align: middle", [](auto const& s) { EXPECT_EQ(s.computed.vertical_align, C::VerticalAlign::Middle); }},
      {"vertical-align: top", [](auto const& s) { EXPECT_EQ(s.computed.vertical_align, C::VerticalAlign::Top); }},
      {"vertical-align: top; vertical-align: 3px",
       [](auto const& s) { EXPECT_EQ(s.computed.vertical_align, C::VerticalAlign::Top); }},
      {"text-decoration-line: underline; text-decoration-line: blink",
       [](auto const& s) { EXPECT_EQ(s.computed.text_decoration, C::kUnderline); }},
      {"text-decoration-line: underline; text-decoration-line: none",
       [](auto const& s) { EXPECT_EQ(s.computed.text_decoration, 0); }},
      {"color: red; text-decoration: line-through currentcolor",
       [](auto const& s) {
         // The line keywords map to bits. An unsupported one such as blink leaves the bits as they
         // were, while none clears them.
         EXPECT_EQ(s.computed.text_decoration, C::kLineThrough);
         // currentcolor is turned into a colour when the declaration is applied, so color has to
         // come first in the text for red to be seen.
         EXPECT_EQ(s.animated.text_decoration_color, kRed);
       }},
      {"list-style: square", [](auto const& s) { EXPECT_EQ(s.computed.list_style, C::ListStyle::Square); }},
      {"list-style-type: none", [](auto const& s) { EXPECT_EQ(s.computed.list_style, C::ListStyle::None); }},
  });
}

// With a null parent, "font: inherit" must leave the members alone. The starting values differ
// from the initial 16 px and 400, so a reset to initial would show up as a failure.
TEST(ApplyText, FontInheritWithoutParentChangesNothing) {
  ResolvedStyle start;
  start.computed.font_size = 30;
  start.computed.font_weight = 300;
  ResolvedStyle s = applied("font: inherit", start);
  EXPECT_EQ(s.computed.font_size, 30);
  EXPECT_EQ(s.computed.font_weight, 300);
}

// bolder and lighter step from the parent's weight by the CSS Fonts table.
TEST(ApplyText, RelativeWeightsStepFromTheParent) {
  // Each row gives the parent's weight, the declaration and the weight expected. The rows include
  // the ends where a step changes nothing: 50 stays 50 for lighter and 950 stays 950 for bolder.
  // The last row checks that the font shorthand takes the same path.
  struct {
    uint16_t parent;
    char const* css;
    uint16_t weight;
  } const cases[] = {
      {50, "font-weight: bolder", 400},      {50, "font-weight: lighter", 50},   {300, "font-weight: bolder", 400},
      {300, "font-weight: lighter", 100},    {400, "font-weight: bolder", 700},  {400, "font-weight: lighter", 100},
      {600, "font-weight: bolder", 900},     {600, "font-weight: lighter", 400}, {700, "font-weight: bolder", 900},
      {700, "font-weight: lighter", 400},    {800, "font-weight: lighter", 700}, {950, "font-weight: bolder", 950},
      {700, "font: bolder 12px serif", 900},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.css);
    // Built per row and passed by address; it has to stay alive until applied() returns.
    ResolvedStyle parent;
    parent.computed.font_weight = c.parent;
    ResolvedStyle start;
    start.computed.font_weight = 123;  // the element's own weight so far does not count
    EXPECT_EQ(applied(c.css, start, &parent).computed.font_weight, c.weight);
  }
}

// A border is spread over widths, a shared style, styles per side, a mask of the sides drawn, a
// shared colour and colours per side. Radii hold px as positive numbers and percentages as
// negative hundredths: 25% is -2500, and 400% is capped at -32767.
TEST(ApplyPaint, Borders) {
  using B = ComputedStyle::BorderStyle;
  ResolvedStyle start;
  // The element colour differs from the colours in the texts, so kGreen in a result can only have
  // come from currentcolor.
  start.animated.color = kGreen;
  run(
      {
          {"border: 1px solid red",
           [](auto const& s) {
             EXPECT_EQ(s.computed.border_top_width, 1);
             EXPECT_EQ(s.computed.border_left_width, 1);
             EXPECT_EQ(s.computed.border_style, B::Solid);
             EXPECT_EQ(s.computed.border_sides, kAllSides);
             EXPECT_EQ(s.animated.border_color, kRed);
             // A zero mask means that no side has a colour of its own and all four use
             // border_color.
             EXPECT_EQ(s.animated.border_color_sides, 0);
           }},
          // What a shorthand leaves out takes its initial value: medium, no style, currentcolor.
          {"border: 1px solid red; border: none",
           [](auto const& s) {
             EXPECT_EQ(s.computed.border_style, B::None);
             EXPECT_EQ(s.computed.border_sides, 0);
             // "border: none" still leaves the medium width of 3 px, so a width above zero does
             // not mean that the border is drawn; border_sides decides that.
             EXPECT_EQ(s.computed.border_top_width, 3);
             EXPECT_EQ(s.animated.border_color, kGreen);
           }},
          {"border: solid", [](auto const& s) { EXPECT_EQ(s.computed.border_bottom_width, 3); }},
          {"border: thick dashed", [](auto const& s) { EXPECT_EQ(s.computed.border_right_width, 5); }},
          {"border: 2px solid", [](auto const& s) { EXPECT_EQ(s.animated.border_color, kGreen); }},
          {"border: 1px solid red; border-top: 2px dashed blue",
           [](auto const& s) {
             EXPECT_EQ(s.computed.border_top_width, 2);
             EXPECT_EQ(s.computed.border_right_width, 1);
             // The shared style takes the value of the border-top just written although the other
             // three sides are still solid. Use side_style() where the sides may differ.
             EXPECT_EQ(s.computed.border_style, B::Dashed);
             EXPECT_EQ(s.computed.border_sides, kAllSides);
             EXPECT_EQ(s.animated.border_top_color, kBlue);
             // Only the top bit is set: the top uses its own blue and the rest fall back to the
             // shared red, checked next.
             EXPECT_EQ(s.animated.border_color_sides, kSideTop);
             EXPECT_EQ(s.animated.border_color, kRed);
           }},
          {"border: 1px solid; border-left: none",
           [](auto const& s) { EXPECT_EQ(s.computed.border_sides, kAllSides & ~kSideLeft); }},
          {"border-style: dotted solid",
           [](auto const& s) {
             // Two values put dotted on top and bottom and solid on right and left; the single
             // shared style then reads solid.
             EXPECT_EQ(s.computed.border_style, B::Solid);
             EXPECT_EQ(s.computed.border_sides, kAllSides);
           }},
          {"border-style: none dashed",
           [](auto const& s) {
             EXPECT_EQ(s.computed.border_style, B::Dashed);
             // Sides whose style is none are left out of the mask, so only right and left are
             // drawn.
             EXPECT_EQ(s.computed.border_sides, kSideRight | kSideLeft);
           }},
          {"border-style: double dotted groove",  // left (dotted) before top
           [](auto const& s) { EXPECT_EQ(s.computed.border_style, B::Dotted); }},
          // Every side keeps its own style.
          {"border-style: solid dashed dotted double",
           [](auto const& s) {
             EXPECT_EQ(s.computed.side_style(kSideTop), B::Solid);
             EXPECT_EQ(s.computed.side_style(kSideRight), B::Dashed);
             EXPECT_EQ(s.computed.side_style(kSideBottom), B::Dotted);
             EXPECT_EQ(s.computed.side_style(kSideLeft), B::Double);
           }},
          {"border: 2px solid; border-style: dashed solid solid none",
           [](auto const& s) {
             EXPECT_EQ(s.computed.side_style(kSideTop), B::Dashed);
             EXPECT_EQ(s.computed.side_style(kSideRight), B::Solid);
             EXPECT_EQ(s.computed.side_style(kSideBottom), B::Solid);
             // A side set to none answers None here even though the shared style of the border is
             // another.
             EXPECT_EQ(s.computed.side_style(kSideLeft), B::None);
           }},
          {"border-color: red",
           [](auto const& s) {
             EXPECT_EQ(s.animated.border_color, kRed);
             EXPECT_EQ(s.animated.border_color_sides, 0);
             // One colour for all sides goes to the shared member alone; the colours per side are
             // not filled in.
             EXPECT_EQ(s.animated.border_top_color, 0u);
           }},
          {"border-color: red blue",
           [](auto const& s) {
             // As soon as the colours differ, all four sides get their own and all bits are set,
             // even though top and bottom are equal.
             EXPECT_EQ(s.animated.border_color_sides, kAllSides);
             EXPECT_EQ(s.animated.border_top_color, kRed);
             EXPECT_EQ(s.animated.border_right_color, kBlue);
           }},
          {"border-top-color: currentcolor",
           [](auto const& s) {
             // currentcolor is stored as the element's colour, and it counts as a colour of the
             // side's own.
             EXPECT_EQ(s.animated.border_top_color, kGreen);
             EXPECT_EQ(s.animated.border_color_sides, kSideTop);
           }},
          {"border-width: thick -2px",
           [](auto const& s) {
             EXPECT_EQ(s.computed.border_top_width, 5);
             EXPECT_EQ(s.computed.border_bottom_width, 5);
             // A negative width is not stored, so right and left read 0 while thick gives 5 px to
             // top and bottom.
             EXPECT_EQ(s.computed.border_right_width, 0);
             EXPECT_EQ(s.computed.border_left_width, 0);
           }},
          {"border-left-width: thin; border-top-width: 4px",
           [](auto const& s) {
             // The width keywords resolve to fixed px: thin is 1, medium 3 and thick 5.
             EXPECT_EQ(s.computed.border_left_width, 1);
             EXPECT_EQ(s.computed.border_top_width, 4);
           }},
          {"border-radius: 25%", [](auto const& s) { EXPECT_EQ(s.computed.radius_bottom_left, -2500); }},
          {"border-radius: 400%", [](auto const& s) { EXPECT_EQ(s.computed.radius_top_left, -32767); }},
          {"border-radius: 1px 2px 3px 4px / 9px",
           [](auto const& s) {
             // Each corner keeps one radius, the horizontal one. The 9px after the slash is
             // accepted by the parser but appears in none of the corners.
             EXPECT_EQ(s.computed.radius_top_left, 1);
             EXPECT_EQ(s.computed.radius_top_right, 2);
             EXPECT_EQ(s.computed.radius_bottom_right, 3);
             EXPECT_EQ(s.computed.radius_bottom_left, 4);
           }},
          {"border-top-right-radius: 6px 8px", [](auto const& s) { EXPECT_EQ(s.computed.radius_top_right, 6); }},
          {"border-collapse: collapse", [](auto const& s) { EXPECT_EQ(s.computed.border_collapse, 1); }},
      },
      start);
}

// The parent mixes a shared red with a blue of its own on the left, so the test can tell whether
// the mask travels along with the colours.
TEST(ApplyPaint, BorderColorInheritCopiesTheParent) {
  ResolvedStyle parent;
  parent.animated.border_color = kRed;
  parent.animated.border_left_color = kBlue;
  parent.animated.border_color_sides = kSideLeft;
  ResolvedStyle s = applied("border-color: inherit", ResolvedStyle(), &parent);
  EXPECT_EQ(s.animated.border_color, kRed);
  EXPECT_EQ(s.animated.border_left_color, kBlue);
  EXPECT_EQ(s.animated.border_color_sides, kSideLeft);
  // Without a parent the declaration has no effect and the mask stays empty.
  EXPECT_EQ(applied("border-color: inherit").animated.border_color_sides, 0);
  ResolvedStyle side = applied("border-left-color: inherit; border-top-color: inherit", ResolvedStyle(), &parent);
  EXPECT_EQ(side.animated.border_left_color, kBlue);
  // The parent's top has no bit in its mask, so its effective colour is the shared red. The child
  // receives that as a colour of its own top side, which is why the mask checked next holds both
  // sides.
  EXPECT_EQ(side.animated.border_top_color, kRed);
  EXPECT_EQ(side.animated.border_color_sides, kSideLeft | kSideTop);
}

// A plain gradient of two colours lives in the animated members; lists are allocated only when
// those cannot hold it. A pair of line gradients that forms a grid is reduced further, to one
// colour and one cell size.
TEST(ApplyPaint, BackgroundsAndGridPaper) {
  // Two gradients that each draw a 1 px line and are transparent after it, one running down and
  // one at 90 degrees: together they rule a grid once background-size repeats them.
  std::string const lines =
      "linear-gradient(#ccc 1px, transparent 1px), linear-gradient(90deg, #ccc 1px, transparent 1px)";
  run({
      {"background-color: red; background: blue", [](auto const& s) { EXPECT_EQ(s.animated.background_color, kBlue); }},
      {"background-color: red; background: linear-gradient(red, blue)",  // the colour left out is transparent
       [](auto const& s) {
         EXPECT_EQ(s.animated.background_color, 0u);
         EXPECT_EQ(s.animated.gradient_kind, GradientKind::Linear);
         EXPECT_EQ(s.animated.gradient_from, kRed);
         EXPECT_EQ(s.animated.gradient_to, kBlue);
         // With no direction given, a linear gradient runs towards the bottom, which is 180
         // degrees.
         EXPECT_EQ(s.animated.gradient_angle, 180);
       }},
      {"background-image: linear-gradient(red, blue); background-image: none",
       [](auto const& s) { EXPECT_EQ(s.animated.gradient_kind, GradientKind::None); }},
      {"background-image: linear-gradient(red, green, blue)",
       [](auto const& s) {
         // Three colours do not fit the from and to members, so the list must exist. A failed
         // ASSERT returns only from this lambda, which guards the dereference below, and the
         // remaining rows still run.
         ASSERT_NE(s.gradient_stops, nullptr);
         EXPECT_EQ(s.gradient_stops->size(), 3u);
       }},
      // Two stops keep their list when they have positions of their own.
      {"background: linear-gradient(90deg, red 20%, blue 80%)",
       [](auto const& s) {
         ASSERT_NE(s.gradient_stops, nullptr);
         ASSERT_EQ(s.gradient_stops->size(), 2u);
         // Percentage positions are stored as fractions, 20% as 0.2.
         EXPECT_FLOAT_EQ((*s.gradient_stops)[0].offset, 0.2f);
         EXPECT_FLOAT_EQ((*s.gradient_stops)[1].offset, 0.8f);
       }},
      {"background: linear-gradient(red, blue)", [](auto const& s) { EXPECT_EQ(s.gradient_stops, nullptr); }},
      {"background-image: radial-gradient(red, blue), linear-gradient(45deg, red 10%, blue)",
       [](auto const& s) {
         // The last gradient in the text becomes the primary one in the animated members. The
         // earlier radial one goes to the layer list, which here holds just that one layer.
         EXPECT_EQ(s.animated.gradient_kind, GradientKind::Linear);
         EXPECT_EQ(s.animated.gradient_angle, 45);
         ASSERT_NE(s.background_layers, nullptr);
         ASSERT_EQ(s.background_layers->size(), 1u);
         EXPECT_EQ(s.background_layers->front().kind, GradientKind::Radial);
         // With no position given the centre is 50, a percentage of the box.
         EXPECT_EQ(s.background_layers->front().center_x, 50);
       }},
  });
  ResolvedStyle grid = applied("background: " + lines + "; background-size: 20px 20px, 20px 20px");
  EXPECT_EQ(grid.animated.grid_color, 0xccccccffu);
  EXPECT_EQ(grid.animated.grid_size, 20);
  EXPECT_EQ(grid.animated.gradient_angle, 90);  // the second is the primary gradient
  // The grid replaces both gradients, so neither may remain as a layer or as a primary gradient,
  // or the lines would be painted twice.
  EXPECT_EQ(grid.background_layers, nullptr);
  EXPECT_EQ(grid.animated.gradient_kind, GradientKind::None);  // both lines are the grid's
  // The first gradient continues in red instead of transparent, so it would cover the element. The
  // pair must not be taken for a grid and has to survive as layers.
  ResolvedStyle opaque =
      applied("background: linear-gradient(#ccc 1px, red 1px), linear-gradient(90deg, #ccc 1px, transparent 1px)");
  EXPECT_EQ(opaque.animated.grid_color, 0u);
  ASSERT_NE(opaque.background_layers, nullptr);
  EXPECT_EQ(opaque.background_layers->front().stops.back().color, kRed);
  // Only a square cell size that is the same for both layers counts; 20px beside 10px leaves the
  // grid size at 0.
  EXPECT_EQ(applied("background-size: 20px 20px, 10px 10px").animated.grid_size, 0);
  // The cell size is capped at 255, so 400px does not wrap round to a smaller number.
  EXPECT_EQ(applied("background-size: 400px 400px, 400px 400px").animated.grid_size, 255);
}

// Gradient lengths in em, rem and viewport units become px with the element's font size and the
// viewport (800 x 600 here); a length centre stays a length.
TEST(ApplyPaint, GradientLengthsResolveToPx) {
  ResolvedStyle start;
  // A font size of 10 keeps em apart from rem, which uses 16 here; with equal sizes a mix-up would
  // go unseen.
  start.computed.font_size = 10;
  ResolvedStyle const linear = applied("background: linear-gradient(red 2em, blue 1rem, lime 5vw, white 50%)", start);
  ASSERT_NE(linear.gradient_stops, nullptr);
  ASSERT_EQ(linear.gradient_stops->size(), 4u);
  // 2em is 2 x 10 = 20, 1rem is 16, and 5vw is 5% of 800 = 40.
  float const px[] = {20, 16, 40};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE((*linear.gradient_stops)[i].px) << i;
    EXPECT_FLOAT_EQ((*linear.gradient_stops)[i].offset, px[i]) << i;
  }
  // The 50% stop is no length: its flag stays off, and its offset must not be read as px.
  EXPECT_FALSE((*linear.gradient_stops)[3].px);

  ResolvedStyle const radial =
      applied("background: radial-gradient(2em 10vh at 1.5em 25%, red 1em, blue)", start);
  // A single radial gradient is also kept in the list here; its centre and radii in px are read
  // from the layer.
  ASSERT_NE(radial.background_layers, nullptr);
  BackgroundLayer const& layer = radial.background_layers->back();
  // The layer is marked primary, so it stands for the gradient that the animated members also
  // describe.
  EXPECT_TRUE(layer.primary);
  EXPECT_TRUE(layer.center_x_px);
  // 1.5em of the 10 px font size is 15. The flag is kept per axis, so y can remain at 25 percent
  // beside it.
  EXPECT_EQ(layer.center_x, 15);
  EXPECT_FALSE(layer.center_y_px);
  EXPECT_EQ(layer.center_y, 25);
  EXPECT_TRUE(layer.radius_x_px && layer.radius_y_px);
  EXPECT_EQ(layer.radius_x, 20);
  // 10vh is 10% of the 600 px viewport height, while the x radius of 2em is 20.
  EXPECT_EQ(layer.radius_y, 60);
  ASSERT_EQ(layer.stops.size(), 2u);
  EXPECT_TRUE(layer.stops[0].px);
  EXPECT_FLOAT_EQ(layer.stops[0].offset, 10);
}

TEST(ApplyPaint, BoxShadows) {
  // The element colour is set so that a shadow without a colour of its own can be recognised.
  ResolvedStyle start;
  start.animated.color = kGreen;
  run(
      {
          {"box-shadow: 2px 3px red, 0 0 4px blue",
           [](auto const& s) {
             // The first shadow is mirrored in the animated members.
             EXPECT_EQ(s.animated.shadow_x, 2);
             EXPECT_EQ(s.animated.shadow_y, 3);
             EXPECT_EQ(s.animated.shadow_color, kRed);
             ASSERT_NE(s.box_shadows, nullptr);
             // With more than one shadow the list holds all of them, the first included, so the
             // second is at index 1.
             ASSERT_EQ(s.box_shadows->size(), 2u);
             // The 4 is the blur of the second shadow; the zeros around it are its offsets and the
             // members that its text leaves out.
             EXPECT_EQ((*s.box_shadows)[1], (BoxShadowLayer{kBlue, 0, 0, 4, 0, 0}));
           }},
          {"box-shadow: inset 1px 2px 3px 4px",
           [](auto const& s) {
             // A single shadow fits the animated members, so no list is allocated.
             EXPECT_EQ(s.box_shadows, nullptr);
             EXPECT_EQ(s.animated.shadow_color, kGreen);  // no colour: currentcolor
             EXPECT_EQ(s.animated.shadow_blur, 3);
             EXPECT_EQ(s.animated.shadow_spread, 4);
             EXPECT_EQ(s.animated.shadow_inset, 1);
           }},
          {"box-shadow: 1px 1px red; box-shadow: none",
           [](auto const& s) {
             // A colour of 0, fully transparent, is what a style without a shadow holds; the
             // offsets go back to 0 as well.
             EXPECT_EQ(s.animated.shadow_color, 0u);
             EXPECT_EQ(s.animated.shadow_x, 0);
           }},
          {"box-shadow: 1px 1px red; box-shadow: inherit", [](auto const& s) { EXPECT_EQ(s.animated.shadow_x, 1); }},
          {"box-shadow: 1em 2em", [](auto const& s) { EXPECT_EQ(s.animated.shadow_y, 32); }},
      },
      start);
}

// Opacity is clamped to the range 0 to 1, and inheriting it without a parent gives 1 and does not
// keep the earlier 0.5. Transform functions are folded into one translation, rotation and scale.
// Angles are in radians: 100grad is 90 degrees, and with a further 90 the sum is pi.
// rotatex(60deg) is flattened to a vertical scale of cos 60 = 0.5.
TEST(ApplyPaint, OpacityAndTransforms) {
  run({
      {"opacity: 150%", [](auto const& s) { EXPECT_FLOAT_EQ(s.animated.opacity, 1); }},
      {"opacity: -1", [](auto const& s) { EXPECT_FLOAT_EQ(s.animated.opacity, 0); }},
      {"opacity: 0.25", [](auto const& s) { EXPECT_FLOAT_EQ(s.animated.opacity, 0.25f); }},
      {"opacity: 0.5; opacity: inherit", [](auto const& s) { EXPECT_FLOAT_EQ(s.animated.opacity, 1); }},
      {"transform: translate(10px, 50%) scale(2)",
       [](auto const& s) {
         EXPECT_FLOAT_EQ(s.animated.translate_x, 10);
         // The percentage part of a translation is kept apart from the px part, as it depends on
         // the size of the box.
         EXPECT_FLOAT_EQ(s.animated.translate_y_percent, 50);
         EXPECT_FLOAT_EQ(s.animated.scale_x, 2);
         // One argument to scale() applies to both axes.
         EXPECT_FLOAT_EQ(s.animated.scale_y, 2);
       }},
      {"transform: translate(10px) rotate(1rad) scale(2); transform: none",
       [](auto const& s) {
         EXPECT_FLOAT_EQ(s.animated.translate_x, 0);
         EXPECT_FLOAT_EQ(s.animated.rotation, 0);
         // The neutral scale is 1, not 0, so a reset that zeroed all members would make the
         // element vanish.
         EXPECT_FLOAT_EQ(s.animated.scale_x, 1);
       }},
      {"transform: rotate(0.25turn)",
       [](auto const& s) { EXPECT_NEAR(s.animated.rotation, std::numbers::pi / 2, 1e-6); }},
      {"transform: rotate(100grad) rotate(90deg)",
       [](auto const& s) { EXPECT_NEAR(s.animated.rotation, std::numbers::pi, 1e-6); }},
      {"transform: rotatex(60deg)", [](auto const& s) { EXPECT_NEAR(s.animated.scale_y, 0.5, 1e-6); }},
      {"transform: matrix(2, 0, 0, 3, 10, 20) translatey(2em)",  // 32 px along the matrix's y axis
       [](auto const& s) {
         EXPECT_FLOAT_EQ(s.animated.scale_x, 2);
         EXPECT_FLOAT_EQ(s.animated.scale_y, 3);
         EXPECT_FLOAT_EQ(s.animated.translate_x, 10);
         // 2em is 32 px at the starting font size of 16. The matrix scales y by 3, so the step
         // adds 96 to its own 20, giving 116.
         EXPECT_FLOAT_EQ(s.animated.translate_y, 116);
       }},
      // Functions apply in written order.
      {"transform: scale(2) translate(10px, 5px)",
       [](auto const& s) {
         // The scale comes first and so stretches the later translation: 10 and 5 become 20 and
         // 10. The next row swaps the two and keeps 10 and 5.
         EXPECT_FLOAT_EQ(s.animated.translate_x, 20);
         EXPECT_FLOAT_EQ(s.animated.translate_y, 10);
       }},
      {"transform: translate(10px, 5px) scale(2)",
       [](auto const& s) {
         EXPECT_FLOAT_EQ(s.animated.translate_x, 10);
         EXPECT_FLOAT_EQ(s.animated.translate_y, 5);
       }},
      {"transform: rotate(90deg) translate(10px, 0)",
       [](auto const& s) {
         // A quarter turn carries the x step onto the y axis. The check allows a small error
         // because the cosine of 90 degrees is not exactly 0 in floating point.
         EXPECT_NEAR(s.animated.translate_x, 0, 1e-5);
         EXPECT_NEAR(s.animated.translate_y, 10, 1e-5);
       }},
      {"transform-origin: 10px top",
       [](auto const& s) {
         EXPECT_FLOAT_EQ(s.animated.origin_x, 10);
         // A length for the origin must also zero the percentage part, or both would add up.
         EXPECT_FLOAT_EQ(s.animated.origin_x_percent, 0);
         EXPECT_FLOAT_EQ(s.animated.origin_y, 0);
         EXPECT_FLOAT_EQ(s.animated.origin_y_percent, 0);
       }},
  });
}

// Checks how the animation shorthand sorts its words into members and how the longhands change one
// member at a time. Times are in seconds, so -250ms is -0.25. A negative delay is kept, whereas a
// negative duration becomes 0.
TEST(ApplyPaint, Animations) {
  using T = ResolvedStyle::CssAnimation::Timing;
  run({
      {"animation: spin 1s ease-in 2s infinite alternate both paused",
       [](auto const& s) {
         // The style holds an id in place of the name, so the expected value is computed with the
         // same function.
         EXPECT_EQ(s.animation.name_id, animation_name_id("spin"));
         EXPECT_EQ(s.animation.enabled, 1);
         // The two times are told apart by order alone: the first is the duration, the second the
         // delay, even with ease-in between them.
         EXPECT_FLOAT_EQ(s.animation.duration, 1);
         EXPECT_FLOAT_EQ(s.animation.delay, 2);
         // 0 stands for infinite, so it must not be read as "runs no times".
         EXPECT_FLOAT_EQ(s.animation.iterations, 0);
         EXPECT_EQ(s.animation.timing, T::EaseIn);
         // The plain numbers are keyword codes: 2 is alternate, 3 in fill_mode is both, and 1 in
         // play_state is paused.
         EXPECT_EQ(s.animation.direction, 2);
         EXPECT_EQ(s.animation.fill_mode, 3);
         EXPECT_EQ(s.animation.play_state, 1);
       }},
      {"animation: spin 1s; animation: none", [](auto const& s) { EXPECT_EQ(s.animation.enabled, 0); }},
      {"animation-name: spin; animation-name: none",
       [](auto const& s) {
         EXPECT_EQ(s.animation.enabled, 0);
         // none clears the id as well as the enabled flag, so no stale name is left behind.
         EXPECT_EQ(s.animation.name_id, 0u);
       }},
      {"animation-iteration-count: infinite", [](auto const& s) { EXPECT_FLOAT_EQ(s.animation.iterations, 0); }},
      {"animation-duration: 2s; animation-duration: -1s",
       [](auto const& s) { EXPECT_FLOAT_EQ(s.animation.duration, 0); }},
      {"animation-delay: -250ms", [](auto const& s) { EXPECT_FLOAT_EQ(s.animation.delay, -0.25f); }},
      {"animation-duration: 3s; animation-timing-function: step-end; animation-fill-mode: forwards",
       [](auto const& s) {
         EXPECT_EQ(s.animation.timing, T::StepEnd);
         EXPECT_EQ(s.animation.fill_mode, 1);
         EXPECT_FLOAT_EQ(s.animation.duration, 3);  // the keyword longhands copy only their member
       }},
  });
}

}  // namespace
}  // namespace quorvex::detail
