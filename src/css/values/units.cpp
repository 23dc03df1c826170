// Unit names and conversions that need no context.
#include <array>

#include "css/values.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

constexpr std::array<std::string_view, 28> kUnitNames = {
    "",    "Q",   "cm", "in", "mm", "pc",   "pt",   "px", "cap", "ch",   "em",  "ex",   "ic", "lh",
    "rem", "rlh", "vb", "vh", "vi", "vmax", "vmin", "vw", "deg", "grad", "rad", "turn", "ms", "s",
};

Unit unit_in_range(std::string_view name, uint32_t first, uint32_t last) {
  for (uint32_t u = first; u <= last; ++u)
    if (ascii_iequals(name, kUnitNames[u])) return Unit(u);
  return Unit::None;
}

}  // namespace

Unit length_unit_by_name(std::string_view name) { return unit_in_range(name, uint32_t(Unit::Q), uint32_t(Unit::Vw)); }

Unit angle_unit_by_name(std::string_view name) {
  return unit_in_range(name, uint32_t(Unit::Deg), uint32_t(Unit::Turn));
}

std::string_view unit_name(Unit unit) {
  return uint32_t(unit) < kUnitNames.size() ? kUnitNames[uint32_t(unit)] : std::string_view();
}

double angle_to_degrees(double value, Unit unit) {
  switch (unit) {
    case Unit::Rad: return value * 57.29577951308232;
    case Unit::Turn: return value * 360.0;
    case Unit::Grad: return value * 0.9;
    default: return value;
  }
}

}  // namespace quorvex::css
