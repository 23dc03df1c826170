// Whether a diagnostic writer's line is one well-formed JSON value, as the framework's strict
// reader decides.
#pragma once

#include <string_view>

#include "framework/core/json_reader.hpp"

namespace quorvex::testing_support {

inline bool json_valid(std::string_view text) {
  detail::json::Value value;
  return detail::json::parse_document(text, 64, value);
}

}  // namespace quorvex::testing_support
