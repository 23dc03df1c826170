// Box backgrounds: shadows, colour, gradients, grid pattern, background layers and images.
//
// Sections: 1 corner radii and the background area, 2 shadows, 3 colour and gradients,
// 4 image, 5 the driver.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/layout/paint/box_paint.hpp"
#include "framework/style/value_conversions.hpp"

namespace quorvex::detail {

namespace {

using Stops = std::array<Painter::GradientStop, kMaxGradientStops>;

// A negative width or height counts as empty too, which matters when insets larger than the box
// have been taken off it.
bool is_empty(Rect const& r) { return r.w <= 0 || r.h <= 0; }

// Up to eight stops in the painter's form; returns how many.
size_t painter_stops(std::vector<GradientStop> const& in, Stops& out) {
  // Stops beyond the array's capacity are dropped. Offsets go through unchanged, so this suits
  // only lists whose offsets are already fractions; both callers test has_lengths first and send
  // lists with pixel offsets to paint_gradient_path.
  size_t const n = std::min(in.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = {in[i].offset, to_color(in[i].color)};
  return n;
}

}  // namespace

// ---- 1. Corner radii and the background area ------------------------------------------------

CornerRadii background_corner_radii(BoxPaint const& box) {
  Rect const& r = box.rect;
  CornerRadii radii = own_radii(*box.computed, r.w, r.h);
  ClipContainer const* cc = box.clip_container;
  // With no container style to read, the box's own radii are the whole answer.
  if (!cc || !cc->computed) return radii;
  CornerRadii inner = own_radii(*cc->computed, cc->rect.w, cc->rect.h);
  Insets const b = border_insets(*cc->computed);
  // The inner edge of a border curves with the outer radius less the thicker of the two borders
  // that meet there. A container radius of 12 with a top border of 2 and a left border of 4 leaves
  // 8; a border thicker than the radius leaves a square corner, hence the floor of 0.
  inner.tl = std::max(0.0f, inner.tl - float(std::max(b.top, b.left)));
  inner.tr = std::max(0.0f, inner.tr - float(std::max(b.top, b.right)));
  inner.br = std::max(0.0f, inner.br - float(std::max(b.bottom, b.right)));
  inner.bl = std::max(0.0f, inner.bl - float(std::max(b.bottom, b.left)));
  Rect const& c = cc->clip;
  // Touching allows half a pixel of slack and includes reaching past the clip. With the clip's
  // left edge at 10, a box starting at 10 or 4 touches it and one starting at 11 does not, as 11 >
  // 10.5.
  bool const left = float(r.x) <= float(c.x) + 0.5f;
  bool const top = float(r.y) <= float(c.y) + 0.5f;
  bool const right = float(c.x) + float(c.w) - 0.5f <= float(r.x) + float(r.w);
  bool const bottom = float(c.y) + float(c.h) - 0.5f <= float(r.y) + float(r.h);
  // A corner counts only when both of its sides touch. Taking the larger radius means the
  // container can round the background further but cannot flatten a corner the box rounds itself.
  if (top && left) radii.tl = std::max(radii.tl, inner.tl);
  if (top && right) radii.tr = std::max(radii.tr, inner.tr);
  if (bottom && right) radii.br = std::max(radii.br, inner.br);
  if (bottom && left) radii.bl = std::max(radii.bl, inner.bl);
  return radii;
}

void background_area(BoxPaint const& box, CornerRadii const& radii, Rect& area, CornerRadii& area_radii) {
  ComputedStyle const& s = *box.computed;
  Insets in;
  // Neither branch runs for the remaining clip value, so the insets stay as constructed and the
  // background covers the border box, under the borders.
  if (s.background_clip == ComputedStyle::BackgroundClip::PaddingBox)
    in = border_insets(s);
  else if (s.background_clip == ComputedStyle::BackgroundClip::ContentBox)
    in = add(border_insets(s), padding_insets(s));
  area = inset_rect(box.rect, in);
  // Each corner loses the larger of its two adjacent insets so that the curve follows the smaller
  // rectangle: radius 10 with insets of 3 at the top and 5 at the left becomes 5.
  auto reduce = [](float r, int32_t a, int32_t b) { return std::max(0.0f, r - float(std::max(a, b))); };
  area_radii = {reduce(radii.tl, in.top, in.left), reduce(radii.tr, in.top, in.right),
                reduce(radii.br, in.bottom, in.right), reduce(radii.bl, in.bottom, in.left)};
}

// ---- 2. Shadows -------------------------------------------------------------------------------

namespace {

// A shadow with no offset, blur or spread has the box's exact outline and is skipped even when its
// colour is visible. A negative spread is not zero, so it still counts as something to paint.
bool shadow_paints(BoxShadowLayer const& l) {
  return is_visible(l.color) && (l.x != 0 || l.y != 0 || l.blur != 0 || l.spread != 0);
}

// Puts the animated style's single shadow into the form of a list entry, so that both sources go
// through shadow_paints and fill_shadow. The initialiser is positional: its order has to match the
// members of BoxShadowLayer.
BoxShadowLayer single_shadow(AnimatedStyle const& a) {
  return {a.shadow_color, a.shadow_x, a.shadow_y, a.shadow_blur, a.shadow_spread, a.shadow_inset};
}

void fill_shadow(Painter& p, Rect const& r, float radius, BoxShadowLayer const& l, bool inset) {
  p.fill_box_shadow(r, radius, to_color(l.color), float(l.x), float(l.y), float(l.blur), float(l.spread), inset);
}

// Last-listed first, so that the first-listed shadow ends on top.
void paint_outer_shadows(Painter& p, BoxPaint const& box, float max_radius) {
  // The pointer decides, not the list's size: a list that is present but empty paints nothing and
  // still keeps the animated style's single shadow from being used.
  if (box.shadows) {
    if (is_empty(box.rect)) return;
    for (auto it = box.shadows->rbegin(); it != box.shadows->rend(); ++it)
      if (!it->inset && shadow_paints(*it)) fill_shadow(p, box.rect, max_radius, *it, false);
    return;
  }
  BoxShadowLayer const one = single_shadow(*box.animated);
  if (!one.inset && shadow_paints(one)) fill_shadow(p, box.rect, max_radius, one, false);
}

// Inset shadows belong to the padding box, inside the borders. The driver calls this after the
// colour, gradients, grid and layers, because any of those would cover the shadows if painted
// later.
void paint_inset_shadows(Painter& p, BoxPaint const& box, float max_radius) {
  Insets const b = border_insets(*box.computed);
  Rect const padding = inset_rect(box.rect, b);
  if (box.shadows) {
    if (is_empty(padding)) return;
    // The shadow call takes one radius for four corners, so the widest border is taken off: a
    // radius of 12 with borders of 1, 1, 1 and 4 gives 8.
    float const radius = std::max(0.0f, max_radius - float(b.largest()));
    for (auto it = box.shadows->rbegin(); it != box.shadows->rend(); ++it)
      if (it->inset && shadow_paints(*it)) fill_shadow(p, padding, radius, *it, true);
    return;
  }
  BoxShadowLayer const one = single_shadow(*box.animated);
  if (one.inset && shadow_paints(one)) fill_shadow(p, padding, max_radius, one, true);
}

// ---- 3. Colour and gradients ------------------------------------------------------------------

void paint_background_color(Painter& p, uint32_t color, Rect const& area, CornerRadii const& r) {
  if (!is_visible(color) || is_empty(area)) return;
  // Picks the painter call by corner shape: square corners need a plain rectangle, four equal
  // radii need only one number, and just the mixed case passes all four.
  if (!r.any())
    p.fill_rect(area, to_color(color));
  else if (r.all_equal())
    p.fill_rounded_rect(area, r.tl, to_color(color));
  else
    p.fill_rounded_rect_varying(area, r.tl, r.tr, r.br, r.bl, to_color(color));
}

// The gradient line of a linear gradient: its length and the unit vector it runs along.
struct GradientLine {
  float length = 0, dx = 0, dy = 0;
};

// The angle is in degrees, 0 pointing up and growing clockwise; since y grows downwards, the
// vertical part is the negated cosine. The length is the box's extent along that direction, so the
// first and last colours fall on opposite corners. For an area of 200 by 100, 90 degrees gives
// length 200 along (1, 0), and 180 degrees gives length 100 along (0, 1).
GradientLine gradient_line(Rect const& area, float angle) {
  float const rad = angle * 0.017453292f, s = std::sin(rad), c = std::cos(rad);
  return {std::fabs(s) * float(area.w) + std::fabs(c) * float(area.h), s, -c};
}

// The ending shape's radii of a radial layer in `area` around (cx, cy).
void radial_radii(BackgroundLayer const& layer, Rect const& area, float cx, float cy, float& rx, float& ry) {
  float const x = float(area.x), y = float(area.y), w = float(area.w), h = float(area.h);
  // Distances from the centre to the nearer and farther side on each axis: in an area 200 wide, a
  // centre 50 from the left gives 50 and 150. The absolute values keep them positive when the
  // centre lies outside the area.
  float const near_x = std::min(std::fabs(cx - x), std::fabs(x + w - cx));
  float const far_x = std::max(std::fabs(cx - x), std::fabs(x + w - cx));
  float const near_y = std::min(std::fabs(cy - y), std::fabs(y + h - cy));
  float const far_y = std::max(std::fabs(cy - y), std::fabs(y + h - cy));
  constexpr float kSqrt2 = 1.41421356f;
  switch (layer.extent) {
    case RadialExtent::ClosestSide:
      rx = layer.circle ? std::min(near_x, near_y) : near_x;
      ry = layer.circle ? rx : near_y;
      break;
    case RadialExtent::FarthestSide:
      rx = layer.circle ? std::max(far_x, far_y) : far_x;
      ry = layer.circle ? rx : far_y;
      break;
    // An ellipse through a corner keeps the proportions of the matching side-based ellipse.
    // Scaling both radii by the square root of 2 does that, since the corner then satisfies 1/2 +
    // 1/2 = 1. A circle simply uses the straight distance to the corner.
    case RadialExtent::ClosestCorner:
      rx = layer.circle ? std::hypot(near_x, near_y) : near_x * kSqrt2;
      ry = layer.circle ? rx : near_y * kSqrt2;
      break;
    case RadialExtent::Explicit:
      // Values not in pixels are percentages, the horizontal radius of the width and the vertical
      // one of the height: 50 in an area 200 wide gives 100. A circle ignores the second value.
      rx = layer.radius_x_px ? float(layer.radius_x) : float(layer.radius_x) / 100.0f * w;
      ry = layer.circle ? rx : layer.radius_y_px ? float(layer.radius_y) : float(layer.radius_y) / 100.0f * h;
      break;
    default:  // farthest-corner
      rx = layer.circle ? std::hypot(far_x, far_y) : far_x * kSqrt2;
      ry = layer.circle ? rx : far_y * kSqrt2;
      break;
  }
}

// Paints a gradient as a path paint over the rounded area: the stops placed on the gradient line
// (lengths included) and spanned between the first and the last, repeating beyond them when the
// gradient repeats, its end colours continuing when not.
void paint_gradient_path(Painter& p, GradientKind kind, std::vector<GradientStop> const& list, float angle,
                         BackgroundLayer const* radial, Rect const& area, CornerRadii const& r) {
  // At least two stops are required because the code below reads both the front and the back of
  // the list and divides by the distance between them.
  if (list.size() < 2 || is_empty(area) || kind == GradientKind::None || uint8_t(kind) > 4) return;
  bool const is_radial = kind == GradientKind::Radial || kind == GradientKind::RepeatingRadial;
  bool const repeat = kind == GradientKind::RepeatingLinear || kind == GradientKind::RepeatingRadial;
  // Centre, shape and extent come only from the layer, so a radial kind cannot be laid out without
  // one.
  if (is_radial && !radial) return;
  float const x = float(area.x), y = float(area.y), w = float(area.w), h = float(area.h);
  GradientLine line;
  float cx = 0, cy = 0, rx = 0, ry = 0;
  if (is_radial) {
    cx = x + (radial->center_x_px ? float(radial->center_x) : w * float(radial->center_x) / 100.0f);
    cy = y + (radial->center_y_px ? float(radial->center_y) : h * float(radial->center_y) / 100.0f);
    radial_radii(*radial, area, cx, cy, rx, ry);
    // Stop lengths of a radial gradient are measured along the horizontal radius; the vertical one
    // is applied at the end through paint.ry.
    line.length = rx;
  } else {
    line = gradient_line(area, angle);
  }
  // Resolving rewrites offsets in place, and the caller's list is borrowed, so the work is done on
  // a copy. From here on offsets are read as fractions of the line.
  std::vector<GradientStop> stops = list;
  resolve_stop_offsets(stops, line.length);
  // A repeating list spans its first to its last stop; any other at least the whole line.
  float const first = repeat ? stops.front().offset : std::min(stops.front().offset, 0.0f);
  // Stops at 0.25 and 0.75 give a span of 0.5 when repeating, which is the period. Without repeat
  // the range widens to 0 to 1 and the span is 1.
  float const last = repeat ? stops.back().offset : std::max(stops.back().offset, 1.0f), span = last - first;
  PathPaint paint;
  paint.stop_count = uint8_t(std::min<size_t>(stops.size(), PathPaint::kMaxStops));
  // Only a radial gradient can be flat: rx and ry stay 0 for a linear one. The negated comparison
  // also catches a radius that is not a number.
  bool const flat = !(rx > 0 && ry > 0) && is_radial;
  // The span is tested in pixels, with the line taken as at least one pixel long. Passing this
  // test is what makes the division by span in the other branch well defined.
  if (flat || !(span * std::max(line.length, 1.0f) > 1e-3f)) {
    // No room for the stops: a repeating list paints its average, a flat ellipse its last colour.
    Color c = to_color(stops.back().color);
    if (repeat && !flat) {
      float sum[4] = {};
      for (GradientStop const& s : stops) {
        Color const k = to_color(s.color);
        sum[0] += k.r, sum[1] += k.g, sum[2] += k.b, sum[3] += k.a;
      }
      // A plain average over the stops, with offsets ignored. Adding 0.5 before the cast rounds to
      // the nearest value: channels of 255 and 0 give 128.
      float const n = float(stops.size());
      c = Color{uint8_t(sum[0] / n + 0.5f), uint8_t(sum[1] / n + 0.5f), uint8_t(sum[2] / n + 0.5f),
                uint8_t(sum[3] / n + 0.5f)};
    }
    paint.kind = 0;
    paint.stop_colors[0] = c;
  } else {
    for (int i = 0; i < paint.stop_count; ++i) {
      // Offsets are restated relative to the painted range, where 0 is first and 1 is last: with a
      // range of 0.25 to 0.75, a stop at 0.5 stays at 0.5 and one at 0.75 becomes 1.
      paint.stop_offsets[i] = std::clamp((stops[size_t(i)].offset - first) / span, 0.0f, 1.0f);
      paint.stop_colors[i] = to_color(stops[size_t(i)].color);
    }
    paint.repeat = repeat ? 1 : 0;
    if (is_radial) {
      paint.kind = 2;
      paint.x0 = cx, paint.y0 = cy;
      paint.r0 = std::max(first, 0.0f) * rx;
      paint.r1 = last * rx;
      paint.ry = last * ry;
      if (first < 0) {
        // The ring list starts inside the centre: shifted by whole periods when it repeats.
        float const shift = repeat ? std::ceil(-first / span) * span : 0.0f;
        paint.r0 = (first + shift) * rx, paint.r1 = (last + shift) * rx, paint.ry = (last + shift) * ry;
        if (!repeat) paint.r0 = 0;
      }
      // A circle is handed over as ry 0, so a nonzero ry marks a true ellipse.
      if (paint.ry == paint.r1) paint.ry = 0;
    } else {
      // The gradient line passes through the centre of the area, so its start lies half its length
      // back. At 90 degrees in a 200 by 100 area at the origin it starts at (0, 50); a range of 0
      // to 1 then ends at (200, 50).
      float const sx = x + w / 2 - line.dx * line.length / 2, sy = y + h / 2 - line.dy * line.length / 2;
      paint.kind = 1;
      paint.x0 = sx + line.dx * first * line.length, paint.y0 = sy + line.dy * first * line.length;
      paint.x1 = sx + line.dx * last * line.length, paint.y1 = sy + line.dy * last * line.length;
    }
  }
  std::vector<float> path;
  append_rounded_rect_path(path, x, y, w, h, r.tl, r.tr, r.br, r.bl);
  p.fill_path(path.data(), path.size(), paint);
}

// A pixel offset means something only once the gradient line's length is known. One such stop is
// enough to send the whole list through paint_gradient_path, which resolves it.
bool has_lengths(std::vector<GradientStop> const& stops) {
  return std::any_of(stops.begin(), stops.end(), [](GradientStop const& s) { return s.px; });
}

// Only the last layer of the list is looked at; a primary flag on an earlier layer has no effect
// here.
BackgroundLayer const* primary_layer(BoxPaint const& box) {
  if (!box.background_layers || box.background_layers->empty() || !box.background_layers->back().primary) return nullptr;
  return &box.background_layers->back();
}

// Uses the first source that applies: the primary layer, then the box's stop list, then the
// animated from and to colours. The animated kind is checked before all of them, so a kind of None
// paints none, whatever the lists hold.
void paint_style_gradient(Painter& p, BoxPaint const& box, Rect const& area, CornerRadii const& r) {
  AnimatedStyle const& a = *box.animated;
  if (a.gradient_kind == GradientKind::None || is_empty(area)) return;
  float const angle = float(a.gradient_angle);
  // The primary layer brings its own kind, angle and stops; of the animated style, only the kind
  // being set matters in this case.
  if (BackgroundLayer const* primary = primary_layer(box)) {
    paint_gradient_path(p, primary->kind, primary->stops, float(primary->angle), primary, area, r);
    return;
  }
  if (box.gradient_stops && box.gradient_stops->size() >= 2 && has_lengths(*box.gradient_stops)) {
    paint_gradient_path(p, a.gradient_kind, *box.gradient_stops, angle, nullptr, area, r);
    return;
  }
  if (box.gradient_stops && box.gradient_stops->size() >= 2) {
    Stops stops;
    size_t const n = painter_stops(*box.gradient_stops, stops);
    if (a.gradient_kind == GradientKind::Linear)
      p.fill_linear_gradient_rect_n(area, angle, stops.data(), n, r.tl, r.tr, r.br, r.bl);
    else if (a.gradient_kind == GradientKind::Radial)
      p.fill_radial_gradient_rect_n(area, stops.data(), n, r.tl, r.tr, r.br, r.bl, float(a.gradient_center_x),
                                    float(a.gradient_center_y), 100, 0, 0);
    return;
  }
  // Reached when there is no list of at least two stops: the gradient runs between just two
  // colours.
  Color const from = to_color(a.gradient_from), to = to_color(a.gradient_to);
  if (a.gradient_kind == GradientKind::Linear)
    p.fill_linear_gradient_rect(area, angle, from, to, r.tl, r.tr, r.br, r.bl);
  else if (a.gradient_kind == GradientKind::Radial)
    p.fill_radial_gradient_rect(area, from, to, r.tl, r.tr, r.br, r.bl, float(a.gradient_center_x),
                                float(a.gradient_center_y), float(a.gradient_size));
}

void paint_grid(Painter& p, AnimatedStyle const& a, Rect const& area, CornerRadii const& r) {
  if (!is_visible(a.grid_color) || a.grid_size == 0 || is_empty(area)) return;
  // A line width of 0 means unset and is drawn one pixel wide; a grid size of 0 has already turned
  // the pattern off.
  float const line = a.grid_line_width == 0 ? 1.0f : float(a.grid_line_width);
  p.fill_grid_rect(area, to_color(a.grid_color), float(a.grid_size), line, r.tl, r.tr, r.br, r.bl);
}

// Last-listed first: the first-listed layer ends on top.
void paint_background_layers(Painter& p, BoxPaint const& box, Rect const& area, CornerRadii const& r) {
  if (!box.background_layers || is_empty(area)) return;
  for (auto it = box.background_layers->rbegin(); it != box.background_layers->rend(); ++it) {
    BackgroundLayer const& layer = *it;
    if (layer.stops.empty() || layer.primary) continue;  // the primary one was painted in its place
    // Only a plain linear gradient with fractional offsets goes straight to the painter. Radial
    // and repeating kinds, and lists with pixel offsets, need the geometry worked out by
    // paint_gradient_path.
    if (layer.kind == GradientKind::Linear && !has_lengths(layer.stops)) {
      Stops stops;
      size_t const n = painter_stops(layer.stops, stops);
      p.fill_linear_gradient_rect_n(area, float(layer.angle), stops.data(), n, r.tl, r.tr, r.br, r.bl);
    } else {
      paint_gradient_path(p, layer.kind, layer.stops, float(layer.angle), &layer, area, r);
    }
  }
}

// ---- 4. Image ---------------------------------------------------------------------------------

// Stretched onto the content box.
void paint_image(Painter& p, BoxPaint const& box) {
  if (box.image_source.empty()) return;
  uint32_t const id = p.load_image(box.image_source);
  // An id of 0 means there is no image to draw, and the block then paints nothing in its place.
  if (id == 0) return;
  Size const size = p.image_size(id);
  if (size.w <= 0 || size.h <= 0) return;
  // Border and padding both come off, so an image in a box 100 wide with a border of 1 and padding
  // of 9 on each side is 80 wide. The whole image is the source, so its proportions follow the
  // box.
  Rect const content = inset_rect(box.rect, add(border_insets(*box.computed), padding_insets(*box.computed)));
  if (!is_empty(content)) p.draw_image(id, content, {0, 0, size.w, size.h});
}

}  // namespace

// ---- 5. The driver ----------------------------------------------------------------------------

void paint_box_background(Painter& painter, BoxPaint const& box) {
  // The steps below dereference both styles without testing them again.
  if (!box.computed || !box.animated) return;
  CornerRadii const own = own_radii(*box.computed, box.rect.w, box.rect.h);
  // Shadows take a single radius, so the largest corner stands for all four: corners of 4, 12, 4
  // and 4 give 12. It comes from the box's own radii, not from those raised by a clipping
  // container.
  float const max_radius = own.any() ? own.largest() : 0.0f;
  paint_outer_shadows(painter, box, max_radius);
  Rect area;
  CornerRadii radii;
  // Area and radii are worked out once and shared by the colour, gradient, grid and layer steps,
  // so that these line up exactly at the edges.
  background_area(box, background_corner_radii(box), area, radii);
  paint_background_color(painter, box.animated->background_color, area, radii);
  paint_style_gradient(painter, box, area, radii);
  paint_grid(painter, *box.animated, area, radii);
  paint_background_layers(painter, box, area, radii);
  paint_inset_shadows(painter, box, max_radius);
  paint_image(painter, box);
}

}  // namespace quorvex::detail
