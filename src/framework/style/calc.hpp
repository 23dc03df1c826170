// calc() evaluation in value texts that the CSS parser rejected: every calc() that evaluates is
// replaced by its result ("33.3333px", "100%", "2"), so the text can be parsed again. The
// evaluator reads each expression once, left to right, without building a tree; nesting of
// parentheses and calc() is capped (kMaxCalcNesting), so hostile input costs linear time and
// bounded stack.
//
// Errors: an expression that does not evaluate stays in the text as written; nothing throws
// except on allocation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/style/css_length.hpp"

namespace quorvex::detail {

// Groups ("(" or "calc(") nested deeper than this make the expression invalid.
inline constexpr int kMaxCalcNesting = 32;

// Position of the first "calc(" (letters in any case) at or after `start` that does not follow
// a letter, digit, "-" or "_"; -1 when none.
int64_t find_calc_call(std::string_view text, size_t start);

// Writes `text` to `out` with every calc() that evaluates replaced by its value in "%g" form with
// "px" (lengths), "%" (percentages) or nothing (numbers). Units: px, rem (16 px), em (em_base),
// vw, vi, vh, vb, vmin, vmax. Mixing kinds in a sum, a unit other than these, a viewport unit
// while its extent is 0, division by 0 and a result that is not finite leave that calc() as
// written. The whole text is also scanned for viewport unit tokens ("10vw", "vmin"), which set
// the flags whether or not the text holds a calc(). With `integers` (a property that takes an
// <integer>), a number result is written as the nearest integer (halves upwards), clamped to the
// 32-bit range, NaN as 0: infinities and NaN included, as CSS clamps them there.
void evaluate_calc_text(std::string& out, std::string_view text, ViewportFlags* flags, double em_base,
                        double viewport_width, double viewport_height, bool integers = false);

}  // namespace quorvex::detail
