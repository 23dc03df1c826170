// `_quorvex_entry_probe`: a test-only module that drives the module entry machinery of `_quorvex`
// (the same compiled routines) with bodies that succeed or fail on purpose, and exposes the pure
// version check. It lets the tests inject registration failures without touching `_quorvex`. It
// also drives the callable bridge directly: holders, guarded calls, and a recording painter lent
// to Python the way a custom paint lends the live one or handed an App's document to draw.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bridge.hpp"
#include "conduit.hpp"
#include "css/selector.hpp"
#include "entry.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "framework/app/view/view_state.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "framework/tools/answers.hpp"
#include "painter_lease.hpp"
#include "quorvex/app.hpp"
#include "quorvex/types.hpp"
#include "recording_painter.hpp"
#include "telemetry_dict.hpp"

namespace py = pybind11;

namespace {

struct ProbeRecord {
  int value = 0;
};

enum class Fault { None, Python, Native };

Fault g_fault = Fault::None;
int g_body_runs = 0;

// As asked: succeeds; registers a class and then raises a Python error, like a registration
// step of a real body would; or throws a native exception.
void probe_body(py::module_& m) {
  ++g_body_runs;
  m.attr("marker") = g_body_runs;
  switch (g_fault) {
    case Fault::None: return;
    case Fault::Python:
      py::class_<ProbeRecord>(m, "ProbeRecord").def(py::init<>());
      PyErr_SetString(PyExc_ValueError, "probe registration failed");
      throw py::error_already_set();
    case Fault::Native: throw std::runtime_error("probe native failure");
  }
}

Fault parse_fault(std::string const& name) {
  if (name == "none") return Fault::None;
  if (name == "python") return Fault::Python;
  if (name == "native") return Fault::Native;
  throw py::value_error("unknown fault: " + name);
}

}  // namespace

PYBIND11_MODULE(_quorvex_entry_probe, m) {
  m.def("version_mismatch", [](std::string const& version) { return quorvex::python::version_mismatch(version); });
  // Runs the execution step on `module` (whose __spec__.name keys the interpreter's module cache)
  // with the probe body; raises the ImportError the step set.
  m.def("exec_body", [](py::module_ module, std::string const& fault) {
    g_fault = parse_fault(fault);
    if (quorvex::python::exec_module_once(module.ptr(), probe_body) != 0) throw py::error_already_set();
  });
  m.def("body_runs", [] { return g_body_runs; });
  // Deliberate faults for the sanitizer pass to prove it sees binding code and Python objects;
  // only its own test calls them.
  m.def("heap_overflow", [] {
    auto* volatile bytes = new char[8];
    char const read = bytes[8];
    delete[] bytes;
    return static_cast<int>(read);
  });
  m.def("python_object_use_after_free", [] {
    PyObject* const object = PyBytes_FromStringAndSize("freed object", 12);
    char* const data = PyBytes_AS_STRING(object);
    Py_DECREF(object);
    return static_cast<int>(*static_cast<char volatile*>(data));
  });
  // The other side of the conduit: what a second extension module sends and reads back.
  m.attr("platform_abi_id") = py::bytes(quorvex::python::kPlatformAbiId);
  m.def("color_type_capsule",
        [] { return py::capsule(&typeid(quorvex::Color), typeid(std::type_info).name()); });
  m.def("read_color", [](py::capsule const& pointer) {
    auto const* color = static_cast<quorvex::Color const*>(pointer.get_pointer());
    return py::make_tuple(color->r, color->g, color->b, color->a);
  });
  // The bridge. `share_copies` holds `object` in one holder copied `copies` times and answers
  // how far the object's reference count rose while all of them lived, and after every other
  // copy was dropped; the rest go when the call returns.
  m.def("share_copies", [](py::object object, int copies) {
    Py_ssize_t const before = Py_REFCNT(object.ptr());
    std::vector<quorvex::detail::PyCallableRef> refs;
    refs.push_back(quorvex::detail::share_py_callable(py::reinterpret_borrow<py::object>(object)));
    for (int i = 0; i < copies; ++i) refs.push_back(refs[static_cast<size_t>(i) / 2]);
    Py_ssize_t const all = Py_REFCNT(object.ptr()) - before;
    for (size_t i = 1; i < refs.size(); i += 2) refs[i].reset();
    return py::make_tuple(all, Py_REFCNT(object.ptr()) - before);
  });
  // Calls `fn(text)` through the guarded one-shot call; the text may be invalid UTF-8.
  m.def("call_guarded", [](std::string const& context, py::object fn, py::bytes const& text) {
    auto const ref = quorvex::detail::share_py_callable(std::move(fn));
    quorvex::detail::call_py_guarded(context.c_str(), ref, std::string(text));
  });
  // The telemetry dict of a record with the given fields set (the rest as a fresh record has them).
  m.def("telemetry_dict", [](uint32_t dirty_pct_x100, float dpi, int32_t fb_w, int32_t fb_h, uint64_t mem_live,
                             uint8_t anim) {
    quorvex::FrameTelemetry t;
    t.dirty_pct_x100 = dirty_pct_x100;
    t.dpi = dpi;
    t.fb_w = fb_w;
    t.fb_h = fb_h;
    t.mem_live = mem_live;
    t.anim = anim;
    return quorvex::detail::frame_telemetry_to_dict(t);
  });
  // Queues a value change of the named widget in an App's document, as the document's controls
  // queue one for a user's gesture; the App's next dispatch hands it to the widget's handler.
  m.def("queue_widget_change", [](quorvex::App& app, std::string const& name, std::string const& value) {
    app.impl().document.impl().queues.widget_changes.push_back({name, value, true});
  });
  // The developer tools' answers about an App's page, as a viewer would get them: its HTML, and
  // the children (with their attributes) of every element under the view's root.
  m.def("tools_dom_answers", [](quorvex::App& app) {
    quorvex::detail::DocumentImpl& doc = app.document().impl();
    std::vector<std::string> answers;
    auto ask = [&](quorvex::detail::ToolsCommandKind kind, quorvex::DomHandle h) {
      quorvex::detail::ToolsCommand command;
      command.id = int64_t(answers.size() + 1);
      command.kind = kind;
      command.node = {h.document_id, h.node_slot, h.generation};
      answers.push_back(quorvex::detail::tools_answer(doc, command));
    };
    ask(quorvex::detail::ToolsCommandKind::DomHtml, {});
    quorvex::dom::Node* root = quorvex::detail::find_dom_element_by_id(doc, "qvx-root");
    for (quorvex::dom::Node* n = root; n; n = n->next_in_tree(root))
      if (n->as_element())
        ask(quorvex::detail::ToolsCommandKind::DomChildren, quorvex::detail::weak_handle_for_node(doc, n));
    return answers;
  });
  // The markup under an App's view root, as its document holds it now.
  m.def("view_root_html", [](quorvex::App& app) {
    return quorvex::dom::inner_html(quorvex::detail::find_dom_element_by_id(app.document().impl(), "qvx-root"));
  });
  // The nodes a View's lookups (by id, widget name or element id) have visited so far.
  m.def("view_lookup_steps", [](quorvex::View& view) { return quorvex::detail::ViewAccess::state(view).lookup_steps; });
  // Lends a recording painter to `fn(painter)` and answers the drawing calls it recorded; the
  // painter is cut off when `fn` returns.
  m.def("record_paint", [](py::object const& fn) {
    quorvex::test::RecordingPainter painter;
    quorvex::python::lend_painter(painter, [&](py::handle wrapper) { fn(wrapper); });
    return painter.ops;
  });
  // Lays an App's document out at the size with a recording painter and answers the drawing
  // calls of one paint of it.
  m.def("paint_document", [](quorvex::App& app, int32_t width, int32_t height) {
    quorvex::test::RecordingPainter painter;
    app.document().layout(width, height, &painter);
    painter.ops.clear();
    app.document().draw(painter);
    return painter.ops;
  });
  // The laid-out box (x, y, w, h) of the first element with a block that the CSS selector list
  // matches; zeros when none does.
  m.def("element_box", [](quorvex::App& app, std::string const& selector) {
    std::tuple<int32_t, int32_t, int32_t, int32_t> box{0, 0, 0, 0};
    auto const list = quorvex::css::parse_selector_list(selector);
    if (!list) return box;
    quorvex::detail::DocumentImpl const& doc = app.document().impl();
    for (int32_t i = 0; size_t(i) < doc.model.blocks.size(); ++i) {
      quorvex::dom::Element const* element = quorvex::detail::element_for_block(doc, i);
      if (!element || quorvex::css::match_specificity(list->list, *element) < 0) continue;
      quorvex::Rect const r = doc.model.blocks[size_t(i)].rect;
      return std::tuple<int32_t, int32_t, int32_t, int32_t>{r.x, r.y, r.w, r.h};
    }
    return box;
  });
}
