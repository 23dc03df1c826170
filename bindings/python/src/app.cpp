// App: one native application (window, document, renderer, loop) per Python object, made from
// eleven keyword settings; and its methods. Callables are held through the callable bridge
// (bridge.hpp): copies inside the library cost no Python reference, the last release takes the
// interpreter lock, and each thunk calls through a local copy of its holder, so a handler that
// replaces or removes itself keeps running. Objects the library lends to a callback (the App's
// View, the painter) are cut off when the callback returns.
//
// The loop holds the interpreter lock while it works and lets it go while it sleeps waiting for
// events, so other Python threads run while a window is idle.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_extras.hpp"
#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "painter_lease.hpp"
#include "view_binding.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "quorvex/app.hpp"
#include "quorvex/painter.hpp"
#include "quorvex/view.hpp"

namespace py = pybind11;

namespace quorvex::python {

// The asset folders: a sequence of str, never a str or bytes itself, and no bytes items.
struct FolderList {
  // Filled by the caster below, which has already checked each item to be a str.
  std::vector<std::string> folders;
};

}  // namespace quorvex::python

namespace pybind11::detail {

// A type of its own lets asset_folders have stricter rules than the library's stock vector of
// strings caster, whose string caster also takes bytes, and leaves that caster unchanged for other
// arguments.
template <>
struct type_caster<quorvex::python::FolderList> {
  // Declares the `value` member that load() fills and the name that signatures and error messages
  // show for this argument.
  PYBIND11_TYPE_CASTER(quorvex::python::FolderList, const_name("Sequence[str]"));

  // Returning false raises nothing here: pybind11 takes it as an argument mismatch and, with no
  // other overload to try, raises TypeError. The convert flag is ignored, so both passes apply the
  // same rules. An empty sequence is accepted and gives no folders.
  bool load(handle src, bool) {
    // A str is itself a sequence of str, so without this test "ab" would load as the two folders
    // "a" and "b".
    if (!isinstance<sequence>(src) || isinstance<str>(src) || isinstance<bytes>(src) ||
        PyByteArray_Check(src.ptr()))
      return false;
    std::vector<std::string> folders;
    for (handle item : reinterpret_borrow<sequence>(src)) {
      make_caster<std::string> text;
      // The type check comes first because the string caster would accept bytes. The load can
      // still fail for a str that has no UTF-8 form, such as one with a lone surrogate.
      if (!PyUnicode_Check(item.ptr()) || !text.load(item, false)) return false;
      folders.push_back(cast_op<std::string&&>(std::move(text)));
    }
    // `value` is set only once every item has passed, so a refused argument leaves no partial list
    // behind.
    value.folders = std::move(folders);
    return true;
  }

  // The way back to Python gives a list of str through the stock vector caster.
  static handle cast(quorvex::python::FolderList const& src, return_value_policy policy, handle parent) {
    return make_caster<std::vector<std::string>>::cast(src.folders, policy, parent);
  }
};

}  // namespace pybind11::detail

namespace quorvex::detail {

// The native App for the constructor's settings; the four settings Python cannot reach keep
// their defaults.
std::unique_ptr<App> make_app_from_kwargs(std::string title, int32_t width, int32_t height, Color clear_color,
                                          bool high_dpi, bool vsync, std::string default_font_family,
                                          int32_t default_font_size, std::vector<std::string> asset_folders,
                                          bool perf_overlay, bool no_bundle_pellax) {
  App::Config config;
  config.title = std::move(title);
  config.width = width;
  config.height = height;
  config.clear_color = clear_color;
  config.high_dpi = high_dpi;
  config.vsync = vsync;
  config.default_font_family = std::move(default_font_family);
  config.default_font_size = default_font_size;
  config.asset_folders = std::move(asset_folders);
  config.perf_overlay = perf_overlay;
  config.no_bundle_pellax = no_bundle_pellax;
  // A unique_ptr matches the default holder of the App class, so the factory's result passes
  // straight into the Python object, which then owns the App.
  return std::make_unique<App>(std::move(config));
}

// The factory behind App(...). pybind11 pairs its parameters with the py::arg entries in bind_app
// by position, so the two lists must keep the same order: swapping width and height in one of them
// would still compile.
std::unique_ptr<App> py_app_init(std::string title, int32_t width, int32_t height, Color const& clear_color,
                                 bool high_dpi, bool vsync, std::string default_font_family,
                                 int32_t default_font_size, python::FolderList asset_folders, bool perf_overlay,
                                 bool no_bundle_pellax) {
  // Refused here rather than left out as the native App does: the caller sees the mistake.
  for (size_t i = 0; i < asset_folders.folders.size(); ++i)
    if (asset_folders.folders[i].find('\0') != std::string::npos)
      throw py::value_error("asset_folders[" + std::to_string(i) + "]: a folder path cannot hold a NUL byte");
  return make_app_from_kwargs(std::move(title), width, height, clear_color, high_dpi, vsync,
                              std::move(default_font_family), default_font_size, std::move(asset_folders.folders),
                              perf_overlay, no_bundle_pellax);
}

}  // namespace quorvex::detail

namespace quorvex::python {

namespace {

using detail::PyCallableRef;

// The builder of set_view: unguarded; a Python error reaches the native caller as a
// runtime_error carrying its text (and so Python as RuntimeError).
std::function<void(View&)> view_builder_thunk(PyCallableRef ref) {
  // Copies of this function share one holder, since PyCallableRef is a shared pointer. In the
  // body, `self` is declared before `gil` and so is destroyed after it. Should it be the last
  // holder, release_py_callable takes the interpreter lock for itself.
  return [ref = std::move(ref)](View& view) {
    PyCallableRef const self = ref;
    py::gil_scoped_acquire gil;
    try {
      detail::lend_to_python(view, &retired_view(), [&](py::handle wrapper) { py::handle(self->object)(wrapper); });
    } catch (py::error_already_set& e) {
      // Only the text travels on; the Python exception object ends with this catch block, while
      // `gil` is still in scope.
      throw std::runtime_error(e.what());
    }
  };
}

// Event and capture handlers: None is not handled, else the result's truth; a failure reports
// and counts as not handled.
App::EventHandler event_handler_thunk(PyCallableRef ref, char const* context) {
  // `context` is kept as a bare pointer, so it must outlive the handler; both callers pass a
  // string literal.
  return [ref = std::move(ref), context](Event const& event, std::vector<Document::HoverInfo> const& chain) {
    PyCallableRef const self = ref;
    py::gil_scoped_acquire gil;
    try {
      py::list hover;
      // Each entry is copied before it is wrapped, as the event is below, so a handler may store
      // them after the native chain and event are gone.
      for (Document::HoverInfo const& info : chain) hover.append(py::cast(Document::HoverInfo(info)));
      py::object const result = py::handle(self->object)(py::cast(Event(event)), hover);
      // None is tested first and means not handled. The cast then asks the type's __bool__: 0
      // gives false, 1 gives true. A result whose type has none, such as a list, makes the cast
      // throw, which ends in the std::exception branch below.
      return !result.is_none() && result.cast<bool>();
    } catch (py::error_already_set& e) {
      // Hands the error to Python's sys.unraisablehook with the handler's name, so a failing
      // handler doesn't unwind into the native dispatch.
      e.discard_as_unraisable(context);
    } catch (std::exception const& e) {
      // Reached by C++ failures such as a result that can't be cast to bool; these carry no Python
      // error to pass to the hook.
      std::fprintf(stderr, "Quorvex Python callback failed (%s): %s\n", context, e.what());
    }
    return false;
  };
}

std::function<void(double)> frame_handler_thunk(PyCallableRef ref) {
  // Unlike an event handler's, the callable's result is dropped. Locking and error handling aren't
  // done here: the call goes through guarded_py_call, labelled App.on_frame.
  return [ref = std::move(ref)](double dt) {
    PyCallableRef const self = ref;
    detail::guarded_py_call("App.on_frame", [&] { py::handle(self->object)(dt); });
  };
}

// Custom paint: unguarded. The document logs a paint that throws and goes on painting; a Python
// error also ends the App's loop with exit code 1. The function lives in the App's own document,
// so the App record outlives every call of it.
std::function<void(Painter&, Rect const&)> paint_thunk(PyCallableRef ref, detail::AppImpl* app) {
  return [ref = std::move(ref), app](Painter& painter, Rect const& rect) {
    PyCallableRef const self = ref;
    // Copied to the stack before the call because the handler may replace or remove itself, which
    // can destroy this function object and its captures. The catch block below still needs the
    // pointer then.
    detail::AppImpl* const owner = app;
    py::gil_scoped_acquire gil;
    try {
      lend_painter(painter, [&](py::handle wrapper) { py::handle(self->object)(wrapper, rect); });
    } catch (py::error_already_set&) {
      // The record's link back to its App can be null, in which case there is no loop to end and
      // the error is only passed on.
      if (owner->owner) owner->owner->quit(1);
      // Rethrows the same Python error, so the document still sees that the paint failed.
      throw;
    }
  };
}

// The calls below are in the order the members get in the class. Lambdas stand in where an
// argument needs converting or a callable needs wrapping; the rest bind the native method
// directly.
void bind_app_content(py::class_<App>& app) {
  app.def(
         "load_html", [](App& a, std::string_view html) { a.load_html(html); },
         "Replace the page with this HTML; the next frame renders it. What the user types, picks or clicks in "
         "the page's controls reaches only a View's handlers, so here it is taken and dropped: to read a form, "
         "build it with a View (set_view; the WidgetRef's on_change and on_click). on_event_capture "
         "handlers see the raw key and text events first.")
      .def(
          "load_view", [](App& a, View const& view) { a.load_view(view); }, py::arg("view"),
          "Copy a View into the native App. The App copies callbacks and does not borrow the Python View object.")
      .def(
          "set_view",
          [](App& a, py::function builder) {
            // share_py_callable takes over the reference that `builder` held, so the count isn't
            // raised again. Since the first build happens inside this call, an error in the
            // builder is raised from set_view itself.
            a.set_view(view_builder_thunk(detail::share_py_callable(std::move(builder))));
          },
          py::arg("builder"),
          "Install a view builder callable(View)->None and build once. The App owns a persistent View; each "
          "rebuild re-runs the builder into it and reconciles only the diff into the live document \u2014 the fast "
          "path for apps that rebuild per state change. Follow a state change with invalidate() (the frame loop "
          "coalesces and reconciles) or rebuild_view() (synchronous, e.g. headless).\n\n"
          "A rebuild compares with the View's record, which follows what the user types into text inputs and "
          "textareas whose edits reach a handler: a build writes a value whenever it differs from what such a "
          "control shows, so a reset reaches the control and typed text stays only while the builder gives it "
          "back. Keep the state in step: each change handler stores the new value and calls invalidate(). A "
          "control no handler hears keeps the typed text until a build gives it a new value.\n\n"
          "Dock tabs: a clicked tab's content is built by the next rebuild only when the builder wires "
          "View.set_dock_active_tab_provider (or View.set_dock_layout_provider) to the App's document.")
      .def("rebuild_view", &App::rebuild_view,
           "Re-run the installed set_view() builder and reconcile the result into the live document, "
           "synchronously. No-op until set_view() has been called. Use invalidate() instead when running under the "
           "frame loop so rebuilds coalesce to one per frame. The result is compared with the View's record (see "
           "set_view).")
      .def(
          "load_html_file", [](App& a, std::string_view path) { return a.load_html_file(path); },
          "Not supported: loads nothing and returns False. Read the file and pass its text to load_html(); "
          "the files it names are served from the App's asset_folders.")
      .def(
          "set_stylesheet",
          [](App& a, std::string_view css, py::object const& base_url) {
            // An omitted base_url and an explicit None both take the overload without a base. Any
            // other value must convert to a string, otherwise the cast throws before the
            // stylesheet is touched.
            if (base_url.is_none()) {
              a.set_stylesheet(css);
            } else {
              std::string const base = base_url.cast<std::string>();
              a.set_stylesheet(css, base);
            }
          },
          py::arg("css"), py::arg("base_url") = py::none(),
          "Install the user stylesheet. base_url (optional) is the sheet's own location so its relative url()s "
          "resolve like a <link>ed sheet's.")
      .def("invalidate", &App::invalidate,
           "Render the next frame, and with a set_view() builder rebuild the view first (rebuilds asked for in "
           "one frame run once). The rebuild compares with the View's record (see set_view). Asked for by a handler "
           "other than the edited control's own change handlers or a pointer move's (a click, a capture handler, "
           "another control's change), it runs before the next event is dispatched.")
      .def("set_perf_overlay_enabled", &App::set_perf_overlay_enabled, py::arg("enabled"),
           "Enable or disable the native performance overlay. The overlay is drawn outside the document and can be "
           "moved by clicking it.")
      .def("perf_overlay_enabled", &App::perf_overlay_enabled,
           "Return whether the native performance overlay is enabled.")
      .def("dispatch", &App::dispatch, py::arg("event"),
           "Dispatch an Event through the loaded document. Useful for headless tests and custom Python hosts. "
           "A Resize event resizes nothing: it reaches the handlers and asks for a frame. The window opens at the "
           "App's width x height and changes size when the user resizes it; each rendered frame lays the page "
           "out at the window's size.")
      .def("quit", &App::quit, py::arg("code") = 0)
      .def("window_size", &App::window_size, "Return the current window size in logical CSS points.")
      .def("framebuffer_size", &App::framebuffer_size,
           "Return the current drawable framebuffer size in physical pixels.")
      .def("dpi_scale", &App::dpi_scale, "Return the render DPI scale: framebuffer pixels per CSS point.");
  // Called at this point so that the telemetry member follows dpi_scale in the class.
  bind_app_telemetry(app);
}

void bind_app_handlers(py::class_<App>& app) {
  app.def(
         "on_event_capture",
         [](App& a, py::function callback) {
           a.on_event_capture(event_handler_thunk(detail::share_py_callable(std::move(callback)),
                                                  "App.on_event_capture"));
         },
         py::arg("callback"),
         "Register a capture handler before focused-widget dispatch. Return True to consume the event, for example "
         "to override local text undo with an app-global undo command.")
      .def(
          "on_event",
          [](App& a, py::function callback) {
            // Shares its thunk with the capture handler, so both follow the same rules for results
            // and errors; the label tells them apart in reports.
            a.on_event(event_handler_thunk(detail::share_py_callable(std::move(callback)), "App.on_event"));
          },
          py::arg("callback"),
          "Register a low-level native event handler. The callback receives (event, hover_chain) \u2014 the hover "
          "chain is hit-tested deepest-first \u2014 after document/widget dispatch. Events consumed by a focused "
          "editor do not reach this phase. The hook native widget kits (and canvas tools) build pointer-drag "
          "behaviors on.")
      .def(
          "on_frame",
          [](App& a, py::function callback) {
            a.on_frame(frame_handler_thunk(detail::share_py_callable(std::move(callback))));
          },
          py::arg("callback"),
          "Register a per-frame tick callback (dt seconds) \u2014 the requestAnimationFrame analog. dt is the "
          "seconds since the previous frame (rendered or not), 1/60 for the first and at most 0.1, so that a pause "
          "or a stall does not make what it drives jump.")
      .def("capture_pointer", &App::capture_pointer,
           "Route MouseMove events to on_event handlers before DOM hover hit-testing (browser-style pointer capture "
           "for drags).")
      .def("release_pointer", &App::release_pointer)
      .def("pointer_captured", &App::pointer_captured)
      .def(
          "request_custom_repaint", [](App& a, std::string_view name) { a.request_custom_repaint(name); },
          py::arg("name"),
          "Repaint every data-qvx-paint=name element on the next frame \u2014 no restyle, no layout, no reconcile.")
      .def(
          "set_custom_paint",
          [](App& a, std::string_view name, py::object fn) {
            // `fn` is a plain object because a py::function parameter would refuse None. The
            // callable check that type would have made is therefore done by hand below.
            if (fn.is_none()) {
              // An empty function is what unregisters the name; no thunk is made for it.
              a.set_custom_paint(name, {});
              return;
            }
            // Refused now rather than failing at every paint.
            if (!PyCallable_Check(fn.ptr())) throw py::type_error("set_custom_paint: fn must be callable or None");
            // The thunk gets the address of the App's inner record, not of the Python wrapper, and
            // uses it to stop the loop when a paint raises.
            a.set_custom_paint(name, paint_thunk(detail::share_py_callable(std::move(fn)), &a.impl()));
          },
          py::arg("name"), py::arg("fn"),
          "Register a handler for every data-qvx-paint=name element: fn(painter, rect) draws its content each "
          "frame. Pass None to unregister.");
  bind_app_images(app);
  // The App's own document, tied to the App: it keeps the App alive.
  app.def("document", py::overload_cast<>(&App::document), py::return_value_policy::reference_internal);
}

// Runs the loop with the interpreter lock let go while the loop sleeps.
int run_releasing_while_idle(App& a) {
  // The caller must hold the interpreter lock, as a plain pybind11 call does: PyEval_SaveThread in
  // the first hook gives up the lock of the thread that runs the loop.
  detail::AppImpl& impl = a.impl();
  // One slot shared by both hooks: the thread state saved when a sleep begins must be the one
  // restored when it ends. Shared ownership keeps the slot alive for as long as either hook, or a
  // copy of it, exists.
  auto saved = std::make_shared<PyThreadState*>(nullptr);
  impl.sleep_begin = [saved] { *saved = PyEval_SaveThread(); };
  impl.sleep_end = [saved] { PyEval_RestoreThread(*saved); };
  // Clears the hooks however run() ends, by return or by exception. Left in place, they would stay
  // in the App's record after this call and act on the interpreter lock in any later sleep,
  // whoever started it.
  struct Restore {
    detail::AppImpl& impl;
    ~Restore() { impl.sleep_begin = impl.sleep_end = nullptr; }
  } const restore{impl};
  return a.run();
}

void bind_app_loop(py::class_<App>& app) {
  app.def("run", &run_releasing_while_idle,
          "Run the native app loop on the Python main thread. This binding intentionally keeps the GIL while "
          "native callbacks are still synchronous Python calls; a future queued callback bridge can release it "
          "safely. The loop runs until the window closes and returns the exit code; it holds the GIL while it "
          "works and runs callbacks, and releases it while it sleeps waiting for events, so other Python threads "
          "run while the window is idle. When no window can be opened (no "
          "display) it prints \"Quorvex: cannot open a window: \" and the reason on standard error, runs no frame "
          "and returns 1 at once.")
      .def(
          "launch",
          [](App& a, bool native) {
            // Checked before anything runs, so a refused launch opens no window and leaves the App
            // as it was.
            if (!native)
              throw py::value_error(
                  "Only native=True is available in this POC; remote browser transport is not implemented yet.");
            return run_releasing_while_idle(a);
          },
          py::arg("native") = true,
          "Launch the app. native=True opens the local Quorvex window; remote browser transport is planned but "
          "not implemented yet. It runs the app as run() does and returns the exit code: native=True is the only "
          "mode; native=False raises ValueError.");
}

}  // namespace

// Runs after the value types are registered, because the Color default below is converted to a
// Python object right here; with Color still unknown, the registration itself would fail.
void bind_app(py::module_& m) {
  py::class_<App> app(m, "App");
  // The default for asset_folders is a real Python list with the single item ".", so it passes
  // through the FolderList caster like a list from the caller.
  app.def(py::init(&detail::py_app_init), py::arg("title") = "Quorvex", py::arg("width") = 1024,
          py::arg("height") = 768, py::arg("clear_color") = Color{30, 30, 46, 255}, py::arg("high_dpi") = true,
          py::arg("vsync") = true, py::arg("default_font_family") = "sans-serif", py::arg("default_font_size") = 16,
          py::arg("asset_folders") = py::list(py::make_tuple(".")), py::arg("perf_overlay") = false,
          py::arg("no_bundle_pellax") = false);
  bind_app_content(app);
  bind_app_handlers(app);
  bind_app_loop(app);
  // Comes last, once the three groups above have added their members.
  add_conduit(app);
}

}  // namespace quorvex::python
