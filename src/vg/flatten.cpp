// Flattening: recorded commands become polylines (one per sub-path) with per-segment
// directions, orientation fixed by solidity, convexity and bounds.
#include <algorithm>
#include <cmath>

#include "vg/context_impl.hpp"

namespace quorvex::vg {
namespace {

// A cubic can need very many segments only when it is enormous compared to the tolerance;
// the cap bounds the work and memory a hostile path can cause.
constexpr int kMaxCurveSegments = 1024;

bool points_equal(float x0, float y0, float x1, float y1, float tol) {
  float const dx = x1 - x0, dy = y1 - y0;
  return dx * dx + dy * dy < tol * tol;
}

// Appends points to the sub-path being built. The last point is kept in registers rather than
// read back from the vector, and the count is settled once per sub-path.
struct PolylineBuilder {
  PathCache& cache;
  float tol2;
  float last_x = 0, last_y = 0;
  bool has_point = false;

  void begin_path() {
    end_path();
    SubPath p;
    p.first = uint32_t(cache.points.size());
    cache.paths.push_back(p);
    has_point = false;
  }

  void end_path() {
    if (!cache.paths.empty()) cache.paths.back().count = uint32_t(cache.points.size()) - cache.paths.back().first;
  }

  void add(float x, float y, uint8_t flags) {
    if (cache.paths.empty()) return;
    if (has_point) {
      float const dx = x - last_x, dy = y - last_y;
      if (dx * dx + dy * dy < tol2) {
        cache.points.back().flags |= flags;
        return;
      }
    }
    // Written in place: a Point assembled on the stack and copied stalls on the reload.
    Point& p = cache.points.emplace_back();
    p.x = x;
    p.y = y;
    p.flags = flags;
    last_x = x;
    last_y = y;
    has_point = true;
  }

  // Samples a cubic Bezier from the last point uniformly. The segment count comes from the
  // bound on the distance between a cubic and its chords: with M the largest second
  // difference of the control polygon, n = ceil(sqrt(3/4 * M / tol)) segments keep every
  // point within tol of the curve.
  void bezier(float x1, float y1, float x2, float y2, float x3, float y3, float tol) {
    if (!has_point) return;
    float const x0 = last_x, y0 = last_y;
    float const ax = x0 - 2 * x1 + x2, ay = y0 - 2 * y1 + y2;
    float const bx = x1 - 2 * x2 + x3, by = y1 - 2 * y2 + y3;
    float const m = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    float const segs = std::ceil(std::sqrt(0.75f * m / tol));
    int const n = std::isfinite(segs) ? std::clamp(int(std::min(segs, 1e6f)), 1, kMaxCurveSegments) : 1;
    float const step = 1.0f / float(n);
    for (int i = 1; i <= n; ++i) {
      float const t = i == n ? 1.0f : float(i) * step, s = 1 - t;
      float const w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
      float const x = w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3;
      float const y = w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3;
      add(x, y, i == n ? PointCorner : 0);
    }
  }
};

float signed_area(Point const* pts, uint32_t n) {
  // Twice the area by the shoelace formula, relative to the first point for precision.
  double area = 0;
  for (uint32_t i = 2; i < n; ++i) {
    double const ax = pts[i - 1].x - pts[0].x, ay = pts[i - 1].y - pts[0].y;
    double const bx = pts[i].x - pts[0].x, by = pts[i].y - pts[0].y;
    area += ax * by - bx * ay;
  }
  return float(area * 0.5);
}

// A closed polyline is convex when it always turns the same way (towards the filled side
// after orientation) and turns exactly once around: a pentagram turns consistently too, but
// twice around, and must not be drawn as a fan. Turning once around, the edge directions change
// the sign of each coordinate exactly twice; twice around, four times.
bool is_convex(Point const* pts, uint32_t n) {
  if (n < 3) return false;
  int x_flips = 0, y_flips = 0;
  float last_dx = 0, last_dy = 0;
  for (uint32_t i = 0; i < n; ++i) {
    Point const& p0 = pts[i == 0 ? n - 1 : i - 1];
    Point const& p1 = pts[i];
    float const cross = p0.dx * p1.dy - p0.dy * p1.dx;
    float const dot = p0.dx * p1.dx + p0.dy * p1.dy;
    if (cross < -1e-6f) return false;
    if (cross <= 1e-6f && dot < 0) return false;  // a reversal
    if (p1.dx != 0) {
      if (last_dx * p1.dx < 0) ++x_flips;
      last_dx = p1.dx;
    }
    if (p1.dy != 0) {
      if (last_dy * p1.dy < 0) ++y_flips;
      last_dy = p1.dy;
    }
  }
  // The loop compared each direction with the previous one but not the first with the last.
  for (uint32_t i = 0; i < n; ++i)
    if (pts[i].dx != 0) {
      if (last_dx * pts[i].dx < 0) ++x_flips;
      break;
    }
  for (uint32_t i = 0; i < n; ++i)
    if (pts[i].dy != 0) {
      if (last_dy * pts[i].dy < 0) ++y_flips;
      break;
    }
  return x_flips <= 2 && y_flips <= 2;
}

}  // namespace

void flatten_paths(Context::Impl& c) {
  PathCache& cache = c.cache;
  if (cache.valid) return;
  cache.points.clear();
  cache.paths.clear();
  cache.verts.clear();
  cache.render_paths.clear();

  PolylineBuilder build{cache, c.dist_tol * c.dist_tol};
  float const* cmd = c.commands.data();
  float const* const end = cmd + c.commands.size();
  while (cmd < end) {
    auto const kind = CommandKind(int(cmd[0]));
    float const* v = cmd + 1;
    switch (kind) {
      case CommandKind::Move:
        build.begin_path();
        build.add(v[0], v[1], PointCorner);
        break;
      case CommandKind::Line: build.add(v[0], v[1], PointCorner); break;
      case CommandKind::Bezier: build.bezier(v[0], v[1], v[2], v[3], v[4], v[5], c.tess_tol); break;
      case CommandKind::Close:
        if (!cache.paths.empty()) cache.paths.back().closed = true;
        break;
      case CommandKind::Winding:
        if (!cache.paths.empty()) cache.paths.back().solidity = Solidity(int32_t(v[0]));
        break;
    }
    cmd = v + command_operands(kind);
  }
  build.end_path();

  Bounds b{1e30f, 1e30f, -1e30f, -1e30f};
  for (SubPath& path : cache.paths) {
    Point* pts = cache.points.data() + path.first;
    // A polyline that ends where it started is closed.
    if (path.count > 1 && points_equal(pts[path.count - 1].x, pts[path.count - 1].y, pts[0].x, pts[0].y, c.dist_tol)) {
      --path.count;
      path.closed = true;
    }
    if (path.count > 2) {
      float const area = signed_area(pts, path.count);
      bool const want_positive = path.solidity == Solidity::Solid;
      if ((want_positive && area < 0) || (!want_positive && area > 0)) std::reverse(pts, pts + path.count);
    }
    for (uint32_t i = 0; i < path.count; ++i) {
      Point& p0 = pts[i];
      Point const& p1 = pts[i + 1 == path.count ? 0 : i + 1];
      float dx = p1.x - p0.x, dy = p1.y - p0.y;
      float const len = std::sqrt(dx * dx + dy * dy);
      if (len > 1e-6f) dx /= len, dy /= len;
      p0.dx = dx;
      p0.dy = dy;
      p0.len = len;
      b.min_x = std::min(b.min_x, p0.x);
      b.min_y = std::min(b.min_y, p0.y);
      b.max_x = std::max(b.max_x, p0.x);
      b.max_y = std::max(b.max_y, p0.y);
    }
    path.convex = is_convex(pts, path.count);
  }
  cache.bounds = cache.points.empty() ? Bounds{} : b;
  cache.valid = true;
}

}  // namespace quorvex::vg
