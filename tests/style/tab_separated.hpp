// Reading the tab-separated reference data under tests/data/style.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace quorvex::detail::test {

// The fields of one line; a trailing tab gives a last empty field.
inline std::vector<std::string> split_tabs(std::string const& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

}  // namespace quorvex::detail::test
