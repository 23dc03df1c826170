// Colour helpers and paint constructors.
//
// Every paint is one shape of the shaded form described on vg::Paint: a rounded rectangle with
// a feathered edge. Gradients pick the rectangle so that the feather ramp lies where the
// gradient should run.
#include <algorithm>
#include <cmath>

#include "vg/vg.hpp"

namespace quorvex::vg {

ColorF rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return ColorF{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

ColorF rgbaf(float r, float g, float b, float a) { return ColorF{r, g, b, a}; }

ColorF to_colorf(quorvex::Color c) { return rgba(c.r, c.g, c.b, c.a); }

Paint color_paint(ColorF color) {
  Paint p;
  p.radius = 0;
  p.feather = 1;
  p.inner_color = color;
  p.outer_color = color;
  return p;
}

Paint linear_gradient(float sx, float sy, float ex, float ey, ColorF inner, ColorF outer) {
  // A huge rectangle whose far edge (in the local y direction) passes through the midpoint
  // of start and end, feathered over the distance between them: the ramp runs from the start
  // to the end point and is constant on either side.
  constexpr float kLarge = 1e5f;
  float dx = ex - sx, dy = ey - sy;
  float const d = std::sqrt(dx * dx + dy * dy);
  if (d > 0.0001f) {
    dx /= d;
    dy /= d;
  } else {
    dx = 0;
    dy = 1;
  }
  Paint p;
  p.xform = Transform{dy, -dx, dx, dy, sx - dx * kLarge, sy - dy * kLarge};
  p.extent[0] = kLarge;
  p.extent[1] = kLarge + d * 0.5f;
  p.radius = 0;
  p.feather = std::max(1.0f, d);
  p.inner_color = inner;
  p.outer_color = outer;
  return p;
}

Paint radial_gradient(float cx, float cy, float inner_radius, float outer_radius, ColorF inner, ColorF outer) {
  // A circle (a square with full corner radius) of the mean radius, feathered over the ring.
  float const r = (inner_radius + outer_radius) * 0.5f;
  float const f = outer_radius - inner_radius;
  Paint p;
  p.xform = transform_translate(cx, cy);
  p.extent[0] = r;
  p.extent[1] = r;
  p.radius = r;
  p.feather = std::max(1.0f, f);
  p.inner_color = inner;
  p.outer_color = outer;
  return p;
}

Paint box_gradient(float x, float y, float w, float h, float radius, float feather, ColorF inner, ColorF outer) {
  Paint p;
  p.xform = transform_translate(x + w * 0.5f, y + h * 0.5f);
  p.extent[0] = w * 0.5f;
  p.extent[1] = h * 0.5f;
  p.radius = radius;
  p.feather = std::max(1.0f, feather);
  p.inner_color = inner;
  p.outer_color = outer;
  return p;
}

Paint image_pattern(float ox, float oy, float w, float h, float angle, int32_t image, float alpha) {
  Paint p;
  p.xform = transform_rotate(angle);
  p.xform.e = ox;
  p.xform.f = oy;
  p.extent[0] = w;
  p.extent[1] = h;
  p.image = image;
  p.inner_color = p.outer_color = ColorF{1, 1, 1, alpha};
  return p;
}

}  // namespace quorvex::vg
