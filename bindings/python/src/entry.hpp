// How `_quorvex` comes to life in an interpreter: the version check, the cached module creation,
// the execution step that runs the module body once per interpreter, and the translation of
// every failure on the way into ImportError.
//
// The binding library of this build offers only single-phase initialisation; the module is
// declared for CPython's multi-phase initialisation instead, so that a second import in one
// interpreter gets the very same module object back (no type is registered twice) and a
// sub-interpreter is refused by the interpreter itself. Everything runs with the interpreter lock
// held, on the importing thread.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

namespace quorvex::python {

// The interpreter version the module is built for: the "major.minor" of the headers.
inline constexpr char kCompiledPythonVersion[] = PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION);

// The ImportError text for an interpreter reporting `interpreter_version` (Py_GetVersion), or
// nothing when the module may load: the text must begin with kCompiledPythonVersion and must not
// go on with a digit ("3.13.0rc2" loads, "3.130" does not). Pure: reads nothing else.
std::optional<std::string> version_mismatch(std::string_view interpreter_version);

// A module body: registers everything into the module, throwing on failure.
using ModuleBody = void (*)(pybind11::module_&);

// Py_mod_create: the module already initialised in this interpreter under the spec's name, else a
// new empty module named after the spec.
PyObject* create_cached_module(PyObject* spec, PyModuleDef* def);

// Py_mod_exec: 0 when the body ran now or had already run for the module's spec name in this
// interpreter; -1 with ImportError set when it failed ("initialization failed" raised from a
// Python error, or the text of a native exception). A failed body leaves no cache entry.
int exec_module_once(PyObject* module, ModuleBody body);

// PyInit_*: the version check, the binding library's per-interpreter state, then
// PyModuleDef_Init; null with ImportError set on failure.
PyObject* module_entry(PyModuleDef* def);

}  // namespace quorvex::python
