#include "framework/style/style_store.hpp"

namespace quorvex::detail {
namespace {

constexpr uint16_t kLastGeneration = 65535;
constexpr char const* kSansFamily = "sans";

}  // namespace

StyleStore::StyleStore() { font_families_.emplace_back(kSansFamily); }

void StyleStore::write_default_slot(uint32_t index) {
  computed_styles_[index] = ComputedStyle{};
  animated_styles_[index] = AnimatedStyle{};
  state_[index] = 0;
}

void StyleStore::reserve(size_t slots) {
  if (slots <= generations_.capacity()) return;
  computed_styles_.reserve(slots);
  animated_styles_.reserve(slots);
  state_.reserve(slots);
  dirty_masks_.reserve(slots);
  elements_.reserve(slots);
  slot_of_element_.reserve(slots);
  // Last: its capacity is the one reserve_one_more_slot() reads.
  generations_.reserve(slots);
}

void StyleStore::reserve_one_more_slot() {
  if (generations_.size() < generations_.capacity()) return;
  reserve(generations_.empty() ? 64 : generations_.size() * 2);
}

ElementId StyleStore::append_slot(dom::Element* element) {
  reserve_one_more_slot();
  if (element) slot_of_element_.insert(element, uint32_t(generations_.size()));
  // Nothing below allocates, so the six arrays grow together or not at all.
  auto index = uint32_t(generations_.size());
  computed_styles_.emplace_back();
  animated_styles_.emplace_back();
  state_.push_back(0);
  dirty_masks_.push_back(kDirtyAll);
  generations_.push_back(1);
  elements_.push_back(element);
  return {index, 1};
}

ElementId StyleStore::acquire(dom::Element* element) {
  if (uint32_t const* found = slot_of_element_.find(element)) {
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
  computed_styles_.clear();
  animated_styles_.clear();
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
