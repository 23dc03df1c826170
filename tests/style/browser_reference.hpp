// The browser reference data under tests/data/style: one tab-separated record per line, the
// first field naming the kind of record (made by tools/reference/style/generate.sh).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::detail::testing {

// The records of `kind` with exactly `fields` fields (the kind included), in file order.
inline std::vector<std::vector<std::string>> reference_records(std::string_view file, std::string_view kind,
                                                               size_t fields) {
  std::vector<std::vector<std::string>> records;
  std::ifstream in(std::string(QUORVEX_TEST_DATA "/style/") + std::string(file));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream text(line);
    for (std::string field; std::getline(text, field, '\t');) f.push_back(field);
    if (!line.empty() && line.back() == '\t') f.emplace_back();
    if (f.size() == fields && f[0] == kind) records.push_back(std::move(f));
  }
  return records;
}

}  // namespace quorvex::detail::testing
