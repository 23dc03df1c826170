// The module body: every registration of `_quorvex`, in the module's order. A section that is
// not bound yet keeps its place as a comment, so each later binding goes in where it belongs.
#include "body.hpp"

#include "quorvex/app.hpp"

namespace quorvex::python {

void pybind11_init__quorvex(pybind11::module_& m) {
  m.doc() = "Quorvex Python bindings";
  m.attr("__version__") = version_string();
  bind_version_functions(m);
  bind_painter(m);
  bind_module_functions(m);
  bind_value_types(m);
  bind_dom_handle(m);
  bind_input_types(m);
  bind_dispatch_result(m);
  bind_hover_info(m);
  bind_document(m);
  bind_dock_records(m);
  bind_view_enums(m);
  bind_document_script(m);
  bind_remote_patches(m);
  bind_selection(m);
  bind_providers(m);
  bind_virtual_list_options(m);
  bind_widget_ref(m);
  bind_view(m);
  bind_components(m);
  bind_app(m);
}

}  // namespace quorvex::python
