// Integer pixel arithmetic that cannot overflow. Pointer positions reach the event path as any
// 32-bit value the host sends, and boxes may sit anywhere layout can place them, so a sum or a
// difference of two coordinates, or a rectangle's far edge, may lie outside the 32-bit range.
// Such values are worked out in 64 bits; where a 32-bit result is kept it saturates at the range's
// ends, so a drag to the far end of the range acts like a drag far enough, never like one the
// other way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "quorvex/types.hpp"

namespace quorvex::detail {

// `v` clamped into the int32 range. Callers widen before they add: saturate_i32(int64_t(a) - b).
constexpr int32_t saturate_i32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The rectangle's right and bottom edges (exclusive), exact.
constexpr int64_t rect_right(Rect const& r) { return int64_t(r.x) + r.w; }
constexpr int64_t rect_bottom(Rect const& r) { return int64_t(r.y) + r.h; }

// The half-open rectangle holds the point.
constexpr bool rect_contains(Rect const& r, Point p) {
  return p.x >= r.x && p.x < rect_right(r) && p.y >= r.y && p.y < rect_bottom(r);
}

// Every factor and offset is finite. Scales and translations that overflow a float (scale(1e30)
// translate(1e30px)) give infinities, then NaN; such a transform places nothing anywhere.
inline bool is_finite(Mat2x3 const& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

// The inverse of an affine transform; false when it has none.
inline bool invert(Mat2x3 const& m, Mat2x3& out) {
  double const det = double(m.a) * m.d - double(m.b) * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double const a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  // Adding 0 turns negative zeros positive, so that an inverse of a plain scale reads plainly.
  out = {float(a + 0.0),
         float(b + 0.0),
         float(c + 0.0),
         float(d + 0.0),
         float(-(a * m.e + c * m.f) + 0.0),
         float(-(b * m.e + d * m.f) + 0.0)};
  return true;
}

}  // namespace quorvex::detail
