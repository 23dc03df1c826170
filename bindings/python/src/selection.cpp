// The list API's selection model and small records: the enums Axis, SelectMod and DropPos, the
// IndexSelection class with its Python change callback, and the VirtualListOptions value holder.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <stdexcept>
#include <utility>

#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "quorvex/view.hpp"
#include "quorvex/virtual_list.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_selection(py::module_& m) {
  py::enum_<Axis> axis(m, "Axis");
  axis.value("Vertical", Axis::Vertical).value("Horizontal", Axis::Horizontal);
  add_conduit(axis);

  py::enum_<SelectMod> select_mod(m, "SelectMod");
  select_mod.value("Replace", SelectMod::Replace).value("Toggle", SelectMod::Toggle).value("Range", SelectMod::Range);
  add_conduit(select_mod);

  py::enum_<DropPos> drop(m, "DropPos");
  drop.value("Before", DropPos::Before).value("Into", DropPos::Into).value("After", DropPos::After);
  add_conduit(drop);

  py::class_<IndexSelection> selection(m, "IndexSelection");
  selection.def(py::init<>())
      .def(
          "apply",
          [](IndexSelection& s, std::size_t index, SelectMod mod, std::size_t count) {
            // A SelectMod made from a value that is no member arrives as it is: the native
            // selection treats every unknown value as Replace.
            try {
              s.apply(index, mod, count);
            } catch (std::length_error const& e) {
              // A range beyond the selection's cap: nothing changed and nobody was told.
              PyErr_SetString(PyExc_MemoryError, e.what());
              throw py::error_already_set();
            }
          },
          py::arg("index"), py::arg("mod"), py::arg("count") = 0)
      .def("clear", &IndexSelection::clear)
      .def("contains", &IndexSelection::contains)
      .def("size", &IndexSelection::size)
      .def("anchor", &IndexSelection::anchor)
      .def("on_change", [](IndexSelection& s, py::function callback) {
        detail::PyCallableRef ref = detail::share_py_callable(std::move(callback));
        s.on_change = [ref = std::move(ref)] {
          // A local copy: the callback may replace itself while it runs.
          detail::PyCallableRef const self = ref;
          detail::guarded_py_call("on_change", [&] { py::handle(self->object)(); });
        };
      });
  add_conduit(selection);
}

void bind_virtual_list_options(py::module_& m) {
  py::class_<VirtualListOptions> options(m, "VirtualListOptions");
  options.def(py::init<>())
      .def_readwrite("item_count", &VirtualListOptions::item_count)
      .def_readwrite("first_item", &VirtualListOptions::first_item)
      .def_readwrite("visible_items", &VirtualListOptions::visible_items)
      .def_readwrite("overscan", &VirtualListOptions::overscan)
      .def_readwrite("item_size", &VirtualListOptions::item_size)
      .def_readwrite("item_sizes", &VirtualListOptions::item_sizes);
  add_conduit(options);
}

}  // namespace quorvex::python
