// Conversion of vector paints, scissors and composite states into shader and blend settings.
#include <cmath>
#include <cstring>

#include "gfx/vg_backend_impl.hpp"

namespace quorvex::gfx::vgb {

namespace {

using vg::Transform;

// Translates vector paints, scissors and composite states into the uniform block and blend factors
// the shader program uses. convert_paint() does most of the work: it inverts the paint and scissor
// transforms, so that a position in the frame can be mapped back into paint or scissor space, and
// picks the shader and texture type. The transform helpers apply their first argument before the
// second.
Transform multiply(Transform const& first, Transform const& then) {
  Transform r;
  r.a = first.a * then.a + first.b * then.c;
  r.b = first.a * then.b + first.b * then.d;
  r.c = first.c * then.a + first.d * then.c;
  r.d = first.c * then.b + first.d * then.d;
  r.e = first.e * then.a + first.f * then.c + then.e;
  r.f = first.e * then.b + first.f * then.d + then.f;
  return r;
}

// Identity for singular transforms, so a degenerate paint draws something finite.
Transform inverse(Transform const& t) {
  double det = double(t.a) * t.d - double(t.c) * t.b;
  // Also catches infinite and NaN determinants. A scale of 1e-7 on both axes gives about 1e-14 and
  // counts as singular.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return Transform{};
  double inv = 1.0 / det;
  Transform r;
  r.a = float(t.d * inv);
  r.c = float(-t.c * inv);
  // The translation is undone after the scale: for x' = 2x + 10 the determinant is 4 with a y
  // scale of 2, and e becomes -20 / 4 = -5, which gives x = 0.5x' - 5.
  r.e = float((double(t.c) * t.f - double(t.d) * t.e) * inv);
  r.b = float(-t.b * inv);
  r.d = float(t.a * inv);
  r.f = float((double(t.b) * t.e - double(t.a) * t.f) * inv);
  return r;
}

// Three std140 columns (a, b, 0, 0), (c, d, 0, 0), (e, f, 1, 0).
void put_matrix(float out[12], Transform const& t) {
  float m[12] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, t.e, t.f, 1, 0};
  std::memcpy(out, m, sizeof(m));
}

void put_premultiplied(float out[4], vg::ColorF c) {
  // Half-transparent (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
  out[0] = c.r * c.a;
  out[1] = c.g * c.a;
  out[2] = c.b * c.a;
  out[3] = c.a;
}

BlendFactor convert_factor(vg::BlendFactor f) {
  switch (f) {
    case vg::BlendFactor::Zero: return BlendFactor::Zero;
    case vg::BlendFactor::One: return BlendFactor::One;
    case vg::BlendFactor::SrcColor: return BlendFactor::SrcColor;
    case vg::BlendFactor::OneMinusSrcColor: return BlendFactor::OneMinusSrcColor;
    case vg::BlendFactor::DstColor: return BlendFactor::DstColor;
    case vg::BlendFactor::OneMinusDstColor: return BlendFactor::OneMinusDstColor;
    case vg::BlendFactor::SrcAlpha: return BlendFactor::SrcAlpha;
    case vg::BlendFactor::OneMinusSrcAlpha: return BlendFactor::OneMinusSrcAlpha;
    case vg::BlendFactor::DstAlpha: return BlendFactor::DstAlpha;
    case vg::BlendFactor::OneMinusDstAlpha: return BlendFactor::OneMinusDstAlpha;
    case vg::BlendFactor::SrcAlphaSaturate: return BlendFactor::SrcAlphaSaturated;
  }
  return BlendFactor::One;  // combinations of bits are malformed
}

}  // namespace

BlendKey convert_blend(vg::CompositeState c) {
  return {convert_factor(c.src_rgb), convert_factor(c.dst_rgb), convert_factor(c.src_alpha),
          convert_factor(c.dst_alpha)};
}

bool convert_paint(FragUniforms& out, vg::Paint const& paint, vg::Scissor const& scissor, float width, float fringe,
                   float stroke_thr, ImageInfo const* image) {
  // Fields not set below stay zero, which the early return and the inactive scissor rely on.
  std::memset(&out, 0, sizeof(out));
  // Written as a negation so that NaN is replaced too; the fringe is a divisor below.
  if (!(fringe > 0.0f)) fringe = 1.0f;
  put_premultiplied(out.inner_color, paint.inner_color);
  put_premultiplied(out.outer_color, paint.outer_color);

  if (!scissor.active()) {
    // The scissor matrix stays zero and maps every position to the origin, which lies inside an
    // extent of 1.
    out.scissor_ext[0] = out.scissor_ext[1] = 1.0f;
    out.scissor_scale[0] = out.scissor_scale[1] = 1.0f;
  } else {
    Transform const& s = scissor.xform;
    put_matrix(out.scissor_mat, inverse(s));
    out.scissor_ext[0] = scissor.extent[0];
    out.scissor_ext[1] = scissor.extent[1];
    // Expresses scissor distances in fringe widths: a scale of 2 with a fringe of 0.5 gives 4.
    out.scissor_scale[0] = std::sqrt(s.a * s.a + s.c * s.c) / fringe;
    out.scissor_scale[1] = std::sqrt(s.b * s.b + s.d * s.d) / fringe;
  }

  out.extent[0] = paint.extent[0];
  out.extent[1] = paint.extent[1];
  // Half the stroke plus half a fringe, in fringe widths: width 3 and fringe 1 give 2.
  out.stroke_mult = (width * 0.5f + fringe * 0.5f) / fringe;
  out.stroke_thr = stroke_thr;

  if (paint.image != 0) {
    // Colours, scissor, extent and stroke values are already set; the zeroed shader type means
    // gradient, with zero radius and feather.
    if (!image) return false;
    if (vg::has_flag(image->flags, vg::ImageFlags::FlipY)) {
      // Mirror about the extent's horizontal centre line before the paint transform.
      float half = paint.extent[1] * 0.5f;
      // Shift, mirror, shift back: with an extent of 100, y = 30 goes to -20, then 20, then 70.
      // The order of the products matters.
      Transform flip = multiply(Transform{1, 0, 0, 1, 0, -half}, Transform{1, 0, 0, -1, 0, 0});
      flip = multiply(flip, Transform{1, 0, 0, 1, 0, half});
      put_matrix(out.paint_mat, inverse(multiply(flip, paint.xform)));
    } else {
      put_matrix(out.paint_mat, inverse(paint.xform));
    }
    out.shader_type = kShadeImage;
    if (image->type == vg::TextureType::Rgba)
      out.tex_type = vg::has_flag(image->flags, vg::ImageFlags::Premultiplied) ? kTexPremultiplied : kTexStraight;
    else
      out.tex_type = kTexAlpha;
  } else {
    out.shader_type = kShadeGradient;
    out.radius = paint.radius;
    out.feather = paint.feather;
    put_matrix(out.paint_mat, inverse(paint.xform));
  }
  return true;
}

}  // namespace quorvex::gfx::vgb
