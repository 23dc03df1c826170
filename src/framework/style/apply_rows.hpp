// Internal to the declaration application (declaration_apply.cpp, paint_apply.cpp): the helpers
// both halves share and the entry into the painted properties.
#pragma once

#include <cstdint>
#include <variant>

#include "framework/style/css_length.hpp"
#include "framework/style/declaration_apply.hpp"

namespace quorvex::detail::apply {

// The record a declaration of a property holds; null when the value has another shape.
template <class T>
T const* record_of(css::PropertyValue const& value) {
  return std::get_if<T>(&value);
}

// Calls fn with the value's record when it has the shape T.
template <class T, class Fn>
void with(css::PropertyValue const& value, Fn&& fn) {
  if (T const* r = record_of<T>(value)) fn(*r);
}

// The length value of a slot: a length in px (rounded), the percentage 0 or any bare number as
// 0; false for other percentages, keywords and units that do not convert.
inline bool length_value(ApplyContext const& context, css::LengthPercentage const& value, int32_t& out) {
  CssConversionContext const& l = context.lengths;
  return length_percentage_px(&value, out, l.flags, l.em_base, l.viewport_width, l.viewport_height);
}

// A colour part: currentcolor gives the target's current colour; anything else converts or fails.
inline bool colour_part(css::ColorValue const& value, ResolvedStyle const& style, uint32_t& out) {
  if (value.type == css::kw::CurrentColor) {
    out = style.animated.color;
    return true;
  }
  return css_color_value(&value, out);
}

// Borders, backgrounds, shadows, opacity, transforms and animations. False when `id` is none of
// them.
bool apply_paint_property(css::PropertyId id, css::PropertyValue const& value, ResolvedStyle& style,
                          ApplyContext const& context);

}  // namespace quorvex::detail::apply
