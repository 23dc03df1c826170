// Type docstrings. The binding library copies a docstring given at a type's creation into the type
// object with one allocator, while this interpreter frees it with another, so a debug allocator
// aborts at exit. Types are therefore created without one and get it here, as the `__doc__` entry
// of their own dict, which is where the interpreter reads a heap type's docstring.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace quorvex::python {

// Sets the class's docstring; right after the class is created.
inline void set_type_doc(pybind11::handle type, char const* doc) {
  auto* const t = reinterpret_cast<PyTypeObject*>(type.ptr());
  pybind11::str const text(doc);
  // Straight into the dict: an enum's `__doc__` is a static property whose setter refuses.
  if (PyDict_SetItemString(t->tp_dict, "__doc__", text.ptr()) != 0) throw pybind11::error_already_set();
  PyType_Modified(t);
}

// An enum's docstring: the text, then the members list the binding library builds for an enum
// (the form it gives an enum created with a docstring). Right after the members are added.
inline void set_enum_doc(pybind11::handle type, char const* doc) {
  std::string text = doc;
  text += "\n\n";
  text += pybind11::str(type.attr("__doc__")).cast<std::string>();
  set_type_doc(type, text.c_str());
}

}  // namespace quorvex::python
