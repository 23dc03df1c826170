/*
 * Turns style values into the numbers painting draws with: box insets held at 0 or more, corner
 * radii that fit their box, overlapping or shrunken rectangles, and arcs as cubic curves. Nothing
 * is kept between calls. Insets from borders and padding can be summed before one rectangle is
 * shrunk by them, and the arc functions share one angle convention, so a point computed at an
 * arc's start angle is where its first segment must begin.
 */
#include "framework/layout/paint/paint_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvex::detail {

int32_t round_away(double v) {
  // NaN fails both range tests below and would reach the integer cast, which is undefined for it
  // and for values out of range.
  if (std::isnan(v)) return 0;
  double const r = std::round(v);
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

int32_t Insets::largest() const { return std::max(std::max(top, right), std::max(bottom, left)); }

Insets border_insets(ComputedStyle const& s) {
  if (s.border_style == ComputedStyle::BorderStyle::None) return {};
  // A negative width counts as 0, so a border never grows the box it is taken from.
  auto side = [&](uint8_t bit, int16_t width) { return (s.border_sides & bit) ? std::max<int32_t>(width, 0) : 0; };
  return {side(kSideTop, s.border_top_width), side(kSideRight, s.border_right_width),
          side(kSideBottom, s.border_bottom_width), side(kSideLeft, s.border_left_width)};
}

Insets padding_insets(ComputedStyle const& s) {
  return {std::max<int32_t>(s.padding_top, 0), std::max<int32_t>(s.padding_right, 0),
          std::max<int32_t>(s.padding_bottom, 0), std::max<int32_t>(s.padding_left, 0)};
}

Insets add(Insets const& a, Insets const& b) {
  return {a.top + b.top, a.right + b.right, a.bottom + b.bottom, a.left + b.left};
}

Rect intersect(Rect const& a, Rect const& b) {
  int32_t const x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int32_t const x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // For spans 0..10 and 20..30, x0 is 20 and x1 is 10: the width becomes 0, not -10, while the
  // origin stays at 20.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect inset_rect(Rect const& r, Insets const& in) {
  // The origin moves by the full left and top inset even when the size runs out: width 10 with 8
  // on both sides gives width 0 at x + 8.
  return {r.x + in.left, r.y + in.top, std::max(0, r.w - in.left - in.right), std::max(0, r.h - in.top - in.bottom)};
}

float CornerRadii::largest() const { return std::max(std::max(tl, tr), std::max(br, bl)); }

float CornerRadii::operator[](int corner) const {
  // The mask wraps the index around the four corners, so 4 reads tl again and -1 reads bl.
  switch (corner & 3) {
    case 0: return tl;
    case 1: return tr;
    case 2: return br;
    default: return bl;
  }
}

CornerRadii own_radii(ComputedStyle const& s, int32_t w, int32_t h) {
  float const base = float(std::max(0, std::min(w, h)));
  // On a 200 x 100 box, -5000 gives 5000 * 100 / 10000 = 50 px.
  auto one = [&](int16_t v) { return v >= 0 ? float(v) : float(-int32_t(v)) * base / 10000.0f; };
  CornerRadii r{one(s.radius_top_left), one(s.radius_top_right), one(s.radius_bottom_right),
                one(s.radius_bottom_left)};
  // Radii that overlap on a side all shrink by one factor (CSS), not each to half the box.
  float f = 1.0f;
  // Keeps the smallest factor over the four sides. With all radii 30 on a 100 x 40 box, the width
  // fits (60), the height does not, so f = 40 / 60 and every radius becomes 20.
  auto fit = [&f](float side, float a, float b) {
    if (a + b > side && a + b > 0) f = std::min(f, std::max(side, 0.0f) / (a + b));
  };
  fit(float(w), r.tl, r.tr), fit(float(w), r.bl, r.br), fit(float(h), r.tl, r.bl), fit(float(h), r.tr, r.br);
  if (f < 1.0f) r.tl *= f, r.tr *= f, r.br *= f, r.bl *= f;
  return r;
}

PathPaint solid_paint(Color color) {
  PathPaint paint;
  paint.kind = 0;
  paint.stop_count = 1;
  paint.stop_colors[0] = color;
  return paint;
}

void arc_point(float cx, float cy, float rx, float ry, float angle, float& x, float& y) {
  double const t = double(angle) * M_PI / 180.0;
  x = float(cx + rx * std::cos(t));
  y = float(cy + ry * std::sin(t));
}

void append_arc(std::vector<float>& path, float cx, float cy, float rx, float ry, float a0, float a1) {
  if (a0 == a1 || !std::isfinite(a0) || !std::isfinite(a1)) return;
  double const sweep = (double(a1) - a0) * M_PI / 180.0;
  // The small subtraction keeps rounding noise in an exact quarter turn from adding a segment; 180
  // degrees gives 2 parts, 200 gives 3.
  int const parts = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  double const step = sweep / parts;
  // Length of the control handles relative to the radius, about 0.5523 for a quarter turn. A
  // negative sweep makes step and k negative, which turns the handles around too.
  double const k = 4.0 / 3.0 * std::tan(step / 4);
  double t0 = double(a0) * M_PI / 180.0;
  for (int i = 0; i < parts; ++i) {
    double const t1 = t0 + step;
    double const c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    path.insert(path.end(), {kPathCubic, float(cx + rx * (c0 - k * s0)), float(cy + ry * (s0 + k * c0)),
                             float(cx + rx * (c1 + k * s1)), float(cy + ry * (s1 - k * c1)), float(cx + rx * c1),
                             float(cy + ry * s1)});
    t0 = t1;
  }
}

}  // namespace quorvex::detail
