// The module-level functions: the version, the back-end name, the compiled-in UI font, the probes
// of the compiled-in framework bundle and the developer-tools server controls. Each is a thin
// call of one core operation; nothing here keeps state.
#include <pybind11/pybind11.h>

#include <span>
#include <string>

#include "body.hpp"
#include "quorvex/app.hpp"
#include "quorvex/fonts.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/tools.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_version_functions(py::module_& m) {
  m.def("version", [] { return std::string(version_string()); });
  // The window and graphics layer the library renders with.
  m.def("native_backend", [] { return std::string("sdl2"); });
}

void bind_module_functions(py::module_& m) {
  m.def(
      "embedded_font_data",
      [](bool bold) {
        std::span<uint8_t const> const face = embedded_font_data(bold);
        return py::bytes(reinterpret_cast<char const*>(face.data()), face.size());
      },
      py::arg("bold") = false,
      "Raw bytes of the embedded UI font \u2014 for a native core that rasterizes its own glyphs.");
  m.def("_pellax_available", [] { return pellax::available(); });
  m.def("_pellax_apply", [](App& app) { pellax::apply(app); }, py::arg("app"));
  m.def(
      "tools_listen", [](int port) { return tools_listen(port); }, py::arg("port") = 0,
      "Start the quorvextools protocol server (idempotent). port=0 binds an ephemeral port; discovery/auth via "
      "the temp-dir session file.");
  m.def("tools_active", [] { return tools_active(); });
  m.def("tools_port", [] { return tools_port(); });
  m.def("tools_shutdown", [] { tools_shutdown(); });
}

}  // namespace quorvex::python
