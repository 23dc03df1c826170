#line 2 "bindings/python/src/quorvex_py.cpp"
// The extension module `_quorvex`: its definition for CPython's multi-phase initialisation and
// its exported entry, and the source locations of the View builder bindings. The line above fixes
// this file's name as the library sees it, whatever the build path.
#include <pybind11/pybind11.h>

#include <source_location>

#include "body.hpp"
#include "entry.hpp"
#include "view_binding.hpp"

// Each builder site's location is the line of its own `current()` call here. Those lines are
// what identify keyless widgets, so new sites go at the end of the switch and nothing is
// inserted above it.
std::source_location quorvex::python::builder_location(BuilderSite site) {
  switch (site) {
    case BuilderSite::Heading: return std::source_location::current();
    case BuilderSite::Paragraph: return std::source_location::current();
    case BuilderSite::Text: return std::source_location::current();
    case BuilderSite::Html: return std::source_location::current();
  }
  return std::source_location::current();
}

namespace {

// The execution slot: the body once per interpreter.
int pybind11_exec__quorvex(PyObject* module) {
  return quorvex::python::exec_module_once(module, quorvex::python::pybind11_init__quorvex);
}

PyModuleDef_Slot g_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(&quorvex::python::create_cached_module)},
    {Py_mod_exec, reinterpret_cast<void*>(&pybind11_exec__quorvex)},
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

// No docstring (the body sets __doc__, and a definition's docstring would overwrite it on every
// re-import), no per-module state, no method table.
PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_quorvex", nullptr, 0, nullptr, g_slots, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit__quorvex() { return quorvex::python::module_entry(&g_definition); }
