// The style store: the current computed and animated style of every element of a document, and
// of the synthetic boxes that have no element (generated content, anonymous text), in numbered
// slots named by ElementId. A slot's generation changes whenever the slot is recycled, so an id
// kept after its element died is recognised as stale instead of reading another element's style.
//
// Ownership: the store owns its arrays; it never owns or touches the elements it maps.
// Threading: UI thread only, no locks.
// Errors: nothing throws except the allocator while arrays grow. computed(), animated(),
// state_bits() and dirty() take the index on trust (the caller passes an id it got from this
// store or validated with element_of()); element_of(), mark_dirty() and lookup() check the id
// and answer null, nothing or the none id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/style/element_index_map.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

// Interaction state bits of a slot. Hover and active are set by the hover and active chains,
// focus by input dispatch when focus moves; pseudo-class rules and rule fills read them.
inline constexpr uint8_t kStateHover = 1, kStateActive = 2, kStateFocus = 4;

// Dirty mask bits. kDirtyUnwritten means the slot's styles have not been stored since it was
// acquired; its writer clears it. Acquire sets all five; the other four are cleared only by
// release and reset.
inline constexpr uint8_t kDirtyUnwritten = 1, kDirtyAll = 31;

class StyleStore {
 public:
  // At most this many interned font-family names, "sans" (index 0) included.
  static constexpr size_t kMaxFontFamilies = 255;

  StyleStore();
  StyleStore(StyleStore&&) noexcept = default;
  StyleStore& operator=(StyleStore&&) noexcept = default;

  // The element's live id. An element that already has a slot keeps it (styles, state and
  // generation unchanged; the dirty mask becomes kDirtyAll). Otherwise the most recently
  // released slot is reused with its generation + 1, or a new slot is appended.
  ElementId acquire(dom::Element* element);
  // A new slot without an element; it cannot be found or released and lives until reset().
  ElementId acquire_synthetic();
  // Frees the element's slot (nothing when it has none). A slot released at generation 65535
  // is retired for good, so no id is ever issued twice.
  void release(dom::Element* element);
  // Drops every slot and every interned family but "sans"; every id issued before is invalid.
  void reset();
  // Room for `slots` slots in all, so that filling the store up to there moves nothing.
  void reserve(size_t slots);

  // The element's live id, or the none id.
  ElementId lookup(dom::Element const* element) const;
  // The slot's element when the id is current; null otherwise and for synthetic slots.
  dom::Element* element_of(ElementId id) const;
  // True when the id's generation is not 0, its index is in range and its generation current.
  bool is_current(ElementId id) const;

  ComputedStyle& computed(ElementId id) { return computed_styles_[id.index]; }
  ComputedStyle const& computed(ElementId id) const { return computed_styles_[id.index]; }
  AnimatedStyle& animated(ElementId id) { return animated_styles_[id.index]; }
  AnimatedStyle const& animated(ElementId id) const { return animated_styles_[id.index]; }
  uint8_t& state_bits(ElementId id) { return state_[id.index]; }
  uint8_t state_bits(ElementId id) const { return state_[id.index]; }
  uint8_t& dirty(ElementId id) { return dirty_masks_[id.index]; }
  uint8_t dirty(ElementId id) const { return dirty_masks_[id.index]; }
  // ORs the bits into the mask when the id is current; otherwise nothing.
  void mark_dirty(ElementId id, uint8_t bits);

  // The index of a family name (exact bytes). A new name is appended while fewer than
  // kMaxFontFamilies are stored; past that it is not stored and 0 ("sans") is returned.
  uint8_t intern_font_family(std::string_view name);
  // The interned name, or a shared empty string for an index not in use.
  std::string const& font_family_of(uint8_t index) const;
  size_t font_family_count() const { return font_families_.size(); }

  size_t slot_count() const { return generations_.size(); }
  // The id of the slot at `index` as it is now (the none id for a free slot); index < slot_count().
  ElementId id_at(uint32_t index) const { return {index, generations_[index]}; }
  // Slots waiting on the free list for reuse.
  size_t free_slot_count() const { return free_slots_.size(); }

 private:
  struct FreeSlot {
    uint32_t index;
    uint16_t generation;  // the generation the slot had when released
  };

  void write_default_slot(uint32_t index);
  void reserve_one_more_slot();
  // Maps the element (when not null) to a new slot at the end.
  ElementId append_slot(dom::Element* element);

  // Parallel arrays, one entry per slot; always of equal length.
  std::vector<ComputedStyle> computed_styles_;
  std::vector<AnimatedStyle> animated_styles_;
  std::vector<uint8_t> state_;
  std::vector<uint8_t> dirty_masks_;
  std::vector<uint16_t> generations_;       // 0 = free or never issued
  std::vector<dom::Element*> elements_;     // null for synthetic and free slots
  ElementIndexMap slot_of_element_;         // live element slots only
  std::vector<FreeSlot> free_slots_;        // last in, first out
  std::vector<std::string> font_families_;  // never empty; entry 0 is "sans"
};

}  // namespace quorvex::detail
