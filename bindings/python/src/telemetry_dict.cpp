// The telemetry record as a Python dict, shaped like the telemetry file's "frame" line. Shared by
// the module and the test probe, which feeds it records no window would produce.
#include "telemetry_dict.hpp"

namespace py = pybind11;

namespace quorvex::detail {

py::dict frame_telemetry_to_dict(FrameTelemetry const& t) {
  py::dict d;
  d["v"] = t.v;
  d["frame"] = t.frame;
  d["t_ms"] = t.t_ms;
  d["gap_ms"] = t.gap_ms;
  d["cb_ms"] = t.cb_ms;
  d["skipped"] = t.skipped;
  d["fb"] = py::make_tuple(t.fb_w, t.fb_h);
  d["dpi"] = static_cast<double>(t.dpi);

  py::dict stage;
  stage["prep"] = t.prep_us;
  stage["layout"] = t.layout_us;
  stage["dl"] = t.dl_us;
  stage["rast"] = t.rast_us;
  stage["comp"] = t.comp_us;
  d["stage_us"] = stage;

  py::dict ops;
  ops["cached"] = t.ops_cached;
  ops["culled"] = t.ops_culled;
  ops["changed"] = t.ops_changed;
  ops["rects"] = t.dirty_rects;
  ops["dirty_pct"] = static_cast<double>(t.dirty_pct_x100) / 100.0;
  d["ops"] = ops;

  py::dict flags;
  flags["rec"] = t.rec != 0;
  flags["dl"] = t.dl != 0;
  flags["rast"] = t.rast != 0;
  flags["partial"] = t.partial != 0;
  flags["direct"] = t.direct != 0;
  flags["reused"] = t.reused != 0;
  flags["anim"] = t.anim != 0;
  d["flags"] = flags;

  py::dict mem;
  mem["live"] = t.mem_live;
  mem["blocks"] = t.mem_blocks;
  mem["allocs"] = t.mem_allocs;
  mem["frees"] = t.mem_frees;
  d["mem"] = mem;
  return d;
}

}  // namespace quorvex::detail
