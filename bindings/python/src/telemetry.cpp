// App.frame_telemetry: the last rendered frame's record as a plain dict, a new snapshot per call.
#include <pybind11/pybind11.h>

#include "app_extras.hpp"
#include "telemetry_dict.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_app_telemetry(py::class_<App>& app) {
  app.def(
      "frame_telemetry", [](App const& a) { return detail::frame_telemetry_to_dict(a.frame_telemetry()); },
      "The most recent presented frame's telemetry record as a dict (same shape as a telemetry.frame JSONL "
      "record). Zeroed until the first frame presents, or when compiled with QUORVEX_PERF=0.");
}

}  // namespace quorvex::python
