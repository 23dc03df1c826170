// The flat element-to-index map against a reference map under long runs of inserts and erases:
// erasing shifts later entries of a probe run back, which is where such maps lose entries.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "framework/style/element_index_map.hpp"

namespace quorvex::detail {
namespace {

// Fake element addresses: only their values are used. By default close, aligned addresses as a
// heap gives, each with a home of its own; the other strides share homes (several keys in one
// 64-byte line, or regions 64 MiB and 1 GiB apart), so that probe runs grow long and wrap.
size_t stride = 64;
dom::Element const* fake(size_t n) { return reinterpret_cast<dom::Element const*>(uintptr_t(0x10000 + n * stride)); }

void expect_same(ElementIndexMap const& map, std::unordered_map<size_t, uint32_t> const& reference, size_t keys) {
  ASSERT_EQ(map.size(), reference.size());
  for (size_t k = 0; k < keys; ++k) {
    auto want = reference.find(k);
    uint32_t const* got = map.find(fake(k));
    if (want == reference.end()) {
      EXPECT_EQ(got, nullptr) << "key " << k;
    } else {
      ASSERT_NE(got, nullptr) << "key " << k;
      EXPECT_EQ(*got, want->second) << "key " << k;
    }
  }
}

TEST(ElementIndexMap, AgreesWithAReferenceMapThroughInsertsAndErases) {
  for (size_t step_bytes : {size_t(64), size_t(8), size_t(64) << 20, size_t(1) << 30})
    for (size_t keys : {8u, 100u, 5000u}) {
      stride = step_bytes;
      SCOPED_TRACE(testing::Message() << "stride " << step_bytes << ", keys " << keys);
      ElementIndexMap map;
      std::unordered_map<size_t, uint32_t> reference;
      std::mt19937 rng{uint32_t(keys)};
      for (int step = 0; step < 20000; ++step) {
        size_t k = rng() % keys;
        auto value = uint32_t(rng());
        if (rng() % 3 == 0) {
          EXPECT_EQ(map.erase(fake(k)), reference.erase(k) == 1);
        } else {
          EXPECT_EQ(map.insert(fake(k), value), reference.emplace(k, value).second);
        }
      }
      expect_same(map, reference, keys);
    }
  stride = 64;
}

TEST(ElementIndexMap, NullIsNeverStoredAndClearKeepsNothing) {
  ElementIndexMap map;
  EXPECT_FALSE(map.insert(nullptr, 1));
  EXPECT_EQ(map.find(nullptr), nullptr);
  EXPECT_FALSE(map.erase(fake(1)));
  map.reserve(1000);
  size_t const reserved = map.capacity_bytes();
  for (size_t k = 0; k < 1000; ++k) EXPECT_TRUE(map.insert(fake(k), uint32_t(k)));
  EXPECT_EQ(map.capacity_bytes(), reserved);  // reserved room does not grow
  EXPECT_FALSE(map.insert(fake(7), 99));      // present: the value stays
  EXPECT_EQ(*map.find(fake(7)), 7u);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_FALSE(map.contains(fake(7)));
  EXPECT_EQ(map.capacity_bytes(), reserved);
}

}  // namespace
}  // namespace quorvex::detail
