// The storage of large arrays: reserving keeps a vector's contents and room, a large
// reservation's whole huge pages are advised (seen in the mapping's flags) where the system has
// such pages, and large storage given back is kept for the next array of about its size, never
// for two at once.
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

constexpr size_t kMiB = size_t(1) << 20;

TEST(KeptChunks, TheSmallestKeptChunkOfAtMostTwiceTheSizeIsTaken) {
  size_t const sizes[] = {16 * kMiB, 10 * kMiB};  // kept before each case
  struct Case {
    char const* what;
    size_t wanted;
    int taken;  // index into the kept chunks, or -1 for a new one
  };
  Case const cases[] = {
      {"exact size", 10 * kMiB, 1},
      {"the smaller of two that fit", 9 * kMiB, 1},
      {"the larger when the smaller is too small", 12 * kMiB, 0},
      {"none of more than twice the size", 4 * kMiB, -1},
      {"none larger than any kept", 40 * kMiB, -1},
      {"below a huge page: never kept", kMiB, -1},
  };
  for (Case const& c : cases) {
    release_kept_chunks();
    void* kept[2];
    for (int i = 0; i < 2; ++i) {
      size_t size = 0;
      kept[i] = take_chunk(sizes[i], size);
      ASSERT_NE(kept[i], nullptr);
      EXPECT_EQ(size, sizes[i]);
    }
    for (int i = 0; i < 2; ++i) keep_chunk(kept[i], sizes[i]);
    size_t size = 0;
    void* got = take_chunk(c.wanted, size);
    ASSERT_NE(got, nullptr) << c.what;
    if (c.taken < 0) {
      EXPECT_NE(got, kept[0]) << c.what;
      EXPECT_NE(got, kept[1]) << c.what;
      EXPECT_EQ(size, c.wanted) << c.what;
    } else {
      EXPECT_EQ(got, kept[c.taken]) << c.what;
      EXPECT_EQ(size, sizes[c.taken]) << c.what;
    }
    keep_chunk(got, size);
  }
  release_kept_chunks();
}

TEST(KeptChunks, ArraysAliveAtOnceHaveTheirOwnStorage) {
  using Array = std::vector<uint32_t, LargeArrayAllocator<uint32_t>>;
  release_kept_chunks();
  size_t const n = 3 * kMiB / sizeof(uint32_t);
  uint32_t const* dropped = nullptr;
  {
    Array first(n, 1);
    dropped = first.data();
  }
  Array a(n, 2), b(n, 3);
  // One of them reuses the dropped array's storage; the other has storage of its own.
  EXPECT_TRUE(a.data() == dropped || b.data() == dropped);
  EXPECT_NE(a.data(), b.data());
  for (size_t i = 0; i < n; i += 4096) {
    ASSERT_EQ(a[i], 2u) << i;
    ASSERT_EQ(b[i], 3u) << i;
  }
  // Small arrays come from the heap as usual.
  Array small(16, 4);
  EXPECT_EQ(small.back(), 4u);
  release_kept_chunks();
}

}  // namespace
}  // namespace quorvex::detail
