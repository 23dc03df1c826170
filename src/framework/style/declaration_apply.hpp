// Declaration application: what one parsed declaration does to a resolved style. The resolver
// (style_resolver.hpp) hands every cascaded declaration here in cascade order, starting from a
// style inherited from the parent; pseudo-class overlays and keyframe steps hand their lists the
// same way. One dispatch over the property id covers box, flex, position, text and font
// properties (declaration_apply.cpp) and the painted ones: borders, backgrounds and gradients,
// shadows, opacity, transforms and animation settings (paint_apply.cpp).
//
// Rules shared by every property:
// - A value of a kind a property does not take, a length whose unit does not convert, or a
//   colour that does not convert leaves the members unchanged. The CSS-wide keywords act only
//   where a property says so; elsewhere the member keeps its inherited or reset value.
// - Lengths convert through css_length.hpp with the context's em base and viewport; every
//   conversion that reads a viewport unit sets the context's viewport flags.
// - "currentcolor" is the target's `color` at the moment the declaration applies.
// - A shorthand writes every member it stands for: parts it leaves out take their initial
//   values (border width medium, no style, currentcolor; a transparent background colour; no
//   animation name), as the CSS cascade computes a shorthand.
// - Pixel values saturate to the member's range; nothing wraps.
//
// Errors: nothing fails loudly; allocation failures while building a payload propagate with the
// old payload already released. Threading: pure functions of their arguments.
#pragma once

#include "css/css.hpp"
#include "framework/style/style_records.hpp"
#include "framework/style/value_conversions.hpp"

namespace quorvex::detail {

struct ApplyContext {
  CssConversionContext lengths;           // em base, viewport size, viewport flags
  ResolvedStyle const* parent = nullptr;  // for inherit and relative font weights; may be null
  bool set_font_size = true;              // false: the font shorthand leaves font_size alone
};

// Applies a declaration of property `id` whose parsed value is `value` to `style`.
void apply_declaration(css::PropertyId id, css::PropertyValue const& value, ResolvedStyle& style,
                       ApplyContext const& context);

// The four border side styles as one border-style value: border_sides gets the sides with a
// drawable style (solid, dashed, dotted, double) and border_style one style for all of them
// (solid when any side is solid, else the left, bottom, right, top side's, in that order).
void apply_border_side_styles(css::BorderStyle const& sides, ComputedStyle& style);

// When all four sides carry their own colour and the colours are equal, folds them into
// border_color and clears the side colours.
void fold_border_colors(AnimatedStyle& style);

}  // namespace quorvex::detail
