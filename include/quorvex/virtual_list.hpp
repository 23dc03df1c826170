// Virtual lists and trees: the records behind View::virtual_list and View::virtual_tree (the
// window of a fixed-window list, the callback providers of recycling lists and trees) and the
// application-owned selection of row indices that string lists keep their state in.
//
// Rules:
//  - Ownership: the application owns providers and selections. A builder borrows a provider for
//    one call; the row-action handlers it installs hold the provider weakly, through its
//    Trackable slot, so rows of a destroyed provider or selection call nothing.
//  - Sizes: a row size that is not a finite positive number falls back to the default size; every size
//    a window is computed from is at least 1 and finite, so no build divides by zero or
//    converts an infinite or huge value to an index.
//  - Errors: nothing here reports an error except IndexSelection::apply for a range too large to
//    store (std::length_error or std::bad_alloc; the selection is then unchanged and nobody is
//    notified). Row actions that do not parse, or name a row the provider does not have, are
//    ignored.
//  - Threading: the UI thread only; callbacks run synchronously, from a build or from the
//    dispatch of an event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quorvex/trackable.hpp"

namespace quorvex {

class View;

// How a row activation changes a selection.
enum class SelectMod : int32_t { Replace = 0, Toggle = 1, Range = 2 };

// A drop position relative to a row.
enum class DropPos : int32_t { Before = 0, Into = 1, After = 2 };

// A selection of row indices with an anchor for range selection. Starts empty with anchor 0.
class IndexSelection : public Trackable {
 public:
  // Replace (and any unknown value): the selection becomes exactly `index`, which becomes the
  // anchor. Toggle: removes `index` when selected (the rest keep their order), else appends it;
  // the anchor becomes `index`. Range: every index from the smaller to the larger of the anchor
  // and `index`, ascending, the upper end limited to count - 1 when count is not 0 (none when
  // that puts it below the lower end); the anchor stays. Then on_change runs, changed or not.
  // A Range of more than kMaxRange indices throws std::length_error before anything changes
  // (and nobody is notified).
  void apply(std::size_t index, SelectMod mod, std::size_t count = 0);
  // Empties the selection (the anchor stays) and runs on_change.
  void clear();
  // Constant time for what Replace and Range make; other selections are indexed on first use.
  bool contains(std::size_t index) const;
  std::size_t size() const { return indices_.size(); }
  std::size_t anchor() const { return anchor_; }
  // The selected indices in the order they were added.
  std::vector<std::size_t> const& indices() const { return indices_; }

  // Runs after every apply and clear; may be empty.
  std::function<void()> on_change;

  // The most indices one Range may select: 2^25 (256 MiB of indices).
  static constexpr std::size_t kMaxRange = std::size_t(1) << 25;

 private:
  void notify();
  void reset_lookup(bool run);

  std::vector<std::size_t> indices_;
  std::size_t anchor_ = 0;
  // The indices are front()..back() ascending without gaps: contains compares with the ends.
  bool run_ = true;
  // Otherwise a hash set of them, built by the first contains of a large selection.
  mutable std::unordered_set<std::size_t> lookup_;
  mutable bool lookup_valid_ = false;
};

// The window of a fixed-window virtual list: the application states which rows are visible.
struct VirtualListOptions {
  std::size_t item_count = 0;
  std::size_t first_item = 0;  // first visible row
  std::size_t visible_items = 16;
  std::size_t overscan = 2;        // rows built beyond the visible ones, on each side
  double item_size = 24.0;         // px along the list; raised to at least 1
  std::vector<double> item_sizes;  // px of the first rows; a value of 0 or less counts as 0
};

// The callbacks behind a recycling list or tree; every function may be empty. `Derived` only
// keeps the bases of the two provider kinds apart.
template <class Derived>
struct VirtualListProviderBase : Trackable {
  std::function<std::size_t()> item_count;       // empty: 0 rows
  std::function<double(std::size_t)> item_size;  // empty, or not finite and above 0: default_item_size
  std::function<void(View&, std::size_t)> build_item;
  std::function<std::string(std::size_t)> item_text;  // the row's text when build_item is empty
  std::function<bool(std::size_t)> is_selected;
  std::function<void(std::size_t, SelectMod)> activate;  // the user clicked a row
  std::function<bool(std::size_t)> is_checked;
  std::function<void(std::size_t, bool)> set_checked;  // the user toggled a row's check box
  bool checkboxes = false;                             // rows carry a check box
  double default_item_size = 24.0;

 protected:
  VirtualListProviderBase() = default;
};

struct VirtualListProvider : VirtualListProviderBase<VirtualListProvider> {};

// The rows are the visible (flattened, expanded) nodes of a tree.
struct VirtualTreeProvider : VirtualListProviderBase<VirtualTreeProvider> {
  std::function<int(std::size_t)> depth;           // empty: 0
  std::function<bool(std::size_t)> is_expandable;  // empty: false
  std::function<bool(std::size_t)> is_expanded;    // asked only for expandable rows
  std::function<void(std::size_t)> toggle;         // the user clicked a row's chevron
};

namespace detail {

// Row actions: the change values the document queues on a virtual list or tree ("check:" index
// ":" state, "toggle:" index, "activate:" index ":" mode). Indices are unsigned decimals read
// from the start of their field (trailing characters ignored); an index that does not parse,
// overflows or is not below item_count() makes the action do nothing.

// Handles a value starting with "check:" (returns true, whether or not it called set_checked);
// false for any other value.
template <class Derived>
bool apply_check_action(VirtualListProviderBase<Derived>& provider, std::string_view value);
extern template bool apply_check_action(VirtualListProviderBase<VirtualListProvider>&, std::string_view);
extern template bool apply_check_action(VirtualListProviderBase<VirtualTreeProvider>&, std::string_view);

// The change handlers of a list and of a tree, holding the provider weakly.
std::function<void(std::string_view)> virtual_activation_handler(VirtualListProvider const& provider);
std::function<void(std::string_view)> virtual_tree_handler(VirtualTreeProvider const& provider);

}  // namespace detail

}  // namespace quorvex
