// Storage behind the cascade's element records: the table of shared match sets, and a pool of
// element records.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <span>

#include "cascade/element_data.hpp"

namespace quorvex::css::detail {

// Match sets by their hits. A set lives while elements use it.
class MatchSets {
 public:
  MatchSets() = default;
  MatchSets(MatchSets const&) = delete;
  MatchSets& operator=(MatchSets const&) = delete;
  ~MatchSets();

  static uint32_t hash_of(std::span<Hit const> hits);
  // The set with exactly these hits, or null.
  MatchSet* find(std::span<Hit const> hits, uint32_t hash) const;
  // A new, empty set with these hits, in the table with no users yet; its entries are the
  // caller's to fill. Throws std::bad_alloc (leaving the table unchanged).
  MatchSet* make(std::span<Hit const> hits, uint32_t hash);
  static void acquire(MatchSet* set) { ++set->refs; }
  // Drops one user; the last one frees the set.
  void release(MatchSet* set);
  size_t size() const { return count_; }

 private:
  Vec<MatchSet*> slots_;  // open addressing, a power of two in size; null is empty
  size_t count_ = 0;
  uint64_t next_serial_ = 2;  // 0 and 1 are match_serial()'s answers without a set

  void grow();
  void erase(MatchSet* set);
};

// Element records come from chunks that live as long as the cascade: one allocation per 256
// elements instead of one each.
class ElementPool {
 public:
  ElementPool() = default;
  ElementPool(ElementPool const&) = delete;
  ElementPool& operator=(ElementPool const&) = delete;
  ~ElementPool();

  // A new record. Throws std::bad_alloc.
  ElementData* make();
  void destroy(ElementData* data);

 private:
  static constexpr size_t kPerChunk = 256;
  union Slot {
    Slot* next_free;
    alignas(ElementData) unsigned char bytes[sizeof(ElementData)];
  };
  struct Chunk {
    Chunk* previous;
    Slot slots[kPerChunk];
  };
  Chunk* chunks_ = nullptr;
  size_t used_in_last_ = kPerChunk;
  Slot* free_ = nullptr;
};

}  // namespace quorvex::css::detail
