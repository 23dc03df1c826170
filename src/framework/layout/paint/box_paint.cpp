// Box backgrounds: shadows, colour, gradients, grid pattern, background layers and images.
//
// Sections: 1 corner radii and the background area, 2 shadows, 3 colour and gradients,
// 4 image, 5 the driver.
#include <algorithm>
#include <array>

#include "framework/layout/paint/box_paint.hpp"

namespace quorvex::detail {

namespace {

using Stops = std::array<Painter::GradientStop, kMaxGradientStops>;

bool is_empty(Rect const& r) { return r.w <= 0 || r.h <= 0; }

// Up to eight stops in the painter's form; returns how many.
size_t painter_stops(std::vector<GradientStop> const& in, Stops& out) {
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
  if (!cc || !cc->computed) return radii;
  CornerRadii inner = own_radii(*cc->computed, cc->rect.w, cc->rect.h);
  Insets const b = border_insets(*cc->computed);
  inner.tl = std::max(0.0f, inner.tl - float(std::max(b.top, b.left)));
  inner.tr = std::max(0.0f, inner.tr - float(std::max(b.top, b.right)));
  inner.br = std::max(0.0f, inner.br - float(std::max(b.bottom, b.right)));
  inner.bl = std::max(0.0f, inner.bl - float(std::max(b.bottom, b.left)));
  Rect const& c = cc->clip;
  bool const left = float(r.x) <= float(c.x) + 0.5f;
  bool const top = float(r.y) <= float(c.y) + 0.5f;
  bool const right = float(c.x) + float(c.w) - 0.5f <= float(r.x) + float(r.w);
  bool const bottom = float(c.y) + float(c.h) - 0.5f <= float(r.y) + float(r.h);
  if (top && left) radii.tl = std::max(radii.tl, inner.tl);
  if (top && right) radii.tr = std::max(radii.tr, inner.tr);
  if (bottom && right) radii.br = std::max(radii.br, inner.br);
  if (bottom && left) radii.bl = std::max(radii.bl, inner.bl);
  return radii;
}

void background_area(BoxPaint const& box, CornerRadii const& radii, Rect& area, CornerRadii& area_radii) {
  ComputedStyle const& s = *box.computed;
  Insets in;
  if (s.background_clip == ComputedStyle::BackgroundClip::PaddingBox)
    in = border_insets(s);
  else if (s.background_clip == ComputedStyle::BackgroundClip::ContentBox)
    in = add(border_insets(s), padding_insets(s));
  area = inset_rect(box.rect, in);
  auto reduce = [](float r, int32_t a, int32_t b) { return std::max(0.0f, r - float(std::max(a, b))); };
  area_radii = {reduce(radii.tl, in.top, in.left), reduce(radii.tr, in.top, in.right),
                reduce(radii.br, in.bottom, in.right), reduce(radii.bl, in.bottom, in.left)};
}

// ---- 2. Shadows -------------------------------------------------------------------------------

namespace {

bool shadow_paints(BoxShadowLayer const& l) {
  return is_visible(l.color) && (l.x != 0 || l.y != 0 || l.blur != 0 || l.spread != 0);
}

BoxShadowLayer single_shadow(AnimatedStyle const& a) {
  return {a.shadow_color, a.shadow_x, a.shadow_y, a.shadow_blur, a.shadow_spread, a.shadow_inset};
}

void fill_shadow(Painter& p, Rect const& r, float radius, BoxShadowLayer const& l, bool inset) {
  p.fill_box_shadow(r, radius, to_color(l.color), float(l.x), float(l.y), float(l.blur), float(l.spread), inset);
}

// Last-listed first, so that the first-listed shadow ends on top.
void paint_outer_shadows(Painter& p, BoxPaint const& box, float max_radius) {
  if (box.shadows) {
    if (is_empty(box.rect)) return;
    for (auto it = box.shadows->rbegin(); it != box.shadows->rend(); ++it)
      if (!it->inset && shadow_paints(*it)) fill_shadow(p, box.rect, max_radius, *it, false);
    return;
  }
  BoxShadowLayer const one = single_shadow(*box.animated);
  if (!one.inset && shadow_paints(one)) fill_shadow(p, box.rect, max_radius, one, false);
}

void paint_inset_shadows(Painter& p, BoxPaint const& box, float max_radius) {
  Insets const b = border_insets(*box.computed);
  Rect const padding = inset_rect(box.rect, b);
  if (box.shadows) {
    if (is_empty(padding)) return;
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
  if (!r.any())
    p.fill_rect(area, to_color(color));
  else if (r.all_equal())
    p.fill_rounded_rect(area, r.tl, to_color(color));
  else
    p.fill_rounded_rect_varying(area, r.tl, r.tr, r.br, r.bl, to_color(color));
}

void paint_style_gradient(Painter& p, BoxPaint const& box, Rect const& area, CornerRadii const& r) {
  AnimatedStyle const& a = *box.animated;
  if (a.gradient_kind == GradientKind::None || is_empty(area)) return;
  float const angle = float(a.gradient_angle);
  if (a.gradient_kind == GradientKind::RepeatingLinear) {
    p.fill_linear_stripes_rect(area, angle, to_color(a.gradient_from), float(area.h), r.tl, r.tr, r.br, r.bl);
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
  Color const from = to_color(a.gradient_from), to = to_color(a.gradient_to);
  if (a.gradient_kind == GradientKind::Linear)
    p.fill_linear_gradient_rect(area, angle, from, to, r.tl, r.tr, r.br, r.bl);
  else if (a.gradient_kind == GradientKind::Radial)
    p.fill_radial_gradient_rect(area, from, to, r.tl, r.tr, r.br, r.bl, float(a.gradient_center_x),
                                float(a.gradient_center_y), float(a.gradient_size));
}

void paint_grid(Painter& p, AnimatedStyle const& a, Rect const& area, CornerRadii const& r) {
  if (!is_visible(a.grid_color) || a.grid_size == 0 || is_empty(area)) return;
  float const line = a.grid_line_width == 0 ? 1.0f : float(a.grid_line_width);
  p.fill_grid_rect(area, to_color(a.grid_color), float(a.grid_size), line, r.tl, r.tr, r.br, r.bl);
}

// Last-listed first: the first-listed layer ends on top.
void paint_background_layers(Painter& p, BoxPaint const& box, Rect const& area, CornerRadii const& r) {
  if (!box.background_layers || is_empty(area)) return;
  for (auto it = box.background_layers->rbegin(); it != box.background_layers->rend(); ++it) {
    BackgroundLayer const& layer = *it;
    if (layer.stops.empty()) continue;
    Stops stops;
    size_t const n = painter_stops(layer.stops, stops);
    if (layer.kind == GradientKind::Linear)
      p.fill_linear_gradient_rect_n(area, float(layer.angle), stops.data(), n, r.tl, r.tr, r.br, r.bl);
    else if (layer.kind == GradientKind::Radial)
      p.fill_radial_gradient_rect_n(area, stops.data(), n, r.tl, r.tr, r.br, r.bl, float(layer.center_x),
                                    float(layer.center_y), 100, float(layer.radius_x), float(layer.radius_y));
  }
}

// ---- 4. Image ---------------------------------------------------------------------------------

// Stretched onto the content box.
void paint_image(Painter& p, BoxPaint const& box) {
  if (box.image_source.empty()) return;
  uint32_t const id = p.load_image(box.image_source);
  if (id == 0) return;
  Size const size = p.image_size(id);
  if (size.w <= 0 || size.h <= 0) return;
  Rect const content = inset_rect(box.rect, add(border_insets(*box.computed), padding_insets(*box.computed)));
  if (!is_empty(content)) p.draw_image(id, content, {0, 0, size.w, size.h});
}

}  // namespace

// ---- 5. The driver ----------------------------------------------------------------------------

void paint_box_background(Painter& painter, BoxPaint const& box) {
  if (!box.computed || !box.animated) return;
  CornerRadii const own = own_radii(*box.computed, box.rect.w, box.rect.h);
  float const max_radius = own.any() ? own.largest() : 0.0f;
  paint_outer_shadows(painter, box, max_radius);
  Rect area;
  CornerRadii radii;
  background_area(box, background_corner_radii(box), area, radii);
  paint_background_color(painter, box.animated->background_color, area, radii);
  paint_style_gradient(painter, box, area, radii);
  paint_grid(painter, *box.animated, area, radii);
  paint_background_layers(painter, box, area, radii);
  paint_inset_shadows(painter, box, max_radius);
  paint_image(painter, box);
}

}  // namespace quorvex::detail
