// WidgetRef: what every View builder returns, a weak reference to a built widget. It cannot be
// made from Python; builders and lookups hand it out.
#include <pybind11/pybind11.h>

#include "body.hpp"
#include "conduit.hpp"
#include "quorvex/view.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_widget_ref(py::module_& m) {
  py::class_<WidgetRef> ref(m, "WidgetRef");
  add_conduit(ref);
}

}  // namespace quorvex::python
