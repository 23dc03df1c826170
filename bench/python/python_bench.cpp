// The Python module seen from an interpreter: how long `import _quorvex` takes, and what the
// value types cost per construction and attribute access, and what a View pass and the patch JSON
// cost through Python next to the same native calls. Imports are timed in fresh interpreter
// processes, so every sample is a first import; the value types run in one embedded interpreter.
#include <Python.h>
#include <benchmark/benchmark.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bridge.hpp"
#include "quorvex/view.hpp"

#include "embedded_python.hpp"

namespace {

using quorvex::bench::ensure_interpreter;
using quorvex::bench::Ref;

PyObject* module_type(char const* name) {
  ensure_interpreter();
  static Ref const module(PyImport_ImportModule("_quorvex"));
  return PyObject_GetAttrString(module.p, name);
}

// Runs `statement` after `setup` in a fresh interpreter and returns the wall and thread
// processor seconds it took, as the child measured them; {-1, -1} on failure.
std::pair<double, double> time_in_fresh_interpreter(char const* setup, char const* statement) {
  std::string const script = std::string(setup) +
                             "\nimport time\n"
                             "w = time.perf_counter(); c = time.thread_time()\n" +
                             statement +
                             "\nprint(time.perf_counter() - w, time.thread_time() - c)\n";
  std::string const command = std::string("PYTHONPATH='" QUORVEX_PYTHON_MODULE_DIR "' '" QUORVEX_PYTHON_EXECUTABLE
                                          "' -c \"") + script + "\"";
  FILE* const pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, -1};
  double wall = -1, cpu = -1;
  if (std::fscanf(pipe, "%lf %lf", &wall, &cpu) != 2) wall = cpu = -1;
  if (pclose(pipe) != 0) return {-1, -1};
  return {wall, cpu};
}

// A first import in a fresh interpreter: finding the file, loading it and the libraries it needs,
// and the module body. The manual time is the wall clock; the counter cpu_ms is the importing
// thread's processor time (user and system), which a busy machine inflates less.
void import_cost(benchmark::State& state, char const* setup, char const* statement) {
  double cpu_total = 0;
  for (auto _ : state) {
    auto const [wall, cpu] = time_in_fresh_interpreter(setup, statement);
    if (wall < 0) {
      state.SkipWithError("the child interpreter failed");
      break;
    }
    state.SetIterationTime(wall);
    cpu_total += cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu_total * 1e3 / static_cast<double>(state.iterations()));
}

void BM_ImportModule(benchmark::State& state) { import_cost(state, "", "import _quorvex"); }
BENCHMARK(BM_ImportModule)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The part of an import that is the window library's own dependency chain.
void BM_LoadWindowLibraryOnly(benchmark::State& state) {
  import_cost(state, "import ctypes", "ctypes.CDLL('libSDL2-2.0.so.0')");
}
BENCHMARK(BM_LoadWindowLibraryOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void construct(benchmark::State& state, char const* type_name) {
  Ref const type(module_type(type_name));
  Ref const args(Py_BuildValue("(iiii)", 10, 20, 30, 40));
  for (auto _ : state) {
    PyObject* const obj = PyObject_Call(type.p, args.p, nullptr);
    benchmark::DoNotOptimize(obj);
    Py_DECREF(obj);
  }
}

void get_attribute(benchmark::State& state, char const* type_name, char const* field) {
  Ref const type(module_type(type_name));
  Ref const obj(PyObject_CallNoArgs(type.p));
  Ref const name(PyUnicode_InternFromString(field));
  for (auto _ : state) {
    PyObject* const value = PyObject_GetAttr(obj.p, name.p);
    benchmark::DoNotOptimize(value);
    Py_DECREF(value);
  }
}

void set_attribute(benchmark::State& state, char const* type_name, char const* field) {
  Ref const type(module_type(type_name));
  Ref const obj(PyObject_CallNoArgs(type.p));
  Ref const name(PyUnicode_InternFromString(field));
  Ref const value(PyLong_FromLong(200));
  for (auto _ : state) {
    if (PyObject_SetAttr(obj.p, name.p, value.p) != 0) std::abort();
  }
}

void BM_ColorConstruct(benchmark::State& state) { construct(state, "Color"); }
void BM_RectConstruct(benchmark::State& state) { construct(state, "Rect"); }
void BM_ColorGetAttr(benchmark::State& state) { get_attribute(state, "Color", "g"); }
void BM_RectGetAttr(benchmark::State& state) { get_attribute(state, "Rect", "w"); }
void BM_ColorSetAttr(benchmark::State& state) { set_attribute(state, "Color", "g"); }
void BM_RectSetAttr(benchmark::State& state) { set_attribute(state, "Rect", "w"); }
BENCHMARK(BM_ColorConstruct);
BENCHMARK(BM_RectConstruct);
BENCHMARK(BM_ColorGetAttr);
BENCHMARK(BM_RectGetAttr);
BENCHMARK(BM_ColorSetAttr);
BENCHMARK(BM_RectSetAttr);

// For scale: a plain Python class with four slots, made and read the same way.
void BM_PythonSlotsClassConstruct(benchmark::State& state) {
  ensure_interpreter();
  Ref const globals(PyDict_New());
  PyDict_SetItemString(globals.p, "__builtins__", PyEval_GetBuiltins());
  Ref const ran(PyRun_String(
      "class Plain:\n"
      "    __slots__ = ('x', 'y', 'w', 'h')\n"
      "    def __init__(self, x=0, y=0, w=0, h=0):\n"
      "        self.x = x; self.y = y; self.w = w; self.h = h\n",
      Py_file_input, globals.p, globals.p));
  PyObject* const type = PyDict_GetItemString(globals.p, "Plain");
  Ref const args(Py_BuildValue("(iiii)", 10, 20, 30, 40));
  for (auto _ : state) {
    PyObject* const obj = PyObject_Call(type, args.p, nullptr);
    benchmark::DoNotOptimize(obj);
    Py_DECREF(obj);
  }
}
BENCHMARK(BM_PythonSlotsClassConstruct);

}  // namespace

// --- View and remote patches -------------------------------------------------------------

namespace views {

// Runs Python source once in a namespace of its own and returns that namespace.
PyObject* run_python(char const* source) { return quorvex::bench::run_in_new_namespace(source); }

char const* const kSetup =
    "import _quorvex as q\n"
    "keys = ['p%d' % i for i in range(100000)]\n"
    "texts = ['paragraph %d' % i for i in range(100000)]\n"
    "def keyed_pass(view, queue, n):\n"
    "    view.begin(queue)\n"
    "    paragraph = view.paragraph\n"
    "    for i in range(n):\n"
    "        paragraph(texts[i], key=keys[i])\n"
    "    view.end()\n"
    "def first_build(n):\n"
    "    queue = q.RemotePatchQueue()\n"
    "    keyed_pass(q.View(), queue, n)\n"
    "    return queue\n";

PyObject* namespace_() {
  static Ref const globals(run_python(kSetup));
  return globals.p;
}

PyObject* get(char const* name) { return PyDict_GetItemString(namespace_(), name); }  // borrowed

// to_json of a queue holding 100k records (paragraphs: creation, text and name), called from
// Python; the counter says how many records the queue held.
void BM_PatchJsonThroughPython(benchmark::State& state) {
  namespace_();  // the interpreter first
  Ref const count(PyLong_FromLong(33334));
  Ref const queue(PyObject_CallOneArg(get("first_build"), count.p));
  Ref const size(PyObject_CallMethod(queue.p, "size", nullptr));
  Ref const to_json(PyObject_GetAttrString(queue.p, "to_json"));
  size_t bytes = 0;
  for (auto _ : state) {
    PyObject* const text = PyObject_CallNoArgs(to_json.p);
    bytes = static_cast<size_t>(PyUnicode_GET_LENGTH(text));
    Py_DECREF(text);
  }
  state.counters["records"] = static_cast<double>(PyLong_AsLong(size.p));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PatchJsonThroughPython)->Unit(benchmark::kMillisecond);

// A pass of 1,000 keyed paragraphs into a queue from Python: a new View and queue each time.
void BM_KeyedParagraphsFirstBuildThroughPython(benchmark::State& state) {
  namespace_();  // the interpreter first
  Ref const count(PyLong_FromLong(1000));
  for (auto _ : state) {
    PyObject* const queue = PyObject_CallOneArg(get("first_build"), count.p);
    Py_DECREF(queue);
  }
}
BENCHMARK(BM_KeyedParagraphsFirstBuildThroughPython)->Unit(benchmark::kMicrosecond);

// The same pass again over an unchanged View: nothing to record.
void BM_KeyedParagraphsNoChangeThroughPython(benchmark::State& state) {
  namespace_();  // the interpreter first
  Ref const view_type(PyObject_GetAttrString(get("q"), "View"));
  Ref const queue_type(PyObject_GetAttrString(get("q"), "RemotePatchQueue"));
  Ref const view(PyObject_CallNoArgs(view_type.p));
  Ref const queue(PyObject_CallNoArgs(queue_type.p));
  Ref const count(PyLong_FromLong(1000));
  Ref const args(PyTuple_Pack(3, view.p, queue.p, count.p));
  Ref const first(PyObject_Call(get("keyed_pass"), args.p, nullptr));
  Ref const clear(PyObject_CallMethod(queue.p, "clear", nullptr));
  for (auto _ : state) {
    PyObject* const done = PyObject_Call(get("keyed_pass"), args.p, nullptr);
    Py_DECREF(done);
  }
  Ref const size(PyObject_CallMethod(queue.p, "size", nullptr));
  if (PyLong_AsLong(size.p) != 0) state.SkipWithError("an unchanged pass recorded patches");
}
BENCHMARK(BM_KeyedParagraphsNoChangeThroughPython)->Unit(benchmark::kMicrosecond);

}  // namespace views

// The same passes without Python: the native builder the paragraph binding calls.
namespace native {

struct Paragraphs {
  std::vector<std::string> keys, texts;
  explicit Paragraphs(int n) {
    for (int i = 0; i < n; ++i) {
      keys.push_back("p" + std::to_string(i));
      texts.push_back("paragraph " + std::to_string(i));
    }
  }
  void pass(quorvex::View& view, quorvex::RemotePatchQueue& queue) const {
    view.begin(&queue);
    for (size_t i = 0; i < keys.size(); ++i) {
      view.paragraph(texts[i], {}, keys[i]);
    }
    view.end();
  }
};

void BM_KeyedParagraphsFirstBuildNative(benchmark::State& state) {
  Paragraphs const page(1000);
  for (auto _ : state) {
    quorvex::View view;
    quorvex::RemotePatchQueue queue;
    page.pass(view, queue);
    benchmark::DoNotOptimize(queue.size());
  }
}
BENCHMARK(BM_KeyedParagraphsFirstBuildNative)->Unit(benchmark::kMicrosecond);

void BM_KeyedParagraphsNoChangeNative(benchmark::State& state) {
  Paragraphs const page(1000);
  quorvex::View view;
  quorvex::RemotePatchQueue queue;
  page.pass(view, queue);
  queue.clear();
  for (auto _ : state) page.pass(view, queue);
  if (!queue.empty()) state.SkipWithError("an unchanged pass recorded patches");
}
BENCHMARK(BM_KeyedParagraphsNoChangeNative)->Unit(benchmark::kMicrosecond);

}  // namespace native

// ---- the callable bridge and App rebuilds -----------------------------------------------------

namespace bridge {

// A Python callable that does nothing with its one argument.
PyObject* noop() {
  static Ref const fn(views::run_python("def noop(dt):\n    return None\n"));
  return PyDict_GetItemString(fn.p, "noop");  // borrowed
}

// The bare call the bridge wraps: the interpreter's own call of the callable with a float.
void BM_BarePythonCall(benchmark::State& state) {
  PyObject* const fn = noop();
  for (auto _ : state) {
    Ref const dt(PyFloat_FromDouble(0.016));
    PyObject* const result = PyObject_CallOneArg(fn, dt.p);
    benchmark::DoNotOptimize(result);
    Py_DECREF(result);
  }
}
BENCHMARK(BM_BarePythonCall);

// The same call as a frame handler makes it: through the shared holder, guarded, with the
// interpreter lock taken (re-entrantly: this thread holds it, as the App's loop does).
void BM_GuardedCallThroughBridge(benchmark::State& state) {
  namespace py = pybind11;
  PyObject* const fn = noop();
  quorvex::detail::PyCallableRef const ref =
      quorvex::detail::share_py_callable(py::reinterpret_borrow<py::object>(fn));
  std::function<void(double)> const thunk = [ref](double dt) {
    quorvex::detail::PyCallableRef const self = ref;
    quorvex::detail::guarded_py_call("App.on_frame", [&] { py::handle(self->object)(dt); });
  };
  for (auto _ : state) thunk(0.016);
}
BENCHMARK(BM_GuardedCallThroughBridge);

// An App's rebuild from Python of a view builder that makes 1,000 keyed paragraphs, unchanged
// since the last build: the builder runs through the bridge and the App reconciles nothing.
void BM_AppRebuild1000WidgetsThroughPython(benchmark::State& state) {
  static Ref const ns(views::run_python(
      "import _quorvex as q\n"
      "texts = ['paragraph %d' % i for i in range(1000)]\n"
      "keys = ['p%d' % i for i in range(1000)]\n"
      "def builder(v):\n"
      "    paragraph = v.paragraph\n"
      "    for i in range(1000):\n"
      "        paragraph(texts[i], key=keys[i])\n"
      "app = q.App()\n"
      "app.set_view(builder)\n"
      "rebuild = app.rebuild_view\n"));
  PyObject* const rebuild = PyDict_GetItemString(ns.p, "rebuild");
  for (auto _ : state) {
    PyObject* const result = PyObject_CallNoArgs(rebuild);
    if (!result) {
      PyErr_Print();
      state.SkipWithError("rebuild_view raised");
      break;
    }
    Py_DECREF(result);
  }
}
BENCHMARK(BM_AppRebuild1000WidgetsThroughPython)->Unit(benchmark::kMicrosecond);

}  // namespace bridge

// --- Widget builders and lookups through Python ---------------------------------------------

namespace widgets {

char const* const kSetup =
    "import _quorvex as q\n"
    "labels = ['Button %d' % i for i in range(10000)]\n"
    "keys = ['b%d' % i for i in range(10000)]\n"
    "def buttons(view, n):\n"
    "    view.begin()\n"
    "    button = view.button\n"
    "    for i in range(n):\n"
    "        button(labels[i], False, keys[i])\n"
    "    view.end()\n"
    "def paragraphs(view, n):\n"
    "    view.begin()\n"
    "    paragraph = view.paragraph\n"
    "    for i in range(n):\n"
    "        paragraph(labels[i], '', keys[i])\n"
    "    view.end()\n"
    "# A menu bar of 25 menus, each with 16 rows, 2 separators and a submenu of 4 rows: 500 rows.\n"
    "def menu_bar(view):\n"
    "    def bar(v):\n"
    "        for m in range(25):\n"
    "            def menu(v, m=m):\n"
    "                for r in range(16):\n"
    "                    v.menu_item(labels[r], 'file', 'Ctrl+%d' % (r % 10), 'm%d-r%d' % (m, r))\n"
    "                    if r % 8 == 7:\n"
    "                        v.menu_separator('m%d-s%d' % (m, r))\n"
    "                def sub(v, m=m):\n"
    "                    for r in range(4):\n"
    "                        v.menu_item(labels[r], '', '', 'm%d-sub%d' % (m, r))\n"
    "                v.submenu('More', sub, 'gizmo', 'm%d-more' % m)\n"
    "            v.menu_button('Menu %d' % m, menu, 'menu%d' % m)\n"
    "    view.begin()\n"
    "    view.menu_bar('bar', bar)\n"
    "    view.end()\n";

PyObject* namespace_() {
  static Ref const globals(views::run_python(kSetup));
  return globals.p;
}

PyObject* get(char const* name) { return PyDict_GetItemString(namespace_(), name); }  // borrowed

// A counter that Google Benchmark shows as time per widget.
benchmark::Counter per_widget(double widgets) {
  return benchmark::Counter(widgets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `View.button` on the reuse path: a pass of 1,000 keyed buttons over a View that already has
// them, so every call finds its node and changes nothing.
void BM_ButtonReuseThroughPython(benchmark::State& state) {
  namespace_();
  Ref const view(PyObject_CallNoArgs(PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("_quorvex")), "View")));
  Ref const count(PyLong_FromLong(1000));
  Ref const args(PyTuple_Pack(2, view.p, count.p));
  Ref const first(PyObject_Call(get("buttons"), args.p, nullptr));
  for (auto _ : state) {
    PyObject* const done = PyObject_Call(get("buttons"), args.p, nullptr);
    Py_DECREF(done);
  }
  state.counters["per_widget"] = per_widget(1000);
}
BENCHMARK(BM_ButtonReuseThroughPython)->Unit(benchmark::kMicrosecond);

// `View.find_widget` of the last of 10,000 named paragraphs, and the truth test that resolves it.
void BM_FindWidgetAmong10000ThroughPython(benchmark::State& state) {
  namespace_();
  Ref const view(PyObject_CallNoArgs(PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("_quorvex")), "View")));
  Ref const count(PyLong_FromLong(10000));
  Ref const args(PyTuple_Pack(2, view.p, count.p));
  Ref const built(PyObject_Call(get("paragraphs"), args.p, nullptr));
  Ref const find(PyObject_GetAttrString(view.p, "find_widget"));
  Ref const name(PyUnicode_FromString("b9999"));
  for (auto _ : state) {
    PyObject* const ref = PyObject_CallOneArg(find.p, name.p);
    int const truth = PyObject_IsTrue(ref);
    Py_DECREF(ref);
    if (truth != 1) {
      state.SkipWithError("the widget was not found");
      break;
    }
  }
}
BENCHMARK(BM_FindWidgetAmong10000ThroughPython)->Unit(benchmark::kMicrosecond);

// The 500-row menu bar with submenus, built into a new View each time.
void BM_MenuBar500FirstBuildThroughPython(benchmark::State& state) {
  namespace_();
  PyObject* const view_type = PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("_quorvex")), "View");
  for (auto _ : state) {
    Ref const view(PyObject_CallNoArgs(view_type));
    Ref const done(PyObject_CallOneArg(get("menu_bar"), view.p));
  }
}
BENCHMARK(BM_MenuBar500FirstBuildThroughPython)->Unit(benchmark::kMillisecond);

// The same menu bar rebuilt over an unchanged View.
void BM_MenuBar500NoChangeThroughPython(benchmark::State& state) {
  namespace_();
  Ref const view(PyObject_CallNoArgs(PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("_quorvex")), "View")));
  Ref const first(PyObject_CallOneArg(get("menu_bar"), view.p));
  for (auto _ : state) {
    Ref const done(PyObject_CallOneArg(get("menu_bar"), view.p));
  }
}
BENCHMARK(BM_MenuBar500NoChangeThroughPython)->Unit(benchmark::kMillisecond);

}  // namespace widgets
