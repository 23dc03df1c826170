// The match-set table (open addressing with backward-shift deletion) and the element pool.
#include "cascade/match_sets.hpp"

#include <algorithm>
#include <new>

namespace quorvex::css::detail {

// ---- match sets ------------------------------------------------------------------------------

MatchSets::~MatchSets() {
  for (MatchSet* set : slots_)
    if (set) {
      set->~MatchSet();
      mem::deallocate(set);
    }
}

// The result depends on the order of the hits, so equal lists must arrive in the same order (by
// sheet, then index entry) to share a set.
uint32_t MatchSets::hash_of(std::span<Hit const> hits) {
  uint64_t h = 0x9e3779b97f4a7c15ull ^ hits.size();
  for (Hit const& hit : hits) {
    h ^= (uint64_t(hit.sheet) << 40) ^ hit.ref;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 31;
  }
  // Folds the high half into the low half, because the table index uses only the low bits.
  return uint32_t(h ^ (h >> 32));
}

MatchSet* MatchSets::find(std::span<Hit const> hits, uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  size_t const mask = slots_.size() - 1;
  // An empty slot ends the probe run. make() keeps at least half the slots empty, so the loop
  // terminates.
  for (size_t s = hash & mask; slots_[s]; s = (s + 1) & mask) {
    MatchSet const* set = slots_[s];
    // The stored hash rejects most mismatches cheaply; the full comparison settles collisions.
    if (set->hash == hash && std::equal(set->hits.begin(), set->hits.end(), hits.begin(), hits.end())) return slots_[s];
  }
  return nullptr;
}

// Does not check for an existing equal set, so call find() first. The new set has refs at 0 and no
// entries; both are left to the caller.
MatchSet* MatchSets::make(std::span<Hit const> hits, uint32_t hash) {
  // With 64 slots, the 33rd set gives 33 * 2 = 66 > 64 and doubles the table. An empty table grows
  // here too, before the mask is computed.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  void* raw = mem::allocate(sizeof(MatchSet), alignof(MatchSet));
  if (!raw) throw std::bad_alloc();
  auto* set = new (raw) MatchSet();
  try {
    set->hits.assign(hits.begin(), hits.end());
  } catch (...) {
    set->~MatchSet();
    mem::deallocate(set);
    throw;
  }
  set->hash = hash;
  set->serial = next_serial_++;
  size_t const mask = slots_.size() - 1;
  size_t s = hash & mask;
  while (slots_[s]) s = (s + 1) & mask;
  slots_[s] = set;
  ++count_;
  return set;
}

void MatchSets::release(MatchSet* set) {
  if (!set || --set->refs > 0) return;
  // Must precede the destructor: erase() reads the set's hash and compares its address with the
  // slots.
  erase(set);
  set->~MatchSet();
  mem::deallocate(set);
}

void MatchSets::grow() {
  Vec<MatchSet*> old = std::move(slots_);
  // The size stays a power of two, which the masking relies on.
  slots_.assign(old.empty() ? 64 : old.size() * 2, nullptr);
  size_t const mask = slots_.size() - 1;
  for (MatchSet* set : old) {
    if (!set) continue;
    size_t s = set->hash & mask;
    while (slots_[s]) s = (s + 1) & mask;
    slots_[s] = set;
  }
}

// The set must be in the table, or the first loop would not stop at it.
void MatchSets::erase(MatchSet* set) {
  size_t const mask = slots_.size() - 1;
  size_t s = set->hash & mask;
  while (slots_[s] != set) s = (s + 1) & mask;
  // Backward shift: later entries of the probe run move into the hole when they may.
  for (size_t next = (s + 1) & mask; slots_[next]; next = (next + 1) & mask) {
    size_t const home = slots_[next]->hash & mask;
    // An entry may move only if the hole is not before its home slot. With the hole at 5 and an
    // entry at 7, home 5 gives 2 >= 2 and moves; home 6 gives 1 >= 2 and stays, since find()
    // starts at 6. Masking keeps the distances right across the table's end.
    bool const movable = ((next - home) & mask) >= ((next - s) & mask);
    if (movable) {
      slots_[s] = slots_[next];
      s = next;
    }
  }
  slots_[s] = nullptr;
  --count_;
}

// ---- element pool ----------------------------------------------------------------------------

ElementPool::~ElementPool() {
  // Records still in use belong to elements whose release already ran or never will (the
  // document is going): only the chunks are freed here.
  while (chunks_) {
    Chunk* previous = chunks_->previous;
    mem::deallocate(chunks_);
    chunks_ = previous;
  }
}

ElementData* ElementPool::make() {
  Slot* slot = free_;
  if (slot) {
    free_ = slot->next_free;
  } else {
    if (used_in_last_ == kPerChunk) {
      auto* chunk = static_cast<Chunk*>(mem::allocate(sizeof(Chunk), alignof(Chunk)));
      if (!chunk) throw std::bad_alloc();
      chunk->previous = chunks_;
      chunks_ = chunk;
      used_in_last_ = 0;
    }
    slot = &chunks_->slots[used_in_last_++];
  }
  return new (slot->bytes) ElementData();
}

// Frees the inline style but leaves the match set's count alone; the caller must release that
// reference.
void ElementPool::destroy(ElementData* data) {
  data->~ElementData();
  auto* slot = reinterpret_cast<Slot*>(data);
  // The link overwrites the record's own bytes, so the destructor has to run first.
  slot->next_free = free_;
  free_ = slot;
}

}  // namespace quorvex::css::detail
