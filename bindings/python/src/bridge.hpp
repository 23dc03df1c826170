// How the library holds and calls Python callables. Native code keeps callbacks as std::function
// values and copies them freely; the Python object behind one is held once, by a shared cell, so
// copies never touch the interpreter and only the last release does (with the interpreter lock,
// and not at all once the interpreter is going away).
//
// Objects the library lends to a callback (the View being built, the painter drawing) are handed
// to Python as non-owning wrappers that are cut off when the call returns: a wrapper kept past its
// callback raises RuntimeError instead of reaching freed memory. (A null value pointer would not
// do: the binding library allocates fresh storage for one on the next call.)
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>

namespace quorvex::detail {

// One strong reference to a Python object, and nothing else.
struct PyCallableCell {
  PyObject* object = nullptr;
};

// Shared ownership of a cell: copies only count, the last one releases the reference.
using PyCallableRef = std::shared_ptr<PyCallableCell>;

// Takes over the handle's reference (leaving the handle empty). Interpreter lock held.
PyCallableRef share_py_callable(pybind11::object&& callable);

// The deleter: frees the cell; drops the reference with the interpreter lock taken, unless the
// interpreter is finalizing or gone, when the object is left alone.
void release_py_callable(PyCallableCell* cell);

// The guarded form: a Python error goes to the unraisable hook attributed to `context`, any
// other failure prints "Quorvex Python callback failed (context)...". Nothing propagates. Takes
// the interpreter lock for the call and the report.
template <class Body>
void guarded_py_call(char const* context, Body&& body) noexcept;

// Calls `callable(text)` guarded; the text reaches it as a str (py_text.hpp: malformed UTF-8
// reads as U+FFFD).
void call_py_guarded(char const* context, PyCallableRef const& callable, std::string const& text) noexcept;

// Prints the failure line of a guarded call for a native exception (null: any other exception).
void report_callback_failure(char const* context, std::exception const* e) noexcept;

// Lends `object` to Python for the length of `use(wrapper)`: the wrapper does not own it, and
// when `use` returns or throws it is retired onto `retired` (a live object of the same type that
// stands in for it), unless it already existed before this call (then an outer lend owns it).
// Interpreter lock held.
template <class T, class Use>
decltype(auto) lend_to_python(T& object, T* retired, Use&& use);

// Moves a lent wrapper onto `retired`; the object's address no longer finds this wrapper.
void retire_lent_wrapper(pybind11::handle wrapper, void* retired) noexcept;

// Makes every attribute read on an instance of the bound class `type` whose native object is
// `retired` raise RuntimeError with `message`, so a retired wrapper fails loudly. The stand-in
// still catches a method fetched before the wrapper was retired.
void guard_retired_wrappers(pybind11::handle type, void const* retired, char const* message);

// ---- templates ------------------------------------------------------------------------------

template <class Body>
void guarded_py_call(char const* context, Body&& body) noexcept {
  pybind11::gil_scoped_acquire gil;
  try {
    std::forward<Body>(body)();
  } catch (pybind11::error_already_set& e) {
    e.discard_as_unraisable(context);
  } catch (std::exception const& e) {
    report_callback_failure(context, &e);
  } catch (...) {
    report_callback_failure(context, nullptr);
  }
}

template <class T, class Use>
decltype(auto) lend_to_python(T& object, T* retired, Use&& use) {
  namespace py = pybind11;
  auto const* const type = py::detail::get_type_info(typeid(T));
  // The lookup answers a new reference to the instance it finds.
  py::object const found = py::reinterpret_steal<py::object>(
      type ? py::detail::find_registered_python_instance(&object, type) : nullptr);
  bool const existed = static_cast<bool>(found);
  py::object wrapper = py::cast(&object, py::return_value_policy::reference);
  struct Retire {
    py::handle wrapper;
    void* retired;
    bool existed;
    ~Retire() {
      if (!existed) retire_lent_wrapper(wrapper, retired);
    }
  } const retire{wrapper, retired, existed};
  return std::forward<Use>(use)(wrapper);
}

}  // namespace quorvex::detail
