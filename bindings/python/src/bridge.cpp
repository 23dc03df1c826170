// The callable bridge; see bridge.hpp.
#include "bridge.hpp"

#include "py_text.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

namespace py = pybind11;

namespace quorvex::detail {

PyCallableRef share_py_callable(py::object&& callable) {
  auto* const cell = new PyCallableCell{callable.release().ptr()};
  // When the control block cannot be made, shared_ptr runs the deleter on the cell and rethrows.
  return PyCallableRef(cell, release_py_callable);
}

void release_py_callable(PyCallableCell* cell) {
  if (!cell) return;
  // At and after finalization the object may already be gone with its interpreter.
  if (cell->object && Py_IsInitialized() && !Py_IsFinalizing()) {
    PyGILState_STATE const state = PyGILState_Ensure();
    Py_DECREF(cell->object);
    PyGILState_Release(state);
  }
  delete cell;
}

void report_callback_failure(char const* context, std::exception const* e) noexcept {
  if (e)
    std::fprintf(stderr, "Quorvex Python callback failed (%s): %s\n", context, e->what());
  else
    std::fprintf(stderr, "Quorvex Python callback failed (%s)\n", context);
}

void call_py_guarded(char const* context, PyCallableRef const& callable, std::string const& text) noexcept {
  guarded_py_call(context, [&] {
    py::handle const fn(callable->object);
    fn(python::py_text(text));
  });
}

void retire_lent_wrapper(py::handle wrapper, void* retired) noexcept {
  auto* const inst = reinterpret_cast<py::detail::instance*>(wrapper.ptr());
  for (auto vh : py::detail::values_and_holders(inst)) {
    if (vh.instance_registered()) {
      py::detail::deregister_instance(inst, vh.value_ptr(), vh.type);
      vh.set_instance_registered(false);
    }
    vh.value_ptr() = retired;
  }
}

namespace {

struct RetiredGuard {
  PyTypeObject* type = nullptr;
  void const* retired = nullptr;
  char const* message = nullptr;
  getattrofunc inner = nullptr;
};

// Few classes are lent; a fixed table keeps the lookup trivial.
RetiredGuard g_guards[4];

PyObject* guarded_getattro(PyObject* self, PyObject* name) {
  for (RetiredGuard const& guard : g_guards) {
    if (guard.type != Py_TYPE(self)) continue;
    auto* const inst = reinterpret_cast<py::detail::instance*>(self);
    if (inst->get_value_and_holder().value_ptr() == guard.retired) {
      PyErr_SetString(PyExc_RuntimeError, guard.message);
      return nullptr;
    }
    return guard.inner(self, name);
  }
  return PyObject_GenericGetAttr(self, name);
}

}  // namespace

void guard_retired_wrappers(py::handle type, void const* retired, char const* message) {
  auto* const t = reinterpret_cast<PyTypeObject*>(type.ptr());
  for (RetiredGuard& guard : g_guards) {
    if (guard.type == t) {  // guarded already: only the stand-in and the text change
      guard.retired = retired;
      guard.message = message;
      return;
    }
    if (guard.type) continue;
    guard = RetiredGuard{t, retired, message, t->tp_getattro ? t->tp_getattro : PyObject_GenericGetAttr};
    t->tp_getattro = guarded_getattro;
    PyType_Modified(t);
    return;
  }
  throw std::logic_error("guard_retired_wrappers: table full");
}

}  // namespace quorvex::detail
