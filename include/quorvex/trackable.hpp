// Weak references by slot: the process-wide table through which handles reach objects that may
// die before them (Views, remote patch queues, selections, list providers).
//
// Rules:
//  - One table per process, created on first use and never destroyed, so objects that outlive
//    static destruction can still release their slot safely.
//  - Entry 0 is never handed out. Registration takes the lowest entry from 1 up whose object is
//    null and keeps that entry's generation; when none is free it appends one with generation 1.
//    Release clears the object and advances the generation, skipping 0 (after 4294967295 comes 1).
//  - A weak reference is (table, index, generation read when it was taken). It resolves only while
//    that entry still holds an object under the same generation, so a handle never reaches a
//    later occupant of its slot.
//  - Threading: nothing is locked. Every user runs on the one UI thread (for Python, the thread
//    holding the interpreter lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex {

namespace detail {

struct SlotEntry {
  void* object = nullptr;
  uint32_t generation = 1;
};

constexpr uint32_t next_slot_generation(uint32_t generation) { return generation == UINT32_MAX ? 1 : generation + 1; }

class SlotTable {
 public:
  SlotTable() = default;
  // A table with the given entries (entry 0 included); lets tests start from any generation.
  explicit SlotTable(std::vector<SlotEntry> entries);

  // Stores `object` in the lowest free entry from 1 up and returns its index.
  uint32_t take(void* object);
  // Frees the entry; index 0 and indices outside the table are ignored.
  void release(uint32_t index);
  // The generation an entry holds now; 0 for index 0 or an index outside the table.
  uint32_t generation_of(uint32_t index) const;
  // The entry's object when it still holds one under `generation`, else null.
  void* resolve(uint32_t index, uint32_t generation) const;

  std::vector<SlotEntry> const& entries() const { return entries_; }

 private:
  std::vector<SlotEntry> entries_;
  size_t first_maybe_free_ = 1;  // no entry below this one is free
};

// The process-wide table.
SlotTable& slot_table();

// Weak reference to a registered object of type T (stored in its slot as T's registered pointer).
template <class T>
struct WeakSlot {
  SlotTable* table = nullptr;
  uint32_t index = 0;
  uint32_t generation = 0;

  static WeakSlot to(SlotTable* table, uint32_t index) {
    return WeakSlot{table, index, table ? table->generation_of(index) : 0u};
  }
  void* resolve() const { return table ? table->resolve(index, generation) : nullptr; }
  friend bool operator==(WeakSlot const&, WeakSlot const&) = default;
};

}  // namespace detail

// Base of objects that callbacks and handles may outlive. A copy or a moved-to object is a new
// object with a slot of its own; assignment keeps the slot.
class Trackable {
 public:
  Trackable();
  Trackable(Trackable const&);
  Trackable& operator=(Trackable const&) { return *this; }
  virtual ~Trackable();

  detail::SlotTable* slot_table() const { return table_; }
  uint32_t slot_index() const { return slot_; }

 private:
  detail::SlotTable* table_;
  uint32_t slot_;
};

namespace detail {

// Weak reference to a Trackable-derived object.
template <class T>
struct WeakTrackable {
  WeakSlot<Trackable> slot;

  static WeakTrackable to(T const* object) {
    if (!object) return {};
    return {WeakSlot<Trackable>::to(object->slot_table(), object->slot_index())};
  }
  T* get() const { return static_cast<T*>(static_cast<Trackable*>(slot.resolve())); }
  friend bool operator==(WeakTrackable const&, WeakTrackable const&) = default;
};

}  // namespace detail

}  // namespace quorvex
