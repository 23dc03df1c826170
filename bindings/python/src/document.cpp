// The document and the small records it hands out: DomHandle (a weak element handle),
// DispatchResult (what one dispatch asked for), the Document class and the DocumentScript enum.
// Every member is a thin binding over one native Document operation; records come back as new
// Python objects holding a snapshot, never a view into the live document.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "body.hpp"
#include "conduit.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "type_doc.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_dom_handle(py::module_& m) {
  py::class_<DomHandle> handle(m, "DomHandle");
  set_type_doc(handle,
               "Opaque weak handle to a native DOM node. It never owns the node; check "
               "Document.weak_handle_valid(handle) before relying on it.");
  // The truth value needs a document id and a generation that are both nonzero; the slot is not
  // tested. With document 7, slot 0 and generation 2 it is true, even after the node has gone;
  // with generation 0 it is false. The three fields are read-only, so Python can inspect a handle
  // but not point it at another node.
  handle.def(py::init<>())
      .def_readonly("document_id", &DomHandle::document_id)
      .def_readonly("node_slot", &DomHandle::node_slot)
      .def_readonly("generation", &DomHandle::generation)
      // Issued by some document; whether its element still lives is weak_handle_valid's question.
      .def("__bool__", [](DomHandle const& h) { return h.document_id != 0 && h.generation != 0; });
  add_conduit(handle);
}

void bind_dispatch_result(py::module_& m) {
  // No constructor is bound, so Python gets a DispatchResult only from the native side, as from
  // Document.dispatch.
  py::class_<DispatchResult> result(m, "DispatchResult");
  set_type_doc(result, "Value returned from event dispatch. It is a snapshot, not a live reference into the document.");
  // The flags belong to the one dispatch that returned them: later changes in the document do not
  // show here, so a host has to look at the result of each dispatch.
  result.def_readonly("redraw_requested", &DispatchResult::redraw_requested)
      .def_readonly("invalidate_view", &DispatchResult::invalidate_view)
      .def_readonly("event_consumed", &DispatchResult::event_consumed);
  add_conduit(result);
}

void bind_document(py::module_& m) {
  // Methods that return bound types, such as DomHandle and DispatchResult, need those classes
  // registered by the time they are called, or pybind11 raises TypeError. Standard containers are
  // converted by pybind11/stl.h into new Python objects, so changing a returned list does not
  // change the document.
  py::class_<Document> doc(m, "Document");
  // Lambdas serve where one native overload has to be picked or an argument fixed: layout passes a
  // null third argument, which Python does not see, and a height of 0 when none is given. Members
  // whose signature already suits Python are bound by pointer.
  doc.def(py::init<>())
      .def("set_html", [](Document& d, std::string const& html) { d.set_html(html); })
      .def(
          "set_user_stylesheet",
          [](Document& d, std::string const& css, py::object const& base_url) {
            // base_url is taken as a plain object so that None, the default, can select the call
            // without a base. An empty str is not None and is passed on as a base.
            if (base_url.is_none()) {
              // Returns before the cast below, which would raise for None.
              d.set_user_stylesheet(css);
              return;
            }
            // Converted before anything is installed: a failing cast leaves the sheet as it was.
            std::string const base = base_url.cast<std::string>();
            d.set_user_stylesheet(css, base);
          },
          py::arg("css"), py::arg("base_url") = py::none(),
          "Install the user stylesheet. base_url (optional) is the sheet's own location so its relative url()s "
          "resolve like a <link>ed sheet's.")
      .def("reload_stylesheets", &Document::reload_stylesheets)
      .def(
          "layout", [](Document& d, int32_t width, int32_t height) { d.layout(width, height, nullptr); },
          py::arg("width"), py::arg("height") = 0)
      .def("content_size", &Document::content_size)
      .def("set_attribute_by_id",
           [](Document& d, std::string const& id, std::string const& name, std::string const& value) {
             // The parameters accept text only: pybind11 does not turn a number into a string, so
             // an attribute value of 5 raises TypeError and has to be passed as "5".
             return d.set_attribute_by_id(id, name, value);
           })
      .def("remove_attribute_by_id",
           [](Document& d, std::string const& id, std::string const& name) { return d.remove_attribute_by_id(id, name); })
      .def("set_text_by_id",
           [](Document& d, std::string const& id, std::string const& text) { return d.set_text_by_id(id, text); })
      .def("take_dirty_rects", &Document::take_dirty_rects)
      .def("take_paint_dirty", &Document::take_paint_dirty)
      .def("has_active_animations", &Document::has_active_animations)
      .def("attach_script", &Document::attach_script)
      .def("detach_script", &Document::detach_script)
      .def("clear_scripts", &Document::clear_scripts)
      .def(
          "dispatch", [](Document& d, Event const& event) { return d.dispatch(event); }, py::arg("event"),
          "Dispatch an event directly to this document and return a DispatchResult snapshot.")
      .def("hovered_info", &Document::hovered_info, "Return a HoverInfo snapshot for the deepest hovered element.")
      .def(
          "hovered_info_chain", [](Document const& d) { return d.hovered_info_chain(); },
          "Return HoverInfo snapshots from deepest hovered element toward the root.")
      .def(
          "weak_handle_for_id", [](Document& d, std::string const& id) { return d.weak_handle_for_id(id); },
          py::arg("id"),
          "Return an opaque weak handle for an element id. Invalid handles are empty and safe to pass back to "
          "weak_handle_valid().")
      .def("weak_handle_valid", &Document::weak_handle_valid, py::arg("handle"),
           "Return whether a DomHandle still resolves inside this document.")
      .def("hovered_cursor", &Document::hovered_cursor,
           "Cursor the OS should display under the hovered element (0=default 1=pointer 2=text 3=crosshair 4=move "
           "5=not-allowed 6=ew-resize 7=ns-resize 8=nwse-resize). It also returns 9=nesw-resize, over the top-right "
           "and bottom-left corners of a floating dock panel's resize area.")
      .def("text_input_active", &Document::text_input_active,
           "True while an editable text control is focused; the host should enable platform text input / IME while "
           "this holds (see docs/IME_ARCHITECTURE.md). A disabled text control does not count; that note does not "
           "ship with the library.")
      .def(
          "caret_rect", [](Document const& d) { return d.caret_rect(); },
          "Caret rectangle of the focused text control in document CSS points, for IME candidate-window placement "
          "(w<=0 when no text control is focused).")
      .def("set_caret_blink_interval", &Document::set_caret_blink_interval, py::arg("milliseconds"),
           "Set the caret visibility half-cycle in milliseconds; zero keeps the caret continuously visible.")
      .def("caret_blink_interval", &Document::caret_blink_interval)
      .def("tick_caret_blink", &Document::tick_caret_blink,
           "Advance caret timing for a custom/headless Document driver. App hosts do this automatically.")
      .def("text_editing_active", &Document::text_editing_active,
           "True while a text control has keyboard focus \u2014 app-level keyboard shortcuts should stand down.");
  // Adds the dock members to this same class object, with the conduit method coming last as for
  // the other types.
  bind_document_dock_state(doc);
  add_conduit(doc);
}

void bind_document_script(py::module_& m) {
  // pybind11 does not convert an integer to this enum by itself, so Python has to pass
  // DocumentScript.UiControls and not its number. The name is reached through the enum, since it
  // is not exported to the module.
  py::enum_<DocumentScript> script(m, "DocumentScript");
  script.value("UiControls", DocumentScript::UiControls);
  add_conduit(script);
}

}  // namespace quorvex::python
