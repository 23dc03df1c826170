// Emission of triangle-strip vertices for fringes and strokes.
//
// A strip is built from pairs (l, r): l lies on the filled side of the outline (offset by lw
// along the miter), r on the other side (offset by rw). Joins and caps keep that pairing so
// that consecutive pairs always form the two triangles of a quad.
#pragma once

#include "vg/context_impl.hpp"

namespace quorvex::vg {

struct Strip {
  Vec<Vertex>& out;

  void add(float x, float y, float u, float v) { out.push_back(Vertex{x, y, u, v}); }

  // The plain miter pair at a point.
  void miter_pair(Point const& p, float lw, float rw, float lu, float ru) {
    add(p.x + p.dmx * lw, p.y + p.dmy * lw, lu, 1);
    add(p.x - p.dmx * rw, p.y - p.dmy * rw, ru, 1);
  }

  // Repeats the first pair of the loop to close it.
  void close_loop(uint32_t first) {
    if (out.size() < first + 2) return;
    Vertex const a = out[first], b = out[first + 1];
    out.push_back(a);
    out.push_back(b);
  }

  // A corner whose outer side is cut straight (bevel) and whose inner side is either the
  // miter point or, when that would overshoot, the two edge offsets.
  void bevel_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru);
  // A corner whose outer side is an arc approximated within the tolerance.
  void round_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru, float tol);

  // Caps: `dx, dy` is the unit direction of travel; `w` the half width of the strip.
  void butt_cap_start(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1);
  void butt_cap_end(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1);
  void round_cap_start(Point const& p, float dx, float dy, float w, int segments, float u0, float u1);
  void round_cap_end(Point const& p, float dx, float dy, float w, int segments, float u0, float u1);
};

}  // namespace quorvex::vg
