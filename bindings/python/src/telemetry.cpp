// App.frame_telemetry: the last rendered frame's record as a plain dict, a new snapshot per call.
#include <pybind11/pybind11.h>

#include "app_extras.hpp"
#include "telemetry_dict.hpp"

namespace py = pybind11;

namespace quorvex::python {

// Adds one method to the App class it is given, so that class must already be registered. A call
// reads the App's current telemetry record through a const reference and hands it to
// detail::frame_telemetry_to_dict, which builds a new dict with nested dicts for stage_us, ops,
// flags and mem and a tuple for fb. Python code may therefore keep or change the result without
// touching the App's own record.
void bind_app_telemetry(py::class_<App>& app) {
  // The keys named in the docstring are spelled out again in the converter, so a change to one
  // needs the same change in the other. The converter divides dirty_pct_x100 by 100: a stored 1250
  // reads as 12.5.
  app.def(
      "frame_telemetry", [](App const& a) { return detail::frame_telemetry_to_dict(a.frame_telemetry()); },
      "The most recent presented frame's telemetry record as a dict (same shape as a telemetry.frame JSONL "
      "record). Zeroed until the first frame presents, or when compiled with QUORVEX_PERF=0. (No build of this "
      "library has that switch: every rendered frame fills the record.)\n\n"
      "Keys: v (record version); frame (rendered frames so far); t_ms (milliseconds since the loop's first "
      "frame); gap_ms (since the previous frame, rendered or skipped); cb_ms (the frame's own work: from the "
      "start of the frame, with its resize, on_frame callbacks and rebuild, to the end of rendering, without "
      "the buffer swap and the wait for events); skipped (frames skipped since the previous rendered one); "
      "fb (framebuffer width and height in pixels); dpi (pixels per CSS px); stage_us (microseconds; prep: "
      "the whole preparation, layout and recording included; layout: layout; dl: recording the display "
      "list; rast: rasterising the layer; comp: compositing it into the window); ops (cached: operations in "
      "the display list; culled: left out of a partial redraw; changed: changed since the last list; rects: "
      "damaged rectangles; dirty_pct: their share of the window in percent); flags (rec: the list was "
      "recorded; dl: it differed from the last; rast: the layer was rasterised; partial: only its damaged "
      "part; direct: the window was drawn by the direct path; reused: the layer was shown unchanged; anim: "
      "animations still run); mem (live: bytes live in the library's accounted allocations; blocks: their "
      "count; allocs: allocations since the last record; frees: frees since the last record).");
}

}  // namespace quorvex::python
