// Conversions from the CSS parser's value records to the encodings of the style records, shared
// by the declaration application: colours, border widths, corner radii, gradient stop lists and
// the primary background gradient, vertical-align keywords, text-decoration lines and the
// animation shorthand. (find_calc_call, which the resolver also uses, is in calc.hpp.)
//
// Errors: each conversion reports failure by its result and then leaves its target unchanged,
// unless its comment says otherwise; nothing throws except on allocation. Values stored in
// 16-bit members saturate instead of wrapping.
#pragma once

#include <cstdint>
#include <vector>

#include "css/css.hpp"
#include "framework/style/css_length.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

// What length conversion needs while declarations are applied.
struct CssConversionContext {
  double em_base = 16;             // px of one em
  double viewport_width = 0;       // px
  double viewport_height = 0;      // px
  ViewportFlags* flags = nullptr;  // the resolver's viewport-dependency flags; may be null
};

// 0xRRGGBBAA of hex, rgb()/rgba(), hsl()/hsla(), named colours and transparent (0). False, with
// `out` unchanged, for a null value, currentcolor (callers resolve it themselves), system colours,
// the other colour functions and keywords.
bool css_color_value(css::ColorValue const* value, uint32_t& out);

// A length in px (rounded, may be negative) or a bare number (0); false otherwise, also when the
// length's unit does not convert.
bool border_width_px(CssConversionContext const& context, css::LengthPercentage const* value, int32_t& out);
// One slot of border-width: a length (rounded, negative gives 0), thin 1, medium 3, thick 5;
// anything else, a failed conversion and a null value 0.
int32_t border_width_slot_px(CssConversionContext const& context, css::LengthPercentage const* value);

// A corner radius: a length in px (rounded, saturated to 16 bits); a percentage p above 0 as
// minus p in hundredths (down to -32767); a percentage of 0 or less and a bare number as 0.
// False for anything else and for a length that does not convert.
bool corner_radius_value(css::LengthPercentage const* value, int16_t& out, ViewportFlags* flags, double em_base,
                         double viewport_width, double viewport_height);

// The first eight stops of a gradient with their offsets (0..1) resolved as CSS places them:
// first 0 and last 1 when not given, an offset below its predecessor's raised to it, runs of
// stops without offsets spread evenly. A colour that does not convert is transparent black.
std::vector<GradientStop> gradient_stop_list(css::Gradient const& gradient);

// Places every stop on a gradient line of `line_length` px: lengths become fractions of it, a
// first or last stop without a position goes to the start or the end, a position below an
// earlier one takes the earlier one, and stops without one are spread between their neighbours.
void resolve_stop_offsets(std::vector<GradientStop>& stops, float line_length);

// An angle in degrees reduced to a whole degree in 0..359 (0 for one that is not finite).
int16_t normalized_degrees(double angle);

// Makes the gradient the style's primary background gradient: kind, angle, radial centre, size,
// first and last colours, and the gradient_stops payload when it has more than two stops or one
// with a position (released otherwise).
void apply_gradient_layer(ResolvedStyle& style, css::Gradient const& gradient);

// initial, unset, baseline 0; middle, central 1; text-top 4; text-bottom 5; other keywords leave
// vertical_align (its caller handles top, bottom and center).
void apply_vertical_align_keyword(ComputedStyle& style, css::ValueId keyword);

// The set of lines named in the value into text_decoration; a value naming none clears the set
// when it is "none" and leaves it otherwise ("blink" alone).
void apply_text_decoration_lines(css::TextDecorationLine const& value, ComputedStyle& style);

// The animation shorthand's settings; the name (name_id and enabled) only when it carries one.
void apply_animation_value(css::Animation const& value, ResolvedStyle::CssAnimation& animation);

}  // namespace quorvex::detail
