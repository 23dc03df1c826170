// Stroke expansion: each sub-path becomes one triangle strip with caps at the ends of open
// paths and joins at corners.
#include <numbers>

#include "vg/context_impl.hpp"
#include "vg/strip.hpp"

namespace quorvex::vg {

// Expects flattened paths, and `w` as the distance from centre line to outer edge: Context::stroke
// passes half the width plus half a fringe when antialiasing.
void expand_stroke(PathCache& cache, float w, float fringe, LineCap cap, LineJoin join, float miter_limit,
                   float tess_tol) {
  float const aa = fringe;
  // Without antialiasing every vertex sits at full coverage.
  float const u0 = aa > 0 ? 0.0f : 0.5f, u1 = aa > 0 ? 1.0f : 0.5f;
  ArcSteps const arcs = arc_steps(w, tess_tol);
  int const cap_segments = arc_segments_at(std::numbers::pi_v<float>, arcs.step);
  // Must precede the estimate, which reads the bevel_count set here; it also replaces join flags
  // left by an earlier fill of the same cached path.
  calculate_joins(cache, w, join, miter_limit);

  size_t estimate = 0;
  for (SubPath const& p : cache.paths) {
    // Two vertices per point, more per bevel: 4 points with 1 bevel and a miter join give (4 + 5 +
    // 2) * 2 = 22.
    estimate += (p.count + p.bevel_count * (join == LineJoin::Round ? cap_segments + 2 : 5) + 2) * 2;
    if (!p.closed) estimate += (cap_segments + 2) * 4;
  }
  cache.verts.clear();
  cache.verts.reserve(estimate);

  Strip strip{cache.verts};
  auto add_join = [&](Point const& p0, Point const& p1) {
    if (p1.flags & (PointBevel | PointInnerBevel)) {
      if (join == LineJoin::Round)
        strip.round_join(p0, p1, w, w, u0, u1, arcs);
      else
        strip.bevel_join(p0, p1, w, w, u0, u1);
    } else {
      strip.miter_pair(p1, w, w, u0, u1);
    }
  };

  for (SubPath& path : cache.paths) {
    Point const* pts = cache.points.data() + path.first;
    uint32_t const n = path.count;
    // Fills and strokes share `verts`, so a fill range from an earlier call would now index stroke
    // vertices.
    path.fill_first = path.fill_count = 0;
    path.stroke_first = uint32_t(cache.verts.size());
    // A single point has no direction; its stroke_count stays 0 and build_render_paths skips it.
    if (n >= 2) {
      if (path.closed) {
        for (uint32_t i = 0; i < n; ++i) add_join(pts[i == 0 ? n - 1 : i - 1], pts[i]);
        strip.close_loop(path.stroke_first);
      } else {
        Point const& first = pts[0];
        Point const& last = pts[n - 1];
        float const sdx = first.dx, sdy = first.dy;
        // Each point stores the direction to its successor, so the final segment's is at n - 2;
        // the last point's leads back to the start.
        float const edx = pts[n - 2].dx, edy = pts[n - 2].dy;
        switch (cap) {
          case LineCap::Butt: strip.butt_cap_start(first, sdx, sdy, w, -aa * 0.5f, aa, u0, u1); break;
          // For width 10 and fringe 1, w is 5.5: 4.5 here against -0.5 for Butt, half the width
          // further.
          case LineCap::Square: strip.butt_cap_start(first, sdx, sdy, w, w - aa, aa, u0, u1); break;
          case LineCap::Round: strip.round_cap_start(first, sdx, sdy, w, cap_segments, u0, u1); break;
        }
        // End points get caps instead of joins, so a two-point path skips this loop.
        for (uint32_t i = 1; i + 1 < n; ++i) add_join(pts[i - 1], pts[i]);
        switch (cap) {
          case LineCap::Butt: strip.butt_cap_end(last, edx, edy, w, -aa * 0.5f, aa, u0, u1); break;
          case LineCap::Square: strip.butt_cap_end(last, edx, edy, w, w - aa, aa, u0, u1); break;
          case LineCap::Round: strip.round_cap_end(last, edx, edy, w, cap_segments, u0, u1); break;
        }
      }
    }
    path.stroke_count = uint32_t(cache.verts.size()) - path.stroke_first;
  }
}

}  // namespace quorvex::vg
