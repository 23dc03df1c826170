// Small measures of a computed style that several layout steps share: the drawn border widths,
// padding plus border per axis, the line-height factor and the size keywords' encodings.
#pragma once

#include <cstdint>

#include "framework/layout/percent_edges.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

// A side's border width when the style draws that side (a border style, the side present and a
// positive width); 0 otherwise. `side` is one of kSideTop, kSideRight, kSideBottom, kSideLeft.
constexpr int border_width(ComputedStyle const& s, uint8_t side) {
  if (s.border_style == ComputedStyle::BorderStyle::None || (s.border_sides & side) == 0) return 0;
  int16_t const w = side == kSideTop      ? s.border_top_width
                    : side == kSideRight  ? s.border_right_width
                    : side == kSideBottom ? s.border_bottom_width
                                          : s.border_left_width;
  return w > 0 ? w : 0;
}

// A table row group: body, header or footer.
constexpr bool is_row_group(ComputedStyle::Display d) {
  using D = ComputedStyle::Display;
  return d == D::TableRowGroup || d == D::TableHeaderGroup || d == D::TableFooterGroup;
}

// The border a side takes in layout. Collapsed table borders are shared: a cell takes half of
// each of its borders (the top and left halves rounded down, so two neighbours add up to one
// border), and a table, its row groups and rows take none of their own (the table pass gives a
// cell the rest of its half where a wider border meets its own, and a table the outer halves of
// its cells' borders, table_columns.hpp).
constexpr int layout_border_width(ComputedStyle const& s, uint8_t side) {
  int const w = border_width(s, side);
  if (!s.border_collapse) return w;
  using D = ComputedStyle::Display;
  if (s.display == D::TableCell) return side == kSideTop || side == kSideLeft ? w / 2 : w - w / 2;
  if (s.display == D::Table || is_row_group(s.display) || s.display == D::TableRow) return 0;
  return w;
}
constexpr int horizontal_layout_edges(ComputedStyle const& s) {
  return s.padding_left + s.padding_right + layout_border_width(s, kSideLeft) + layout_border_width(s, kSideRight);
}
constexpr int vertical_layout_edges(ComputedStyle const& s) {
  return s.padding_top + s.padding_bottom + layout_border_width(s, kSideTop) + layout_border_width(s, kSideBottom);
}

// Left plus right padding and drawn borders; top plus bottom.
constexpr int horizontal_padding_border(ComputedStyle const& s) {
  return s.padding_left + s.padding_right + border_width(s, kSideLeft) + border_width(s, kSideRight);
}
constexpr int vertical_padding_border(ComputedStyle const& s) {
  return s.padding_top + s.padding_bottom + border_width(s, kSideTop) + border_width(s, kSideBottom);
}

// The line height as a multiple of the font size; 0 for normal (kZeroLineFactor for zero).
constexpr float line_height_factor(ComputedStyle const& s) {
  if (s.line_height == ComputedStyle::kZeroLineHeight) return ComputedStyle::kZeroLineFactor;
  if (s.line_height > 0) return float(s.line_height) / 100.0f;
  if (s.line_height < 0 && s.font_size != 0) return -float(s.line_height) / float(s.font_size);
  return 0.0f;
}

constexpr bool has_width_percent(ComputedStyle const& s) { return s.width_percent >= 0; }
constexpr bool has_height_percent(ComputedStyle const& s) {
  return s.height_percent != ComputedStyle::kNoHeightPercent;
}
constexpr bool has_flex_basis(ComputedStyle const& s) { return s.flex_basis_percent >= 0 || s.flex_basis >= 0; }
// Absolute, fixed or floating: outside the block flow of its parent.
constexpr bool is_out_of_flow(ComputedStyle const& s) {
  return s.position == ComputedStyle::Position::Absolute || s.position == ComputedStyle::Position::Fixed ||
         s.float_side != ComputedStyle::FloatSide::None;
}

// How far a relatively positioned box was moved down from where the flow put it: what follows it
// flows from that place. (A percentage offset, taken of the parent's height, is left out.)
constexpr int relative_dy(ComputedStyle const& s) {
  if (s.position != ComputedStyle::Position::Relative) return 0;
  if ((s.inset_set & kSideTop) && !(s.inset_percent & kSideTop)) return s.inset_top;
  if ((s.inset_set & kSideBottom) && !(s.inset_percent & kSideBottom)) return -s.inset_bottom;
  return 0;
}

}  // namespace quorvex::detail
