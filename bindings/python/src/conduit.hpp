// The binding library's cross-module interoperability method, `_pybind11_conduit_v1_`, which
// newer releases of the library add to every class they bind and this release does not. Another
// extension module asks it for the native object behind an instance: it answers a capsule with the
// object's address when the platform ABI and the pointer kind agree and the instance holds the
// requested native type, and None otherwise.
#pragma once

#include <pybind11/pybind11.h>

namespace quorvex::python {

// The ABI tag an asking module must present: compiler family, standard library and C++ ABI.
inline constexpr char kPlatformAbiId[] = PYBIND11_COMPILER_TYPE PYBIND11_STDLIB PYBIND11_BUILD_ABI;

// Adds the method to a bound class or enum; the module body calls it right after each type.
void add_conduit(pybind11::handle type);

}  // namespace quorvex::python
