/*
 * Links live objects to numbered slots, so that an index and generation kept elsewhere can be
 * turned back into a pointer, or into null once the object is gone. A Trackable takes a slot when
 * constructed and releases it when destroyed; release clears the pointer and advances the
 * generation before the slot is reused.
 */
#include <utility>

#include "quorvex/trackable.hpp"

namespace quorvex {

namespace detail {

SlotTable::SlotTable(std::vector<SlotEntry> entries) : entries_(std::move(entries)) {}

uint32_t SlotTable::take(void* object) {
  if (entries_.empty()) entries_.push_back({nullptr, 1});  // entry 0 is never handed out
  size_t i = first_maybe_free_;
  while (i < entries_.size() && entries_[i].object != nullptr) ++i;
  if (i == entries_.size()) entries_.push_back({nullptr, 1});
  entries_[i].object = object;
  first_maybe_free_ = i + 1;
  return uint32_t(i);
}

void SlotTable::release(uint32_t index) {
  if (index == 0 || index >= entries_.size()) return;
  SlotEntry& e = entries_[index];
  e.object = nullptr;
  e.generation = next_slot_generation(e.generation);
  // Keeps the search start at or below the lowest freed slot: releasing 3 when it stands at 8
  // makes the next take reuse 3.
  if (index < first_maybe_free_) first_maybe_free_ = index;
}

uint32_t SlotTable::generation_of(uint32_t index) const {
  if (index == 0 || index >= entries_.size()) return 0;
  return entries_[index].generation;
}

void* SlotTable::resolve(uint32_t index, uint32_t generation) const {
  if (index == 0 || index >= entries_.size()) return nullptr;
  SlotEntry const& e = entries_[index];
  return e.generation == generation ? e.object : nullptr;
}

SlotTable& slot_table() {
  // Never destroyed: objects released during static destruction still find it.
  static SlotTable* const table = new SlotTable;
  return *table;
}

}  // namespace detail

Trackable::Trackable() : table_(&detail::slot_table()), slot_(table_->take(this)) {}

Trackable::Trackable(Trackable const&) : Trackable() {}

Trackable::~Trackable() { table_->release(slot_); }

}  // namespace quorvex
