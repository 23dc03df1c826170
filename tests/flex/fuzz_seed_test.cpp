// Replays the flex fuzzer's seeds (among them every input it once failed on) through its check,
// so a regression shows in the ordinary test run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layout_check.hpp"

namespace quorvex::flex {
namespace {

TEST(FlexFuzzSeeds, RelayoutEqualsFreshLayout) {
  int replayed = 0;
  for (auto const& entry : std::filesystem::directory_iterator(QUORVEX_FLEX_SEEDS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> const bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(fuzzing::check_relayout(bytes.data(), bytes.size()), "") << entry.path().filename();
    ++replayed;
  }
  EXPECT_GE(replayed, 6);
}

}  // namespace
}  // namespace quorvex::flex
