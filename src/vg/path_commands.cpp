// Path building: commands in user space are transformed and recorded; shapes are built from
// moves, lines and cubic Bezier segments. Non-finite input is dropped here, so nothing
// downstream (flattening, bounds) ever sees a NaN or an infinity.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "vg/context_impl.hpp"

namespace quorvex::vg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Control-point distance of a cubic Bezier quarter circle, as a fraction of the radius.
constexpr float kKappa90 = 0.5522847493f;

bool finite(float v) { return std::isfinite(v); }

template <class... T>
bool all_finite(T... v) {
  return (finite(v) && ...);
}

// Frame coordinates beyond this are treated like infinities: squared distances and fringe
// offsets of such points would overflow a float further down.
constexpr float kMaxCoordinate = 1e16f;

template <class... T>
bool all_in_range(T... v) {
  return ((std::fabs(v) <= kMaxCoordinate) && ...);  // false for NaN too
}

// Appends a command and returns where its operands go, or null when memory runs out (the
// command is then lost and the path stays consistent). The common case is inline: one
// capacity check for the whole command, then plain stores.
inline float* push(Context::Impl& c, CommandKind kind) {
  float* out = c.commands.try_extend(size_t(1 + command_operands(kind)));
  if (!out) return nullptr;
  out[0] = float(kind);
  c.cache.valid = false;
  return out + 1;
}

void append_move(Context::Impl& c, float x, float y);

// Starts a new sub-path at the start of a closed one when a segment follows a close.
inline void ensure_open(Context::Impl& c) {
  if (c.subpath_closed) append_move(c, c.start_x, c.start_y);
}

void append_move(Context::Impl& c, float x, float y) {
  if (!all_in_range(x, y)) return;
  float* v = push(c, CommandKind::Move);
  if (!v) return;
  v[0] = x;
  v[1] = y;
  c.has_current = true;
  c.subpath_closed = false;
  c.current_x = c.start_x = x;
  c.current_y = c.start_y = y;
}

inline void append_line(Context::Impl& c, float x, float y) {
  if (!all_in_range(x, y)) return;
  // A segment without a current point starts the sub-path at its end point.
  if (!c.has_current) return append_move(c, x, y);
  ensure_open(c);
  float* v = push(c, CommandKind::Line);
  if (!v) return;
  v[0] = x;
  v[1] = y;
  c.current_x = x;
  c.current_y = y;
}

inline void append_bezier(Context::Impl& c, float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (!all_in_range(c1x, c1y, c2x, c2y, x, y)) return;
  if (!c.has_current) return append_move(c, x, y);
  ensure_open(c);
  float* v = push(c, CommandKind::Bezier);
  if (!v) return;
  v[0] = c1x;
  v[1] = c1y;
  v[2] = c2x;
  v[3] = c2y;
  v[4] = x;
  v[5] = y;
  c.current_x = x;
  c.current_y = y;
}

void append_close(Context::Impl& c) {
  if (!c.has_current || c.subpath_closed) return;
  if (!push(c, CommandKind::Close)) return;
  c.subpath_closed = true;
  c.current_x = c.start_x;
  c.current_y = c.start_y;
}

void append_winding(Context::Impl& c, Solidity solidity) {
  if (float* v = push(c, CommandKind::Winding)) v[0] = float(solidity);
}

}  // namespace

// ---- Context path API ---------------------------------------------------------------------

void Context::begin_path() {
  impl_->commands.clear();
  impl_->cache.valid = false;
  impl_->has_current = false;
  impl_->subpath_closed = false;
}

void Context::move_to(float x, float y) {
  if (!all_finite(x, y)) return;
  float tx, ty;
  transform_point(impl_->state().xform, x, y, tx, ty);
  append_move(*impl_, tx, ty);
}

void Context::line_to(float x, float y) {
  if (!all_finite(x, y)) return;
  float tx, ty;
  transform_point(impl_->state().xform, x, y, tx, ty);
  append_line(*impl_, tx, ty);
}

void Context::bezier_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (!all_finite(c1x, c1y, c2x, c2y, x, y)) return;
  Transform const& t = impl_->state().xform;
  float p[6];
  transform_point(t, c1x, c1y, p[0], p[1]);
  transform_point(t, c2x, c2y, p[2], p[3]);
  transform_point(t, x, y, p[4], p[5]);
  append_bezier(*impl_, p[0], p[1], p[2], p[3], p[4], p[5]);
}

void Context::quad_to(float cx, float cy, float x, float y) {
  if (!all_finite(cx, cy, x, y)) return;
  Transform const& t = impl_->state().xform;
  float tcx, tcy, tx, ty;
  transform_point(t, cx, cy, tcx, tcy);
  transform_point(t, x, y, tx, ty);
  if (!impl_->has_current) return append_move(*impl_, tx, ty);
  // Degree elevation is affine-invariant, so it can be done on transformed points.
  float const x0 = impl_->current_x, y0 = impl_->current_y;
  append_bezier(*impl_, x0 + 2.0f / 3.0f * (tcx - x0), y0 + 2.0f / 3.0f * (tcy - y0), tx + 2.0f / 3.0f * (tcx - tx),
                ty + 2.0f / 3.0f * (tcy - ty), tx, ty);
}

void Context::arc_to(float x1, float y1, float x2, float y2, float radius) {
  if (!all_finite(x1, y1, x2, y2, radius)) return;
  Impl& c = *impl_;
  if (!c.has_current) return move_to(x1, y1);
  // The current point back in user space.
  Transform inv;
  if (!transform_inverse(c.state().xform, inv)) return line_to(x1, y1);
  float x0, y0;
  transform_point(inv, c.current_x, c.current_y, x0, y0);

  float d0x = x0 - x1, d0y = y0 - y1;
  float d1x = x2 - x1, d1y = y2 - y1;
  float const l0 = std::sqrt(d0x * d0x + d0y * d0y);
  float const l1 = std::sqrt(d1x * d1x + d1y * d1y);
  float const tol = c.dist_tol;
  if (l0 < tol || l1 < tol || radius < tol) return line_to(x1, y1);
  d0x /= l0, d0y /= l0, d1x /= l1, d1y /= l1;
  float const cos_a = std::clamp(d0x * d1x + d0y * d1y, -1.0f, 1.0f);
  float const a = std::acos(cos_a);  // angle between the two legs at p1
  float const tan_half = std::tan(a * 0.5f);
  if (!(tan_half > 1e-6f) || a > kPi - 1e-4f) return line_to(x1, y1);  // collinear legs
  float const d = radius / tan_half;                                   // from p1 to either tangent point
  if (d > 1e4f) return line_to(x1, y1);

  // The centre lies on the bisector of the legs.
  float bx = d0x + d1x, by = d0y + d1y;
  float const bl = std::sqrt(bx * bx + by * by);
  bx /= bl, by /= bl;
  float const dc = radius / std::sin(a * 0.5f);
  float const cx = x1 + bx * dc, cy = y1 + by * dc;
  float const t0x = x1 + d0x * d, t0y = y1 + d0y * d;
  float const t1x = x1 + d1x * d, t1y = y1 + d1y * d;
  float const a0 = std::atan2(t0y - cy, t0x - cx);
  float const a1 = std::atan2(t1y - cy, t1x - cx);
  float const turn = (t0x - cx) * (t1y - cy) - (t0y - cy) * (t1x - cx);
  arc(cx, cy, radius, a0, a1, turn > 0 ? Winding::Clockwise : Winding::CounterClockwise);
}

void Context::close_path() { append_close(*impl_); }

void Context::path_winding(Solidity solidity) { append_winding(*impl_, solidity); }

void Context::arc(float cx, float cy, float r, float a0, float a1, Winding dir) {
  if (!all_finite(cx, cy, r, a0, a1) || r < 0) return;
  float da = a1 - a0;
  constexpr float kTwoPi = 2 * kPi;
  if (dir == Winding::Clockwise) {
    if (std::fabs(da) >= kTwoPi) {
      da = kTwoPi;
    } else {
      while (da < 0) da += kTwoPi;
    }
  } else {
    if (std::fabs(da) >= kTwoPi) {
      da = -kTwoPi;
    } else {
      while (da > 0) da -= kTwoPi;
    }
  }
  // At most a quarter turn per Bezier segment keeps the approximation within 0.03 %.
  int const segments = std::clamp(int(std::ceil(std::fabs(da) / (kPi * 0.5f) - 1e-4f)), 1, 4);
  float const hda = da / float(segments) * 0.5f;
  float kappa = std::fabs(4.0f / 3.0f * (1.0f - std::cos(hda)) / std::sin(hda));
  if (!std::isfinite(kappa)) kappa = 0;
  if (dir == Winding::CounterClockwise) kappa = -kappa;

  float px = 0, py = 0, ptanx = 0, ptany = 0;
  for (int i = 0; i <= segments; ++i) {
    float const a = a0 + da * (float(i) / float(segments));
    float const dx = std::cos(a), dy = std::sin(a);
    float const x = cx + dx * r, y = cy + dy * r;
    float const tanx = -dy * r * kappa, tany = dx * r * kappa;
    if (i == 0) {
      if (impl_->has_current && !impl_->subpath_closed)
        line_to(x, y);
      else
        move_to(x, y);
    } else {
      bezier_to(px + ptanx, py + ptany, x - tanx, y - tany, x, y);
    }
    px = x, py = y, ptanx = tanx, ptany = tany;
  }
}

void Context::rect(float x, float y, float w, float h) {
  if (!all_finite(x, y, w, h)) return;
  move_to(x, y);
  line_to(x + w, y);
  line_to(x + w, y + h);
  line_to(x, y + h);
  close_path();
}

void Context::rounded_rect(float x, float y, float w, float h, float r) {
  rounded_rect_varying(x, y, w, h, r, r, r, r);
}

void Context::rounded_rect_varying(float x, float y, float w, float h, float tl, float tr, float br, float bl) {
  if (!all_finite(x, y, w, h, tl, tr, br, bl)) return;
  if (tl < 0.1f && tr < 0.1f && br < 0.1f && bl < 0.1f) return rect(x, y, w, h);
  float const aw = std::fabs(w), ah = std::fabs(h);
  float const sw = w < 0 ? -1.0f : 1.0f, sh = h < 0 ? -1.0f : 1.0f;
  tl = std::max(tl, 0.0f), tr = std::max(tr, 0.0f), br = std::max(br, 0.0f), bl = std::max(bl, 0.0f);
  // Radii that overlap on a side all shrink by one factor (as CSS has it): corners stay round.
  float f = 1.0f;
  auto fit = [&f](float side, float a, float b) {
    if (a + b > side) f = std::min(f, side / (a + b));
  };
  fit(aw, tl, tr), fit(aw, bl, br), fit(ah, tl, bl), fit(ah, tr, br);
  auto rx = [&](float r) { return r * f * sw; };
  auto ry = [&](float r) { return r * f * sh; };
  float const k = 1.0f - kKappa90;
  float const tlx = rx(tl), tly = ry(tl), trx = rx(tr), try_ = ry(tr);
  float const brx = rx(br), bry = ry(br), blx = rx(bl), bly = ry(bl);
  // Clockwise on screen (positive area), the orientation fills keep, so nothing is reversed.
  move_to(x + tlx, y);
  line_to(x + w - trx, y);
  bezier_to(x + w - trx * k, y, x + w, y + try_ * k, x + w, y + try_);
  line_to(x + w, y + h - bry);
  bezier_to(x + w, y + h - bry * k, x + w - brx * k, y + h, x + w - brx, y + h);
  line_to(x + blx, y + h);
  bezier_to(x + blx * k, y + h, x, y + h - bly * k, x, y + h - bly);
  line_to(x, y + tly);
  bezier_to(x, y + tly * k, x + tlx * k, y, x + tlx, y);
  close_path();
}

void Context::ellipse(float cx, float cy, float rx, float ry) {
  if (!all_finite(cx, cy, rx, ry) || rx <= 0 || ry <= 0) return;
  float const kx = rx * kKappa90, ky = ry * kKappa90;
  move_to(cx - rx, cy);
  bezier_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  bezier_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  bezier_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  bezier_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  close_path();
}

void Context::circle(float cx, float cy, float r) { ellipse(cx, cy, r, r); }

}  // namespace quorvex::vg
