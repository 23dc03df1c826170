// libFuzzer entry for the flex layout check: any failure aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "layout_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const failure = quorvex::flex::fuzzing::check_relayout(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "flex layout check: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
