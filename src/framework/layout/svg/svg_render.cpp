// Sections: 1 path cache, 2 presentation attributes, 3 shapes, 4 element walk, 5 svg roots.
#include "framework/layout/svg/svg_render.hpp"

#include <cmath>

#include "dom/dom.hpp"
#include "framework/layout/svg/svg_dom.hpp"
#include "framework/render/display_list.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/number_list.hpp"

namespace quorvex::detail {

// ---- 1. Path cache --------------------------------------------------------------------------

SvgPathCacheEntry const* SvgPathCache::find(dom::Element const* element) const {
  auto it = entries_.find(element);
  return it == entries_.end() ? nullptr : &it->second;
}

uint64_t svg_shape_key_hash(std::string_view lower_name, SvgAttributes const& attributes) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t h = fnv1a64(lower_name.data(), lower_name.size());
  for (size_t i = 0; i < kSvgGeometryAttrCount; ++i) {
    std::string_view const value = attributes.values[i];
    h = (h * kPrime) ^ fnv1a64(value.data(), value.size());
  }
  return h;
}

// ---- 2. Presentation attributes -------------------------------------------------------------

namespace {

LineCap line_cap_of(std::string_view v) {
  if (iequals_ascii(v, "round")) return LineCap::Round;
  if (iequals_ascii(v, "square")) return LineCap::Square;
  return LineCap::Butt;
}

LineJoin line_join_of(std::string_view v) {
  if (iequals_ascii(v, "round")) return LineJoin::Round;
  if (iequals_ascii(v, "bevel")) return LineJoin::Bevel;
  return LineJoin::Miter;
}

}  // namespace

void apply_svg_presentation(SvgAttributes const& a, SvgPaintState& s) {
  using A = SvgAttr;
  if (!a[A::Fill].empty()) s.fill = a[A::Fill];
  if (!a[A::Stroke].empty()) s.stroke = a[A::Stroke];
  s.opacity *= clamp_number(a.number(A::Opacity, 1), 0, 1);
  s.fill_opacity = clamp_number(a.number(A::FillOpacity, s.fill_opacity), 0, 1);
  s.stroke_opacity = clamp_number(a.number(A::StrokeOpacity, s.stroke_opacity), 0, 1);
  s.stroke_width = a.number(A::StrokeWidth, s.stroke_width);
  if (!a[A::StrokeLinecap].empty()) s.line_cap = line_cap_of(a[A::StrokeLinecap]);
  if (!a[A::StrokeLinejoin].empty()) s.line_join = line_join_of(a[A::StrokeLinejoin]);
  SvgTransform list;
  if (parse_svg_transform_list(a[A::Transform], list)) s.transform = s.transform * list;
}

// ---- 3. Shapes ------------------------------------------------------------------------------

namespace {

// The shape's outline in local coordinates: the cached one while the element's name and
// geometry are unchanged, else built afresh (and cached, except for lines). Null when the shape
// has no outline. The context's builder carries the bounds and the transform either way.
std::vector<float> const* shape_outline(dom::Element const& e, SvgShape shape, SvgRenderContext& ctx,
                                        SvgTransform const& transform) {
  SvgPathBuilder& b = ctx.builder;
  b.path.clear();
  b.min_x = b.min_y = SvgPathBuilder::kEmptyMin;
  b.max_x = b.max_y = -SvgPathBuilder::kEmptyMin;
  b.transform = transform;
  if (shape == SvgShape::Line) {
    append_svg_shape(b, shape, e);
    return b.path.empty() ? nullptr : &b.path;
  }
  SvgPathCacheEntry& entry = ctx.cache.entry(&e);
  uint64_t const h = svg_shape_key_hash(ctx.name, ctx.attributes);
  if (entry.key_hash == h && !entry.path.empty()) {
    b.min_x = entry.min_x, b.min_y = entry.min_y, b.max_x = entry.max_x, b.max_y = entry.max_y;
    return &entry.path;
  }
  entry.key_hash = h;
  append_svg_shape(b, shape, e);
  // An outline that became empty must not leave the old one behind under the new hash. The
  // builder keeps the old storage for the next shape.
  entry.path.swap(b.path);
  entry.min_x = b.min_x, entry.min_y = b.min_y, entry.max_x = b.max_x, entry.max_y = b.max_y;
  entry.bounds_valid = b.bounds_valid();
  return entry.path.empty() ? nullptr : &entry.path;
}

// Copies the outline into the scratch buffer with every point mapped into painter space. The
// outline came from a builder, so every opcode is known; a command cut short ends the copy.
void map_outline(std::vector<float> const& path, SvgTransform const& t, std::vector<float>& out) {
  out.resize(path.size());
  float const* in = path.data();
  size_t const n = path.size();
  size_t i = 0;
  while (i < n) {
    float const op = in[i];
    size_t const operands = op == kPathCubic ? 6 : op == kPathClose ? 0 : 2;
    if (n - i - 1 < operands) break;
    out[i] = op;
    for (size_t k = i + 1; k < i + 1 + operands; k += 2) {
      double const x = in[k], y = in[k + 1];
      out[k] = to_float_saturate(t.map_x(x, y));
      out[k + 1] = to_float_saturate(t.map_y(x, y));
    }
    i += 1 + operands;
  }
  out.resize(i);
}

void paint_shape(dom::Element const& e, SvgRenderContext& ctx, SvgPaintState const& s) {
  SvgShape const shape = svg_shape_of(ctx.name);
  ctx.cache.bound();
  std::vector<float> const* outline = shape_outline(e, shape, ctx, s.transform);
  if (!outline) return;
  map_outline(*outline, s.transform, ctx.scratch);
  PathPaint paint;
  bool const fillable = shape != SvgShape::Line && shape != SvgShape::Polyline;
  if (fillable && svg_paint_from_attribute(s.fill, ctx.builder, ctx, paint, s.opacity * s.fill_opacity))
    ctx.painter.fill_path(ctx.scratch.data(), ctx.scratch.size(), paint);
  if (s.stroke_width > 0 && svg_paint_from_attribute(s.stroke, ctx.builder, ctx, paint, s.opacity * s.stroke_opacity)) {
    float const width = to_float_saturate(s.stroke_width * svg_transform_scale(s.transform));
    ctx.painter.stroke_path(ctx.scratch.data(), ctx.scratch.size(), paint, width > 0.1f ? width : 0.1f, s.line_cap,
                            s.line_join);
  }
}

// ---- 4. Element walk ------------------------------------------------------------------------

// Definitions, unsupported containers and metadata: never painted, children included.
bool is_skipped(std::string_view name) {
  return name == "defs" || name == "lineargradient" || name == "radialgradient" || name == "clippath" ||
         name == "mask" || name == "symbol" || name == "title" || name == "desc";
}

bool is_group(std::string_view name) { return name == "g" || name == "a" || name == "svg"; }

}  // namespace

void paint_svg_children(dom::Element const& parent, SvgRenderContext& ctx, SvgPaintState const& state) {
  // One state per open group, the innermost last; the walk is a loop, so depth costs no stack.
  std::vector<SvgPaintState> states{state};
  walk_svg_elements(
      parent,
      [&](dom::Element const& e) {
        svg_lower_name(e, ctx.name);
        if (is_skipped(ctx.name)) return false;
        gather_svg_attributes(e, ctx.attributes);
        SvgPaintState s = states.back();
        apply_svg_presentation(ctx.attributes, s);
        if (is_group(ctx.name)) {
          states.push_back(s);
          return true;
        }
        paint_shape(e, ctx, s);  // every other element: its children are never visited
        return false;
      },
      [&](dom::Element const&) { states.pop_back(); });
}

// ---- 5. Svg roots ---------------------------------------------------------------------------

namespace {

// The transform that stretches the view box onto the rectangle. False, which draws nothing,
// when the rectangle has no area (a drawing squashed onto a line would still show its strokes)
// or the view box has a width or height that is not a positive finite number.
bool viewport_transform(dom::Element const& svg, Rect const& rect, SvgTransform& out) {
  if (rect.w <= 0 || rect.h <= 0) return false;
  std::vector<double> box;
  double min_x = 0, min_y = 0, width = rect.w, height = rect.h;
  if (parse_number_list(svg_attr(svg, "viewBox"), box) && box.size() >= 4) {
    min_x = box[0], min_y = box[1], width = box[2], height = box[3];
    bool const usable = width > 0 && height > 0 && std::isfinite(min_x) && std::isfinite(min_y) &&
                        std::isfinite(width) && std::isfinite(height);
    if (!usable) return false;
  }
  double const sx = rect.w / width, sy = rect.h / height;
  out = {sx, 0, 0, sy, rect.x - min_x * sx, rect.y - min_y * sy};
  return true;
}

}  // namespace

void paint_svg_root(SvgBlock const& block, SvgPathCache& cache, Painter& painter, dom::Element const& svg) {
  SvgPaintState initial;
  if (!viewport_transform(svg, block.rect, initial.transform)) return;
  SvgRenderContext ctx(painter, cache);
  if (block.computed) ctx.style.computed = *block.computed;
  if (block.animated) ctx.style.animated = *block.animated;
  ctx.style.custom_properties = block.custom_properties;
  collect_svg_gradients(svg, ctx.gradients);
  paint_svg_children(svg, ctx, initial);
}

void paint_direct_child_svgs(SvgBlock const& block, SvgPathCache& cache, Painter& painter) {
  if (!block.element) return;
  for (dom::Element const* e = block.element->first_element_child(); e; e = e->next_element_sibling())
    if (e->local_name() == "svg") paint_svg_root(block, cache, painter, *e);
}

}  // namespace quorvex::detail
