// Open-addressing map from 64-bit ids to 32-bit positions, for the indexes of the View builder.
// Keys and values live in separate arrays so that probing, which is mostly misses, touches only
// the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::detail {

class FlatIdMap {
 public:
  // Empties the map, keeping room for about `expected` keys (shrinking a table much larger).
  void clear(size_t expected = 0);
  // Inserts `key` with `value` unless the key is present (its first value is kept).
  void insert(uint64_t key, uint32_t value);
  uint32_t const* find(uint64_t key) const;
  bool contains(uint64_t key) const { return find(key) != nullptr; }
  size_t size() const { return size_; }

 private:
  static size_t capacity_for(size_t count);
  size_t home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void allocate(size_t capacity);
  void grow();

  std::vector<uint64_t> keys_;  // 0 marks a free slot; the key 0 itself is kept aside
  std::vector<uint32_t> values_;
  bool has_zero_ = false;
  uint32_t zero_value_ = 0;
  size_t size_ = 0;
  unsigned shift_ = 64;
};

}  // namespace quorvex::detail
