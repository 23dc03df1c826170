// Fingerprints stand in for whole copies of styles between layouts: any change of one byte (of
// one word) must give another fingerprint, whatever the object's size and where the byte lies.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "framework/layout/fingerprint.hpp"

namespace quorvex::detail {
namespace {

TEST(Fingerprint, EveryChangedByteOfAStyleChangesIt) {
  ComputedStyle s;
  uint64_t const base = style_fingerprint(s);
  EXPECT_EQ(style_fingerprint(ComputedStyle{}), base);
  auto* bytes = reinterpret_cast<unsigned char*>(&s);
  for (size_t i = 0; i < sizeof s; ++i)
    for (unsigned char flip : {0x01, 0x80, 0xff}) {
      bytes[i] ^= flip;
      EXPECT_NE(style_fingerprint(s), base) << "byte " << i << " flipped by " << int(flip);
      bytes[i] ^= flip;
    }
}

TEST(Fingerprint, SizesAndSeedsCount) {
  std::vector<unsigned char> data(77, 0);
  std::set<uint64_t> seen;
  for (size_t size = 0; size <= data.size(); ++size) {
    EXPECT_TRUE(seen.insert(fingerprint_bytes(data.data(), size)).second) << size;  // zeros of each size
    EXPECT_NE(fingerprint_bytes(data.data(), size, 1), fingerprint_bytes(data.data(), size, 2)) << size;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    data[i] = 1;
    EXPECT_TRUE(seen.insert(fingerprint_bytes(data.data(), data.size())).second) << i;
    data[i] = 0;
  }
}

}  // namespace
}  // namespace quorvex::detail
