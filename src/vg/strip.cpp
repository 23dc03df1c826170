// Joins and caps of triangle strips.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "vg/strip.hpp"

namespace quorvex::vg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Walks the unit circle from angle 0 in equal steps: one sine and cosine for a whole arc
// instead of one per vertex. Callers place an arc's last point exactly themselves.
struct ArcWalk {
  float c = 1, s = 0;  // cos and sin of the current angle

  float step_c = 1, step_s = 0;

  ArcWalk() = default;
  explicit ArcWalk(float step) : step_c(std::cos(step)), step_s(std::sin(step)) {}

  void advance() {
    float const nc = c * step_c - s * step_s;
    s = s * step_c + c * step_s;
    c = nc;
  }
};

}  // namespace

ArcSteps arc_steps(float r, float tol) {
  // Chord error r * (1 - cos(step / 2)) <= tol.
  float const ratio = r / (r + tol);
  ArcSteps a;
  a.step = 2.0f * std::acos(std::clamp(ratio, -1.0f, 1.0f));
  a.cos_two_steps = a.step > 1e-4f ? std::cos(std::min(2 * a.step, kPi)) : 2.0f;  // 2: never
  return a;
}

int arc_segments_at(float angle, float step) {
  if (!(step > 1e-4f)) return 256;
  return std::clamp(int(std::ceil(angle / step)), 2, 256);
}

void Strip::bevel_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru) {
  // Unit normals of the incoming and outgoing segments, towards the l side.
  float const n0x = -p0.dy, n0y = p0.dx;
  float const n1x = -p1.dy, n1y = p1.dx;
  bool const inner_bevel = (p1.flags & PointInnerBevel) != 0;
  bool const outer_bevel = (p1.flags & PointBevel) != 0;
  if (p1.flags & PointLeft) {
    // Turning towards l: l is the inside of the corner.
    float lax = p1.x + p1.dmx * lw, lay = p1.y + p1.dmy * lw, lbx = lax, lby = lay;
    if (inner_bevel) {
      lax = p1.x + n0x * lw, lay = p1.y + n0y * lw;
      lbx = p1.x + n1x * lw, lby = p1.y + n1y * lw;
    }
    float rax = p1.x - p1.dmx * rw, ray = p1.y - p1.dmy * rw, rbx = rax, rby = ray;
    if (outer_bevel) {
      rax = p1.x - n0x * rw, ray = p1.y - n0y * rw;
      rbx = p1.x - n1x * rw, rby = p1.y - n1y * rw;
    }
    Vertex* o = out.extend(4);
    put(o, lax, lay, lu, 1);
    put(o, rax, ray, ru, 1);
    put(o, lbx, lby, lu, 1);
    put(o, rbx, rby, ru, 1);
  } else {
    // Turning towards r: r is the inside.
    float rax = p1.x - p1.dmx * rw, ray = p1.y - p1.dmy * rw, rbx = rax, rby = ray;
    if (inner_bevel) {
      rax = p1.x - n0x * rw, ray = p1.y - n0y * rw;
      rbx = p1.x - n1x * rw, rby = p1.y - n1y * rw;
    }
    float lax = p1.x + p1.dmx * lw, lay = p1.y + p1.dmy * lw, lbx = lax, lby = lay;
    if (outer_bevel) {
      lax = p1.x + n0x * lw, lay = p1.y + n0y * lw;
      lbx = p1.x + n1x * lw, lby = p1.y + n1y * lw;
    }
    Vertex* o = out.extend(4);
    put(o, lax, lay, lu, 1);
    put(o, rax, ray, ru, 1);
    put(o, lbx, lby, lu, 1);
    put(o, rbx, rby, ru, 1);
  }
}

void Strip::round_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru, ArcSteps const& arcs) {
  float const n0x = -p0.dy, n0y = p0.dx;
  float const n1x = -p1.dy, n1y = p1.dx;
  bool const inner_bevel = (p1.flags & PointInnerBevel) != 0;
  bool const left = (p1.flags & PointLeft) != 0;
  // Inner side: the miter point, or both edge offsets when the miter overshoots.
  float const iw = left ? lw : -rw;
  float iax = p1.x + p1.dmx * iw, iay = p1.y + p1.dmy * iw, ibx = iax, iby = iay;
  if (inner_bevel) {
    iax = p1.x + n0x * iw, iay = p1.y + n0y * iw;
    ibx = p1.x + n1x * iw, iby = p1.y + n1y * iw;
  }
  // Outer side: an arc from the incoming to the outgoing edge offset, turning the way the
  // outline turns.
  float const ow = left ? -rw : lw;
  float const cross = n0x * n1y - n0y * n1x, dot = n0x * n1x + n0y * n1y;
  // An exact reversal has no turning direction: the arc goes round the front of the corner.
  // Turning n0 * ow by +90 degrees points back along the incoming segment when ow > 0.
  bool const reversal = cross == 0 && dot < 0;
  float const sign = reversal ? (ow > 0 ? -1.0f : 1.0f) : (cross < 0 ? -1.0f : 1.0f);
  // The arc's points are p1 + ow * (n0 * cos a + perp(n0) * sin a) for a from 0 to the turn,
  // where perp(n0) is n0 turned by +90 degrees; the last one is exactly p1 + ow * n1.
  float const ux = n0x * ow, uy = n0y * ow;   // a = 0
  float const vx = -n0y * ow, vy = n0x * ow;  // a = +90 degrees
  int segments = 2;
  ArcWalk walk;
  if (dot >= arcs.cos_two_steps) {
    // The common case: two segments, turning by half the angle each, whose cosine and sine
    // the half-angle formulas give from the dot product alone.
    walk.step_c = std::sqrt(std::max(0.0f, (1 + dot) * 0.5f));
    walk.step_s = sign * std::sqrt(std::max(0.0f, (1 - dot) * 0.5f));
  } else {
    float const da = reversal ? sign * kPi : std::atan2(cross, dot);
    segments = arc_segments_at(std::fabs(da), arcs.step);
    walk = ArcWalk(da / float(segments));
  }
  Vertex* o = out.extend(size_t(segments + 1) * 2);
  for (int i = 0; i <= segments; ++i) {
    float ox = p1.x + ux * walk.c + vx * walk.s, oy = p1.y + uy * walk.c + vy * walk.s;
    if (i == segments) ox = p1.x + n1x * ow, oy = p1.y + n1y * ow;
    bool const first_half = 2 * i < segments;
    float const ix = first_half ? iax : ibx, iy = first_half ? iay : iby;
    if (left) {
      put(o, ix, iy, lu, 1);
      put(o, ox, oy, ru, 1);
    } else {
      put(o, ox, oy, lu, 1);
      put(o, ix, iy, ru, 1);
    }
    walk.advance();
  }
}

void Strip::butt_cap_start(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1) {
  float const px = p.x - dx * d, py = p.y - dy * d;
  float const nx = -dy, ny = dx;
  Vertex* o = out.extend(aa > 0 ? 4 : 2);
  if (aa > 0) {
    put(o, px + nx * w - dx * aa, py + ny * w - dy * aa, u0, 0);
    put(o, px - nx * w - dx * aa, py - ny * w - dy * aa, u1, 0);
  }
  put(o, px + nx * w, py + ny * w, u0, 1);
  put(o, px - nx * w, py - ny * w, u1, 1);
}

void Strip::butt_cap_end(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1) {
  float const px = p.x + dx * d, py = p.y + dy * d;
  float const nx = -dy, ny = dx;
  Vertex* o = out.extend(aa > 0 ? 4 : 2);
  put(o, px + nx * w, py + ny * w, u0, 1);
  put(o, px - nx * w, py - ny * w, u1, 1);
  if (aa > 0) {
    put(o, px + nx * w + dx * aa, py + ny * w + dy * aa, u0, 0);
    put(o, px - nx * w + dx * aa, py - ny * w + dy * aa, u1, 0);
  }
}

// Half circle points of a round cap: p + n * (w cos a) + back * (w sin a) for a from 0 to pi,
// where back is -d for a start cap and d for an end cap.
void Strip::round_cap_start(Point const& p, float dx, float dy, float w, int segments, float u0, float u1) {
  float const nx = -dy * w, ny = dx * w;
  float const bx = -dx * w, by = -dy * w;
  ArcWalk walk(kPi / float(segments));
  Vertex* o = out.extend(size_t(segments + 1) * 2 + 2);
  // Half circle behind the start point, from the l side round to the r side.
  for (int i = 0; i <= segments; ++i) {
    float const c = i == segments ? -1.0f : walk.c, s = i == segments ? 0.0f : walk.s;
    put(o, p.x + nx * c + bx * s, p.y + ny * c + by * s, u0, 1);
    put(o, p.x, p.y, 0.5f, 1);
    walk.advance();
  }
  put(o, p.x + nx, p.y + ny, u0, 1);
  put(o, p.x - nx, p.y - ny, u1, 1);
}

void Strip::round_cap_end(Point const& p, float dx, float dy, float w, int segments, float u0, float u1) {
  float const nx = -dy * w, ny = dx * w;
  float const fx = dx * w, fy = dy * w;
  ArcWalk walk(kPi / float(segments));
  Vertex* o = out.extend(size_t(segments + 1) * 2 + 2);
  put(o, p.x + nx, p.y + ny, u0, 1);
  put(o, p.x - nx, p.y - ny, u1, 1);
  // Half circle ahead of the end point, from the l side round to the r side.
  for (int i = 0; i <= segments; ++i) {
    float const c = i == segments ? -1.0f : walk.c, s = i == segments ? 0.0f : walk.s;
    put(o, p.x, p.y, 0.5f, 1);
    put(o, p.x + nx * c + fx * s, p.y + ny * c + fy * s, u0, 1);
    walk.advance();
  }
}

}  // namespace quorvex::vg
