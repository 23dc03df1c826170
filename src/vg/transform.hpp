// Helpers on 2x3 affine transforms (vg::Transform).
#pragma once

#include "vg/backend.hpp"

namespace quorvex::vg {

Transform transform_identity();
Transform transform_translate(float tx, float ty);
Transform transform_scale(float sx, float sy);
Transform transform_rotate(float radians);
Transform transform_skew_x(float radians);
Transform transform_skew_y(float radians);

// The transform that applies `first`, then `then`.
Transform transform_multiply(Transform const& first, Transform const& then);

// The inverse, or the identity with false when `t` is singular or not finite.
bool transform_inverse(Transform const& t, Transform& inverse);

// Maps a point. Inline: path recording maps every point it is given.
inline void transform_point(Transform const& t, float x, float y, float& out_x, float& out_y) {
  out_x = x * t.a + y * t.c + t.e;
  out_y = x * t.b + y * t.d + t.f;
}

// Mean length of the transformed unit axes: how much lengths grow under `t`.
float transform_average_scale(Transform const& t);

bool transform_is_finite(Transform const& t);

}  // namespace quorvex::vg
