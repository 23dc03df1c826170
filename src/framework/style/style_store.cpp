#include "framework/style/style_store.hpp"

#include <algorithm>
#include <cstring>

namespace quorvex::detail {
namespace {

constexpr uint16_t kLastGeneration = 65535;
constexpr char const* kSansFamily = "sans";

}  // namespace

// ---- StylePool --------------------------------------------------------------------------------

template <class T>
StylePool<T>::StylePool() {
  clear();
}

// The record's bytes eight at a time, in four independent lanes (a multiply-xorshift per word)
// joined at the end: a style is hashed on every write, so this stays cheap.
template <class T>
uint64_t StylePool<T>::hash(T const& value) {
  auto const* bytes = reinterpret_cast<unsigned char const*>(&value);
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ sizeof(T), 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                      0x27D4EB2F165667C5ull};
  auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
  };
  size_t i = 0;
  for (; i + 32 <= sizeof(T); i += 32)
    for (size_t k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, bytes + i + 8 * k, 8);
      lane[k] = mix(lane[k], w);
    }
  for (size_t k = 0; i + 8 <= sizeof(T); i += 8, ++k) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    lane[k] = mix(lane[k], w);
  }
  if (i < sizeof(T)) {
    uint64_t w = 0;
    std::memcpy(&w, bytes + i, sizeof(T) - i);
    lane[3] = mix(lane[3], w);
  }
  return mix(mix(lane[0], lane[1]), mix(lane[2], lane[3]) * 0xc4ceb9fe1a85ec53ull);
}

template <class T>
void StylePool<T>::clear() {
  if (blocks_.size() > 1) blocks_.resize(1);  // the first block is kept: make() writes over it
  counts_.clear();
  hashes_.clear();
  free_.clear();
  if (table_.size() != 16) table_.assign(16, 0);
  else std::fill(table_.begin(), table_.end(), 0u);
  live_ = 0;
  last_ = 0;
  make(T{}, hash(T{}));
  counts_[0] = 1;  // held for good
}

template <class T>
void StylePool<T>::insert_home(uint32_t entry) {
  size_t i = home(hashes_[entry]);
  while (table_[i]) i = (i + 1) & (table_.size() - 1);
  table_[i] = entry + 1;
}

template <class T>
void StylePool<T>::grow_table() {
  table_.assign(table_.size() * 2, 0);
  for (uint32_t e = 0; e < counts_.size(); ++e)
    if (counts_[e]) insert_home(e);
}

// A new entry holding `value` (its count is the caller's to set).
template <class T>
uint32_t StylePool<T>::make(T const& value, uint64_t h) {
  if ((live_ + 1) * 2 > table_.size()) grow_table();
  uint32_t entry;
  if (!free_.empty()) {
    entry = free_.back();
    free_.pop_back();
  } else {
    entry = uint32_t(counts_.size());
    if (entry / kBlock == blocks_.size()) blocks_.push_back(std::make_unique<T[]>(kBlock));
    counts_.push_back(0);
    hashes_.push_back(0);
  }
  // Every byte, padding included: an assignment may copy member by member and leave the padding
  // unlike the value's, which would keep the same value from ever being found again.
  std::memcpy(static_cast<void*>(&blocks_[entry / kBlock][entry % kBlock]), &value, sizeof(T));
  hashes_[entry] = h;
  insert_home(entry);
  ++live_;
  return entry;
}

template <class T>
uint32_t StylePool<T>::hold(T const& value) {
  // Neighbouring boxes often share a style: the entry held last is tried before hashing.
  if (last_ < counts_.size() && counts_[last_] && std::memcmp(&at(last_), &value, sizeof(T)) == 0) {
    if (last_ != 0) ++counts_[last_];
    return last_;
  }
  uint64_t const h = hash(value);
  for (size_t i = home(h); table_[i]; i = (i + 1) & (table_.size() - 1)) {
    uint32_t const e = table_[i] - 1;
    if (hashes_[e] == h && std::memcmp(&at(e), &value, sizeof(T)) == 0) {
      if (e != 0) ++counts_[e];
      return last_ = e;
    }
  }
  uint32_t const e = make(value, h);
  counts_[e] = 1;
  return last_ = e;
}

template <class T>
void StylePool<T>::drop(uint32_t entry) {
  if (entry == 0 || --counts_[entry] != 0) return;
  // Out of the table, shifting later entries of its probe run back (no tombstones).
  size_t const mask = table_.size() - 1;
  size_t hole = home(hashes_[entry]);
  while (table_[hole] != entry + 1) hole = (hole + 1) & mask;
  for (size_t j = (hole + 1) & mask; table_[j]; j = (j + 1) & mask) {
    size_t const h = home(hashes_[table_[j] - 1]);
    // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
    bool const stays = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
    if (stays) continue;
    table_[hole] = table_[j];
    hole = j;
  }
  table_[hole] = 0;
  free_.push_back(entry);
  --live_;
}

template class StylePool<ComputedStyle>;
template class StylePool<AnimatedStyle>;

// ---- StyleStore -------------------------------------------------------------------------------

StyleStore::StyleStore() { font_families_.emplace_back(kSansFamily); }

void StyleStore::write_default_slot(uint32_t index) {
  ++computed_version_;
  computed_pool_.drop(computed_of_[index]);
  computed_of_[index] = 0;
  animated_pool_.drop(animated_of_[index]);
  animated_of_[index] = 0;
  state_[index] = 0;
}

void StyleStore::set_computed(ElementId id, ComputedStyle const& style) {
  uint32_t const old = computed_of_[id.index];
  // A restyle mostly writes back what the slot holds: that needs no look-up in the pool.
  if (std::memcmp(&computed_pool_.at(old), &style, sizeof style) == 0) return;
  computed_of_[id.index] = computed_pool_.hold(style);  // before the drop: `style` may be the old entry
  computed_pool_.drop(old);
  if (computed_of_[id.index] != old) ++computed_version_;
}

void StyleStore::set_animated(ElementId id, AnimatedStyle const& style) {
  uint32_t const old = animated_of_[id.index];
  if (std::memcmp(&animated_pool_.at(old), &style, sizeof style) == 0) return;
  animated_of_[id.index] = animated_pool_.hold(style);
  animated_pool_.drop(old);
}

void StyleStore::reserve(size_t slots, size_t elements) {
  slot_of_element_.reserve(elements);
  if (slots <= generations_.capacity()) return;
  computed_of_.reserve(slots);
  animated_of_.reserve(slots);
  state_.reserve(slots);
  dirty_masks_.reserve(slots);
  elements_.reserve(slots);
  // Last: its capacity is the one reserve_one_more_slot() reads.
  generations_.reserve(slots);
}

void StyleStore::reserve_one_more_slot() {
  if (generations_.size() < generations_.capacity()) return;
  reserve(generations_.empty() ? 64 : generations_.size() * 2, 0);  // the map grows on its own
}

ElementId StyleStore::append_slot(dom::Element* element) {
  reserve_one_more_slot();
  if (element) slot_of_element_.insert(element, uint32_t(generations_.size()));
  // Nothing below allocates, so the six arrays grow together or not at all.
  auto index = uint32_t(generations_.size());
  ++computed_version_;
  computed_of_.push_back(0);
  animated_of_.push_back(0);
  state_.push_back(0);
  dirty_masks_.push_back(kDirtyAll);
  generations_.push_back(1);
  elements_.push_back(element);
  return {index, 1};
}

ElementId StyleStore::acquire(dom::Element* element) {
  // Loads and restyles acquire in tree order.
  if (uint32_t const* found = slot_of_element_.find_in_walk(element)) {
    uint32_t index = *found;
    dirty_masks_[index] = kDirtyAll;
    return {index, generations_[index]};
  }
  if (free_slots_.empty()) return append_slot(element);
  FreeSlot slot = free_slots_.back();
  // Map first: if that throws, the slot is still free and still listed.
  slot_of_element_.insert(element, slot.index);
  free_slots_.pop_back();
  write_default_slot(slot.index);
  dirty_masks_[slot.index] = kDirtyAll;
  generations_[slot.index] = uint16_t(slot.generation + 1);
  elements_[slot.index] = element;
  return {slot.index, generations_[slot.index]};
}

ElementId StyleStore::acquire_synthetic() { return append_slot(nullptr); }

void StyleStore::release(dom::Element* element) {
  uint32_t const* found = slot_of_element_.find(element);
  if (!found) return;
  uint32_t index = *found;
  uint16_t generation = generations_[index];
  slot_of_element_.erase(element);
  write_default_slot(index);
  dirty_masks_[index] = 0;
  generations_[index] = 0;
  elements_[index] = nullptr;
  if (generation != kLastGeneration) free_slots_.push_back({index, generation});
}

void StyleStore::reset() {
  ++computed_version_;
  computed_of_.clear();
  animated_of_.clear();
  computed_pool_.clear();
  animated_pool_.clear();
  state_.clear();
  dirty_masks_.clear();
  generations_.clear();
  elements_.clear();
  slot_of_element_.clear();
  free_slots_.clear();
  font_families_.clear();
  font_families_.emplace_back(kSansFamily);
}

ElementId StyleStore::lookup(dom::Element const* element) const {
  uint32_t const* found = slot_of_element_.find(element);
  if (!found) return {};
  return {*found, generations_[*found]};
}

bool StyleStore::is_current(ElementId id) const {
  return id.generation != 0 && id.index < generations_.size() && generations_[id.index] == id.generation;
}

dom::Element* StyleStore::element_of(ElementId id) const { return is_current(id) ? elements_[id.index] : nullptr; }

void StyleStore::mark_dirty(ElementId id, uint8_t bits) {
  if (is_current(id)) dirty_masks_[id.index] |= bits;
}

uint8_t StyleStore::intern_font_family(std::string_view name) {
  for (size_t i = 0; i < font_families_.size(); ++i)
    if (font_families_[i] == name) return uint8_t(i);
  if (font_families_.size() >= kMaxFontFamilies) return 0;
  font_families_.emplace_back(name);
  return uint8_t(font_families_.size() - 1);
}

std::string const& StyleStore::font_family_of(uint8_t index) const {
  static std::string const kEmpty;
  return index < font_families_.size() ? font_families_[index] : kEmpty;
}

}  // namespace quorvex::detail
