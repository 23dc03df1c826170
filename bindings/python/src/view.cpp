// The View class: construction, build passes, theme, selectors, diagnostics, the pinned framework
// version and HTML export; the builders are registered by their own groups in between, in the
// module's member order (view_binding.hpp).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <string_view>
#include <vector>

#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "py_text.hpp"
#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

View& retired_view() {
  static View* const retired = new View();  // never destroyed: wrappers may point at it until exit
  return *retired;
}

// The three guards differ: clear is refused during a pass or an open scope, while begin and end
// are refused only when a scope is open. A refused call returns None like a successful one, so
// Python code learns of it from diagnostics().
void bind_view_passes(ViewClass& view) {
  view.def(py::init<ViewTheme>(), py::arg("theme") = ViewTheme::Pellax)
      .def("clear",
           [](View& v) {
             // Inside a pass the open elements and their scopes would lose the nodes they stand in.
             if (v.in_pass() || scope_open(v)) return note_diagnostic(v, "Illegal View::clear during view generation");
             v.clear();
           })
      .def(
          "selector",
          [](View& v, std::string_view name, std::string_view value) -> View& { return v.selector(name, value); },
          py::return_value_policy::reference,
          "selector(name, value), both positional: set a framework selector on the page's body and return the "
          "View. name is the selector's name "
          "(\"theme\", \"size\", \"style\", \"density\", \"accent\", ...; a \"data-qvx-\", \"data-plx-\" or "
          "\"data-bs-\" prefix is dropped, and letters are lowered); value is what it is set to. It lands as "
          "data-qvx-<name>=value, with the personality's own form where it has one (Bootstrap's data-bs-theme, "
          "Pellax's data-plx-style, -density, -accent, -radius, -dark). An invalid name is noted in the "
          "diagnostics. A value lasts for the View's life, across rebuilds, until the selector is set again: "
          "a builder that sets one only while a condition holds leaves it in place once the condition stops "
          "holding. To switch a variant back, set the selector in both cases, to the default's value when the "
          "variant is off; Pellax keys \"dark\" on \"darker\" and \"lighter\" only, so an empty value brings "
          "back its default dark theme: v.selector(\"dark\", \"lighter\" if light else \"\").")
      .def(
          "begin",
          [](View& v, RemotePatchQueue* patches) {
            // A nested begin restarts the open stack at the root under a running builder's scope.
            if (scope_open(v)) return note_diagnostic(v, "Illegal View::begin during view generation");
            // None, the default, arrives as a null pointer and starts a pass with no queue to
            // record into.
            if (patches) {
              v.begin(patches);
            } else {
              v.begin(nullptr);
            }
          },
          py::arg("patches") = py::none())
      .def("end",
           [](View& v) {
             // Being inside a pass is no reason to refuse here, unlike in clear, since ending the
             // pass is the purpose of the call.
             if (scope_open(v)) return note_diagnostic(v, "Illegal View::end during view generation");
             v.end();
           })
      .def("set_theme", &View::set_theme)
      .def("diagnostics", [](View const& v) { return py_texts(v.diagnostics()); })
      .def("clear_diagnostics", &View::clear_diagnostics);
}

// The setter is bound directly, but the getter goes through py_text because the stored version may
// have been given as bytes that are not UTF-8.
void bind_view_framework_version(ViewClass& view) {
  view.def("set_framework_version", &View::set_framework_version, py::arg("version"),
           "Pin the CSS framework version this view targets (e.g. \"0.6.2\" for Pellax). Empty = personality "
           "default.")
      .def("framework_version", [](View const& v) { return py_text(v.framework_version()); });
}

void bind_view_export(ViewClass& view) {
  view.def("to_html_fragment", [](View const& v) { return py_text(v.to_html_fragment()); })
      .def("to_html_document", [](View const& v) { return py_text(v.to_html_document()); });
}

// The class object must exist before the groups run, as each one adds methods to it. Keep the
// calls in this order, which sets the order of the class's members.
void bind_view(py::module_& m) {
  ViewClass view(m, "View");
  bind_view_passes(view);
  bind_view_text_builders(view);
  bind_view_framework_version(view);
  bind_view_raw_html(view);
  bind_view_form_builders(view);
  bind_view_virtual_lists(view);
  bind_view_range_builders(view);
  bind_view_nesting_builders(view);
  bind_view_menu_builders(view);
  bind_view_dock_panel(view);
  bind_view_docking(view);
  bind_view_small_controls(view);
  bind_view_export(view);
  bind_view_component_lookups(view);
  add_conduit(view);
  detail::guard_retired_wrappers(view, &retired_view(), "View used after the callback that lent it returned");
}

}  // namespace quorvex::python
