// Fast rejection for document-order walks. A selector names things its subject's ancestors (and,
// before a trailing sibling combinator, its earlier siblings) must carry; a walk keeps Bloom
// filters of what the current element's ancestors and earlier siblings do carry, so most
// selectors that cannot match are rejected without climbing the tree.
//
// Names hash case-folded on both sides: that only makes the filters more permissive for
// case-sensitive names, and keeps them right where names compare case-insensitively (type
// selectors, and classes and ids in quirks mode). The rule index keys its buckets with the same
// hashes.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "css/selector.hpp"
#include "dom/dom.hpp"

namespace quorvex::css::detail {

enum class NameKind : uint8_t { Tag = 1, Id = 2, Class = 3 };
// Never 0 (0 marks an unused hash).
uint32_t name_hash(NameKind kind, std::string_view name);

// Up to four hashes the subject's ancestors must all carry, and up to two that one earlier
// sibling must carry (0 = unused).
struct SelectorHashes {
  std::array<uint32_t, 4> ancestors{};
  std::array<uint32_t, 2> siblings{};
  // One bit per hash above (quick_bit()), for a first test against the walk's summaries.
  uint64_t ancestor_bits = 0, sibling_bits = 0;
};

// The bit a name's hash sets in a 64-bit summary (from bits the Bloom filters do not use).
constexpr uint64_t quick_bit(uint32_t hash) { return uint64_t(1) << (hash >> 26); }
SelectorHashes selector_hashes(ComplexSelector const& selector);

// An element's own names as hashes: tag, id (0 when none) and classes.
struct ElementHashes {
  uint32_t tag = 0, id = 0;
  std::vector<uint32_t> classes;
  void compute(dom::Element const& e);
};

// The distinct tag and class hashes of an element's earlier siblings, up to a limit (wide lists
// of distinctly named siblings overflow it; ids are left out, they are mostly unique).
struct SiblingNames {
  static constexpr size_t kLimit = 64;
  // Outside a walk at most this many earlier siblings are read before giving up (overflow), so
  // that rematching one element of a long list stays cheap.
  static constexpr size_t kScanLimit = 256;
  std::vector<uint32_t> names;
  bool overflow = false;

  void clear() {
    names.clear();
    overflow = false;
  }
  void add(ElementHashes const& h);
  void merge(SiblingNames const& other);
  void put(uint32_t name);
  // From the element's earlier siblings directly (outside a walk).
  void compute(dom::Element const& e);
};

// The names of an element's ancestors, for matching elements that come in document order but
// far apart (a change's candidates): each element's ancestors are read from the tree, and those
// it shares with the element before are kept with their hashes.
class AncestorNames {
 public:
  // Makes the names those of `element`'s ancestors.
  void move_to(dom::Element const& element);
  // False only when some hash the selector's subject needs among its ancestors is absent.
  bool may_match(SelectorHashes const& h) const {
    uint64_t const bits = levels_.empty() ? 0 : levels_.back().bits;
    if (h.ancestor_bits & ~bits) return false;
    for (uint32_t a : h.ancestors)
      if (a && std::find(hashes_.begin(), hashes_.end(), a) == hashes_.end()) return false;
    return true;
  }

 private:
  struct Level {
    dom::Element const* element;
    uint32_t first;  // its hashes' place in hashes_
    uint64_t bits;   // the quick bits of it and of those above it
  };
  std::vector<Level> levels_;  // from the root element down
  std::vector<uint32_t> hashes_;
  std::vector<dom::Element const*> chain_;  // scratch: the ancestors from the parent up
  ElementHashes names_;                     // scratch
};

class WalkFilter {
 private:
  // Per tree level, the hashes of the earlier siblings of the element being matched there.
  struct Level {
    dom::Node const* parent = nullptr;
    uint64_t quick = 0;  // quick bits of the earlier siblings
    std::array<uint64_t, 8> bits{};
    SiblingNames names;
  };

 public:
  // The names of one parent's leading element children, kept by the owner between walks so that
  // seeding a walk at an appended element reads only the siblings added since the last seed
  // (instead of every earlier sibling each time). The owner keeps it true to the tree: it
  // forgets it when the tree changes otherwise or when one of those children's names change.
  class KeptSiblings {
   public:
    void forget();
    // `node` was just linked in, the tree's only change since the names were true.
    void note_inserted(dom::Node const& node);
    // The class or id of `element` changed.
    void note_names_changed(dom::Element const& element);

   private:
    friend class WalkFilter;
    dom::Element const* last_ = nullptr;  // the children up to this one are in level_
    Level level_;
  };

  // Makes the filter describe the element ancestors and earlier element siblings of `node`,
  // the first node of a walk; with `kept`, takes the earlier siblings from there and brings it
  // up to `node`.
  void seed(dom::Node const& node, KeptSiblings* kept = nullptr);
  // Called for each element of the walk in document order, before matching it: brings the
  // filters to `element`'s ancestors and earlier siblings.
  void enter(dom::Element const& element);
  // Called after matching `element`, with its hashes: it becomes an ancestor for the elements
  // below it and an earlier sibling for those after it.
  void leave(dom::Element const& element, ElementHashes const& hashes);
  // Whether the walk reads sibling_names() (on by default). Off, leave() spares collecting them
  // and sibling_names() may miss some of the elements the walk visited.
  void want_sibling_names(bool wanted) { sibling_names_wanted_ = wanted; }
  // The names of the current element's earlier siblings (valid until the next enter()).
  SiblingNames const& sibling_names() const { return levels_[ancestors_.size()].names; }

  // One-word summaries of the current element's ancestors and earlier siblings: a selector
  // whose quick bits are not all in them cannot match (most that cannot fail this test already).
  uint64_t ancestor_bits() const { return ancestor_bits_.empty() ? 0 : ancestor_bits_.back(); }
  uint64_t sibling_bits() const { return levels_[ancestors_.size()].quick; }
  // False only when some hash is certainly absent (the full test behind the summaries). Inline:
  // the rule index asks it of many candidates per element.
  bool may_match_exactly(SelectorHashes const& h) const {
    for (uint32_t a : h.ancestors)
      if (a && !has(a)) return false;
    if (h.siblings[0]) {
      Level const& level = levels_[ancestors_.size()];
      for (uint32_t s : h.siblings)
        if (s && !has_sibling(level, s)) return false;
    }
    return true;
  }

 private:
  static constexpr uint32_t kAncestorBits = 12;
  std::array<uint8_t, 1u << kAncestorBits> counts_{};
  struct Ancestor {
    dom::Node const* node;
    uint32_t first;  // index of its hashes in hashes_
  };
  std::vector<Ancestor> ancestors_;
  std::vector<uint64_t> ancestor_bits_;  // per ancestor: the quick bits of it and those above
  std::vector<uint32_t> hashes_;
  std::vector<Level> levels_;
  bool sibling_names_wanted_ = true;

  void push_ancestor(dom::Element const& e, ElementHashes const& hashes);
  void pop_to(dom::Node const* parent);
  // Inline, as is level_for()'s common case: the walk calls them for every element.
  void count(uint32_t h, int delta) {
    constexpr uint32_t kMask = (1u << kAncestorBits) - 1;
    for (uint32_t b : {h & kMask, (h >> kAncestorBits) & kMask}) {
      // A saturated counter stays set: the filter may only err towards "present".
      if (counts_[b] == 255) continue;
      if (delta > 0)
        ++counts_[b];
      else if (counts_[b] > 0)
        --counts_[b];
    }
  }
  bool has(uint32_t h) const {
    constexpr uint32_t kMask = (1u << kAncestorBits) - 1;
    return counts_[h & kMask] && counts_[(h >> kAncestorBits) & kMask];
  }
  // The level of the element whose parent is `parent`, emptied when it held another parent's
  // children.
  Level& level_for(dom::Node const* parent) {
    size_t const depth = ancestors_.size();
    if (depth < levels_.size() && levels_[depth].parent == parent) return levels_[depth];
    return start_level(parent);
  }
  Level& start_level(dom::Node const* parent);  // level_for() when the level must be made or emptied
  static void add_sibling(Level& level, uint32_t h) {
    for (uint32_t b : {h & 511, (h >> 9) & 511}) level.bits[b >> 6] |= uint64_t(1) << (b & 63);
    level.quick |= quick_bit(h);
  }
  static void add_sibling(Level& level, ElementHashes const& hashes, bool with_names = true);
  static bool has_sibling(Level const& level, uint32_t h) {
    for (uint32_t b : {h & 511, (h >> 9) & 511})
      if (!(level.bits[b >> 6] & (uint64_t(1) << (b & 63)))) return false;
    return true;
  }
  static void merge_siblings(Level& into, Level const& from);
  void seed_siblings(dom::Node const& node, KeptSiblings* kept);
};

}  // namespace quorvex::css::detail
