// A stylesheet's style rules bucketed by the rightmost compound of each selector: by its id,
// else its first class, else (when the selector ends in a sibling combinator) by the first class
// or type of the compound before it, else by its type, else among the universal rules. An
// element looks up the buckets of its own id, classes and type, those of its earlier siblings'
// classes and types, and the universal rules.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "css/stylesheet.hpp"
#include "quorvex/memory.hpp"
#include "selectors/filters.hpp"

namespace quorvex::css::detail {

// One distinct selector and the rules that have it. A selector that ends in a pseudo-element
// stands for the element the pseudo-element belongs to: it is matched as matches_originating()
// does, and its rules give the element itself no declarations.
struct RuleRef {
  ComplexSelector const* selector;
  uint32_t rules_begin = 0, rules_count = 0;  // in RuleIndex::rules(): indexes in the sheet's rules
  SelectorHashes hashes;
  bool originating = false;  // a pseudo-element's selector
};

// What rejects most candidates, kept apart so that scanning a bucket reads little memory: the
// names the subject itself must carry (0 = none; a subject whose hashes differ cannot match,
// whatever the case rules) and the quick bits of the ancestor and sibling requirements.
struct RuleFilter {
  uint32_t tag = 0, id = 0;
  std::array<uint32_t, 2> classes{};
  uint64_t ancestor_bits = 0, sibling_bits = 0;

  bool subject_may_match(ElementHashes const& e) const {
    if ((tag && tag != e.tag) || (id && id != e.id)) return false;
    for (uint32_t c : classes)
      if (c && std::find(e.classes.begin(), e.classes.end(), c) == e.classes.end()) return false;
    return true;
  }
};

class RuleIndex {
 public:
  // Throws std::bad_alloc.
  explicit RuleIndex(Stylesheet const& sheet);

  // Calls fn(ref index, RuleRef const&) for every selector that may match an element with these names
  // and earlier siblings with these names, and (when given) whose ancestor and sibling
  // requirements the walk's filter does not rule out.
  template <class Fn>
  void for_candidates(ElementHashes const& e, SiblingNames const& siblings, WalkFilter const* filter, Fn fn) const {
    // The walk's summaries are read once for every bucket; most buckets an element looks up
    // are empty or short, so the visits stay inline and skip empty ranges at once.
    Visit<Fn> const visit{*this, e, filter, filter ? filter->ancestor_bits() : ~uint64_t(0),
                          filter ? filter->sibling_bits() : ~uint64_t(0), fn};
    auto v = [&visit](Range r) {
      if (r.begin != r.end) visit(r);
    };
    v(bucket(e.tag, false));
    if (e.id) v(bucket(e.id, false));
    for (uint32_t c : e.classes) v(bucket(c, false));
    if (siblings.overflow)
      v(sibling_keyed_);
    else if (sibling_keyed_.begin != sibling_keyed_.end)
      for (uint32_t n : siblings.names)
        if (sibling_key_bits_ & quick_bit(n)) v(bucket(sibling_key(n), true));
    v(universal_);
  }

  RuleRef const& ref(uint32_t i) const { return refs_[i]; }
  // The entry of a selector of the sheet (any of the selectors that share one), or -1 when the
  // index does not hold it.
  int64_t ref_of(ComplexSelector const* selector) const;
  // Whether any selector is found through the element's earlier siblings' names.
  bool has_sibling_keys() const { return sibling_keyed_.begin != sibling_keyed_.end; }
  // The sheet rules of a RuleRef, in sheet order.
  std::span<uint32_t const> rules(RuleRef const& ref) const {
    return {rule_ids_.data() + ref.rules_begin, ref.rules_count};
  }

  // The bucket key of a name an earlier sibling must carry (apart from the element's own keys).
  static uint32_t sibling_key(uint32_t name) {
    uint32_t const k = (name ^ 0x9e3779b9u) * 0x85ebca6bu;
    return k ? k : 1;
  }

 private:
  template <class T>
  using Vec = std::vector<T, mem::StdAllocator<T>>;
  struct Range {
    uint32_t begin = 0, end = 0;
  };
  struct Slot {
    uint32_t key = 0;  // 0: empty
    bool sibling = false;
    Range refs;
  };
  Vec<RuleRef> refs_;
  Vec<RuleFilter> filters_;  // per entry of refs_
  Vec<uint32_t> rule_ids_;
  Vec<Slot> slots_;  // open addressing, a power of two in size
  struct SelectorSlot {
    ComplexSelector const* selector = nullptr;  // null: empty
    uint32_t ref = 0;
  };
  Vec<SelectorSlot> by_selector_;  // every indexed selector to its entry; open addressing
  Range universal_;
  Range sibling_keyed_;            // every sibling-keyed rule: for siblings too many to look up one by one
  uint64_t sibling_key_bits_ = 0;  // quick bits of the names that key sibling buckets

  Range bucket(uint32_t key, bool sibling) const {
    size_t const mask = slots_.size() - 1;
    for (size_t s = key & mask;; s = (s + 1) & mask) {
      if (slots_[s].key == key && slots_[s].sibling == sibling) return slots_[s].refs;
      if (slots_[s].key == 0) return {};
    }
  }

  template <class Fn>
  struct Visit {
    RuleIndex const& index;
    ElementHashes const& element;
    WalkFilter const* filter;
    uint64_t ancestors, siblings;  // the filter's summaries (all bits without a filter)
    Fn& fn;
    void operator()(Range r) const {
      // In locals: `fn` writes memory, which would otherwise have them read again per entry.
      RuleFilter const* const filters = index.filters_.data();
      uint64_t const no_ancestor = ~ancestors, no_sibling = ~siblings;
      for (uint32_t i = r.begin; i < r.end; ++i) {
        RuleFilter const& f = filters[i];
        if ((f.ancestor_bits & no_ancestor) | (f.sibling_bits & no_sibling)) continue;
        if (!f.subject_may_match(element)) continue;
        RuleRef const& ref = index.refs_[i];
        if (filter && !filter->may_match_exactly(ref.hashes)) continue;
        fn(i, ref);
      }
    }
  };
};

}  // namespace quorvex::css::detail
