// 2x3 affine transform helpers.
#include "vg/transform.hpp"

#include <cmath>

namespace quorvex::vg {

Transform transform_identity() { return Transform{}; }

Transform transform_translate(float tx, float ty) { return Transform{1, 0, 0, 1, tx, ty}; }

Transform transform_scale(float sx, float sy) { return Transform{sx, 0, 0, sy, 0, 0}; }

// (1, 0) maps to (c, s), so a quarter turn takes +x to +y, clockwise with y down.
Transform transform_rotate(float radians) {
  float const c = std::cos(radians), s = std::sin(radians);
  return Transform{c, s, -s, c, 0, 0};
}

// x gains y * tan(radians) and y stays: at pi/4, (0, 1) lands near (1, 1).
Transform transform_skew_x(float radians) { return Transform{1, 0, std::tan(radians), 1, 0, 0}; }

Transform transform_skew_y(float radians) { return Transform{1, std::tan(radians), 0, 1, 0, 0}; }

Transform transform_multiply(Transform const& s, Transform const& t) {
  // t(s(p)): the columns of s mapped by the linear part of t, s's offset mapped by all of t.
  return Transform{
      s.a * t.a + s.b * t.c, s.a * t.b + s.b * t.d,       s.c * t.a + s.d * t.c,
      s.c * t.b + s.d * t.d, s.e * t.a + s.f * t.c + t.e, s.e * t.b + s.f * t.d + t.f,
  };
}

bool transform_inverse(Transform const& t, Transform& inv) {
  // Float products are exact in double, so near-cancelling terms lose no digits before the
  // subtraction.
  double const det = double(t.a) * t.d - double(t.c) * t.b;
  if (!transform_is_finite(t) || std::fabs(det) < 1e-12) {
    inv = Transform{};
    return false;
  }
  double const r = 1.0 / det;
  // `inv` must not alias `t`, whose fields are still read after this write.
  inv.a = float(t.d * r);
  inv.b = float(-t.b * r);
  inv.c = float(-t.c * r);
  inv.d = float(t.a * r);
  // The offset is undone through the inverted linear part: scale 2 with e = 10 gives -20 / 4 = -5.
  inv.e = float((double(t.c) * t.f - double(t.d) * t.e) * r);
  inv.f = float((double(t.b) * t.e - double(t.a) * t.f) * r);
  // A finite `t` can still have an inverse beyond float range.
  return transform_is_finite(inv);
}

// Squaring drops signs, so a mirroring scale(-2, 4) still yields 3.
float transform_average_scale(Transform const& t) {
  float const sx = std::sqrt(t.a * t.a + t.c * t.c);
  float const sy = std::sqrt(t.b * t.b + t.d * t.d);
  return (sx + sy) * 0.5f;
}

bool transform_is_finite(Transform const& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.e) &&
         std::isfinite(t.f);
}

}  // namespace quorvex::vg
