// The storage advice of large arrays: reserving keeps a vector's contents and room, and a large
// reservation's whole huge pages are advised (seen in the mapping's flags) where the system has
// such pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/large_arrays.hpp"

namespace quorvex::detail {
namespace {

// The VmFlags line of the mapping that holds `address` in /proc/self/smaps; empty when none.
std::string mapping_flags(void const* address) {
  std::ifstream smaps("/proc/self/smaps");
  auto const at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

bool has_flag(std::string const& flags, char const* flag) {
  std::istringstream words(flags);
  for (std::string w; words >> w;)
    if (w == flag) return true;
  return false;
}

TEST(LargeArrays, ReservingKeepsTheContentsAndTheRoom) {
  std::vector<uint64_t> v{1, 2, 3};
  reserve_large(v, 1u << 20);  // 8 MiB: new storage, advised
  ASSERT_GE(v.capacity(), 1u << 20);
  EXPECT_EQ(v, (std::vector<uint64_t>{1, 2, 3}));
  uint64_t const* data = v.data();
  reserve_large(v, 16);  // room enough: nothing moves
  EXPECT_EQ(v.data(), data);
  v.resize(1u << 20, 7);
  EXPECT_EQ(v.back(), 7u);
}

TEST(LargeArrays, LargeStorageIsAdvisedForHugePages) {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(enabled, modes);
  if (modes.empty() || modes.find("[never]") != std::string::npos) GTEST_SKIP() << "no huge pages here";
  std::vector<char> v;
  reserve_large(v, size_t(16) << 20);
  // The middle of the storage lies in a whole 2 MiB page.
  void const* middle = v.data() + (size_t(8) << 20);
  EXPECT_TRUE(has_flag(mapping_flags(middle), "hg")) << mapping_flags(middle);
}

}  // namespace
}  // namespace quorvex::detail
