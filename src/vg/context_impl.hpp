// Internal state of a vg::Context: the state stack, the recorded path commands and the cache
// of flattened geometry. Shared by the context's source files only.
#pragma once

#include <vector>

#include "quorvex/memory.hpp"
#include "vg/pod_buffer.hpp"
#include "vg/vg.hpp"

namespace quorvex::vg {

template <class T>
using Vec = std::vector<T, mem::StdAllocator<T>>;

struct State {
  CompositeState composite;
  bool shape_antialias = true;
  Paint fill = color_paint(ColorF{1, 1, 1, 1});
  Paint stroke = color_paint(ColorF{0, 0, 0, 1});
  float stroke_width = 1.0f;
  float miter_limit = 10.0f;
  LineJoin line_join = LineJoin::Miter;
  LineCap line_cap = LineCap::Butt;
  float alpha = 1.0f;
  Transform xform;
  Scissor scissor;
  int32_t font_id = -1;
  float font_size = 16.0f;
  float letter_spacing = 0.0f;
  float line_height = 1.0f;
  int32_t text_align = AlignLeft | AlignBaseline;
};

// Path commands are stored already transformed into frame coordinates, as a flat run of
// floats: the command's kind, then its operands (Move, Line: x y; Bezier: c1 c2 end, six
// floats; Close: none; Winding: the solidity).
enum class CommandKind : uint8_t { Move, Line, Bezier, Close, Winding };

constexpr int command_operands(CommandKind kind) {
  switch (kind) {
    case CommandKind::Move:
    case CommandKind::Line: return 2;
    case CommandKind::Bezier: return 6;
    case CommandKind::Close: return 0;
    case CommandKind::Winding: return 1;
  }
  return 0;
}

// Point flags.
enum : uint8_t {
  PointCorner = 1,      // a vertex of the outline (joins apply); curve samples are not corners
  PointLeft = 2,        // the outline turns towards the filled side here (a convex turn)
  PointBevel = 4,       // the outer side of the join is cut (bevel or round)
  PointInnerBevel = 8,  // the inner miter would overshoot the adjacent segments
};

struct Point {
  float x = 0, y = 0;
  float dx = 0, dy = 0;    // unit direction to the next point
  float len = 0;           // distance to the next point
  float dmx = 0, dmy = 0;  // miter offset towards the filled side, scaled to unit edge distance
  uint8_t flags = 0;
};

struct SubPath {
  uint32_t first = 0, count = 0;  // range in PathCache::points
  bool closed = false;
  bool convex = false;
  Solidity solidity = Solidity::Solid;
  uint32_t bevel_count = 0;
  // Ranges in PathCache::verts, filled by the expanders.
  uint32_t fill_first = 0, fill_count = 0;
  uint32_t stroke_first = 0, stroke_count = 0;
};

struct PathCache {
  Vec<Point> points;
  Vec<SubPath> paths;
  PodBuffer<Vertex> verts;
  Vec<RenderPath> render_paths;
  Bounds bounds;
  bool valid = false;  // matches the current commands
};

struct Context::Impl {
  std::unique_ptr<RenderBackend> backend;
  bool antialias = true;

  Vec<State> states;  // never empty; back() is current

  float device_pixel_ratio = 1.0f;
  float tess_tol = 0.25f;
  float dist_tol = 0.01f;
  float fringe = 1.0f;
  FrameStats stats;

  PodBuffer<float> commands;
  bool has_current = false;            // a sub-path is open
  bool subpath_closed = false;         // ... and was closed: the next segment starts a new one
  float current_x = 0, current_y = 0;  // frame coordinates
  float start_x = 0, start_y = 0;      // start of the open sub-path

  PathCache cache;

  State& state() { return states.back(); }
  State const& state() const { return states.back(); }
  void set_device_pixel_ratio(float ratio);
};

// Geometry (flatten.cpp, expand_fill.cpp, expand_stroke.cpp).
void flatten_paths(Context::Impl& c);
void calculate_joins(PathCache& cache, float w, LineJoin join, float miter_limit);
void expand_fill(PathCache& cache, float w, LineJoin join, float miter_limit);
void expand_stroke(PathCache& cache, float w, float fringe, LineCap cap, LineJoin join, float miter_limit,
                   float tess_tol);
// Points the render paths at the expanded vertices (after the last vertex was added).
void build_render_paths(PathCache& cache, bool include_fill);

}  // namespace quorvex::vg
