// WidgetRef: what every View builder returns, a weak reference to a built widget. It cannot be
// made from Python; builders and lookups hand it out. Reads of a stale reference answer neutral
// values and changes do nothing, as the native reference does.
#include <pybind11/pybind11.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "py_text.hpp"
#include "quorvex/view.hpp"
#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

using detail::PyCallableRef;

// The stored click handler. The View's table may drop this very function while it runs (the
// callable registers a new handler, or a rebuild removes the node), so the call works on a
// local copy of the holder and never touches the function object again.
struct ClickThunk {
  PyCallableRef ref;
  void operator()() const {
    PyCallableRef const self = ref;
    detail::guarded_py_call("quorvex.on_click", [&] { py::handle(self->object)(); });
  }
};

struct ChangeThunk {
  PyCallableRef ref;
  void operator()(std::string_view value) const {
    PyCallableRef const self = ref;
    detail::call_py_guarded("quorvex.on_change", self, std::string(value));
  }
};

// The builder of append and replace: unguarded, so an exception reaches the Python caller. The
// View goes to Python as its existing wrapper, or lent for the call when it has none.
struct AppendThunk {
  PyCallableRef ref;
  void operator()(View& view) const {
    PyCallableRef const self = ref;
    py::gil_scoped_acquire gil;
    detail::lend_to_python(view, &retired_view(), [&](py::handle wrapper) { py::handle(self->object)(wrapper); });
  }
};

// The View and node a reference resolves to, or nulls.
WidgetNode* resolved(WidgetRef const& ref, View** view) {
  *view = ref.view_ref().get();
  return *view ? ref.node() : nullptr;
}

// Attribute names reach the exported markup as they are: one that would not read back as a
// single name (say "x onload=...") is refused with a diagnostic and changes nothing.
bool refuse_bad_attr_name(View& view, std::string_view name) {
  if (valid_attribute_name(name)) return false;
  note_diagnostic(view, "Invalid attribute name: " + std::string(name));
  return true;
}

}  // namespace

void bind_widget_ref(py::module_& m) {
  py::class_<WidgetRef> ref(m, "WidgetRef");
  // The receiver already has its Python object, so the chain returns that object itself; no
  // keep-alive link (one from an object to itself would never be released).
  auto const self_policy = py::return_value_policy::reference;
  ref.def("__bool__", [](WidgetRef const& r) { return static_cast<bool>(r); })
      .def("valid", [](WidgetRef const& r) { return static_cast<bool>(r); })
      .def("id", [](WidgetRef const& r) { return static_cast<uint64_t>(r.id()); })
      .def("name", [](WidgetRef const& r) { return py_text(r.name()); })
      .def(
          "attr_value",
          [](WidgetRef const& r, std::string_view name, std::string_view fallback) {
            return py_text(r.attr_value(name, fallback));
          },
          py::arg("name"), py::arg("fallback") = "", "Read an attribute value (empty/fallback if the node is gone).")
      .def(
          "text_value", [](WidgetRef const& r) { return py_text(r.text_value()); },
          "Read the node's text (empty if the node is gone).")
      .def(
          "has_attr", [](WidgetRef const& r, std::string_view name) { return r.has_attr(name); }, py::arg("name"))
      .def(
          "named", [](WidgetRef& r, std::string_view name) -> WidgetRef& { return r.named(name); }, self_policy)
      .def(
          "clear",
          [](WidgetRef& r) -> WidgetRef& {
            // Clearing a node that an open builder scope stands in would pull the open elements
            // out from under it.
            View* view = nullptr;
            WidgetNode* const node = resolved(r, &view);
            if (node && node_is_open(*view, *node)) {
              note_diagnostic(*view, "Illegal WidgetRef::clear during view generation");
              return r;
            }
            return r.clear();
          },
          self_policy)
      .def(
          "text", [](WidgetRef& r, std::string_view text) -> WidgetRef& { return r.text(text); }, self_policy)
      .def(
          "attr",
          [](WidgetRef& r, std::string_view name, std::string_view value) -> WidgetRef& {
            View* view = nullptr;
            if (resolved(r, &view) && refuse_bad_attr_name(*view, name)) return r;
            return r.attr(name, value);
          },
          self_policy)
      .def(
          "remove_attr",
          [](WidgetRef& r, std::string_view name) -> WidgetRef& {
            View* view = nullptr;
            if (resolved(r, &view) && refuse_bad_attr_name(*view, name)) return r;
            return r.remove_attr(name);
          },
          self_policy)
      .def(
          "selector",
          [](WidgetRef& r, std::string_view name, std::string_view value) -> WidgetRef& {
            return r.selector(name, value);
          },
          self_policy)
      .def(
          "cls", [](WidgetRef& r, std::string_view classes) -> WidgetRef& { return r.cls(classes); }, self_policy)
      .def(
          "on_click",
          [](WidgetRef& r, py::function fn) -> WidgetRef& {
            return r.on_click(ClickThunk{detail::share_py_callable(std::move(fn))});
          },
          self_policy)
      .def(
          "on_change",
          [](WidgetRef& r, py::function fn) -> WidgetRef& {
            return r.on_change(ChangeThunk{detail::share_py_callable(std::move(fn))});
          },
          self_policy)
      .def(
          "append",
          [](WidgetRef& r, py::function build) -> WidgetRef& {
            std::function<void(View&)> const builder = AppendThunk{detail::share_py_callable(std::move(build))};
            return r.append(builder);
          },
          self_policy)
      .def(
          "replace",
          [](WidgetRef& r, py::function build) -> WidgetRef& {
            std::function<void(View&)> const builder = AppendThunk{detail::share_py_callable(std::move(build))};
            return r.replace(builder);
          },
          self_policy)
      .def(
          "find_widget", [](WidgetRef const& r, std::string_view name) { return r.find_widget(name); },
          py::arg("name"), "Find a descendant widget by key. Empty refs are safe.");
  add_conduit(ref);
}

}  // namespace quorvex::python
