// Text handed to Python. The library keeps text as the bytes it was given, and a bytes argument
// need not be UTF-8 (a str one always is). Every str made from the library's text reads each
// malformed sequence as one U+FFFD, as the library's JSON writers do, so no read and no callback
// argument raises UnicodeDecodeError.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvex::python {

inline pybind11::str py_text(std::string_view text) {
  PyObject* const str = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!str) throw pybind11::error_already_set();
  return pybind11::reinterpret_steal<pybind11::str>(str);
}

inline pybind11::list py_texts(std::vector<std::string> const& texts) {
  pybind11::list out;
  for (std::string const& text : texts) out.append(py_text(text));
  return out;
}

}  // namespace quorvex::python
