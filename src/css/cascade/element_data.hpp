// The cascade's per-element records and the match sets they share.
//
// Elements that matched exactly the same rules at the same specificities share one MatchSet:
// its sorted entries are built once, however many elements use it (list items, table cells,
// repeated components). An element with an inline style keeps its own merged entries on top.
// Records live in the element's cascade layer slot and go with the element.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <memory>
#include <span>
#include <vector>

#include "css/cascade.hpp"
#include "dom/dom.hpp"

namespace quorvex::css::detail {

template <class T>
using Vec = std::vector<T, mem::StdAllocator<T>>;

// One matching selector of one attached sheet: an entry of the sheet's rule index, which
// stands for every rule that has the selector.
struct Hit {
  uint32_t sheet = 0, ref = 0;
  friend bool operator==(Hit const&, Hit const&) = default;
  friend bool operator<(Hit const& a, Hit const& b) { return a.sheet != b.sheet ? a.sheet < b.sheet : a.ref < b.ref; }
};

struct MatchSet {
  uint32_t refs = 0;  // elements using it
  uint32_t hash = 0;
  uint64_t serial = 0;        // never reused (match_serial())
  Vec<Hit> hits;              // by sheet, then index entry
  Vec<CascadeEntry> entries;  // the hits' declarations, in cascade_entries() order
};

// An element's inline declarations (never empty) and its own entries: the match set's and those.
struct InlineStyle {
  Declarations declarations;
  Vec<CascadeEntry> merged;
};

struct InlineStyleFree {
  void operator()(InlineStyle* style) const noexcept {
    style->~InlineStyle();
    mem::deallocate(style);
  }
};

// Two words: every element has one, few have an inline style.
struct ElementData {
  MatchSet* matches = nullptr;  // null: no sheet rule matches
  std::unique_ptr<InlineStyle, InlineStyleFree> inline_style;  // null: no inline declarations

  std::span<CascadeEntry const> entries() const {
    if (inline_style) return {inline_style->merged.data(), inline_style->merged.size()};
    if (matches) return {matches->entries.data(), matches->entries.size()};
    return {};
  }
};
static_assert(sizeof(ElementData) == 2 * sizeof(void*));

inline ElementData* data_of(dom::Node const& node) {
  return static_cast<ElementData*>(node.layer_data(dom::Layer::Cascade));
}

// Sorts entries by property (custom properties by name), then by descending precedence.
void sort_entries(Vec<CascadeEntry>& entries);

}  // namespace quorvex::css::detail
