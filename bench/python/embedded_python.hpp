// One embedded interpreter for the Python benchmarks: started once with the build's module folder
// first on sys.path, a reference holder that stops the program on a Python error, and a timing loop
// for one compiled expression.
#pragma once

#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace quorvex::bench {

// Owns one strong reference; aborts on a null result, after printing the Python error.
struct Ref {
  PyObject* p = nullptr;
  Ref() = default;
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

// Starts the interpreter on the first call.
inline void ensure_interpreter() {
  static bool const started = [] {
    Py_Initialize();
    PyObject* const path = PySys_GetObject("path");  // borrowed
    Ref folder(PyUnicode_FromString(QUORVEX_PYTHON_MODULE_DIR));
    if (!path || PyList_Insert(path, 0, folder.p) != 0) std::abort();
    return true;
  }();
  (void)started;
}

// A fresh namespace with `source` run in it (a new reference).
inline PyObject* run_in_new_namespace(char const* source) {
  ensure_interpreter();
  PyObject* const ns = PyDict_New();
  PyDict_SetItemString(ns, "__builtins__", PyEval_GetBuiltins());
  Ref const ran(PyRun_String(source, Py_file_input, ns, ns));
  return ns;
}

// Times one evaluation of `expression` per iteration in `ns`, compiled once.
inline void time_expression(benchmark::State& state, PyObject* ns, char const* expression) {
  Ref const code(Py_CompileString(expression, "<bench>", Py_eval_input));
  for (auto _ : state) {
    PyObject* const r = PyEval_EvalCode(code.p, ns, ns);
    if (!r) {
      PyErr_Print();
      std::abort();
    }
    Py_DECREF(r);
  }
}

}  // namespace quorvex::bench
