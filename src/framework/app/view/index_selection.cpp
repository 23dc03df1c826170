// The application-owned selection of row indices behind string lists.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "quorvex/virtual_list.hpp"

namespace quorvex {

namespace {

// Every index from lo to hi, ascending. Built aside, so a range too large to store leaves the
// selection as it was: a span beyond what a vector can hold is refused before anything is
// allocated, and a failing allocation throws before anything changes.
std::vector<std::size_t> index_range(std::size_t lo, std::size_t hi) {
  std::vector<std::size_t> out;
  if (lo > hi) return out;
  if (hi - lo >= out.max_size()) throw std::length_error("IndexSelection: range too large");
  out.reserve(hi - lo + 1);
  for (std::size_t i = lo;; ++i) {
    out.push_back(i);
    if (i == hi) break;  // hi may be SIZE_MAX: no i <= hi loop
  }
  return out;
}

}  // namespace

void IndexSelection::apply(std::size_t index, SelectMod mod, std::size_t count) {
  switch (mod) {
    case SelectMod::Toggle: {
      auto const at = std::find(indices_.begin(), indices_.end(), index);
      if (at != indices_.end()) {
        indices_.erase(at);
      } else {
        indices_.push_back(index);
      }
      anchor_ = index;
      break;
    }
    case SelectMod::Range: {
      std::size_t const lo = std::min(anchor_, index);
      std::size_t hi = std::max(anchor_, index);
      if (count != 0) hi = std::min(hi, count - 1);
      indices_ = index_range(lo, hi);
      break;
    }
    default:
      indices_.assign(1, index);
      anchor_ = index;
      break;
  }
  notify();
}

void IndexSelection::clear() {
  indices_.clear();
  notify();
}

// A copy runs: the function may replace itself, or destroy the selection.
void IndexSelection::notify() {
  if (!on_change) return;
  std::function<void()> const change = on_change;
  change();
}

bool IndexSelection::contains(std::size_t index) const {
  return std::find(indices_.begin(), indices_.end(), index) != indices_.end();
}

}  // namespace quorvex
