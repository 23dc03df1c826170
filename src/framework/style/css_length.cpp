/*
 * Turns a number and its unit into px by finding one factor per unit and multiplying. Every
 * conversion runs through css_length_to_px, which records viewport use, then looks up the factor,
 * then rejects NaN. The rounded form and the two length-percentage forms add only their own
 * rounding, narrowing and rules for values that are not lengths. No state is kept: font size,
 * viewport extents and flags come from the caller, and the output is written only on success.
 */
#include "framework/style/css_length.hpp"

#include <algorithm>
#include <cmath>

#include "framework/style/css_number.hpp"

namespace quorvex::detail {
namespace {

// px per unit; false for a unit that does not convert or whose viewport extent is 0 or less.
bool px_per_unit(css::Unit unit, double em_base, double viewport_width, double viewport_height, double& factor) {
  // The factor may be set even when the result is false, so it counts only on true. With a
  // viewport 800 wide, vw gives 8 and 50vw is 400 px.
  switch (unit) {
    case css::Unit::None:
    case css::Unit::Px: factor = 1; return true;
    case css::Unit::Em: factor = em_base; return true;
    case css::Unit::Rem: factor = kRemPx; return true;
    case css::Unit::Vw:
    case css::Unit::Vi: factor = viewport_width / 100; return viewport_width > 0;
    case css::Unit::Vh:
    case css::Unit::Vb: factor = viewport_height / 100; return viewport_height > 0;
    case css::Unit::Vmin:
      factor = std::min(viewport_width, viewport_height) / 100;
      // Both extents must be known, although only the smaller one enters the factor.
      return viewport_width > 0 && viewport_height > 0;
    case css::Unit::Vmax:
      factor = std::max(viewport_width, viewport_height) / 100;
      return viewport_width > 0 && viewport_height > 0;
    default: return false;
  }
}

// A value that is not a length but counts as 0 px where a length is expected: the percentage 0,
// and a bare number whatever it is.
bool is_zero_where_length_expected(css::LengthPercentage const& value) {
  // The number of a bare value is not looked at, so 5 without a unit also counts as 0 here.
  return (value.type == css::kw::Percentage && value.number == 0) || value.type == css::kw::Number;
}

}  // namespace

void mark_viewport_unit(css::Unit unit, ViewportFlags* flags) {
  if (!flags) return;
  // The inline axis is taken as horizontal and the block axis as vertical, whatever the writing
  // mode.
  bool width = unit == css::Unit::Vw || unit == css::Unit::Vi;
  bool height = unit == css::Unit::Vh || unit == css::Unit::Vb;
  bool both = unit == css::Unit::Vmin || unit == css::Unit::Vmax;
  if (width || both) flags->width = 1;
  if (height || both) flags->height = 1;
}

bool css_length_to_px(css::Unit unit, double& out, ViewportFlags* flags, double number, double em_base,
                      double viewport_width, double viewport_height) {
  // Done before the conversion can fail, so a style resolved against an empty viewport is still
  // known to depend on it when the size changes.
  mark_viewport_unit(unit, flags);
  double factor = 0;
  if (!px_per_unit(unit, em_base, viewport_width, viewport_height, factor)) return false;
  double px = number * factor;
  // NaN arises from a NaN input or from 0 times infinity. An infinite px value passes, and callers
  // that narrow it saturate.
  if (std::isnan(px)) return false;
  out = px;
  return true;
}

bool css_length_to_px_rounded(css::Unit unit, int32_t& out, ViewportFlags* flags, double number, double em_base,
                              double viewport_width, double viewport_height) {
  double px = 0;
  if (!css_length_to_px(unit, px, flags, number, em_base, viewport_width, viewport_height)) return false;
  // Saturation keeps a huge length at the limit of int32_t, where a plain cast would be undefined.
  out = round_saturate<int32_t>(px);
  return true;
}

bool length_percentage_px(css::LengthPercentage const* value, int32_t& out, ViewportFlags* flags, double em_base,
                          double viewport_width, double viewport_height) {
  if (!value) return false;
  if (value->type == css::kw::Length)
    return css_length_to_px_rounded(value->unit, out, flags, value->number, em_base, viewport_width, viewport_height);
  if (!is_zero_where_length_expected(*value)) return false;
  out = 0;
  return true;
}

bool length_percentage_px_float(css::LengthPercentage const* value, float& out, double em_base, double viewport_width,
                                double viewport_height) {
  if (!value) return false;
  if (value->type == css::kw::Length) {
    double px = 0;
    // No flags are passed on, so a caller that needs viewport use recorded must call
    // mark_viewport_unit itself.
    if (!css_length_to_px(value->unit, px, nullptr, value->number, em_base, viewport_width, viewport_height))
      return false;
    out = to_float_saturate(px);
    return true;
  }
  if (!is_zero_where_length_expected(*value)) return false;
  out = 0;
  return true;
}

}  // namespace quorvex::detail
