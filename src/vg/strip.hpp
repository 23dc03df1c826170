// Emission of triangle-strip vertices for fringes and strokes.
//
// A strip is built from pairs (l, r): l lies on the filled side of the outline (offset by lw
// along the miter), r on the other side (offset by rw). Joins and caps keep that pairing so
// that consecutive pairs always form the two triangles of a quad.
//
// Each join or cap takes room for all of its vertices at once and writes them through a
// plain pointer; the expanders reserve the whole path's worth beforehand, so that room is
// already there and appending costs no call.
#pragma once

#include "vg/context_impl.hpp"

namespace quorvex::vg {

// How finely arcs of one radius are cut to stay within the tolerance: segments of at most
// `step` radians. Worked out once per stroke, so joins need no inverse trigonometry.
struct ArcSteps {
  float step = 0;
  float cos_two_steps = 1;  // cos(2 step): turns with a larger cosine take the minimum, two segments
};
ArcSteps arc_steps(float r, float tol);
// Segments for an arc of `angle` radians (0..pi): between 2 and 256.
int arc_segments_at(float angle, float step);

struct Strip {
  PodBuffer<Vertex>& out;

  static void put(Vertex*& o, float x, float y, float u, float v) { *o++ = Vertex{x, y, u, v}; }

  void add(float x, float y, float u, float v) { *out.extend(1) = Vertex{x, y, u, v}; }

  // The plain miter pair at a point.
  void miter_pair(Point const& p, float lw, float rw, float lu, float ru) {
    Vertex* o = out.extend(2);
    put(o, p.x + p.dmx * lw, p.y + p.dmy * lw, lu, 1);
    put(o, p.x - p.dmx * rw, p.y - p.dmy * rw, ru, 1);
  }

  // Repeats the first pair of the loop to close it.
  void close_loop(uint32_t first) {
    if (out.size() < first + 2) return;
    Vertex* o = out.extend(2);
    o[0] = out[first];
    o[1] = out[first + 1];
  }

  // A corner whose outer side is cut straight (bevel) and whose inner side is either the
  // miter point or, when that would overshoot, the two edge offsets.
  void bevel_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru);
  // A corner whose outer side is an arc cut into segments as `arcs` says.
  void round_join(Point const& p0, Point const& p1, float lw, float rw, float lu, float ru, ArcSteps const& arcs);

  // Caps: `dx, dy` is the unit direction of travel; `w` the half width of the strip.
  void butt_cap_start(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1);
  void butt_cap_end(Point const& p, float dx, float dy, float w, float d, float aa, float u0, float u1);
  void round_cap_start(Point const& p, float dx, float dy, float w, int segments, float u0, float u1);
  void round_cap_end(Point const& p, float dx, float dy, float w, int segments, float u0, float u1);
};

}  // namespace quorvex::vg
