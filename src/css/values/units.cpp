// Unit names and conversions that need no context.
#include <array>

#include "base/guard.hpp"
#include "base/name_index.hpp"
#include "css/values.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// Maps unit names to Unit values and back, and converts angles to degrees. This table serves both
// directions by position, so its order must match the Unit enumerators. The name lookups each
// index only their own range of it, built on first use.
constexpr std::array<std::string_view, 28> kUnitNames = {
    "",    "Q",   "cm", "in", "mm", "pc",   "pt",   "px", "cap", "ch",   "em",  "ex",   "ic", "lh",
    "rem", "rlh", "vb", "vh", "vi", "vmax", "vmin", "vw", "deg", "grad", "rad", "turn", "ms", "s",
};

// The units of one kind, by name; the others are blanked out.
detail::NameIndex units_between(Unit first, Unit last) {
  // Keeping the full length makes a position found in the index the Unit value itself, with no
  // offset to add.
  std::array<std::string_view, kUnitNames.size()> names{};
  for (uint32_t u = uint32_t(first); u <= uint32_t(last); ++u) names[u] = kUnitNames[u];
  return detail::NameIndex(names);
}

}  // namespace

Unit length_unit_by_name(std::string_view name) {
  return detail::or_on_failure<Unit>(Unit::None, [&]() -> Unit {
    static detail::NameIndex const index = units_between(Unit::Q, Unit::Vw);
    // A name outside the range, such as "deg" here, yields Unit::None.
    return Unit(index.find(name, uint32_t(Unit::None)));
  });
}

Unit angle_unit_by_name(std::string_view name) {
  return detail::or_on_failure<Unit>(Unit::None, [&]() -> Unit {
    static detail::NameIndex const index = units_between(Unit::Deg, Unit::Turn);
    return Unit(index.find(name, uint32_t(Unit::None)));
  });
}

std::string_view unit_name(Unit unit) {
  // A value beyond the table gives an empty view instead of reading past its end.
  return uint32_t(unit) < kUnitNames.size() ? kUnitNames[uint32_t(unit)] : std::string_view();
}

// For example 0.5turn gives 180 and 100grad gives 90; degrees and units that are not angles pass
// through unchanged.
double angle_to_degrees(double value, Unit unit) {
  switch (unit) {
    case Unit::Rad: return value * 57.29577951308232;
    case Unit::Turn: return value * 360.0;
    case Unit::Grad: return value * 0.9;
    default: return value;
  }
}

}  // namespace quorvex::css
