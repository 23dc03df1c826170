// Positions of elements among their element siblings (for :nth-child and the like), remembered
// per parent: matching the children of one parent in order, in a walk or one append at a time,
// counts each sibling once instead of once for every later sibling.
//
// Per parent the cache keeps a counted prefix of the element children (how many, and how many
// of each type), the position of every element in it, and, once asked for a position from the
// end, the totals. An element after the prefix extends it; one inside it is read from what the
// count noted, so that matching a counted row again, in any order, costs one look-up per element.
//
// Validity: the positions describe one state of the tree. The owner clears the cache when the
// document's tree version moves, except for an insertion it hears of as the only change
// (note_inserted()). Errors: index() never throws; it answers -1 when it cannot (memory ran out,
// or a parent with children of too many types for per-type counts) and the caller counts.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dom/dom.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::css::detail {

// Two elements of one type for the of-type positions: the same namespace and local name.
inline bool same_type(dom::Element const& a, dom::Element const& b) {
  return a.name_space() == b.name_space() && a.local_name() == b.local_name();
}

class SiblingPositions {
 public:
  // The element's 1-based position among its parent's element children, from the start or the
  // end, among those of its own type when `of_type`; -1 when the caller must count.
  int64_t index(dom::Element const& e, bool from_end, bool of_type) noexcept;
  // `node` was just linked into its parent, the tree's only change since the cache was valid.
  void note_inserted(dom::Node const& node) noexcept;
  void clear() noexcept { runs_.clear(); }
  size_t parents() const { return runs_.size(); }

 private:
  // Parents remembered at most; past that the cache starts afresh (it only saves counting).
  static constexpr size_t kMaxParents = 4096;
  // Types counted per parent at most; positions among more types are counted by the caller.
  static constexpr size_t kMaxTypes = 16;

  template <class T>
  using Vec = std::vector<T, mem::StdAllocator<T>>;
  struct TypeCount {
    dom::Namespace ns;
    std::string_view name;
    uint32_t in_prefix = 0, total = 0;
  };
  // Where the count found an element: its position, and among its type (0: not known).
  struct Slot {
    dom::Element const* element = nullptr;  // null: free
    uint32_t index = 0, of_type = 0;
  };
  struct Run {
    dom::Element const* last = nullptr;  // the counted prefix ends here (null: nothing counted)
    uint32_t count = 0;                  // elements in the prefix
    int64_t total = -1;                  // element children, once counted (the types' totals with it)
    bool too_many_types = false;
    Vec<TypeCount> types;
    // The prefix's elements by address (open addressing, at most half full).
    Vec<Slot> slots;
  };
  struct Position {
    int64_t index = 0, of_type = 0;  // of_type: 0 when not known
  };
  using Map = std::unordered_map<dom::Node const*, Run, std::hash<dom::Node const*>, std::equal_to<>,
                                 mem::StdAllocator<std::pair<dom::Node const* const, Run>>>;
  Map runs_;

  Run& run_of(dom::Node const* parent);
  static TypeCount* find_type(Run& run, dom::Element const& e);
  static TypeCount* add_type(Run& run, dom::Element const& e);
  static Slot const* find_slot(Run const& run, dom::Element const& e);
  static void add_slot(Run& run, Slot slot);
  // `steps` counts the siblings visited.
  static Position position(Run& run, dom::Node const& parent, dom::Element const& e, uint64_t& steps);
  static void extend(Run& run, dom::Node const& parent, dom::Element const& through, uint64_t& steps);
  static void count_totals(Run& run, dom::Node const& parent, uint64_t& steps);
};

}  // namespace quorvex::css::detail
