// Records of the CSS parser for the conversion tests: the value of one declaration, parsed the
// way the cascade parses it.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "css/css.hpp"

namespace quorvex::detail::test {

template <class T>
T parsed(css::PropertyId id, std::string_view text) {
  css::PropertyValue value;
  if (!css::parse_property_value(id, text, value)) {
    ADD_FAILURE() << "'" << text << "' did not parse";
    return T{};
  }
  if (auto const* record = std::get_if<T>(&value)) return *record;
  ADD_FAILURE() << "'" << text << "' gave another record type";
  return T{};
}

}  // namespace quorvex::detail::test
