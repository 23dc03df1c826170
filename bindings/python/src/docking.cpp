// The docking workspace for Python: the records (Dock, DockCorner, DockPlacement, DockLayout,
// DockHandle, DockLocation), the document's dock state, and the View's workspace builders and
// dock providers.
//
// Builders and providers are not guarded: a Python exception, or a provider answer of the wrong
// type, leaves through the native View (which puts its recorder and open elements back) and out
// of the document_view call that ran them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "py_text.hpp"
#include "quorvex/dock.hpp"
#include "quorvex/document.hpp"
#include "quorvex/view.hpp"
#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

using detail::PyCallableRef;
using Pair = std::pair<int32_t, int32_t>;

// The View builder of document_view, document, dockpanel and DockHandle.toolbar: calls the held
// callable with the View's own Python object under the interpreter lock; errors pass on.
struct ViewBuilderThunk {
  PyCallableRef ref;
  void operator()(View& view) const {
    PyCallableRef const self = ref;  // the thunk may be replaced while the call runs
    // Declared after self, so it is destroyed first: if self is the last copy, the cell's deleter
    // runs without this hold on the lock and takes its own. A thread that already has the lock, as
    // in a builder called from Python, may acquire it again.
    py::gil_scoped_acquire gil;
    call_view_build(view, py::handle(self->object));
  }
};

View::Builder view_builder(py::function&& callable) {
  return ViewBuilderThunk{detail::share_py_callable(std::move(callable))};
}

// A provider's answer as `T`, strictly: no implicit conversions, and None is refused like any
// other wrong type, with the binding library's cast error.
template <class T>
T provider_result(py::handle answer) {
  // The caster checks the range as well as the type: for an int32_t answer 240 loads, 240.0 is
  // refused as a float, and 3000000000 is refused because it does not fit.
  py::detail::make_caster<T> caster;
  if (answer.is_none() || !caster.load(answer, false)) {
    // The text names both types, so a provider that forgot its return statement shows up as
    // NoneType against the wanted C++ type. A cast_error that reaches Python is raised there as
    // RuntimeError.
    throw py::cast_error("Unable to cast Python instance of type " + py::str(py::type::handle_of(answer)).cast<std::string>() +
                         " to C++ type '" + py::type_id<T>() + "'");
  }
  return py::detail::cast_op<T>(std::move(caster));
}

// Calls the held provider with `args` under the interpreter lock and converts its answer.
template <class T, class... Args>
T call_provider(PyCallableRef const& ref, Args&&... args) {
  // A provider may wire a new provider on the View and so destroy the function that holds ref;
  // this copy keeps the callable alive until the answer has been converted.
  PyCallableRef const self = ref;
  py::gil_scoped_acquire gil;
  // Held until the return value has been built, since the caster may read the native object inside
  // this Python object. Being declared after the lock, it is released while the lock is still
  // held.
  py::object const answer = py::handle(self->object)(std::forward<Args>(args)...);
  return provider_result<T>(answer);
}

}  // namespace

void bind_dock_records(py::module_& m) {
  // The enums are bound before the classes that use them, so the signatures pybind11 generates
  // show the Python names. Their values are not exported to the module: Python writes Dock.Left,
  // not a bare Left.
  py::enum_<Dock> dock(m, "Dock");
  dock.value("Left", Dock::Left)
      .value("Right", Dock::Right)
      .value("Top", Dock::Top)
      .value("Bottom", Dock::Bottom)
      .value("Tab", Dock::Tab);
  add_conduit(dock);

  py::enum_<DockCorner> corner(m, "DockCorner");
  corner.value("TopLeft", DockCorner::TopLeft)
      .value("TopRight", DockCorner::TopRight)
      .value("BottomLeft", DockCorner::BottomLeft)
      .value("BottomRight", DockCorner::BottomRight);
  add_conduit(corner);

  using Placement = Document::DockPlacement;
  py::class_<Placement> placement(m, "DockPlacement");
  // Python can build a placement from scratch and assign its fields, which is how a placement
  // provider can make an answer of its own. parent goes through py_text when read, so a malformed
  // id does not raise.
  placement.def(py::init<>())
      .def_readwrite("present", &Placement::present)
      .def_readwrite("floating", &Placement::floating)
      .def_property(
          "parent", [](Placement const& p) { return py_text(p.parent); },
          [](Placement& p, std::string parent) { p.parent = std::move(parent); })
      .def_readwrite("side", &Placement::side)
      .def_readwrite("size", &Placement::size)
      .def_readwrite("x", &Placement::x)
      .def_readwrite("y", &Placement::y)
      .def_readwrite("w", &Placement::w)
      .def_readwrite("h", &Placement::h);
  add_conduit(placement);

  using Layout = Document::DockLayout;
  py::class_<Layout> layout(m, "DockLayout");
  // Only `present` is visible. The rest of the arrangement travels inside the native object, so
  // Python can keep a layout and hand it back but cannot read or edit it.
  layout.def(py::init<>()).def_readonly("present", &Layout::present);
  add_conduit(layout);

  py::class_<DockHandle> handle(m, "DockHandle");
  // No constructor is bound, so calling DockHandle() raises TypeError; a handle comes from the
  // native side, as the answer of dockpanel.
  handle.def_property_readonly("id", [](DockHandle const& h) { return py_text(h.id); })
      .def("__bool__", [](DockHandle const& h) { return static_cast<bool>(h); })
      .def(
          "toolbar",
          [](DockHandle const& h, py::function build) {
            // The handle is received as const and left as it was; the toolbar is declared through
            // a copy, which goes back to Python as a new object.
            DockHandle copy = h;
            copy.toolbar(view_builder(std::move(build)));
            return copy;
          },
          py::arg("build"), "Declare this pane's tab toolbar; build fills the strip.");
  add_conduit(handle);

  py::class_<DockLocation> location(m, "DockLocation");
  // A Pair parameter takes a Python sequence of exactly two integers, such as pos=(16, 8) or
  // size=(300, 200); another length raises TypeError before the native function runs.
  location.def(py::init<>())
      .def_static(
          "docked", [](Dock side, int32_t px) { return DockLocation::docked(side, px); }, py::arg("side"),
          py::arg("px") = 0, "Docked on a side of the document (or of .in_(panel)).")
      .def_static("tab", &DockLocation::tab, "A tab sharing another panel's pane (chain .in_(panel)).")
      .def_static(
          "floating", [](DockCorner anchor, Pair pos, Pair size) { return DockLocation::floating(anchor, pos, size); },
          py::arg("anchor"), py::arg("pos"), py::arg("size"),
          "Floating, anchored to a corner; pos counts inward from that corner, size is (w, h) px.")
      .def_static(
          "tearoff", [](DockCorner anchor, Pair pos, Pair size) { return DockLocation::tearoff(anchor, pos, size); },
          py::arg("anchor"), py::arg("pos"), py::arg("size"))
      .def(
          "in_",
          [](DockLocation& self, DockHandle const& panel) -> DockLocation& {
            // Assigning the result back changes the location in place, so the chained call and the
            // original variable name the same Python object: after loc = DockLocation.tab() and
            // loc.in_(panel), loc itself is placed relative to panel. The trailing underscore is
            // there because `in` is a Python keyword.
            self = self.in(panel);
            return self;
          },
          py::arg("panel"), py::return_value_policy::reference, "Place relative to another declared panel (chainable).")
      .def(
          "sized", [](DockLocation& self, int32_t px) -> DockLocation& { return self.sized(px); }, py::arg("px"),
          py::return_value_policy::reference)
      .def(
          "tearout_size", [](DockLocation& self, Pair px) -> DockLocation& { return self.tearout_size(px); },
          py::arg("px"), py::return_value_policy::reference);
  add_conduit(location);
}

// Adds to the class that bind_document is still building. The results convert only once
// bind_dock_records has registered DockLayout and DockPlacement, which must happen before these
// methods are called.
void bind_document_dock_state(py::class_<Document>& doc) {
  doc.def(
         "dock_layout", [](Document const& d) { return d.dock_layout(); },
         "Snapshot of the CURRENT dock arrangement, read live from the DOM. Opaque: pass it back via "
         "View.set_dock_layout_provider so rebuilds replay the user's arrangement (tearoffs, splits) instead of the "
         "declared seed.")
      .def(
          "dock_overrides",
          [](Document const& d) {
            // Built by hand so that each id passes through py_text. Every pair is a new tuple
            // holding its own DockPlacement, so editing one changes nothing in the document, and
            // no overrides give an empty list.
            py::list out;
            for (auto& [id, placement] : d.dock_overrides())
              out.append(py::make_tuple(py_text(id), py::cast(std::move(placement))));
            return out;
          },
          "Runtime placement overrides recorded by dock gestures, as a list of (panel_id, DockPlacement) pairs. "
          "Feed them back via View.set_dock_placement_provider.")
      .def("take_dock_structure_changed", &Document::take_dock_structure_changed,
           "True once (consumes the flag) after a dock gesture restructured the DOM. Apps driving their own "
           "rebuild loop should rebuild the whole view when this fires.")
      .def("reset_dock_state", &Document::reset_dock_state,
           "Forget all runtime dock overrides and remembered active tabs (Reset Workspace). Rebuild once WITHOUT "
           "wiring the dock providers so the declared seed layout wins.");
}

void bind_view_docking(ViewClass& view) {
  view.def(
          "document_view",
          [](View& v, std::string_view key, py::function build) {
            // An exception raised in build comes out of this call as the same Python exception,
            // because neither the thunk nor this lambda catches it.
            return v.document_view(key, view_builder(std::move(build)), builder_location(BuilderSite::DocumentView));
          },
          py::arg("key"), py::arg("build"),
          "The docking workspace: declare the document and dockpanels inside build; the layout resolves from the "
          "declared seed, or replays the live arrangement when a dock-layout provider is wired.")
      .def(
          "document",
          [](View& v, py::function content, std::string_view title, std::string_view icon) {
            return v.document(view_builder(std::move(content)), title, icon,
                              builder_location(BuilderSite::DockDocument));
          },
          py::arg("content"), py::arg("title") = "", py::arg("icon") = "",
          "Declare the center document of a document_view.")
      .def(
          "dockpanel",
          [](View& v, std::string_view title, DockLocation const& where, py::function content, std::string_view icon,
             std::string_view key) {
            return v.dockpanel(title, where, view_builder(std::move(content)), icon, key,
                               builder_location(BuilderSite::Dockpanel));
          },
          py::arg("title"), py::arg("where"), py::arg("content"), py::arg("icon") = "", py::arg("key") = "",
          "Declare a dockable panel at a DockLocation; returns a DockHandle usable as another panel's parent.")
      .def(
          "set_dock_layout_provider",
          [](View& v, py::function fn) {
            // The lambda owns the shared reference, so the Python function lives as long as the
            // View or a copy keeps the provider. It is called later, when the View asks for a
            // layout, and not here.
            v.set_dock_layout_provider([ref = detail::share_py_callable(std::move(fn))] {
              return call_provider<Document::DockLayout>(ref);
            });
          },
          py::arg("fn"),
          "Wire () -> DockLayout (usually app.document().dock_layout) so rebuilds replay the live arrangement. "
          "The tabs the user selected are replayed with it: with it (or the active-tab provider) a clicked tab's "
          "content is built by the next rebuild; without either, rebuilds emit the declared arrangement and a "
          "clicked tab shows no content.")
      .def(
          "set_dock_placement_provider",
          [](View& v, py::function fn) {
            // Every answer has to be a DockPlacement, also for a panel without an override: None
            // is refused, and the error leaves through the View.
            v.set_dock_placement_provider([ref = detail::share_py_callable(std::move(fn))](std::string_view id) {
              return call_provider<Document::DockPlacement>(ref, py_text(id));
            });
          },
          py::arg("fn"),
          "Wire (panel_id) -> DockPlacement runtime overrides (tearoffs / drag-to-dock) that win over the declared "
          "DockLocation.")
      .def(
          "set_dock_size_provider",
          [](View& v, py::function fn) {
            v.set_dock_size_provider([ref = detail::share_py_callable(std::move(fn))](std::string_view id) {
              // A panel with no saved size is answered with 0; None raises, although it may seem
              // the natural answer.
              return static_cast<int>(call_provider<int32_t>(ref, py_text(id)));
            });
          },
          py::arg("fn"), "Wire (panel_id) -> saved px size (0 = none); a saved size wins over the declared seed.")
      .def(
          "set_dock_active_tab_provider",
          [](View& v, py::function fn) {
            v.set_dock_active_tab_provider([ref = detail::share_py_callable(std::move(fn))](std::string_view id) {
              // A pane with no particular tab to name still needs a str as its answer, because
              // None is refused here too.
              return call_provider<std::string>(ref, py_text(id));
            });
          },
          py::arg("fn"),
          "Wire (pane_id) -> active tab panel id (empty = primary). The Python Document has no reader of the live "
          "active tabs: answer with the tab the application last saw or made active in that pane, or with "
          "lambda pane: \"\" for the primary tab; the layout provider (app.document().dock_layout) replays the "
          "tabs the user selected. A clicked tab's content is built by the next rebuild only when this provider "
          "(or the layout provider) is wired; without either, the clicked tab is shown selected with no content.");
}

}  // namespace quorvex::python
