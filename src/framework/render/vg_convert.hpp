// The one place where the Painter's conventions meet the vector core's.
//
//   Painter                                   vector core
//   font id 0 = none, packed as               font id -1 = none, plain index
//   core id << 16 | pixel size
//   angles in degrees, arcs 0 at twelve       radians, 0 along +x, clockwise on screen
//   o'clock, clockwise
//   descent positive (below the baseline)     descender negative
//   quorvex::LineCap / LineJoin               vg::LineCap / vg::LineJoin
//   Color bytes                               ColorF floats
//   Painter::TextAlign                        vg::Align bits
#pragma once

#include <cmath>
#include <cstdint>

#include "quorvex/painter.hpp"
#include "vg/vg.hpp"

namespace quorvex::detail::vgconv {

inline constexpr float kPi = 3.1415927f;

inline float radians(float degrees) { return degrees * 0.017453292f; }
// A Painter arc angle (0 at twelve o'clock, clockwise) as a core angle.
inline float arc_radians(float degrees) { return (degrees - 90.0f) * kPi / 180.0f; }

inline vg::ColorF color(Color c) { return vg::rgba(c.r, c.g, c.b, c.a); }
// The colour with alpha 0 (the far end of shadow gradients).
inline vg::ColorF clear_of(Color c) { return vg::rgba(c.r, c.g, c.b, 0); }

inline vg::LineCap line_cap(LineCap cap) {
  switch (cap) {
    case LineCap::Round: return vg::LineCap::Round;
    case LineCap::Square: return vg::LineCap::Square;
    default: return vg::LineCap::Butt;
  }
}

inline vg::LineJoin line_join(LineJoin join) {
  switch (join) {
    case LineJoin::Round: return vg::LineJoin::Round;
    case LineJoin::Bevel: return vg::LineJoin::Bevel;
    default: return vg::LineJoin::Miter;
  }
}

// ---- Font ids ----
// The Painter's id: the core font in the high 16 bits, the pixel size in the low 16 bits; a core
// font that does not exist (negative) gives the Painter's "none".
inline uint32_t painter_font(int core_font, int size) {
  if (core_font < 0) return 0;
  return uint32_t(core_font) << 16 | (uint32_t(size) & 0xFFFF);
}
inline int core_font(uint32_t painter_font) { return painter_font == 0 ? -1 : int(painter_font >> 16); }
inline float pixel_size(uint32_t painter_font) { return float(painter_font & 0xFFFF); }

// ---- Metrics ----
// Whole-pixel ascent and (positive) descent, rounded half up.
inline float ascent_px(vg::TextMetrics const& m) { return std::floor(m.ascender + 0.5f); }
inline float descent_px(vg::TextMetrics const& m) { return std::floor(0.5f - m.descender); }
// Leading the font adds beyond its glyph box.
inline float line_gap(vg::TextMetrics const& m) { return std::max(m.line_height - (m.ascender - m.descender), 0.0f); }

// ---- Text alignment ----
inline int32_t baseline_align(Painter::TextAlign align) {
  switch (align) {
    case Painter::TextAlign::Center: return vg::AlignCenter | vg::AlignBaseline;
    case Painter::TextAlign::Right: return vg::AlignRight | vg::AlignBaseline;
    default: return vg::AlignLeft | vg::AlignBaseline;
  }
}
inline constexpr int32_t kLeftTop = vg::AlignLeft | vg::AlignTop;

}  // namespace quorvex::detail::vgconv
