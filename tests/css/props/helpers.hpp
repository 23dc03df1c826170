// Small helpers shared by the property value tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "css/values.hpp"

namespace quorvex::css::test {

inline std::optional<PropertyValue> parse(PropertyId id, std::string_view text) {
  PropertyValue v;
  if (!parse_property_value(id, text, v)) return std::nullopt;
  return v;
}

// The record of one property, or a failed test when the value does not parse or the record
// has another type.
template <class T>
T record(PropertyId id, std::string_view text) {
  auto v = parse(id, text);
  if (!v) {
    ADD_FAILURE() << property_name(uint16_t(id)) << ": '" << text << "' did not parse";
    return T{};
  }
  if (auto const* r = std::get_if<T>(&*v)) return *r;
  ADD_FAILURE() << property_name(uint16_t(id)) << ": '" << text << "' gave another record type";
  return T{};
}

// Serialized text of a parsed value; "<invalid>" when it does not parse.
inline std::string reserialize(PropertyId id, std::string_view text) {
  auto v = parse(id, text);
  return v ? serialize_property_value(id, *v) : std::string("<invalid>");
}

inline LengthPercentage px(double n) { return LengthPercentage::px(n); }
inline LengthPercentage pct(double n) { return LengthPercentage::percent(n); }
inline LengthPercentage num(double n) { return LengthPercentage::num(n); }
inline LengthPercentage key(ValueId id) { return LengthPercentage::keyword(id); }

// Compares kind, number and unit (not the float flag).
inline ::testing::AssertionResult same(LengthPercentage const& a, LengthPercentage const& b) {
  if (a.type == b.type && a.number == b.number && a.unit == b.unit) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "type " << a.type << " number " << a.number << " unit " << uint32_t(a.unit)
                                       << " vs type " << b.type << " number " << b.number << " unit "
                                       << uint32_t(b.unit);
}

inline uint32_t rgba_of(ColorValue const& c) { return color_to_rgba(c).value_or(0xDEADBEEF); }

// One row of a validity / serialization table. `serialized` null: only validity is checked.
struct Case {
  PropertyId id;
  char const* text;
  bool valid;
  char const* serialized = nullptr;
};

inline void run_cases(std::initializer_list<Case> cases) {
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(property_name(uint16_t(c.id))) + ": " + c.text);
    auto v = parse(c.id, c.text);
    EXPECT_EQ(v.has_value(), c.valid);
    if (v && c.serialized) {
      EXPECT_EQ(serialize_property_value(c.id, *v), c.serialized);
    }
  }
}

}  // namespace quorvex::css::test
