// The interoperability method; see conduit.hpp.
#include "conduit.hpp"

#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace py = pybind11;

namespace quorvex::python {

namespace {

py::object conduit(py::handle self, py::bytes const& platform_abi_id, py::capsule const& cpp_type_info_capsule,
                   py::bytes const& pointer_kind) {
  if (std::string(platform_abi_id) != kPlatformAbiId) return py::none();
  char const* const capsule_name = cpp_type_info_capsule.name();
  // The pointer inside a capsule is untyped, so the name is what shows that it points at a
  // std::type_info. The names are compared as text because two modules may hold separate copies.
  if (!capsule_name || std::strcmp(capsule_name, typeid(std::type_info).name()) != 0) return py::none();
  std::string const kind = pointer_kind;
  if (kind != "raw_pointer_ephemeral") throw std::runtime_error("Invalid pointer_kind: \"" + kind + "\"");
  auto const* const cpp_type = cpp_type_info_capsule.get_pointer<std::type_info const>();
  py::detail::type_caster_generic caster(*cpp_type);
  // Conversion is off because an implicitly converted temporary would be gone by the time the
  // caller used its address.
  if (!caster.load(self, false)) return py::none();
  // The capsule has no destructor and borrows the address, which is good only while self stays
  // alive.
  return py::capsule(caster.value, cpp_type->name());
}

}  // namespace

void add_conduit(py::handle type) {
  py::setattr(type, "_pybind11_conduit_v1_",
              py::cpp_function(conduit, py::name("_pybind11_conduit_v1_"), py::is_method(type),
                               py::sibling(py::getattr(type, "_pybind11_conduit_v1_", py::none())),
                               py::arg("pybind11_platform_abi_id"), py::arg("cpp_type_info_capsule"),
                               py::arg("pointer_kind")));
}

}  // namespace quorvex::python
