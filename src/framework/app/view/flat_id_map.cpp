/*
 * Hashes each nonzero key to a home slot and probes forward, wrapping at the end, until it meets
 * the key or a free slot. Key 0 would look like a free slot, so it bypasses the arrays. Insertion
 * grows the table before it passes half full, which leaves the free slot that ends an unsuccessful
 * probe.
 */
#include "framework/app/view/flat_id_map.hpp"

#include <algorithm>

namespace quorvex::detail {

size_t FlatIdMap::capacity_for(size_t count) {
  size_t capacity = 16;
  while (capacity < count * 2) capacity *= 2;  // load factor at most one half
  return capacity;
}

void FlatIdMap::clear(size_t expected) {
  size_t const wanted = capacity_for(expected);
  if (keys_.size() > wanted * 4) {
    allocate(wanted);  // a table sized for a much larger list would cost more to clear than to refill
  } else if (size_ > (has_zero_ ? 1u : 0u)) {
    std::fill(keys_.begin(), keys_.end(), 0);
  }
  has_zero_ = false;
  size_ = 0;
}

void FlatIdMap::allocate(size_t capacity) {
  keys_.assign(capacity, 0);
  values_.assign(capacity, 0);
  shift_ = 64;
  // Capacity must be a power of two: 16 halves four times, giving a shift of 60, so home() keeps
  // the top four bits, a slot from 0 to 15.
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
}

void FlatIdMap::insert(uint64_t key, uint32_t value) {
  if (key == 0) {
    if (!has_zero_) {
      has_zero_ = true;
      zero_value_ = value;
      ++size_;
    }
    return;
  }
  if ((size_ + 1) * 2 > keys_.size()) grow();
  size_t const mask = keys_.size() - 1;
  for (size_t i = home(key);; i = (i + 1) & mask) {
    if (keys_[i] == key) return;
    if (keys_[i] == 0) {
      keys_[i] = key;
      values_[i] = value;
      ++size_;
      return;
    }
  }
}

uint32_t const* FlatIdMap::find(uint64_t key) const {
  if (key == 0) return has_zero_ ? &zero_value_ : nullptr;
  if (size_ == 0 || keys_.empty()) return nullptr;
  size_t const mask = keys_.size() - 1;
  for (size_t i = home(key);; i = (i + 1) & mask) {
    if (keys_[i] == key) return &values_[i];
    if (keys_[i] == 0) return nullptr;
  }
}

void FlatIdMap::grow() {
  std::vector<uint64_t> old_keys = std::move(keys_);
  std::vector<uint32_t> old_values = std::move(values_);
  allocate(old_keys.empty() ? 16 : old_keys.size() * 2);
  // Re-inserting counts the other keys again; key 0 is not in the arrays, so its count is carried
  // over here.
  size_ = has_zero_ ? 1 : 0;
  for (size_t i = 0; i < old_keys.size(); ++i) {
    if (old_keys[i] != 0) insert(old_keys[i], old_values[i]);
  }
}

}  // namespace quorvex::detail
