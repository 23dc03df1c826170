// The matcher's entry points inside the library: matching with a context that the cascade
// computes once per element walk.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstdint>
#include <vector>

#include "css/selector.hpp"
#include "dom/dom.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::css {
class DocumentStyles;
}

namespace quorvex::css::detail {

class SiblingPositions;

// What one matching pass has found out, so that it answers no question twice: whether an
// element matches an argument list that can search (:not, :is, :where and `of S` holding a
// combinator or :has(), and :has() itself), whether a sibling-led :has() argument holds from one
// of its compounds on at an element, an element's position among the siblings that match an
// `of S`, and where the last long search of a `~` or descendant combinator for a compound ended.
// A pass (a walk, a run of re-matches, one public call) keeps its own and drops it after: the
// answers hold only while the tree, its attributes and its texts stand still. Remembering never
// throws: what finds no room is not remembered. Every read counts as a match step.
class MatchMemo {
 public:
  // Flags that tell apart answers of one list or compound in different contexts.
  static constexpr unsigned kOriginating = 1, kHas = 2;

  // -1 when not known, else whether `e` matches `list` (or, with kHas, holds a :has() list or a
  // relative selector's compounds from `list` on).
  int answer(void const* list, dom::Element const& e, unsigned flags) const noexcept;
  void remember(void const* list, dom::Element const& e, unsigned flags, bool value) noexcept;

  // The end of a search for the compound left of `compound`: whether a match lies at `at` or
  // before it (earlier siblings for `~`, ancestors for a descendant combinator). Each row (the
  // parent of the siblings a `~` searches; null for ancestors) keeps its own end, so that rows
  // nested in a row do not overwrite the row's.
  struct Search {
    dom::Element const* at = nullptr;
    bool found = false;
  };
  Search search(void const* compound, dom::Element const* anchor, void const* row, unsigned flags) const noexcept;
  void remember_search(void const* compound, dom::Element const* anchor, void const* row, unsigned flags,
                       Search s) noexcept;

  // The 1-based position of `e` among its siblings that match the `of S` of the nth-child
  // selector `nth`, counted from its end; 0 when not known.
  int64_t position(void const* nth, dom::Element const& e, unsigned flags) const noexcept;
  void remember_position(void const* nth, dom::Element const& e, unsigned flags, int64_t position) noexcept;

 private:
  struct Entry {
    uintptr_t key = 0, sub = 0, row = 0;  // key 0: free
    dom::Element const* at = nullptr;
    int64_t value = 0;
  };
  // Entries at most; past that the memo starts afresh (it only saves work).
  static constexpr size_t kMaxEntries = size_t(1) << 18;
  std::vector<Entry, mem::StdAllocator<Entry>> table_;
  size_t used_ = 0;

  Entry const* find(uintptr_t key, uintptr_t sub, uintptr_t row) const noexcept;
  void put(Entry const& entry) noexcept;
};

struct MatchContext {
  // Quirks-mode documents match class and id selectors ASCII case-insensitively.
  bool quirks = false;
  // The element a :has() argument is being matched for.
  dom::Element const* anchor = nullptr;
  // Remembered sibling positions, valid for the tree as it stands; null: count every time.
  SiblingPositions* positions = nullptr;
  // Where :hover, :active and :focus read the element's states; null (as in the cascade's own
  // matching): they never match.
  DocumentStyles const* states = nullptr;
  // A pseudo-element matches: the selector is matched against the element it belongs to.
  bool originating = false;
  // The pass's memo; null: nothing is remembered.
  MatchMemo* memo = nullptr;
};

bool is_quirks(dom::Document const& document);
// The cascade's context for the element: no states.
MatchContext context_for(dom::Element const& e);
// The context of the public calls: with the states of the element's document.
MatchContext context_with_states(dom::Element const& e);
bool matches_complex(MatchContext const& ctx, ComplexSelector const& sel, dom::Element const& element);
bool matches_any(MatchContext const& ctx, SelectorList const& list, dom::Element const& element);
// Adds work done for matching to the thread's count (selector_match_steps()).
void add_match_steps(uint64_t steps) noexcept;
// Adds the steps of one call to the thread's count when the call ends, however it ends.
struct StepCount {
  uint64_t n = 0;
  ~StepCount() { add_match_steps(n); }
};

}  // namespace quorvex::css::detail
