// The per-property table (parser, serializer, initial value for ids 2..139) and the public
// parse / serialize / initial-value entry points.
#include <array>
#include <initializer_list>

#include "base/guard.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// How a table-driven property reads its single value.
enum class Grammar : uint8_t { Custom, Keywords, Length, Color };

// Flags of Grammar::Length.
enum : uint8_t {
  // The flags on an entry are tested with a bitwise and in parse_length, so each needs a bit of
  // its own. The field is a uint8_t, which leaves two bits free.
  kLen = 1,      // lengths
  kPct = 2,      // percentages
  // Lets a bare 0 through for properties that take lengths but no other unitless numbers, so a
  // margin may be 0 but not 5.
  kZero = 4,     // the unitless number 0
  kNum = 8,      // any number
  // Narrows what kNum lets through. It admits nothing without kNum, which is why takes_integer
  // tests for both.
  kInt = 16,     // numbers must be integers
  // Checked after a value has been read, and not applied to keywords.
  kNonNeg = 32,  // no negative numbers, lengths or percentages
};

// One row of the table. A row left at its defaults has the Custom grammar and no functions:
// parse_property_value then fails, and serialize_property_value gives an empty string.
struct PropertyEntry {
  Grammar grammar = Grammar::Custom;
  // Set for the Custom and Color grammars. Keywords and Length rows leave it null, because
  // parse_property_value calls parse_keywords or parse_length for them and passes the row along.
  ParseFn parse = nullptr;
  SerializeFn serialize = nullptr;
  // Read by parse_keywords and parse_length. Custom parsers are not handed the row, so a list set
  // here would have no effect on them.
  std::vector<ValueId> keywords;  // accepted besides the global keywords
  uint8_t flags = 0;
  PropertyValue initial;
};

// A linear scan. Callers rule out id 0 before they ask.
bool listed(std::vector<ValueId> const& list, ValueId id) {
  for (ValueId k : list)
    if (k == id) return true;
  return false;
}

// Takes exactly one token. The result is a KeywordValue for global and listed keywords alike,
// which is the form serialize_keyword is registered for.
bool parse_keywords(TokenCursor& c, PropertyEntry const& entry, PropertyValue& out) {
  ValueId id = ident_id(c.peek());
  // Id 0 stands for a token without a keyword id, so it is refused before the list is searched.
  // Nothing is consumed or written on failure.
  if (!(kw::is_global(id) || (id != 0 && listed(entry.keywords, id)))) return false;
  c.consume();
  out = KeywordValue{id};
  return true;
}

// Reads one keyword or one numeric token. Both end up in a LengthPercentage, whose type tells them
// apart, so a single serializer serves the whole grammar.
bool parse_length(TokenCursor& c, PropertyEntry const& entry, PropertyValue& out) {
  ValueToken const& t = c.peek();
  LengthPercentage v;
  if (t.kind == ValueToken::Ident) {
    // The id has to be taken before consume(), while the cursor still stands on the keyword.
    ValueId id = ident_id(t);
    if (!(kw::is_global(id) || (id != 0 && listed(entry.keywords, id)))) return false;
    v = LengthPercentage::keyword(id);
    c.consume();
  } else {
    uint8_t f = entry.flags;
    // The flag guards each reader, and the first reader that succeeds ends the chain. With kLen |
    // kPct | kZero, 50% fails read_length, is taken by read_percentage, and the later readers are
    // not tried.
    bool ok = ((f & kLen) && read_length(c, v)) || ((f & kPct) && read_percentage(c, v)) ||
              ((f & kNum) && read_number(c, v)) || ((f & kZero) && read_zero(c, v));
    if (!ok) return false;
    // Sign and integer checks need the value, so they run after the token has been read. For
    // flex-grow, -1 is read through kNum and then refused here because of kNonNeg.
    if ((f & kNonNeg) && v.number < 0) return false;
    // Limited to plain numbers, so a row could combine kInt with lengths and still accept a
    // fractional length.
    if ((f & kInt) && v.type == kw::Number && v.is_float) return false;
  }
  out = v;
  return true;
}

// Global keywords are handled here, ahead of read_color, and stored in the colour's type, the same
// field color_of fills for initial values.
bool parse_color_property(TokenCursor& c, PropertyValue& out) {
  ColorValue col;
  ValueId id = ident_id(c.peek());
  if (kw::is_global(id)) {
    col.type = id;
    c.consume();
  } else if (read_color(c, col) != ColorRead::Color) {
    return false;
  }
  out = col;
  return true;
}

// Has its own parser because it takes plain numbers of any size beside its keywords. The result is
// a LengthPercentage, as serialize_length_percentage expects.
bool parse_font_weight(TokenCursor& c, PropertyValue& out) {
  ValueToken const& t = c.peek();
  LengthPercentage v;
  if (t.kind == ValueToken::Number) {
    // The result can be ignored because the token kind was checked just above.
    read_number(c, v);
  } else {
    ValueId id = ident_id(t);
    if (!(kw::is_global(id) || id == kw::Normal || id == kw::Bold || id == kw::Bolder || id == kw::Lighter))
      return false;
    v = LengthPercentage::keyword(id);
    c.consume();
  }
  out = v;
  return true;
}

// Builds a colour that is named by a keyword, such as transparent or currentcolor; the other
// fields keep their defaults.
ColorValue color_of(ValueId id) {
  ColorValue c;
  c.type = id;
  return c;
}

// Initial value of the lengths that start at zero. It carries the px unit, unlike zero_radius in
// the constructor, which has Unit::None.
LengthPercentage const kZeroLength{kw::Length, 0, false, Unit::Px};

// Rows sit at the numeric value of their property id, so lookup is plain indexing and rows 0 and 1
// stay at their defaults. The constructor fills the rows through the four helpers below, one for
// each grammar.
struct Table {
  std::array<PropertyEntry, kPropertyCount> entries;

  // Indexes without a range check, so the id must be below kPropertyCount.
  PropertyEntry& at(PropertyId id) { return entries[size_t(id)]; }

  // For properties with a parser of their own. The parser, the serializer and the initial value
  // must agree on the same PropertyValue alternative, since the compiler cannot check that here.
  void custom(PropertyId id, ParseFn p, SerializeFn s, PropertyValue initial) {
    PropertyEntry& sp = at(id);
    sp.grammar = Grammar::Custom;
    sp.parse = p;
    sp.serialize = s;
    sp.initial = std::move(initial);
  }
  // The initial keyword is not compared with the list, so keep it among the listed ones when
  // editing a row. Global keywords need no listing because parse_keywords adds them.
  void keywords(PropertyId id, std::initializer_list<ValueId> list, ValueId initial) {
    PropertyEntry& sp = at(id);
    sp.grammar = Grammar::Keywords;
    sp.serialize = serialize_keyword;
    sp.keywords = list;
    sp.initial = KeywordValue{initial};
  }
  // An empty list means that no keywords but the global ones are accepted. The initial value may
  // be a keyword too, wrapped in a LengthPercentage.
  void length(PropertyId id, uint8_t flags, std::initializer_list<ValueId> list, LengthPercentage initial) {
    PropertyEntry& sp = at(id);
    sp.grammar = Grammar::Length;
    sp.serialize = serialize_length_percentage;
    sp.flags = flags;
    sp.keywords = list;
    sp.initial = initial;
  }
  // Colour rows share one parser and serializer, so they differ just in their initial keyword.
  void color(PropertyId id, ValueId initial) {
    PropertyEntry& sp = at(id);
    sp.grammar = Grammar::Color;
    sp.parse = parse_color_property;
    sp.serialize = serialize_color_value;
    sp.initial = color_of(initial);
  }

  Table();
};

// Sizes, padding, flex-basis, font-size and font-weight take any sign and range here: style code
// clamps or ignores out-of-range values itself (a negative width still resets its percentage).
Table::Table() {
  using P = PropertyId;
  using LP = LengthPercentage;
  // Properties of the length grammar need their keyword initials as LengthPercentage, not
  // KeywordValue, because serialize_length_percentage is what will read them.
  LP const auto_kw = LP::keyword(kw::Auto), normal_kw = LP::keyword(kw::Normal), none_kw = LP::keyword(kw::None);
  // The array behind a named initializer_list lives as long as the list itself, here to the end of
  // the constructor. The helpers copy it into the row's vector, so nothing refers to it
  // afterwards.
  std::initializer_list<ValueId> const sizes = {kw::Auto, kw::MinContent, kw::MaxContent, kw::FitContent};
  std::initializer_list<ValueId> const max_sizes = {kw::None, kw::MinContent, kw::MaxContent, kw::FitContent};
  std::initializer_list<ValueId> const alignment_baselines = {kw::Baseline,     kw::TextBottom, kw::Alphabetic,
                                                              kw::Ideographic,  kw::Middle,     kw::Central,
                                                              kw::Mathematical, kw::TextTop};
  std::initializer_list<ValueId> const self_alignment = {kw::Normal,    kw::Stretch, kw::Baseline,  kw::Center,
                                                         kw::Start,     kw::End,     kw::FlexStart, kw::FlexEnd,
                                                         kw::SelfStart, kw::SelfEnd};
  std::initializer_list<ValueId> const overflows = {kw::Visible, kw::Hidden, kw::Clip, kw::Scroll, kw::Auto};
  std::initializer_list<ValueId> const text_aligns = {kw::Start,  kw::End,     kw::Left,       kw::Right,
                                                      kw::Center, kw::Justify, kw::MatchParent};

  // Content distribution keywords, space-evenly included; stretch and normal only for align-content.
  keywords(P::AlignContent,
           {kw::FlexStart, kw::FlexEnd, kw::Center, kw::SpaceBetween, kw::SpaceAround, kw::Stretch, kw::Start, kw::End,
            kw::SpaceEvenly, kw::Normal},
           kw::Stretch);
  keywords(
      P::JustifyContent,
      {kw::FlexStart, kw::FlexEnd, kw::Center, kw::SpaceBetween, kw::SpaceAround, kw::Start, kw::End, kw::SpaceEvenly},
      kw::FlexStart);
  keywords(P::AlignItems, self_alignment, kw::Stretch);
  // Repeats the self_alignment keywords with auto added in front; a change to that list belongs
  // here as well.
  keywords(P::AlignSelf,
           {kw::Auto, kw::Normal, kw::Stretch, kw::Baseline, kw::Center, kw::Start, kw::End, kw::FlexStart, kw::FlexEnd,
            kw::SelfStart, kw::SelfEnd},
           kw::Auto);
  keywords(P::AlignmentBaseline, alignment_baselines, kw::Baseline);
  keywords(P::DominantBaseline,
           {kw::Auto, kw::TextBottom, kw::Alphabetic, kw::Ideographic, kw::Middle, kw::Central, kw::Mathematical,
            kw::Hanging, kw::TextTop},
           kw::Auto);
  // The keywords for the shift are the same five that parse_vertical_align puts into its shift
  // slot, so the two places have to be kept in step.
  length(P::BaselineShift, kLen | kPct | kZero, {kw::Sub, kw::Super, kw::Top, kw::Center, kw::Bottom}, kZeroLength);
  keywords(P::BaselineSource, {kw::Auto, kw::First, kw::Last}, kw::Auto);

  // A transparent colour and no images. Both background and background-image use it, since they
  // share a parser and serializer and so the same record.
  Background const initial_background{color_of(kw::Transparent), {}};
  custom(P::Background, parse_background, serialize_background, initial_background);
  custom(P::BackgroundImage, parse_background, serialize_background, initial_background);
  color(P::BackgroundColor, kw::Transparent);
  custom(P::BackgroundSize, parse_background_size, serialize_background_size, BackgroundSize{{{auto_kw, auto_kw}}});

  // Medium width, no style and the current colour: the same initials that the width, style and
  // colour longhands get further down.
  BorderSide const initial_side{0, LP::keyword(kw::Medium), kw::None, color_of(kw::CurrentColor)};
  for (P id : {P::Border, P::BorderTop, P::BorderRight, P::BorderBottom, P::BorderLeft})
    custom(id, parse_border_side, serialize_border_side, initial_side);
  for (P id : {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor})
    color(id, kw::CurrentColor);
  // Also used for the initial text-decoration colour below.
  ColorValue const cc = color_of(kw::CurrentColor);
  custom(P::BorderColor, parse_border_color, serialize_border_color, BorderColor{cc, cc, cc, cc});
  custom(P::BorderStyle, parse_border_style, serialize_border_style, BorderStyle{});
  for (P id : {P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle})
    keywords(id,
             {kw::None, kw::Hidden, kw::Dotted, kw::Dashed, kw::Solid, kw::Double, kw::Groove, kw::Ridge, kw::Inset,
              kw::Outset},
             kw::None);
  // Serves the border widths and, later on, font-size, whose initial value is medium as well.
  LP const medium = LP::keyword(kw::Medium);
  custom(P::BorderWidth, parse_border_width, serialize_border_width, BorderWidth{medium, medium, medium, medium});
  // The parser is specific to border widths, but the serializer is the general length one, so the
  // value has to be a LengthPercentage.
  for (P id : {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth})
    custom(id, parse_side_width, serialize_length_percentage, medium);
  LP const zero_radius{kw::Length, 0, false, Unit::None};
  for (P id : {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius, P::BorderBottomLeftRadius})
    custom(id, parse_corner_radius, serialize_corner_radius, CornerRadius{zero_radius, zero_radius});
  // Each corner is set to the same pair the single-corner properties start with, so the shorthand
  // and its longhands begin equal.
  BorderRadius zero_radii;
  for (auto& corner : zero_radii.corners) corner = {zero_radius, zero_radius};
  custom(P::BorderRadius, parse_border_radius, serialize_border_radius, zero_radii);
  custom(P::BorderCollapse, parse_border_collapse, serialize_border_collapse, KeywordValue{0});

  // The offsets take auto and negative values; no kNonNeg is set.
  for (P id : {P::Top, P::Right, P::Bottom, P::Left, P::InsetBlockEnd, P::InsetBlockStart, P::InsetInlineEnd,
               P::InsetInlineStart})
    length(id, kLen | kPct | kZero, {kw::Auto}, auto_kw);
  custom(P::Inset, parse_inset, serialize_four_sides, FourSides{auto_kw, auto_kw, auto_kw, auto_kw});

  custom(P::BoxShadow, parse_box_shadow, serialize_box_shadow, BoxShadow{kw::None, {}});
  keywords(P::BoxSizing, {kw::ContentBox, kw::BorderBox}, kw::ContentBox);
  keywords(P::Clear, {kw::None, kw::Left, kw::Right, kw::Both, kw::InlineStart, kw::InlineEnd}, kw::None);
  // Black is looked up by name while the table is being built, where the other colour rows use a
  // kw constant.
  color(P::Color, keyword_by_name("black"));
  keywords(P::Direction, {kw::Ltr, kw::Rtl}, kw::Ltr);
  // One keyword is accepted, so a two-word value such as inline flow fails: parse_keywords takes
  // the first word and the leftover second word makes parse_property_value return false.
  keywords(P::Display,
           {kw::Block,
            kw::Inline,
            kw::InlineBlock,
            kw::Flex,
            kw::InlineFlex,
            kw::Grid,
            kw::InlineGrid,
            kw::None,
            kw::Table,
            kw::TableRowGroup,
            kw::TableHeaderGroup,
            kw::TableFooterGroup,
            kw::TableRow,
            kw::TableCell,
            kw::ListItem,
            kw::RunIn,
            kw::Flow,
            kw::FlowRoot,
            kw::Ruby,
            kw::Contents,
            kw::InlineTable,
            kw::TableColumn,
            kw::TableColumnGroup,
            kw::TableCaption,
            kw::RubyBase,
            kw::RubyText,
            kw::RubyBaseContainer,
            kw::RubyTextContainer},
           kw::Inline);

  custom(P::Flex, parse_flex, serialize_flex, FlexValue{});
  // Takes what width takes, plus the keyword content.
  length(P::FlexBasis, kLen | kPct | kZero, {kw::Auto, kw::Content, kw::MinContent, kw::MaxContent, kw::FitContent},
         auto_kw);
  keywords(P::FlexDirection, {kw::Row, kw::RowReverse, kw::Column, kw::ColumnReverse}, kw::Row);
  custom(P::FlexFlow, parse_flex_flow, serialize_flex_flow, FlexFlow{});
  // kNum already covers 0, so kZero is not needed. Lengths and percentages are refused.
  length(P::FlexGrow, kNum | kNonNeg, {}, LP::num(0));
  length(P::FlexShrink, kNum | kNonNeg, {}, LP::num(1));
  keywords(P::FlexWrap, {kw::Nowrap, kw::Wrap, kw::WrapReverse}, kw::Nowrap);
  keywords(P::Float, {kw::Left, kw::Right, kw::None, kw::InlineStart, kw::InlineEnd, kw::Start, kw::End}, kw::None);
  // Any integer, negative ones included, or one of the two keywords.
  length(P::FloatDefer, kNum | kInt, {kw::Last, kw::None}, none_kw);
  length(P::FloatOffset, kLen | kPct | kZero, {}, kZeroLength);
  keywords(P::FloatReference, {kw::Inline, kw::Column, kw::Region, kw::Page}, kw::Inline);

  custom(P::FontFamily, parse_font_family, serialize_font_family, std::monostate{});
  custom(P::Font, parse_font, serialize_font, std::monostate{});
  // These are the keywords that is_font_size_keyword accepts for the font shorthand. A new size
  // keyword has to be known in both places.
  length(P::FontSize, kLen | kPct | kZero,
         {kw::XxSmall, kw::XSmall, kw::Small, kw::Medium, kw::Large, kw::XLarge, kw::XxLarge, kw::XxxLarge, kw::Larger,
          kw::Smaller, kw::Math},
         medium);
  // Percentages or keywords; without kNum or kZero a bare number is refused, 0 included.
  length(P::FontStretch, kPct | kNonNeg,
         {kw::Normal, kw::UltraCondensed, kw::ExtraCondensed, kw::Condensed, kw::SemiCondensed, kw::SemiExpanded,
          kw::Expanded, kw::ExtraExpanded, kw::UltraExpanded},
         normal_kw);
  keywords(P::FontStyle, {kw::Normal, kw::Italic, kw::Oblique}, kw::Normal);
  custom(P::FontWeight, parse_font_weight, serialize_length_percentage, normal_kw);

  custom(P::Gap, parse_gap, serialize_gap, Gap{normal_kw, normal_kw});
  // The longhands hold a single LengthPercentage, whereas gap holds a Gap record with two.
  custom(P::RowGap, parse_gap_longhand, serialize_length_percentage, normal_kw);
  custom(P::ColumnGap, parse_gap_longhand, serialize_length_percentage, normal_kw);

  keywords(P::HangingPunctuation, {kw::None, kw::First, kw::Last, kw::ForceEnd, kw::AllowEnd}, kw::None);
  length(P::Width, kLen | kPct | kZero, sizes, auto_kw);
  length(P::Height, kLen | kPct | kZero, sizes, auto_kw);
  length(P::MinWidth, kLen | kPct | kZero, sizes, auto_kw);
  length(P::MinHeight, kLen | kPct | kZero, sizes, auto_kw);
  // The maximum sizes offer none where the other sizes offer auto, in the keyword list and as the
  // initial value.
  length(P::MaxWidth, kLen | kPct | kZero, max_sizes, none_kw);
  length(P::MaxHeight, kLen | kPct | kZero, max_sizes, none_kw);
  keywords(P::Hyphens, {kw::None, kw::Manual, kw::Auto}, kw::Manual);
  // Percentages are refused for both spacing properties because kPct is absent.
  length(P::LetterSpacing, kLen | kZero, {kw::Normal}, normal_kw);
  length(P::WordSpacing, kLen | kZero, {kw::Normal}, normal_kw);
  keywords(P::LineBreak, {kw::Auto, kw::Loose, kw::Normal, kw::Strict, kw::Anywhere}, kw::Auto);
  // kNum keeps a bare 1.5 as a number instead of turning it into a length, so a multiplier stays
  // distinguishable from 1.5px.
  length(P::LineHeight, kLen | kPct | kNum | kNonNeg, {kw::Normal}, normal_kw);

  custom(P::Margin, parse_margin, serialize_four_sides, FourSides{kZeroLength, kZeroLength, kZeroLength, kZeroLength});
  // Margins accept auto, which the padding rows below do not.
  for (P id : {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft})
    length(id, kLen | kPct | kZero, {kw::Auto}, kZeroLength);
  custom(P::Padding, parse_padding, serialize_four_sides,
         FourSides{kZeroLength, kZeroLength, kZeroLength, kZeroLength});
  for (P id : {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft})
    length(id, kLen | kPct | kZero, {}, kZeroLength);

  // There is no range check: 1.5 or -1 parses and is stored as given.
  length(P::Opacity, kNum | kPct, {}, LP::num(1));
  length(P::Order, kNum | kInt, {}, LP::num(0));
  // Shares serialize_keyword with the longhands below, so parse_overflow has to deliver a
  // KeywordValue.
  custom(P::Overflow, parse_overflow, serialize_keyword, KeywordValue{kw::Visible});
  for (P id : {P::OverflowBlock, P::OverflowInline, P::OverflowX, P::OverflowY}) keywords(id, overflows, kw::Visible);
  keywords(P::OverflowWrap, {kw::Normal, kw::BreakWord, kw::Anywhere}, kw::Normal);
  keywords(P::WordWrap, {kw::Normal, kw::BreakWord, kw::Anywhere}, kw::Normal);
  keywords(P::Position, {kw::Static, kw::Relative, kw::Absolute, kw::Sticky, kw::Fixed}, kw::Static);
  // The initial 8 is a number, not a length of 8px; both kinds can be stored.
  length(P::TabSize, kLen | kNum | kNonNeg, {}, LP::num(8));

  // The text_aligns keywords plus justify-all, which text-align takes and text-align-all does not.
  std::initializer_list<ValueId> const aligns_justify_all = {kw::Start,  kw::End,     kw::Left,        kw::Right,
                                                             kw::Center, kw::Justify, kw::MatchParent, kw::JustifyAll};
  keywords(P::TextAlign, aligns_justify_all, kw::Start);
  keywords(P::TextAlignAll, text_aligns, kw::Start);
  keywords(P::TextAlignLast,
           {kw::Auto, kw::Start, kw::End, kw::Left, kw::Right, kw::Center, kw::Justify, kw::MatchParent}, kw::Auto);
  keywords(P::TextCombineUpright, {kw::None, kw::All}, kw::None);
  // The line part keeps its default, the value read_decoration_line also stores for none.
  TextDecoration initial_decoration;
  initial_decoration.style = kw::Solid;
  initial_decoration.color = cc;
  custom(P::TextDecoration, parse_text_decoration, serialize_text_decoration, initial_decoration);
  color(P::TextDecorationColor, kw::CurrentColor);
  custom(P::TextDecorationLine, parse_text_decoration_line, serialize_text_decoration_line, TextDecorationLine{});
  keywords(P::TextDecorationStyle, {kw::Solid, kw::Double, kw::Dotted, kw::Dashed, kw::Wavy}, kw::Solid);
  length(P::TextIndent, kLen | kPct | kZero, {}, kZeroLength);
  keywords(P::TextJustify, {kw::Auto, kw::None, kw::InterWord, kw::InterCharacter}, kw::Auto);
  keywords(P::TextOrientation, {kw::Mixed, kw::Upright, kw::Sideways}, kw::Mixed);
  keywords(P::TextOverflow, {kw::Clip, kw::Ellipsis}, kw::Clip);
  keywords(P::TextTransform, {kw::None, kw::Capitalize, kw::Uppercase, kw::Lowercase, kw::FullWidth, kw::FullSizeKana},
           kw::None);
  keywords(P::UnicodeBidi, {kw::Normal, kw::Embed, kw::Isolate, kw::BidiOverride, kw::IsolateOverride, kw::Plaintext},
           kw::Normal);
  // Just the alignment slot is filled, so it serializes as baseline.
  VerticalAlign initial_va;
  initial_va.alignment = kw::Baseline;
  custom(P::VerticalAlign, parse_vertical_align, serialize_vertical_align, initial_va);
  keywords(P::Visibility, {kw::Visible, kw::Hidden, kw::Collapse}, kw::Visible);
  keywords(P::WhiteSpace, {kw::Normal, kw::Pre, kw::Nowrap, kw::PreWrap, kw::BreakSpaces, kw::PreLine}, kw::Normal);
  keywords(P::WordBreak, {kw::Normal, kw::KeepAll, kw::BreakAll, kw::BreakWord}, kw::Normal);
  keywords(P::WrapFlow, {kw::Auto, kw::Both, kw::Start, kw::End, kw::Minimum, kw::Maximum, kw::Clear}, kw::Auto);
  keywords(P::WrapThrough, {kw::Wrap, kw::None}, kw::Wrap);
  keywords(P::WritingMode, {kw::HorizontalTb, kw::VerticalRl, kw::VerticalLr, kw::SidewaysRl, kw::SidewaysLr},
           kw::HorizontalTb);
  // Negative integers are accepted, and auto is both the one extra keyword and the initial value.
  length(P::ZIndex, kNum | kInt, {kw::Auto}, auto_kw);

  // The marker constants share the KeywordValue id field with ordinary keyword ids. list-style
  // uses the same parser, so it takes a single list-style-type keyword.
  custom(P::ListStyleType, parse_list_style_type, serialize_list_style_type, KeywordValue{kMarkerDisc});
  custom(P::ListStyle, parse_list_style_type, serialize_list_style_type, KeywordValue{kMarkerDisc});
  custom(P::Content, parse_content, serialize_content, Content{});
  custom(P::Transform, parse_transform, serialize_transform, Transform{});
  custom(P::TransformOrigin, parse_transform_origin, serialize_transform_origin, TransformOrigin{});

  // The shorthand and the longhands all start from an Animation record and share one serializer;
  // they differ in the parser.
  custom(P::Animation, parse_animation, serialize_animation, Animation{});
  custom(P::AnimationName, parse_animation_name, serialize_animation, Animation{});
  custom(P::AnimationDuration, parse_animation_duration, serialize_animation, Animation{});
  custom(P::AnimationTimingFunction, parse_animation_timing_function, serialize_animation, Animation{});
  custom(P::AnimationDelay, parse_animation_delay, serialize_animation, Animation{});
  custom(P::AnimationIterationCount, parse_animation_iteration_count, serialize_animation, Animation{});
  custom(P::AnimationDirection, parse_animation_direction, serialize_animation, Animation{});
  custom(P::AnimationFillMode, parse_animation_fill_mode, serialize_animation, Animation{});
  custom(P::AnimationPlayState, parse_animation_play_state, serialize_animation, Animation{});
}

// Built on the first call, and C++ makes concurrent first calls wait for one construction. If the
// constructor throws, the static counts as not built and the next call tries again.
Table const& table() {
  static Table const t;
  return t;
}

// Looks at the whole value, not just its first token, and ignores letter case, so VAR( is found as
// well. Such a value cannot be parsed until the function has been replaced by its result.
bool mentions_unresolved_function(std::span<ValueToken const> tokens) {
  for (ValueToken const& t : tokens)
    if (t.kind == ValueToken::Function && (ascii_iequals(t.text, "var") || ascii_iequals(t.text, "calc"))) return true;
  return false;
}

}  // namespace

// Ids 0 and 1 have no table row. The other functions here call this before indexing, so it also
// serves as their bounds check.
bool has_value_parser(PropertyId id) { return uint16_t(id) >= 2 && uint16_t(id) < kPropertyCount; }

// True for order, z-index and float-defer, the rows that combine kNum with kInt.
bool takes_integer(PropertyId id) {
  if (!has_value_parser(id)) return false;
  PropertyEntry const& entry = table().entries[size_t(id)];
  return entry.grammar == Grammar::Length && (entry.flags & kInt) && (entry.flags & kNum);
}

// The return value decides whether out may be used: a parser can fill it before the check for
// leftover tokens fails. For block inline given to display, out already holds block when false is
// returned.
bool parse_property_value(PropertyId id, std::span<ValueToken const> tokens, PropertyValue& out) {
  // The id is tested first because the row lookup below relies on it. Empty values stop here, so
  // the parsers start with at least one token.
  if (!has_value_parser(id) || tokens.empty() || mentions_unresolved_function(tokens)) return false;
  PropertyEntry const& entry = table().entries[size_t(id)];
  TokenCursor c(tokens);
  bool ok = false;
  switch (entry.grammar) {
    case Grammar::Keywords: ok = parse_keywords(c, entry, out); break;
    case Grammar::Length: ok = parse_length(c, entry, out); break;
    case Grammar::Color:
    // The null test covers rows that were left at their defaults.
    case Grammar::Custom: ok = entry.parse && entry.parse(c, out); break;
  }
  // Parsers stop after what they understand; this is where trailing tokens turn into a failure.
  return ok && c.at_end();
}

std::string serialize_property_value(PropertyId id, PropertyValue const& value) {
  return detail::or_on_failure<std::string>(std::string(), [&]() -> std::string {
    // The text is collected in a local string, so a failure part of the way through gives the
    // empty fallback and not half a value.
    std::string out;
    if (!has_value_parser(id)) return out;
    PropertyEntry const& entry = table().entries[size_t(id)];
    // The value must hold the alternative this property's serializer expects; the ones for font
    // and text properties append nothing for a different one.
    if (entry.serialize) entry.serialize(out, value);
    return out;
  });
}

// The reference points into static storage, so it stays valid after the call and need not be
// copied. Ids without a row get an empty value.
PropertyValue const& initial_value(PropertyId id) {
  static PropertyValue const none;
  if (!has_value_parser(id)) return none;
  // The table is built on first use; without the memory for it there is no initial record.
  Table const* t = detail::or_on_failure<Table const*>(nullptr, [] { return &table(); });
  return t ? t->entries[size_t(id)].initial : none;
}

}  // namespace quorvex::css
