// ElementIndexMap: element pointers to 32-bit indexes in one flat array (linear probing, a power
// of two in size, at most half full). It replaces a node-based hash map where every element of a
// document gets an entry: no allocation per entry, clearing keeps the array, lookups touch one
// cache line, and a walk in tree order touches the array in order (see home()).
//
// Null is the empty key and is never stored (insert refuses it, find answers null).
// Errors: only growth allocates; when it throws the map is unchanged.
// Threading: none; the owner's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/large_arrays.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

class ElementIndexMap {
 public:
  // The value stored for the key, or null. Valid until the next insert or erase.
  uint32_t const* find(dom::Element const* key) const {
    // An empty map answers without a probe: a whole DOM torn down after a reset asks once per
    // element, and each probe of a large array is a cache miss.
    if (!key || size_ == 0) return nullptr;
    for (size_t i = home(key);; i = next(i)) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (!slots_[i].key) return nullptr;
    }
  }
  bool contains(dom::Element const* key) const { return find(key) != nullptr; }
  // find(), in a walk in tree order. Elements lie in memory in tree order, so the slot of the
  // address some way past this element's is where an element a dozen later has its home: it is
  // asked for now. On a large page the processor's own prefetching loses this array among the
  // many others a load walks, and every probe would miss.
  uint32_t const* find_in_walk(dom::Element const* key) const {
    if (key && size_ != 0) __builtin_prefetch(&slots_[home(reinterpret_cast<uintptr_t>(key) + kWalkAheadBytes)]);
    return find(key);
  }

  // Stores the value when the key is absent; false (nothing changed) when present or null.
  bool insert(dom::Element const* key, uint32_t value) {
    if (!key) return false;
    if ((size_ + 1) * 2 > slots_.size()) grow(size_ + 1);
    size_t i = home(key);
    for (; slots_[i].key; i = next(i))
      if (slots_[i].key == key) return false;
    slots_[i] = {key, value};
    ++size_;
    return true;
  }

  // Removes the key; false when it was absent. Later entries of its probe run shift back, so
  // no tombstones are left.
  bool erase(dom::Element const* key) {
    if (!key || size_ == 0) return false;
    size_t hole = home(key);
    for (; slots_[hole].key != key; hole = next(hole))
      if (!slots_[hole].key) return false;
    for (size_t j = next(hole); slots_[j].key; j = next(j)) {
      size_t h = home(slots_[j].key);
      // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
      bool stays = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = {};
    --size_;
    return true;
  }

  // Empties the map and keeps its array.
  void clear() {
    if (size_ == 0) return;
    for (Slot& s : slots_) s = {};
    size_ = 0;
  }

  // Room for `entries` without growing.
  void reserve(size_t entries) {
    if (entries * 2 > slots_.size()) grow(entries);
  }

  size_t size() const { return size_; }
  size_t capacity_bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  struct Slot {
    dom::Element const* key = nullptr;
    uint32_t value = 0;
  };
  static constexpr uintptr_t kWalkAheadBytes = 2048;  // about a dozen elements of a page
  static constexpr unsigned kBlockBits = 12;          // 4 KiB blocks of memory keep their order
  static constexpr unsigned kGrainBits = 6;           // one slot per 64 bytes of a block

  size_t mask() const { return slots_.size() - 1; }
  size_t next(size_t i) const { return (i + 1) & mask(); }
  // Elements near one another in memory take nearby slots. The parser allocates elements in
  // tree order and loads and restyles walk the tree in order: with scattered homes every probe of
  // a large document's map misses the processor's caches, with nearby ones the walk streams
  // through the array. So the elements of one 4 KiB block of memory take consecutive slots, one
  // per 64 bytes of address (an element is larger: the block's entries never crowd one another),
  // and the blocks are scattered over the array by a mixed hash of the block's address. Mapping
  // addresses onto slots directly instead makes memory beyond the array's reach share its slots:
  // a page of a million packed elements then probes runs of thousands.
  size_t home(dom::Element const* key) const { return home(reinterpret_cast<uintptr_t>(key)); }
  size_t home(uintptr_t address) const {
    uint64_t block = uint64_t(address) >> kBlockBits;
    block ^= block >> 32;
    block *= 0xd6e8feb86659fd93ull;
    block ^= block >> 32;
    size_t const within = (address >> kGrainBits) & ((size_t(1) << (kBlockBits - kGrainBits)) - 1);
    return (size_t(block) << (kBlockBits - kGrainBits) | within) & mask();
  }

  // Rebuilds at the smallest power of two (at least 16) holding `entries` at most half full.
  void grow(size_t entries) {
    size_t n = 16;
    while (n < entries * 2) n *= 2;
    std::vector<Slot> old;
    reserve_large(old, n);  // a large document's map is megabytes, filled at once
    old.resize(n);
    old.swap(slots_);
    for (Slot const& s : old) {
      if (!s.key) continue;
      size_t i = home(s.key);
      while (slots_[i].key) i = next(i);
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace quorvex::detail
