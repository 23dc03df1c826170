// CSS lengths to pixels. The units converted are px (and unitless), em, rem and the viewport
// units vw, vh, vi, vb, vmin and vmax; every other unit fails, and the declaration holding it has
// no effect. A conversion that used the viewport records it in the resolver's viewport flags, so
// that a viewport resize knows which styles it invalidates; flags are only ever set here.
//
// Errors: a failed conversion returns false and writes nothing; nothing throws.
#pragma once

#include <cstdint>

#include "css/css.hpp"

namespace quorvex::detail {

// Which viewport extents some conversion used (1 = used); never cleared by a conversion.
struct ViewportFlags {
  uint8_t width = 0;
  uint8_t height = 0;
  // 1 width, 256 height, 257 both, 0 none.
  uint16_t packed() const { return uint16_t(width | height << 8); }
};

// The root font size that rem multiplies: fixed, not the root element's size.
inline constexpr double kRemPx = 16;

// Sets the flags a unit depends on: vw and vi width; vh and vb height; vmin and vmax both.
void mark_viewport_unit(css::Unit unit, ViewportFlags* flags);

// The px value of `number` in `unit`. Flags (when given) are set first, also when the conversion
// then fails because the viewport extent it needs is 0 or less.
bool css_length_to_px(css::Unit unit, double& out, ViewportFlags* flags, double number, double em_base,
                      double viewport_width, double viewport_height);
// The same, rounded to the nearest integer with halves away from zero (saturated).
bool css_length_to_px_rounded(css::Unit unit, int32_t& out, ViewportFlags* flags, double number, double em_base,
                              double viewport_width, double viewport_height);

// A length-percentage value where a length is expected: a length converts (rounded); the
// percentage 0 gives 0 and any other percentage fails; a bare number gives 0 whatever it is;
// keywords and a null value fail.
bool length_percentage_px(css::LengthPercentage const* value, int32_t& out, ViewportFlags* flags, double em_base,
                          double viewport_width, double viewport_height);
// The same without flags, and a length is not rounded (only narrowed to a float).
bool length_percentage_px_float(css::LengthPercentage const* value, float& out, double em_base, double viewport_width,
                                double viewport_height);

}  // namespace quorvex::detail
