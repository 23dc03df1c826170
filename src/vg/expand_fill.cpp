// Join analysis shared by fills and strokes, and fill expansion: each sub-path becomes a fan
// (inset by half a fringe when antialiased) and a fringe strip that fades the edge out.
#include <algorithm>
#include <cmath>

#include "vg/context_impl.hpp"
#include "vg/strip.hpp"

namespace quorvex::vg {

void calculate_joins(PathCache& cache, float w, LineJoin join, float miter_limit) {
  float const iw = w > 0 ? 1.0f / w : 0.0f;
  for (SubPath& path : cache.paths) {
    Point* pts = cache.points.data() + path.first;
    uint32_t const n = path.count;
    path.bevel_count = 0;
    for (uint32_t i = 0; i < n; ++i) {
      Point const& p0 = pts[i == 0 ? n - 1 : i - 1];
      Point& p1 = pts[i];
      // Normals towards the filled side (left of travel in y-down coordinates after the
      // orientation fix), averaged and scaled to unit distance from both edges.
      float const n0x = -p0.dy, n0y = p0.dx;
      float const n1x = -p1.dy, n1y = p1.dx;
      p1.dmx = (n0x + n1x) * 0.5f;
      p1.dmy = (n0y + n1y) * 0.5f;
      float const dmr2 = p1.dmx * p1.dmx + p1.dmy * p1.dmy;
      if (dmr2 > 1e-6f) {
        float const s = std::min(1.0f / dmr2, 600.0f);
        p1.dmx *= s;
        p1.dmy *= s;
      }
      p1.flags &= PointCorner;
      float const cross = p0.dx * p1.dy - p0.dy * p1.dx;
      if (cross > 0) p1.flags |= PointLeft;
      // The inner miter reaches past the shorter adjacent segment.
      float const limit = std::max(1.01f, std::min(p0.len, p1.len) * iw);
      if (dmr2 * limit * limit < 1.0f) p1.flags |= PointInnerBevel;
      if (p1.flags & PointCorner) {
        if (dmr2 * miter_limit * miter_limit < 1.0f || join == LineJoin::Bevel || join == LineJoin::Round)
          p1.flags |= PointBevel;
      }
      if (p1.flags & (PointBevel | PointInnerBevel)) ++path.bevel_count;
    }
  }
}

void expand_fill(PathCache& cache, float w, LineJoin join, float miter_limit) {
  float const woff = 0.5f * w;
  bool const fringe = w > 0;
  calculate_joins(cache, w, join, miter_limit);

  size_t estimate = 0;
  for (SubPath const& p : cache.paths) estimate += p.count + p.bevel_count + 1 + (p.count + p.bevel_count * 5 + 1) * 2;
  cache.verts.clear();
  cache.verts.reserve(estimate);

  // A single convex sub-path is drawn directly; its fringe only needs to reach half a fringe
  // inwards. Stencilled fills overlap the fringe further in, hidden by the stencil test.
  size_t fillable = 0;
  bool any_convex = false;
  for (SubPath const& p : cache.paths) {
    if (p.count >= 3) ++fillable, any_convex = p.convex;
  }
  bool const convex = fillable == 1 && any_convex;
  Strip strip{cache.verts};
  for (SubPath& path : cache.paths) {
    Point const* pts = cache.points.data() + path.first;
    uint32_t const n = path.count;
    path.fill_first = uint32_t(cache.verts.size());
    if (n >= 3) {
      if (fringe) {
        for (uint32_t i = 0; i < n; ++i) {
          Point const& p0 = pts[i == 0 ? n - 1 : i - 1];
          Point const& p1 = pts[i];
          if ((p1.flags & PointBevel) && !(p1.flags & PointLeft)) {
            // A sharp reflex corner: cut the long inset miter with two points.
            strip.add(p1.x - p0.dy * woff, p1.y + p0.dx * woff, 0.5f, 1);
            strip.add(p1.x - p1.dy * woff, p1.y + p1.dx * woff, 0.5f, 1);
          } else {
            strip.add(p1.x + p1.dmx * woff, p1.y + p1.dmy * woff, 0.5f, 1);
          }
        }
      } else {
        for (uint32_t i = 0; i < n; ++i) strip.add(pts[i].x, pts[i].y, 0.5f, 1);
      }
    }
    path.fill_count = uint32_t(cache.verts.size()) - path.fill_first;

    path.stroke_first = uint32_t(cache.verts.size());
    if (fringe && n >= 3) {
      float lw = w + woff, lu = 0;
      float const rw = w - woff, ru = 1;
      if (convex) lw = woff, lu = 0.5f;
      for (uint32_t i = 0; i < n; ++i) {
        Point const& p0 = pts[i == 0 ? n - 1 : i - 1];
        Point const& p1 = pts[i];
        if (p1.flags & (PointBevel | PointInnerBevel))
          strip.bevel_join(p0, p1, lw, rw, lu, ru);
        else
          strip.miter_pair(p1, lw, rw, lu, ru);
      }
      strip.close_loop(path.stroke_first);
    }
    path.stroke_count = uint32_t(cache.verts.size()) - path.stroke_first;
  }
}

void build_render_paths(PathCache& cache, bool include_fill) {
  cache.render_paths.clear();
  Vertex const* base = cache.verts.data();
  for (SubPath const& p : cache.paths) {
    if (include_fill && p.fill_count < 3) continue;
    if (!include_fill && p.stroke_count == 0) continue;
    RenderPath rp;
    if (include_fill) rp.fill = std::span<Vertex const>(base + p.fill_first, p.fill_count);
    rp.stroke = std::span<Vertex const>(base + p.stroke_first, p.stroke_count);
    rp.convex = p.convex;
    rp.closed = p.closed;
    cache.render_paths.push_back(rp);
  }
}

}  // namespace quorvex::vg
