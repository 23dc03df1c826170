// Typed component lookups and property reads from an embedded interpreter: View.button_at among
// 10,000 named buttons, for the newest name (the first the widget-name table tries) and the
// oldest (the last), next to the native View::component; and one property read on a kept handle.
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "quorvex/component.hpp"

namespace {

struct Ref {
  PyObject* p = nullptr;
  explicit Ref(PyObject* object) : p(object) {
    if (!p) {
      PyErr_Print();
      std::abort();
    }
  }
  Ref(Ref const&) = delete;
  Ref& operator=(Ref const&) = delete;
  ~Ref() { Py_XDECREF(p); }
};

char const* const kSetup = R"(
import _quorvex as q

view = q.View()
view.begin()
for i in range(10000):
    view.button("b%d" % i, key="b%d" % i)
view.end()
slider_view = q.View()
slider_view.begin()
slider_view.slider("Level", 0.25, 0, 1, key="level")
slider_view.input("Name", "Ada", key="name")
slider_view.end()
button = view.button_at("b5000")
slider = slider_view.slider_at("level")
field = slider_view.text_field_at("name")
)";

PyObject* globals() {
  static PyObject* const g = [] {
    Py_Initialize();
    PyObject* const path = PySys_GetObject("path");  // borrowed
    Ref folder(PyUnicode_FromString(QUORVEX_PYTHON_MODULE_DIR));
    if (!path || PyList_Insert(path, 0, folder.p) != 0) std::abort();
    PyObject* const ns = PyDict_New();
    PyDict_SetItemString(ns, "__builtins__", PyEval_GetBuiltins());
    Ref const ran(PyRun_String(kSetup, Py_file_input, ns, ns));
    return ns;
  }();
  return g;
}

void python_expression(benchmark::State& state, char const* expression) {
  globals();
  Ref const code(Py_CompileString(expression, "<bench>", Py_eval_input));
  for (auto _ : state) {
    PyObject* const r = PyEval_EvalCode(code.p, globals(), globals());
    if (!r) {
      PyErr_Print();
      std::abort();
    }
    Py_DECREF(r);
  }
}

void BM_ButtonAtNewestPython(benchmark::State& state) { python_expression(state, "view.button_at('b9999')"); }
BENCHMARK(BM_ButtonAtNewestPython)->Unit(benchmark::kMicrosecond);

void BM_ButtonAtOldestPython(benchmark::State& state) { python_expression(state, "view.button_at('b0')"); }
BENCHMARK(BM_ButtonAtOldestPython)->Unit(benchmark::kMicrosecond);

// A name no widget carries: the table and then the whole tree are searched.
void BM_ButtonAtMissingPython(benchmark::State& state) { python_expression(state, "view.button_at('none')"); }
BENCHMARK(BM_ButtonAtMissingPython)->Unit(benchmark::kMicrosecond);

void BM_LabelReadPython(benchmark::State& state) { python_expression(state, "button.label"); }
BENCHMARK(BM_LabelReadPython)->Unit(benchmark::kMicrosecond);

void BM_SliderValuePython(benchmark::State& state) { python_expression(state, "slider.value()"); }
BENCHMARK(BM_SliderValuePython)->Unit(benchmark::kMicrosecond);

void BM_TextFieldValuePython(benchmark::State& state) { python_expression(state, "field.value"); }
BENCHMARK(BM_TextFieldValuePython)->Unit(benchmark::kMicrosecond);

quorvex::View& native_view() {
  static quorvex::View* const view = [] {
    auto* v = new quorvex::View;
    v->rebuild(nullptr, [](quorvex::View& b) {
      for (int i = 0; i < 10000; ++i) b.button("b" + std::to_string(i), false, "b" + std::to_string(i));
    });
    return v;
  }();
  return *view;
}

void native_lookup(benchmark::State& state, char const* name) {
  quorvex::View& view = native_view();
  for (auto _ : state) benchmark::DoNotOptimize(view.component<quorvex::Button>(name));
}

void BM_ButtonAtNewestNative(benchmark::State& state) { native_lookup(state, "b9999"); }
BENCHMARK(BM_ButtonAtNewestNative)->Unit(benchmark::kMicrosecond);

void BM_ButtonAtOldestNative(benchmark::State& state) { native_lookup(state, "b0"); }
BENCHMARK(BM_ButtonAtOldestNative)->Unit(benchmark::kMicrosecond);

}  // namespace
