// The dispatch of apply_declaration and the properties of layout, box, flex, position, overflow,
// text and font. The painted properties are in paint_apply.cpp.
//
// Sections: 1 helpers, 2 box, 3 flex, 4 position and stacking, 5 text, 6 font, 7 dispatch.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/style/apply_rows.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {
namespace {

namespace kw = css::kw;
using apply::length_value;
using apply::with;
using css::LengthPercentage;
using css::PropertyId;
using css::PropertyValue;
using css::ValueId;

// ---------------------------------------------------------------------------------------------
// 1. Helpers.

ValueId keyword_of(PropertyValue const& value) {
  // Yields 0 when the value does not hold a keyword record, so callers can treat 0 as "no keyword"
  // without testing the record themselves.
  css::KeywordValue const* k = apply::record_of<css::KeywordValue>(value);
  return k ? k->id : 0;
}

// A slot with type 0 was not written in the declaration. The shorthand expansions rely on this to
// decide which side to copy.
bool given(LengthPercentage const& slot) { return slot.type != 0; }

bool is_one_of(ValueId id, std::initializer_list<ValueId> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The font size that em and percentages of the element's own size refer to (16 when unset).
double own_font_size(ComputedStyle const& s) { return s.font_size ? s.font_size : 16; }

// ---------------------------------------------------------------------------------------------
// 2. Box: margins, padding, sizes.

// Notes a percentage margin (or padding) of one side (0 top .. 3 left), which layout resolves, or
// clears the note for any other value. True when the value is a percentage; the px member then
// reads 0.
bool note_edge_percent(LengthPercentage const& v, ComputedStyle& s, bool margin, int side) {
  // A negative percentage counts for margins only. With -5%, a margin notes -500, while a padding
  // clears its bit and the function returns false.
  bool const percent = v.type == kw::Percentage && (margin || v.number >= 0);
  uint8_t const bit = uint8_t(1u << side);
  uint8_t sides = margin ? s.margin_percent_sides : s.padding_percent_sides;
  // Sets or clears only this side's bit. With sides 0b0101 and side 1, a percentage gives 0b0111,
  // and any other value leaves 0b0101.
  sides = uint8_t(percent ? (sides | bit) : (sides & ~bit));
  if (margin)
    s.margin_percent_sides = sides & 15;
  else
    s.padding_percent_sides = sides & 15;
  // The bit is already cleared at this point, so returning false also makes a later px value
  // replace an earlier percentage on the same side.
  if (!percent) return false;
  // Percentages are kept in hundredths so that fractions survive in an integer: 12.5% becomes
  // 1250. An int16_t cannot hold more than 327.67%.
  int16_t const hundredths = round_saturate<int16_t>(v.number * 100);
  if (margin)
    s.margin_percent[side] = hundredths;
  else
    s.padding_percent[side] = hundredths;
  // The rows are indexed by `margin` (0 padding, 1 margin) and the columns by side, in the same
  // top, right, bottom, left order as the bits. Both orders must change together.
  int16_t* members[2][4] = {{&s.padding_top, &s.padding_right, &s.padding_bottom, &s.padding_left},
                            {&s.margin_top, &s.margin_right, &s.margin_bottom, &s.margin_left}};
  *members[margin ? 1 : 0][side] = 0;
  // True tells the caller that the px member has been dealt with, so it must not store a length
  // over the zero.
  return true;
}

// The slots of a one-to-four value in side order, as CSS expands them.
std::array<LengthPercentage const*, 4> expanded_slots(css::FourSides const& v) {
  // The right slot is settled first because a missing left copies the right as resolved, not as
  // written. In a one-value shorthand, left therefore reaches top through right.
  LengthPercentage const* right = given(v.right) ? &v.right : &v.top;
  return {&v.top, right, given(v.bottom) ? &v.bottom : &v.top, given(v.left) ? &v.left : right};
}

// Four slots expanded as CSS expands one to four values, each through the length value: a slot
// that fails takes the side it would copy when absent (top 0, right top, bottom top, left right).
std::array<int32_t, 4> expanded_lengths(css::FourSides const& v, ApplyContext const& c) {
  int32_t top = 0, right = 0, bottom = 0, left = 0;
  // The order matters, since right and bottom fall back on the finished top and left on the
  // finished right. "4px 8px" gives 4, 8, 4, 8.
  if (!length_value(c, v.top, top)) top = 0;
  if (!length_value(c, v.right, right)) right = top;
  if (!length_value(c, v.bottom, bottom)) bottom = top;
  if (!length_value(c, v.left, left)) left = right;
  return {top, right, bottom, left};
}

void apply_margin(css::FourSides const& v, ComputedStyle& s, ApplyContext const& c) {
  std::array<int32_t, 4> px = expanded_lengths(v, c);
  s.margin_top = saturate<int16_t>(px[0]);
  s.margin_right = saturate<int16_t>(px[1]);
  s.margin_bottom = saturate<int16_t>(px[2]);
  s.margin_left = saturate<int16_t>(px[3]);
  // The kinds are expanded by the same copying rule as the lengths, so "0 auto" makes right auto
  // and left follows it, which centres a block.
  ValueId right_kind = given(v.right) ? v.right.type : v.top.type;
  ValueId left_kind = given(v.left) ? v.left.type : right_kind;
  // Both flags are assigned whatever the value is, so a shorthand made of lengths switches off an
  // auto left by an earlier margin-left or margin-right.
  s.margin_right_auto = right_kind == kw::Auto;
  s.margin_left_auto = left_kind == kw::Auto;
  std::array<LengthPercentage const*, 4> const slots = expanded_slots(v);
  // This has to follow the px stores, because noting a percentage zeroes the side's px member. The
  // call is also needed for sides that are not percentages, as it clears their old notes; its
  // result is not needed here.
  for (int side = 0; side < 4; ++side) note_edge_percent(*slots[size_t(side)], s, true, side);
}

// margin-left and margin-right: a length clears the side's auto flag, "auto" sets it and leaves
// the margin. The new flag, or -1 to leave it.
int apply_horizontal_margin(LengthPercentage const& v, int16_t& margin, ApplyContext const& c) {
  int32_t px = 0;
  // A length returns 0, so a px margin declared after "auto" takes the flag away again.
  if (length_value(c, v, px)) {
    margin = saturate<int16_t>(px);
    return 0;
  }
  // A keyword other than auto gives -1, and the caller then keeps both the margin and the flag
  // from earlier declarations.
  return v.type == kw::Auto ? 1 : -1;
}

// The length value into a 16-bit member.
void store_length(LengthPercentage const& v, int16_t& member, ApplyContext const& c) {
  int32_t px = 0;
  // When the value gives no length the member is left alone, so the result of an earlier
  // declaration stays in force.
  if (length_value(c, v, px)) member = saturate<int16_t>(px);
}

// The length value into a padding, which is never negative.
void store_padding(LengthPercentage const& v, int16_t& member, ApplyContext const& c) {
  int32_t px = 0;
  // A negative length is dropped rather than clamped to 0: "padding-top: -4px" after "padding-top:
  // 6px" leaves 6.
  if (length_value(c, v, px) && px >= 0) member = saturate<int16_t>(px);
}

void apply_padding(css::FourSides const& v, ComputedStyle& s, ApplyContext const& c) {
  // Negative sides are skipped one by one in the loop below. "-2px 5px" stores 5 for right and
  // left, while top and bottom keep what they had.
  std::array<int32_t, 4> px = expanded_lengths(v, c);
  int16_t* sides[] = {&s.padding_top, &s.padding_right, &s.padding_bottom, &s.padding_left};
  for (size_t i = 0; i < 4; ++i)
    if (px[i] >= 0) *sides[i] = saturate<int16_t>(px[i]);
  // As for margins, the percentage notes come after the px values, because a percentage side must
  // end with a px member of 0.
  std::array<LengthPercentage const*, 4> const slots = expanded_slots(v);
  for (int side = 0; side < 4; ++side) note_edge_percent(*slots[size_t(side)], s, false, side);
}

// A size: none, auto, min-content and max-content give the default; a percentage, where the
// property keeps one, goes to `percent_out` in hundredths (0..10000) and the member gets the
// default; a length of 0 or more is stored. `percent_out` is -1 unless a percentage was given.
void apply_size_value(LengthPercentage const& v, int32_t& member, int32_t fallback, int32_t* percent_out,
                      ApplyContext const& c) {
  // Resetting first means that "width: 50%" followed by "width: 80px" does not keep the old
  // percentage beside the new length.
  if (percent_out) *percent_out = -1;
  // The four keywords share one default, so the stored style does not tell min-content or
  // max-content from auto.
  if (is_one_of(v.type, {kw::None, kw::Auto, kw::MinContent, kw::MaxContent})) {
    member = fallback;
    return;
  }
  // The result is held to 0..10000 and truncated, not rounded: 33.339% gives 3333, 150% gives
  // 10000 and -5% gives 0. A property that passes no `percent_out` skips this branch and hands the
  // percentage to the length value.
  if (v.type == kw::Percentage && percent_out) {
    *percent_out = v.number < 0 ? 0 : v.number > 100 ? 10000 : truncate_saturate<int32_t>(v.number * 100);
    member = fallback;
    return;
  }
  int32_t px = 0;
  // Zero is accepted, which keeps "width: 0" apart from the default of -1.
  if (length_value(c, v, px) && px >= 0) member = px;
}

void apply_width(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  int32_t percent = -1;
  apply_size_value(v, s.width, -1, &percent, c);
  // The narrowing is lossless, since apply_size_value leaves either -1 or a value in 0..10000.
  s.width_percent = int16_t(percent);
}

void apply_height(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  int32_t percent = -1;
  apply_size_value(v, s.height, -1, &percent, c);
  // Height keeps whole percents only, so 50.5% arrives as 5050 and is stored as 50. The member is
  // unsigned and cannot hold -1, hence the separate constant for "no percentage".
  s.height_percent = percent >= 0 ? uint8_t(percent / 100) : ComputedStyle::kNoHeightPercent;
}

// A length, 0 included, also takes the automatic minimum away; auto gives it back.
void apply_min_height(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  int32_t px = 0;
  // The default here is 0, not the -1 of the other size limits, so min_height_set is what
  // separates a declared "min-height: 0" from auto.
  if (is_one_of(v.type, {kw::None, kw::Auto, kw::MinContent, kw::MaxContent})) {
    s.min_height = 0;
    s.min_height_set = 0;
  } else if (length_value(c, v, px) && px >= 0) {
    s.min_height = px;
    s.min_height_set = 1;
  }
}

// ---------------------------------------------------------------------------------------------
// 3. Flex layout.

int display_code(ValueId id) {
  using D = ComputedStyle::Display;
  // The result goes through the enumerators, so reordering Display does not disturb this table. A
  // keyword that is not listed gives -1 and leaves the current display in place.
  switch (id) {
    case kw::Block: return int(D::Block);
    case kw::Inline: return int(D::Inline);
    case kw::InlineBlock: return int(D::InlineBlock);
    case kw::Flex: return int(D::Flex);
    case kw::InlineFlex: return int(D::InlineFlex);
    case kw::Grid: return int(D::Grid);
    case kw::InlineGrid: return int(D::InlineGrid);
    case kw::None: return int(D::None);
    case kw::Table: return int(D::Table);
    case kw::TableRowGroup: return int(D::TableRowGroup);
    case kw::TableHeaderGroup: return int(D::TableHeaderGroup);
    case kw::TableFooterGroup: return int(D::TableFooterGroup);
    case kw::TableRow: return int(D::TableRow);
    case kw::TableCell: return int(D::TableCell);
    case kw::ListItem: return int(D::ListItem);
    default: return -1;
  }
}

int flex_direction_code(ValueId id) {
  // These numbers are cast straight to ComputedStyle::FlexDirection, so they must stay equal to
  // its enumerator values. The same holds for the other tables below that return plain numbers.
  switch (id) {
    case kw::Row: return 0;
    case kw::Column: return 1;
    case kw::RowReverse: return 2;
    case kw::ColumnReverse: return 3;
    default: return -1;
  }
}

int flex_wrap_code(ValueId id) {
  switch (id) {
    case kw::Nowrap: return 0;
    case kw::Wrap: return 1;
    case kw::WrapReverse: return 2;
    default: return -1;
  }
}

int justify_content_code(ValueId id) {
  switch (id) {
    // The writing-mode keywords start and end share the codes of flex-start and flex-end, so the
    // difference between them is gone after this point.
    case kw::FlexStart:
    case kw::Start: return 0;
    case kw::FlexEnd:
    case kw::End: return 1;
    case kw::Center: return 2;
    case kw::SpaceBetween: return 3;
    case kw::SpaceAround: return 4;
    case kw::SpaceEvenly: return 5;
    default: return -1;
  }
}

int align_items_code(ValueId id) {
  switch (id) {
    // align_self_code builds on these numbers by adding 1, so a change here also shifts the
    // AlignSelf codes.
    case kw::Stretch: return 0;
    case kw::FlexStart:
    case kw::Start: return 1;
    case kw::FlexEnd:
    case kw::End: return 2;
    case kw::Center: return 3;
    case kw::Baseline: return 4;
    default: return -1;
  }
}

int align_content_code(ValueId id) {
  switch (id) {
    // "normal" is folded into stretch, so both give code 0.
    case kw::Normal:
    case kw::Stretch: return 0;
    case kw::FlexStart:
    case kw::Start: return 1;
    case kw::FlexEnd:
    case kw::End: return 2;
    case kw::Center: return 3;
    case kw::SpaceBetween: return 4;
    case kw::SpaceAround: return 5;
    case kw::SpaceEvenly: return 6;
    default: return -1;
  }
}

int align_self_code(ValueId id) {
  // Code 0 is taken by auto, which align-items does not have, so the shared keywords move up by
  // one: center is 3 there and 4 here.
  if (id == kw::Auto) return 0;
  int items = align_items_code(id);
  // The -1 must be tested before adding 1, otherwise an unknown keyword would come out as 0 and be
  // stored as auto.
  return items < 0 ? -1 : items + 1;
}

// flex-grow and flex-shrink: the number rounded half up, clamped to 0..255.
// Flex factors keep their fractions (flex-grow: 0.5 takes half the share of 1).
void flex_factor(double number, float& out) { out = float(clamp_number(number, 0, 1e9)); }

void apply_flex_factor(LengthPercentage const& v, float& out) {
  // flex_factor clamps to 0..1e9 and does not round: 0.5 stays 0.5 and -2 becomes 0. A value that
  // is not a number leaves the factor unchanged.
  if (v.type == kw::Number) flex_factor(v.number, out);
}

void apply_flex_basis(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  if (is_one_of(v.type, {kw::Auto, kw::Content, kw::MinContent, kw::MaxContent})) {
    // The percentage and the px basis exclude each other, and -1 in either member means "not
    // given". With both at -1 the basis is automatic.
    s.flex_basis_percent = -1;
    s.flex_basis = -1;
    return;
  }
  if (v.type == kw::Percentage) {
    // Clamping comes before the rounding, so the result stays in 0..100 and fits int8_t. 33.5
    // becomes 34, 33.4 becomes 33 and 250 becomes 100.
    s.flex_basis_percent = int8_t(std::trunc(clamp_number(v.number, 0, 100) + 0.5));
    s.flex_basis = -1;
    return;
  }
  // Cleared before the length is read, so a px basis after "flex-basis: 50%" is not left with a
  // percentage beside it.
  s.flex_basis_percent = -1;
  int32_t px = 0;
  if (length_value(c, v, px) && px >= 0) s.flex_basis = saturate<int16_t>(px);
}

void apply_flex(css::FlexValue const& v, ComputedStyle& s, ApplyContext const& c) {
  if (v.type == kw::None) {
    s.flex_grow = 0;
    s.flex_shrink = 0;
    s.flex_basis = -1;
    return;
  }
  // Leaves grow, shrink and basis as they are, because such a record carries no usable parts.
  if (v.type != 0) return;  // a CSS-wide keyword
  // Both factors are written unconditionally, so the shorthand overrides earlier flex-grow and
  // flex-shrink declarations.
  flex_factor(v.grow.value, s.flex_grow);
  flex_factor(v.shrink.value, s.flex_shrink);
  apply_flex_basis(v.basis, s, c);
}

void apply_gap(css::Gap const& v, ComputedStyle& s, ApplyContext const& c) {
  int32_t px = 0;
  // Row and column are stored independently, so a part that gives no length keeps its earlier gap
  // while the other still changes.
  if (length_value(c, v.row, px)) s.row_gap = saturate<int16_t>(px);
  if (length_value(c, v.column, px)) s.column_gap = saturate<int16_t>(px);
}

// ---------------------------------------------------------------------------------------------
// 4. Position, float, visibility, overflow, stacking.

int position_code(ValueId id) {
  switch (id) {
    case kw::Static: return 0;
    case kw::Relative:
    // Sticky is treated as relative from here on, because both get code 1.
    case kw::Sticky: return 1;
    case kw::Absolute: return 2;
    case kw::Fixed: return 3;
    default: return -1;
  }
}

int float_code(ValueId id) {
  // The logical sides are mapped as in left-to-right text: inline-start and start are always left,
  // whatever the element's direction.
  if (is_one_of(id, {kw::Left, kw::InlineStart, kw::Start})) return 1;
  if (is_one_of(id, {kw::Right, kw::InlineEnd, kw::End})) return 2;
  // Unlike the other tables this one has no -1. A keyword that is not listed, or no keyword at
  // all, resets the member to code 0.
  return 0;
}

int clear_code(ValueId id) {
  // Only "both" is special to clear. The remaining keywords share the numbers of float, so the
  // codes for left and right must agree in the two enums.
  if (id == kw::Both) return 3;
  return float_code(id);
}

int visibility_code(ValueId id) {
  switch (id) {
    case kw::Visible: return 0;
    case kw::Hidden: return 1;
    case kw::Collapse: return 2;
    default: return -1;
  }
}

int overflow_code(ValueId id) {
  // Visible must stay apart from the other four, and clip from hidden, so each keyword has its own
  // code; an unlisted one gives -1.
  switch (id) {
    case kw::Visible: return 0;
    case kw::Hidden: return 1;
    case kw::Clip: return 2;
    case kw::Scroll: return 3;
    case kw::Auto: return 4;
    default: return -1;
  }
}

// One inset side (0 top, 1 right, 2 bottom, 3 left): initial, unset, revert and auto clear it;
// a percentage is kept in hundredths; a length is kept in px. Other values leave it.
void apply_inset_side(LengthPercentage const& v, int side, ComputedStyle& s, ApplyContext const& c) {
  // The array follows the side numbers, and the same number selects the side's bit in inset_set
  // and inset_percent.
  int16_t* insets[] = {&s.inset_top, &s.inset_right, &s.inset_bottom, &s.inset_left};
  auto const bit = uint8_t(1u << side);
  if (is_one_of(v.type, {kw::Initial, kw::Unset, kw::Revert, kw::Auto})) {
    *insets[side] = 0;
    // A stored 0 alone is ambiguous, so the bit decides: "top: 0" leaves 0 with the bit set, "top:
    // auto" leaves 0 with it clear.
    s.inset_set = s.inset_set & ~bit;
    s.inset_percent = s.inset_percent & ~bit;
    return;
  }
  // A percentage may be negative here: -50% is kept as -5000 with both bits set.
  if (v.type == kw::Percentage) {
    *insets[side] = round_saturate<int16_t>(v.number * 100);
    s.inset_set = s.inset_set | bit;
    s.inset_percent = s.inset_percent | bit;
    return;
  }
  int32_t px = 0;
  // Returns before touching any of the three members, so value, set bit and percent bit always
  // describe the same declaration.
  if (!length_value(c, v, px)) return;
  *insets[side] = saturate<int16_t>(px);
  s.inset_set = s.inset_set | bit;
  // Without this, "top: 10px" after "top: 50%" would still be marked as a percentage, and its 10
  // would be read as 0.1%.
  s.inset_percent = s.inset_percent & ~bit;
}

void apply_inset(css::FourSides const& v, ComputedStyle& s, ApplyContext const& c) {
  // The sides are expanded before they are applied, so each one goes through the full rules,
  // keywords included. "0 auto" sets top and bottom to 0 and clears right and left.
  LengthPercentage const& right = given(v.right) ? v.right : v.top;
  LengthPercentage const& bottom = given(v.bottom) ? v.bottom : v.top;
  LengthPercentage const& left = given(v.left) ? v.left : right;
  apply_inset_side(v.top, 0, s, c);
  apply_inset_side(right, 1, s, c);
  apply_inset_side(bottom, 2, s, c);
  apply_inset_side(left, 3, s, c);
}

// An integer; any other value (auto included) is 0 and counts as auto.
void apply_z_index(LengthPercentage const& v, ComputedStyle& s) {
  // A number flagged as fractional is not an integer in CSS, so it falls back to auto just as a
  // keyword does.
  bool integer = v.type == kw::Number && !v.is_float;
  s.z_index = integer ? saturate_whole<int32_t>(v.number) : 0;
  // The flag is needed because auto also stores 0: "z-index: 0" gives 0 with the flag off, and
  // "z-index: auto" gives 0 with it on.
  s.z_index_auto = !integer;
}

// ---------------------------------------------------------------------------------------------
// 5. Text.

int text_align_code(ValueId id) {
  // Start and end are resolved as in left-to-right text, sharing the codes of left and right.
  if (is_one_of(id, {kw::Start, kw::Left})) return 0;
  if (id == kw::Center) return 1;
  if (is_one_of(id, {kw::End, kw::Right})) return 2;
  if (is_one_of(id, {kw::Justify, kw::JustifyAll})) return 3;
  return -1;
}

int text_transform_code(ValueId id) {
  switch (id) {
    case kw::None: return 0;
    case kw::Uppercase: return 1;
    case kw::Lowercase: return 2;
    case kw::Capitalize: return 3;
    default: return -1;
  }
}

int white_space_code(ValueId id) {
  switch (id) {
    case kw::Normal: return 0;
    case kw::Pre: return 1;
    case kw::Nowrap: return 2;
    case kw::PreWrap: return 3;
    case kw::PreLine: return 4;
    default: return -1;
  }
}

int list_style_code(ValueId id) {
  switch (id) {
    case css::kMarkerDisc:
    // The three CSS-wide keywords give the initial marker, disc. Inherit is not listed, so it
    // yields -1 and the style keeps the marker it already has.
    case kw::Initial:
    case kw::Unset:
    case kw::Revert: return 0;
    case css::kMarkerCircle: return 1;
    case css::kMarkerSquare: return 2;
    case css::kMarkerDecimal: return 3;
    case kw::None: return 4;
    default: return -1;
  }
}

// "normal" 0; a length in hundredths of a px.
void apply_letter_spacing(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  // Any unitless number ends as 0, which covers the common "letter-spacing: 0".
  if (v.type == kw::Normal || v.type == kw::Number) {
    s.letter_spacing = 0;
    return;
  }
  if (v.type != kw::Length) return;
  // The conversion is called directly instead of through length_value because the fraction of a px
  // is needed: 0.5px is stored as 50. The clamp holds the result within 327.67px either way.
  CssConversionContext const& l = c.lengths;
  double px = 0;
  if (css_length_to_px(v.unit, px, l.flags, v.number, l.em_base, l.viewport_width, l.viewport_height))
    s.letter_spacing = int16_t(std::clamp(round_saturate<int32_t>(px * 100), -32767, 32767));
}

void apply_text_indent(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  if (is_one_of(v.type, {kw::Initial, kw::Unset, kw::Revert})) {
    s.text_indent = 0;
    // The flag gives text_indent its unit, so every branch that writes the value writes the flag
    // too.
    s.text_indent_percent = 0;
  } else if (v.type == kw::Percentage) {
    // Hundredths of a percent: 12.5% is stored as 1250, which without the flag would mean 1250px.
    s.text_indent = round_saturate<int16_t>(v.number * 100);
    s.text_indent_percent = 1;
  } else if (int32_t px = 0; length_value(c, v, px)) {
    s.text_indent = saturate<int16_t>(px);
    s.text_indent_percent = 0;
  }
}

// The value's keyword parts first, then its shift: top 2, bottom 3, center 1.
void apply_vertical_align(css::VerticalAlign const& v, ComputedStyle& s) {
  // A non-zero type means the whole value is a single keyword, and the separate parts are not
  // looked at.
  if (v.type != 0) {
    apply_vertical_align_keyword(s, v.type);
    return;
  }
  // Applied before the shift, so where both parts are present a shift of top, bottom or center has
  // the last word on vertical_align.
  if (v.alignment) apply_vertical_align_keyword(s, v.alignment);
  using V = ComputedStyle::VerticalAlign;
  switch (v.shift.type) {
    case kw::Top: s.vertical_align = V::Top; break;
    case kw::Bottom: s.vertical_align = V::Bottom; break;
    case kw::Center: s.vertical_align = V::Middle; break;
    default: break;
  }
}

void apply_decoration_color(css::ColorValue const& v, ResolvedStyle& style) {
  // The colour is resolved into a local, so a value that gives no colour leaves the earlier one in
  // place.
  uint32_t rgba = 0;
  if (apply::colour_part(v, style, rgba)) style.animated.text_decoration_color = rgba;
}

void apply_text_decoration(css::TextDecoration const& v, ResolvedStyle& style) {
  if (v.type != 0) return;  // a CSS-wide keyword
  // The lines belong to the computed part of the style and the colour to the animated part, which
  // is why this function takes the whole ResolvedStyle.
  apply_text_decoration_lines(v.line, style.computed);
  apply_decoration_color(v.color, style);
}

// ---------------------------------------------------------------------------------------------
// 6. Font.

void apply_font_size(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  // Only lengths are handled. Keywords and percentages leave font_size as it was.
  if (v.type != kw::Length) return;
  CssConversionContext const& l = c.lengths;
  int32_t px = 0;
  // A result of 0 is not stored, and own_font_size would read a 0 as "unset" and use 16.
  if (css_length_to_px_rounded(v.unit, px, l.flags, v.number, l.em_base, l.viewport_width, l.viewport_height) && px > 0)
    s.font_size = saturate<uint16_t>(px);
}

// bolder and lighter step from the inherited weight by the table of CSS Fonts.
uint16_t bolder_than(uint16_t w) { return w < 350 ? 400 : w < 550 ? 700 : w < 900 ? 900 : w; }
// For example 400 becomes 100, 600 becomes 400 and 800 becomes 700. Weights below 100 stay as they
// are, since there is nothing lighter to step to.
uint16_t lighter_than(uint16_t w) { return w < 100 ? w : w < 550 ? 100 : w < 750 ? 400 : 700; }

void apply_font_weight(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  // Stepping from the parent keeps bolder from building on an earlier font-weight of the same
  // element: with a parent at 400, "bold" then "bolder" gives 700, not 900. Only an element
  // without a parent steps from its own weight.
  uint16_t inherited = c.parent ? c.parent->computed.font_weight : s.font_weight;
  switch (v.type) {
    case kw::Number: {
      // Adding 0.5 before truncating rounds half up, so 449.5 becomes 450. What ends at 0 or below
      // is ignored, and the upper limit is 999.
      int32_t w = truncate_saturate<int32_t>(v.number + 0.5);
      if (w > 0) s.font_weight = uint16_t(std::min(w, 999));
      break;
    }
    case kw::Normal: s.font_weight = 400; break;
    case kw::Bold: s.font_weight = 700; break;
    // For example 300 becomes 400, 400 becomes 700 and 700 becomes 900. From 900 upwards the
    // weight does not change.
    case kw::Bolder: s.font_weight = bolder_than(inherited); break;
    case kw::Lighter: s.font_weight = lighter_than(inherited); break;
    default: break;
  }
}

int font_style_code(ValueId id) {
  switch (id) {
    case kw::Normal: return 0;
    case kw::Italic: return 1;
    case kw::Oblique: return 2;
    default: return -1;
  }
}

void apply_font_style(ValueId id, ComputedStyle& s) {
  // An unlisted keyword gives -1 and leaves the style alone, so the shorthand can call this
  // whatever its style part holds.
  if (int code = font_style_code(id); code >= 0) s.font_style = ComputedStyle::FontStyle(code);
}

// 0 normal; a number in hundredths of the font size; a length, and a percentage (a length of the
// element's own font size, as CSS computes it, so children inherit the length) as minus px. What
// comes to zero is a line height of zero, not normal.
void apply_line_height(LengthPercentage const& v, ComputedStyle& s, ApplyContext const& c) {
  // The sign carries the unit: 20px is stored as -20, while 150 means 1.5 times the font size.
  // Since 0 is taken by normal, a zero height needs its own constant. The cap at 32767 keeps the
  // negated value inside int16_t, and negative heights are ignored.
  auto store_px = [&](int32_t px) {
    if (px >= 0) s.line_height = px == 0 ? ComputedStyle::kZeroLineHeight : int16_t(-std::min(px, 32767));
  };
  CssConversionContext const& l = c.lengths;
  switch (v.type) {
    case kw::Normal: s.line_height = 0; break;
    case kw::Number: {
      // Truncated to hundredths, so 1.5 gives 150 and 1.999 gives 199. Something as small as 0.004
      // comes to 0 and is stored as the zero constant, not as normal.
      int16_t const hundredths = int16_t(clamp_number(std::trunc(v.number * 100), 0, 32760));
      s.line_height = hundredths == 0 ? ComputedStyle::kZeroLineHeight : hundredths;
      break;
    }
    // Uses the font size as it stands now, so font-size must be applied before a percentage line
    // height. At 20px, 150% gives 30 and is stored as -30.
    case kw::Percentage: store_px(round_saturate<int32_t>(own_font_size(s) * v.number / 100)); break;
    case kw::Length: {
      int32_t px = 0;
      if (css_length_to_px_rounded(v.unit, px, l.flags, v.number, l.em_base, l.viewport_width, l.viewport_height))
        store_px(px);
      break;
    }
    default: break;
  }
}

void apply_font_shorthand(css::Font const& v, ComputedStyle& s, ApplyContext const& c) {
  // Font properties inherit, so unset means the same as inherit here.
  if (v.type == kw::Inherit || v.type == kw::Unset) {
    // Without a parent there is nothing to copy, and the style keeps its current font members.
    if (!c.parent) return;
    ComputedStyle const& p = c.parent->computed;
    s.line_height = p.line_height;
    s.font_weight = p.font_weight;
    s.font_style = p.font_style;
    s.font_family = p.font_family;
    // The size is written only when the context asks for it, in every branch of this function. The
    // other font members do not depend on that switch.
    if (c.set_font_size) s.font_size = p.font_size;
    return;
  }
  if (v.type == kw::Initial) {
    if (c.set_font_size) s.font_size = 16;
    s.font_style = ComputedStyle::FontStyle::Normal;
    // 400 is the weight of normal, and the 0 given to line_height below is its code for normal.
    s.font_weight = 400;
    s.line_height = 0;
    s.font_family = 0;
    return;
  }
  if (v.type != 0) return;
  // The size has to come before the line height, which reads it for percentages: "20px/150%" must
  // give 30px, not 150% of the previous size.
  if (c.set_font_size && v.size_kind == kw::Length) apply_font_size(v.size, s, c);
  apply_line_height(v.line_height, s, c);
  apply_font_weight(v.weight, s, c);
  apply_font_style(v.style, s);
}

// ---------------------------------------------------------------------------------------------
// 7. Dispatch.

// Stores the code of a keyword value when the property's table lists it.
template <class Enum, class Set>
void keyword_member(PropertyValue const& value, int (*code_of)(ValueId), Set set) {
  // A keyword missing from the table, or a value that is no keyword, yields a negative code, and
  // the member is not set. This makes -1 the "leave it" answer of every table passed in.
  if (int code = code_of(keyword_of(value)); code >= 0) set(Enum(code));
}

// The result says whether the property belongs to this group, not whether the value was accepted.
// A property listed here with an unusable value still returns true, so no later group sees it.
bool apply_box_property(PropertyId id, PropertyValue const& value, ComputedStyle& s, ApplyContext const& c) {
  using LP = LengthPercentage;
  switch (id) {
    case PropertyId::Margin: with<css::FourSides>(value, [&](auto const& v) { apply_margin(v, s, c); }); break;
    case PropertyId::MarginTop:
      with<LP>(value, [&](LP const& v) {
        // note_edge_percent has to run for every value, because it also erases an older
        // percentage. The length is stored only when it reports none.
        if (!note_edge_percent(v, s, true, 0)) store_length(v, s.margin_top, c);
      });
      break;
    case PropertyId::MarginBottom:
      with<LP>(value, [&](LP const& v) {
        if (!note_edge_percent(v, s, true, 2)) store_length(v, s.margin_bottom, c);
      });
      break;
    case PropertyId::MarginLeft:
      with<LP>(value, [&](LP const& v) {
        // A percentage is a definite margin, so it clears auto as a length does. Only when there
        // is none does the horizontal rule decide about the flag, with -1 leaving it untouched.
        if (note_edge_percent(v, s, true, 3))
          s.margin_left_auto = 0;
        else if (int a = apply_horizontal_margin(v, s.margin_left, c); a >= 0)
          s.margin_left_auto = a;
      });
      break;
    case PropertyId::MarginRight:
      with<LP>(value, [&](LP const& v) {
        // Side 1 is the right edge. The steps match those of margin-left.
        if (note_edge_percent(v, s, true, 1))
          s.margin_right_auto = 0;
        else if (int a = apply_horizontal_margin(v, s.margin_right, c); a >= 0)
          s.margin_right_auto = a;
      });
      break;
    case PropertyId::Padding: with<css::FourSides>(value, [&](auto const& v) { apply_padding(v, s, c); }); break;
    case PropertyId::PaddingTop:
      with<LP>(value, [&](LP const& v) {
        // Paddings go through store_padding, which drops negative lengths, where margins use
        // store_length and keep them.
        if (!note_edge_percent(v, s, false, 0)) store_padding(v, s.padding_top, c);
      });
      break;
    case PropertyId::PaddingRight:
      with<LP>(value, [&](LP const& v) {
        if (!note_edge_percent(v, s, false, 1)) store_padding(v, s.padding_right, c);
      });
      break;
    case PropertyId::PaddingBottom:
      with<LP>(value, [&](LP const& v) {
        if (!note_edge_percent(v, s, false, 2)) store_padding(v, s.padding_bottom, c);
      });
      break;
    case PropertyId::PaddingLeft:
      with<LP>(value, [&](LP const& v) {
        if (!note_edge_percent(v, s, false, 3)) store_padding(v, s.padding_left, c);
      });
      break;
    case PropertyId::Width: with<LP>(value, [&](LP const& v) { apply_width(v, s, c); }); break;
    case PropertyId::Height: with<LP>(value, [&](LP const& v) { apply_height(v, s, c); }); break;
    case PropertyId::MinWidth:
      // The null argument says that no percentage is kept for this property. The default of -1
      // stands for "no limit given".
      with<LP>(value, [&](LP const& v) { apply_size_value(v, s.min_width, -1, nullptr, c); });
      break;
    case PropertyId::MaxWidth:
      with<LP>(value, [&](LP const& v) { apply_size_value(v, s.max_width, -1, nullptr, c); });
      break;
    case PropertyId::MinHeight: with<LP>(value, [&](LP const& v) { apply_min_height(v, s, c); }); break;
    case PropertyId::MaxHeight:
      with<LP>(value, [&](LP const& v) { apply_size_value(v, s.max_height, -1, nullptr, c); });
      break;
    case PropertyId::BoxSizing:
      // Only the two real keywords change the flag, so any other value cannot switch border-box
      // off by accident.
      if (ValueId k = keyword_of(value); k == kw::BorderBox || k == kw::ContentBox) s.border_box = k == kw::BorderBox;
      break;
    default: return false;
  }
  return true;
}

bool apply_layout_property(PropertyId id, PropertyValue const& value, ComputedStyle& s, ApplyContext const& c) {
  using C = ComputedStyle;
  using LP = LengthPercentage;
  switch (id) {
    case PropertyId::Display: keyword_member<C::Display>(value, display_code, [&](auto v) { s.display = v; }); break;
    case PropertyId::FlexDirection:
      keyword_member<C::FlexDirection>(value, flex_direction_code, [&](auto v) { s.flex_direction = v; });
      break;
    case PropertyId::FlexWrap:
      keyword_member<C::FlexWrap>(value, flex_wrap_code, [&](auto v) { s.flex_wrap = v; });
      break;
    case PropertyId::FlexFlow:  // the shorthand of the two above
      with<css::FlexFlow>(value, [&](auto const& v) {
        // A CSS-wide keyword leaves both members as they are.
        if (v.type != 0) return;
        // The two halves are tested separately, so one that is missing or unknown does not stop
        // the other from being stored.
        if (int code = flex_direction_code(v.direction); code >= 0) s.flex_direction = C::FlexDirection(code);
        if (int code = flex_wrap_code(v.wrap); code >= 0) s.flex_wrap = C::FlexWrap(code);
      });
      break;
    case PropertyId::FlexGrow: with<LP>(value, [&](LP const& v) { apply_flex_factor(v, s.flex_grow); }); break;
    case PropertyId::FlexShrink: with<LP>(value, [&](LP const& v) { apply_flex_factor(v, s.flex_shrink); }); break;
    case PropertyId::FlexBasis: with<LP>(value, [&](LP const& v) { apply_flex_basis(v, s, c); }); break;
    case PropertyId::Flex: with<css::FlexValue>(value, [&](auto const& v) { apply_flex(v, s, c); }); break;
    case PropertyId::JustifyContent:
      keyword_member<C::JustifyContent>(value, justify_content_code, [&](auto v) { s.justify_content = v; });
      break;
    case PropertyId::AlignItems:
      keyword_member<C::AlignItems>(value, align_items_code, [&](auto v) { s.align_items = v; });
      break;
    case PropertyId::AlignContent:
      keyword_member<C::AlignContent>(value, align_content_code, [&](auto v) { s.align_content = v; });
      break;
    case PropertyId::AlignSelf:
      keyword_member<C::AlignSelf>(value, align_self_code, [&](auto v) { s.align_self = v; });
      break;
    case PropertyId::Gap: with<css::Gap>(value, [&](auto const& v) { apply_gap(v, s, c); }); break;
    case PropertyId::RowGap: with<LP>(value, [&](LP const& v) { store_length(v, s.row_gap, c); }); break;
    case PropertyId::ColumnGap: with<LP>(value, [&](LP const& v) { store_length(v, s.column_gap, c); }); break;
    case PropertyId::Position:
      keyword_member<C::Position>(value, position_code, [&](auto v) { s.position = v; });
      break;
    case PropertyId::Top: with<LP>(value, [&](LP const& v) { apply_inset_side(v, 0, s, c); }); break;
    case PropertyId::Right: with<LP>(value, [&](LP const& v) { apply_inset_side(v, 1, s, c); }); break;
    case PropertyId::Bottom: with<LP>(value, [&](LP const& v) { apply_inset_side(v, 2, s, c); }); break;
    case PropertyId::Left: with<LP>(value, [&](LP const& v) { apply_inset_side(v, 3, s, c); }); break;
    case PropertyId::Inset: with<css::FourSides>(value, [&](auto const& v) { apply_inset(v, s, c); }); break;
    // Assigned without a check, because float_code has no "leave it" answer: an unknown keyword
    // resets the float. Clear works the same way.
    case PropertyId::Float: s.float_side = C::FloatSide(float_code(keyword_of(value))); break;
    case PropertyId::Clear: s.clear = C::Clear(clear_code(keyword_of(value))); break;
    case PropertyId::Visibility:
      keyword_member<C::Visibility>(value, visibility_code, [&](auto v) { s.visibility = v; });
      break;
    case PropertyId::Overflow:
    // Both properties write the one overflow member, so whichever is applied last wins.
    case PropertyId::OverflowY:
      keyword_member<C::Overflow>(value, overflow_code, [&](auto v) { s.overflow = v; });
      break;
    case PropertyId::ZIndex: with<LP>(value, [&](LP const& v) { apply_z_index(v, s); }); break;
    default: return false;
  }
  return true;
}

bool apply_text_property(PropertyId id, PropertyValue const& value, ResolvedStyle& style, ApplyContext const& c) {
  using C = ComputedStyle;
  using LP = LengthPercentage;
  // The whole style is passed in because colours live in style.animated, while the rest of this
  // group writes to the computed part.
  ComputedStyle& s = style.computed;
  switch (id) {
    case PropertyId::Color:
      with<css::ColorValue>(value, [&](auto const& v) { css_color_value(&v, style.animated.color); });
      break;
    case PropertyId::FontSize: with<LP>(value, [&](LP const& v) { apply_font_size(v, s, c); }); break;
    case PropertyId::FontWeight: with<LP>(value, [&](LP const& v) { apply_font_weight(v, s, c); }); break;
    case PropertyId::FontStyle: apply_font_style(keyword_of(value), s); break;
    case PropertyId::Font: with<css::Font>(value, [&](auto const& v) { apply_font_shorthand(v, s, c); }); break;
    case PropertyId::LineHeight: with<LP>(value, [&](LP const& v) { apply_line_height(v, s, c); }); break;
    case PropertyId::LetterSpacing: with<LP>(value, [&](LP const& v) { apply_letter_spacing(v, s, c); }); break;
    case PropertyId::TextIndent: with<LP>(value, [&](LP const& v) { apply_text_indent(v, s, c); }); break;
    case PropertyId::TextAlign:
      keyword_member<C::TextAlign>(value, text_align_code, [&](auto v) { s.text_align = v; });
      break;
    case PropertyId::TextTransform:
      keyword_member<C::TextTransform>(value, text_transform_code, [&](auto v) { s.text_transform = v; });
      break;
    case PropertyId::WhiteSpace:
      keyword_member<C::WhiteSpace>(value, white_space_code, [&](auto v) { s.white_space = v; });
      break;
    case PropertyId::VerticalAlign:
      with<css::VerticalAlign>(value, [&](auto const& v) { apply_vertical_align(v, s); });
      break;
    case PropertyId::TextDecorationLine:
      with<css::TextDecorationLine>(value, [&](auto const& v) { apply_text_decoration_lines(v, s); });
      break;
    case PropertyId::TextDecoration:
      with<css::TextDecoration>(value, [&](auto const& v) { apply_text_decoration(v, style); });
      break;
    case PropertyId::TextDecorationColor:
      with<css::ColorValue>(value, [&](auto const& v) { apply_decoration_color(v, style); });
      break;
    case PropertyId::ListStyleType:
    // The shorthand shares the keyword path, so it takes effect when its value is a single listed
    // keyword.
    case PropertyId::ListStyle:
      keyword_member<C::ListStyle>(value, list_style_code, [&](auto v) { s.list_style = v; });
      break;
    default: return false;
  }
  return true;
}

}  // namespace

void apply_declaration(css::PropertyId id, css::PropertyValue const& value, ResolvedStyle& style,
                       ApplyContext const& context) {
  // The groups are tried in turn and the first that claims the id ends the search. An id listed in
  // two groups would therefore only ever reach the earlier one.
  if (apply_box_property(id, value, style.computed, context)) return;
  if (apply_layout_property(id, value, style.computed, context)) return;
  if (apply_text_property(id, value, style, context)) return;
  // Whatever the three groups above did not claim ends here, and no result is reported to the
  // caller.
  apply::apply_paint_property(id, value, style, context);
}

}  // namespace quorvex::detail
