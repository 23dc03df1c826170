// The module entry machinery; see entry.hpp.
#include "entry.hpp"

#include <exception>

namespace py = pybind11;

namespace quorvex::python {

namespace {

// The interpreter-wide dict from spec names to modules whose body has completed; it holds them for
// the life of the interpreter. Null (with no error set) when it does not exist and `create` is
// false.
PyObject* module_cache(bool create) {
  PyObject* const state = PyInterpreterState_GetDict(PyInterpreterState_Get());
  if (!state) throw py::error_already_set();
  PyObject* cache = nullptr;
  if (PyDict_GetItemStringRef(state, "__pybind11_module_cache", &cache) < 0) throw py::error_already_set();
  if (cache || !create) return cache;  // a new reference, or null
  cache = PyDict_New();
  if (!cache) throw py::error_already_set();
  if (PyDict_SetItemString(state, "__pybind11_module_cache", cache) < 0) {
    Py_DECREF(cache);
    throw py::error_already_set();
  }
  return cache;
}

// Sets ImportError for an exception caught while preparing or initialising the module.
void set_import_error() {
  try {
    throw;
  } catch (py::error_already_set& e) {
    py::raise_from(e, PyExc_ImportError, "initialization failed");
  } catch (std::exception const& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_ImportError, "initialization failed");
  }
}

}  // namespace

std::optional<std::string> version_mismatch(std::string_view interpreter_version) {
  std::string_view const compiled = kCompiledPythonVersion;
  bool const same_start = interpreter_version.substr(0, compiled.size()) == compiled;
  bool const digit_follows = interpreter_version.size() > compiled.size() &&
                             interpreter_version[compiled.size()] >= '0' && interpreter_version[compiled.size()] <= '9';
  if (same_start && !digit_follows) return std::nullopt;
  std::string message = "Python version mismatch: module was compiled for Python ";
  message += compiled;
  message += ", but the interpreter version is incompatible: ";
  message += interpreter_version;
  message += '.';
  return message;
}

PyObject* create_cached_module(PyObject* spec, PyModuleDef* /*def*/) {
  try {
    py::object const name = py::reinterpret_borrow<py::object>(spec).attr("name");
    if (PyObject* const cache = module_cache(false)) {
      py::dict const modules = py::reinterpret_steal<py::dict>(cache);
      if (modules.contains(name)) return py::object(modules[name]).release().ptr();
    }
    return PyModule_NewObject(name.ptr());
  } catch (...) {
    set_import_error();
    return nullptr;
  }
}

int exec_module_once(PyObject* module, ModuleBody body) {
  try {
    py::module_ m = py::reinterpret_borrow<py::module_>(module);
    py::object const name = m.attr("__spec__").attr("name");
    if (PyObject* const cache = module_cache(false)) {
      if (py::reinterpret_steal<py::dict>(cache).contains(name)) return 0;
    }
    body(m);
    py::reinterpret_steal<py::dict>(module_cache(true))[name] = m;
    return 0;
  } catch (...) {
    set_import_error();
    return -1;
  }
}

PyObject* module_entry(PyModuleDef* def) {
  if (std::optional<std::string> const mismatch = version_mismatch(Py_GetVersion())) {
    PyErr_SetString(PyExc_ImportError, mismatch->c_str());
    return nullptr;
  }
  try {
    py::detail::get_internals();
  } catch (...) {
    set_import_error();
    return nullptr;
  }
  return PyModuleDef_Init(def);
}

}  // namespace quorvex::python
