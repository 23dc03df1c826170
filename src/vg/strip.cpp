// Joins and caps of triangle strips.
#include <cmath>
#include <numbers>

#include "vg/strip.hpp"

namespace quorvex::vg {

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
    add(lax, lay, lu, 1);
    add(rax, ray, ru, 1);
    add(lbx, lby, lu, 1);
    add(rbx, rby, ru, 1);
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
    add(lax, lay, lu, 1);
    add(rax, ray, ru, 1);
    add(lbx, lby, lu, 1);
    add(rbx, rby, ru, 1);
  }
}

void Strip::round_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru, float tol) {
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
  // Outer side: an arc from the incoming to the outgoing edge offset.
  float const ow = left ? -rw : lw;
  float const a0 = std::atan2(n0y * ow, n0x * ow);
  float da = std::atan2(n1y * ow, n1x * ow) - a0;
  constexpr float kPi = std::numbers::pi_v<float>;
  if (da > kPi) da -= 2 * kPi;
  if (da < -kPi) da += 2 * kPi;
  float const r = std::fabs(ow);
  int const segments = arc_segments(r, std::fabs(da), tol);
  for (int i = 0; i <= segments; ++i) {
    float const a = a0 + da * float(i) / float(segments);
    float const ox = p1.x + std::cos(a) * r, oy = p1.y + std::sin(a) * r;
    bool const first_half = 2 * i < segments;
    float const ix = first_half ? iax : ibx, iy = first_half ? iay : iby;
    if (left) {
      add(ix, iy, lu, 1);
      add(ox, oy, ru, 1);
    } else {
      add(ox, oy, lu, 1);
      add(ix, iy, ru, 1);
    }
  }
}

void Strip::butt_cap_start(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1) {
  float const px = p.x - dx * d, py = p.y - dy * d;
  float const nx = -dy, ny = dx;
  if (aa > 0) {
    add(px + nx * w - dx * aa, py + ny * w - dy * aa, u0, 0);
    add(px - nx * w - dx * aa, py - ny * w - dy * aa, u1, 0);
  }
  add(px + nx * w, py + ny * w, u0, 1);
  add(px - nx * w, py - ny * w, u1, 1);
}

void Strip::butt_cap_end(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1) {
  float const px = p.x + dx * d, py = p.y + dy * d;
  float const nx = -dy, ny = dx;
  add(px + nx * w, py + ny * w, u0, 1);
  add(px - nx * w, py - ny * w, u1, 1);
  if (aa > 0) {
    add(px + nx * w + dx * aa, py + ny * w + dy * aa, u0, 0);
    add(px - nx * w + dx * aa, py - ny * w + dy * aa, u1, 0);
  }
}

void Strip::round_cap_start(Point const& p, float dx, float dy, float w, int segments, float u0, float u1) {
  float const nx = -dy, ny = dx;
  constexpr float kPi = std::numbers::pi_v<float>;
  // Half circle behind the start point, from the l side round to the r side.
  for (int i = 0; i <= segments; ++i) {
    float const a = float(i) / float(segments) * kPi;
    float const c = std::cos(a) * w, s = std::sin(a) * w;
    add(p.x + nx * c - dx * s, p.y + ny * c - dy * s, u0, 1);
    add(p.x, p.y, 0.5f, 1);
  }
  add(p.x + nx * w, p.y + ny * w, u0, 1);
  add(p.x - nx * w, p.y - ny * w, u1, 1);
}

void Strip::round_cap_end(Point const& p, float dx, float dy, float w, int segments, float u0, float u1) {
  float const nx = -dy, ny = dx;
  constexpr float kPi = std::numbers::pi_v<float>;
  add(p.x + nx * w, p.y + ny * w, u0, 1);
  add(p.x - nx * w, p.y - ny * w, u1, 1);
  // Half circle ahead of the end point, from the l side round to the r side.
  for (int i = 0; i <= segments; ++i) {
    float const a = float(i) / float(segments) * kPi;
    float const c = std::cos(a) * w, s = std::sin(a) * w;
    add(p.x, p.y, 0.5f, 1);
    add(p.x + nx * c + dx * s, p.y + ny * c + dy * s, u0, 1);
  }
}

}  // namespace quorvex::vg
