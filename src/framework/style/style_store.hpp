// The style store: the current computed and animated style of every element of a document, and
// of the synthetic boxes that have no element (generated content, anonymous text), in numbered
// slots named by ElementId. A slot's generation changes whenever the slot is recycled, so an id
// kept after its element died is recognised as stale instead of reading another element's style.
//
// Sharing: a page has a few dozen distinct styles over its many thousand boxes, so each distinct
// computed and animated style is kept once, in a pool, and a slot holds the numbers of its two
// entries. Styles are written whole (set_computed, set_animated); an entry that no slot holds any
// more is reused. Two styles share an entry when their bytes are equal.
//
// Ownership: the store owns its arrays; it never owns or touches the elements it maps.
// Threading: UI thread only, no locks.
// Errors: nothing throws except the allocator while arrays grow. computed(), animated(),
// set_computed(), set_animated(), state_bits() and dirty() take the index on trust (the caller
// passes an id it got from this store or validated with element_of()); element_of(), mark_dirty()
// and lookup() check the id and answer null, nothing or the none id.
// References: a style read from a slot stays valid, and unchanged, until that slot is written,
// released or the store reset; pool entries never move.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

// Distinct values of one style record, each kept once with the count of slots that hold it.
// Values are told apart by their bytes (the records are plain data), so two equal values whose
// padding differs take two entries: wasteful, never wrong. Entry 0 is the default record, held
// for good. Entries live in fixed blocks and never move.
template <class T>
class StylePool {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  StylePool();
  StylePool(StylePool&&) noexcept = default;
  StylePool& operator=(StylePool&&) noexcept = default;

  T const& at(uint32_t entry) const { return blocks_[entry / kBlock][entry % kBlock]; }
  // The entry equal to `value`, made when there is none; its count goes up by one.
  uint32_t hold(T const& value);
  // One holder less; an entry no one holds is freed for reuse (entry 0 never is).
  void drop(uint32_t entry);
  // Back to the default entry alone.
  void clear();
  // Entries in use, the default included.
  size_t size() const { return live_; }

 private:
  static constexpr uint32_t kBlock = 64;
  static uint64_t hash(T const& value);
  uint32_t make(T const& value, uint64_t h);
  void insert_home(uint32_t entry);
  void grow_table();
  size_t home(uint64_t h) const { return size_t(h) & (table_.size() - 1); }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::vector<uint32_t> counts_;  // holders; 0 for a free entry
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> table_;   // entry + 1 (0: empty); a power of two in size, at most half full
  std::vector<uint32_t> free_;    // last in, first out
  size_t live_ = 0;
  uint32_t last_ = 0;  // the entry held last (it may have been freed since)
};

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
  // Room for `slots` slots in all, `elements` of them mapped from elements (synthetic slots are
  // not), so that filling the store up to there moves nothing.
  void reserve(size_t slots, size_t elements);

  // The element's live id, or the none id.
  ElementId lookup(dom::Element const* element) const;
  // The slot's element when the id is current; null otherwise and for synthetic slots.
  dom::Element* element_of(ElementId id) const;
  // True when the id's generation is not 0, its index is in range and its generation current.
  bool is_current(ElementId id) const;

  ComputedStyle const& computed(ElementId id) const { return computed_pool_.at(computed_of_[id.index]); }
  AnimatedStyle const& animated(ElementId id) const { return animated_pool_.at(animated_of_[id.index]); }
  // Replace the slot's style (`style` may be one read from this store).
  void set_computed(ElementId id, ComputedStyle const& style);
  void set_animated(ElementId id, AnimatedStyle const& style);
  // Distinct styles kept, the defaults included.
  size_t distinct_computed_count() const { return computed_pool_.size(); }
  // Changes whenever some slot's computed style may have changed (a write of other bytes, a slot
  // acquired, released or recycled, a reset): equal versions mean every slot holds what it did.
  uint64_t computed_version() const { return computed_version_; }
  size_t distinct_animated_count() const { return animated_pool_.size(); }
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
  std::vector<uint32_t> computed_of_;  // entries of the pools
  std::vector<uint32_t> animated_of_;
  std::vector<uint8_t> state_;
  std::vector<uint8_t> dirty_masks_;
  std::vector<uint16_t> generations_;       // 0 = free or never issued
  std::vector<dom::Element*> elements_;     // null for synthetic and free slots
  ElementIndexMap slot_of_element_;         // live element slots only
  std::vector<FreeSlot> free_slots_;        // last in, first out
  std::vector<std::string> font_families_;  // never empty; entry 0 is "sans"
  StylePool<ComputedStyle> computed_pool_;
  StylePool<AnimatedStyle> animated_pool_;
  uint64_t computed_version_ = 0;
};

}  // namespace quorvex::detail
