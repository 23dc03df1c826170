// A stylesheet's style rules bucketed by the rightmost compound of each selector: by its id,
// else its first class, else its type, else among the universal rules. An element looks up only
// the buckets of its own id, classes and type, plus the universal rules.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstdint>
#include <span>
#include <vector>

#include "css/stylesheet.hpp"
#include "quorvex/memory.hpp"
#include "selectors/filters.hpp"

namespace quorvex::css::detail {

struct RuleRef {
  ComplexSelector const* selector;
  uint32_t rule;  // index in the sheet's rules
  SelectorHashes hashes;
};

class RuleIndex {
 public:
  // Throws std::bad_alloc.
  explicit RuleIndex(Stylesheet const& sheet);

  // Calls fn(RuleRef const&) for every selector that may match an element with these names.
  template <class Fn>
  void for_candidates(ElementHashes const& e, Fn fn) const {
    visit(bucket(e.tag), fn);
    if (e.id) visit(bucket(e.id), fn);
    for (uint32_t c : e.classes) visit(bucket(c), fn);
    visit(universal_, fn);
  }

 private:
  template <class T>
  using Vec = std::vector<T, mem::StdAllocator<T>>;
  struct Range {
    uint32_t begin = 0, end = 0;
  };
  struct Slot {
    uint32_t key = 0;  // 0: empty
    Range refs;
  };
  Vec<RuleRef> refs_;
  Vec<Slot> slots_;  // open addressing, a power of two in size
  Range universal_;

  Range bucket(uint32_t key) const;
  template <class Fn>
  void visit(Range r, Fn& fn) const {
    for (uint32_t i = r.begin; i < r.end; ++i) fn(refs_[i]);
  }
};

}  // namespace quorvex::css::detail
