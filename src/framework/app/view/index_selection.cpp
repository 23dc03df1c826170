// The application-owned selection of row indices behind string lists.
#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "quorvex/virtual_list.hpp"

namespace quorvex {

namespace {

// Every index from lo to hi, ascending. Built aside, so a range too large to store leaves the
// selection as it was: a span beyond the cap is refused before anything is allocated, and a
// failing allocation throws before anything changes.
std::vector<std::size_t> index_range(std::size_t lo, std::size_t hi) {
  std::vector<std::size_t> out;
  if (lo > hi) return out;
  if (hi - lo >= IndexSelection::kMaxRange) throw std::length_error("IndexSelection: range too large");
  out.reserve(hi - lo + 1);
  for (std::size_t i = lo;; ++i) {
    out.push_back(i);
    if (i == hi) break;  // hi may be SIZE_MAX: no i <= hi loop
  }
  return out;
}

// Below this many indices a scan is as quick as a lookup and needs no memory.
constexpr std::size_t kScanLimit = 16;

}  // namespace

void IndexSelection::reset_lookup(bool run) {
  run_ = run;
  if (lookup_valid_) std::unordered_set<std::size_t>().swap(lookup_);
  lookup_valid_ = false;
}

void IndexSelection::apply(std::size_t index, SelectMod mod, std::size_t count) {
  switch (mod) {
    case SelectMod::Toggle: {
      if (contains(index)) {
        bool const at_end = index == indices_.front() || index == indices_.back();
        indices_.erase(std::find(indices_.begin(), indices_.end(), index));
        run_ = run_ && at_end;
        if (lookup_valid_) lookup_.erase(index);
      } else {
        bool const extends = indices_.empty() || (indices_.back() != SIZE_MAX && index == indices_.back() + 1);
        indices_.push_back(index);
        run_ = run_ && extends;
        if (lookup_valid_) {
          try {
            lookup_.insert(index);
          } catch (std::bad_alloc const&) {
            reset_lookup(run_);  // rebuilt (or scanned) on the next contains
          }
        }
      }
      anchor_ = index;
      break;
    }
    case SelectMod::Range: {
      std::size_t const lo = std::min(anchor_, index);
      std::size_t hi = std::max(anchor_, index);
      if (count != 0) hi = std::min(hi, count - 1);
      indices_ = index_range(lo, hi);
      reset_lookup(true);
      break;
    }
    default:
      indices_.assign(1, index);
      anchor_ = index;
      reset_lookup(true);
      break;
  }
  notify();
}

void IndexSelection::clear() {
  indices_.clear();
  reset_lookup(true);
  notify();
}

// A copy runs: the function may replace itself, or destroy the selection.
void IndexSelection::notify() {
  if (!on_change) return;
  std::function<void()> const change = on_change;
  change();
}

bool IndexSelection::contains(std::size_t index) const {
  if (indices_.empty()) return false;
  if (run_) return index >= indices_.front() && index <= indices_.back();
  if (indices_.size() > kScanLimit) {
    if (!lookup_valid_) {
      try {
        lookup_.insert(indices_.begin(), indices_.end());
        lookup_valid_ = true;
      } catch (std::bad_alloc const&) {
        std::unordered_set<std::size_t>().swap(lookup_);  // no memory for an index: scan
      }
    }
    if (lookup_valid_) return lookup_.count(index) != 0;
  }
  return std::find(indices_.begin(), indices_.end(), index) != indices_.end();
}

}  // namespace quorvex
