// Drawing: fill(), stroke() and render_triangles() turn the current path or given vertices
// into back-end calls with the current paint, scissor, composite state and alpha.
#include <algorithm>
#include <cmath>
#include <new>

#include "vg/context_impl.hpp"

namespace quorvex::vg {
namespace {

void multiply_alpha(Paint& p, float alpha) {
  p.inner_color.a *= alpha;
  p.outer_color.a *= alpha;
}

uint32_t triangles_in(std::span<Vertex const> v) { return v.size() >= 3 ? uint32_t(v.size() - 2) : 0; }

}  // namespace

void Context::fill() {
  Impl& c = *impl_;
  State const& s = c.state();
  try {
    flatten_paths(c);
    float const aa = (c.antialias && s.shape_antialias) ? c.fringe : 0.0f;
    // Fill corners are mitered up to a fixed limit; sharper ones are cut.
    expand_fill(c.cache, aa, LineJoin::Miter, 2.4f);
    build_render_paths(c.cache, true);
  } catch (std::bad_alloc const&) {
    c.cache.valid = false;
    return;
  }
  if (c.cache.render_paths.empty()) return;

  Paint paint = s.fill;
  multiply_alpha(paint, s.alpha);
  c.backend->fill(paint, s.composite, s.scissor, c.fringe, c.cache.bounds, c.cache.render_paths);

  for (RenderPath const& p : c.cache.render_paths) {
    c.stats.fill_triangles += triangles_in(p.fill) + triangles_in(p.stroke);
    c.stats.draw_calls += p.stroke.empty() ? 1 : 2;
  }
}

void Context::stroke() {
  Impl& c = *impl_;
  State const& s = c.state();
  float const scale = transform_average_scale(s.xform);
  float width = std::clamp(s.stroke_width * scale, 0.0f, 1e4f);
  if (!(width > 0)) return;
  Paint paint = s.stroke;
  if (width < c.fringe) {
    // A stroke thinner than a pixel is drawn one fringe wide with its coverage as alpha,
    // squared to approximate the perceived weight of the thinner line.
    float const alpha = std::clamp(width / c.fringe, 0.0f, 1.0f);
    multiply_alpha(paint, alpha * alpha);
    width = c.fringe;
  }
  multiply_alpha(paint, s.alpha);

  try {
    flatten_paths(c);
    bool const aa = c.antialias && s.shape_antialias;
    float const half = width * 0.5f + (aa ? c.fringe * 0.5f : 0.0f);
    expand_stroke(c.cache, half, aa ? c.fringe : 0.0f, s.line_cap, s.line_join, s.miter_limit, c.tess_tol);
    build_render_paths(c.cache, false);
  } catch (std::bad_alloc const&) {
    c.cache.valid = false;
    return;
  }
  if (c.cache.render_paths.empty()) return;

  c.backend->stroke(paint, s.composite, s.scissor, c.fringe, width, c.cache.render_paths);

  for (RenderPath const& p : c.cache.render_paths) {
    c.stats.stroke_triangles += triangles_in(p.stroke);
    c.stats.draw_calls += 1;
  }
}

void Context::render_triangles(Vertex const* vertices, size_t count, Paint const& paint) {
  Impl& c = *impl_;
  if (!vertices || count < 3) return;
  for (size_t i = 0; i < count; ++i) {
    Vertex const& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v)) return;
  }
  State const& s = c.state();
  Paint p = paint;
  multiply_alpha(p, s.alpha);
  c.backend->triangles(p, s.composite, s.scissor, std::span<Vertex const>(vertices, count), c.fringe);
  c.stats.text_triangles += uint32_t(count / 3);
  c.stats.draw_calls += 1;
}

}  // namespace quorvex::vg
