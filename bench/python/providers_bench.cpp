// Virtual lists driven from Python, seen from an embedded interpreter: one rebuild of a
// persistent View holding a provider list of 10,000 and 100,000 rows, with the row sizes left to
// the default and with a Python on_item_size (which the list asks for every row to place its
// window), counting the Python calls a rebuild makes; and a rebuild of a 10,000-string list,
// whose cost is converting the strings.
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "embedded_python.hpp"

namespace {

using quorvex::bench::Ref;

char const* const kSetup = R"(
import _quorvex as q

calls = [0]

def provider(rows, sized):
    def count():
        calls[0] += 1
        return rows
    def text(i):
        calls[0] += 1
        return "row %d" % i
    def size(i):
        calls[0] += 1
        return 24.0 + (i & 1)
    p = q.VirtualListProvider().on_item_count(count).on_item_text(text)
    if sized:
        p.on_item_size(size)
    return p

def rebuild_list(view, p):
    view.begin()
    view.virtual_list("rows", p)
    view.end()

def rebuild_strings(view, items):
    view.begin()
    view.virtual_string_list("fruit", items)
    view.end()

strings = ["item %d" % i for i in range(10000)]
)";

PyObject* globals() {
  static PyObject* const g = quorvex::bench::run_in_new_namespace(kSetup);
  return g;
}

void run(char const* statement) { Ref const done(PyRun_String(statement, Py_file_input, globals(), globals())); }

long python_calls() {
  Ref const n(PyRun_String("calls[0]", Py_eval_input, globals(), globals()));
  return PyLong_AsLong(n.p);
}

// Times a Python expression per evaluation, compiled once.
void time_expression(benchmark::State& state, char const* expression) {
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

// Arguments: the row count, and 1 for a Python on_item_size.
void BM_ProviderListRebuild(benchmark::State& state) {
  globals();
  std::string const setup = "view = q.View()\np = provider(" + std::to_string(state.range(0)) + ", " +
                            (state.range(1) ? "True" : "False") + ")\nrebuild_list(view, p)\n";
  run(setup.c_str());
  long const before = python_calls();
  time_expression(state, "rebuild_list(view, p)");
  state.counters["python_calls"] = benchmark::Counter(double(python_calls() - before) / double(state.iterations()));
  run("del view, p\n");
}
BENCHMARK(BM_ProviderListRebuild)
    ->ArgNames({"rows", "sized"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_StringListRebuild10k(benchmark::State& state) {
  globals();
  run("view = q.View()\nrebuild_strings(view, strings)\n");
  time_expression(state, "rebuild_strings(view, strings)");
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
  run("del view\n");
}
BENCHMARK(BM_StringListRebuild10k)->Unit(benchmark::kMillisecond);

}  // namespace
