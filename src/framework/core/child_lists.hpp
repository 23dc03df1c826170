// The children of every item of a list in which each item names its parent (an index before its
// own, or negative for none): one flat array with each item's children a contiguous run of it,
// in list order. Two arrays in all, instead of one small list per item, so that filling it for a
// large list costs no allocation per item and walking it stays in order in memory.
//
// Errors: a parent at or after its child, or out of range, is not a parent (the child is listed
// nowhere). Threading: none of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvex::detail {

class ChildLists {
 public:
  ChildLists() = default;
  // From one list per item (each child's index after its parent's).
  explicit ChildLists(std::vector<std::vector<int>> const& lists) {
    offsets_.assign(lists.size() + 1, 0);
    for (size_t i = 0; i < lists.size(); ++i) {
      offsets_[i + 1] = offsets_[i] + uint32_t(lists[i].size());
      kids_.insert(kids_.end(), lists[i].begin(), lists[i].end());
    }
  }

  // Fills from the parent of every item, `parent(i)` for i in [0, count), reusing the storage.
  template <class ParentOf>
  void fill(size_t count, ParentOf&& parent) {
    // Counted two places ahead and summed, offsets_[p + 1] is where parent p's run starts; placing
    // the children moves it to where the run ends, which is where the next one starts.
    offsets_.assign(count + 2, 0);
    for (size_t i = 0; i < count; ++i)
      if (int64_t const p = parent(i); p >= 0 && size_t(p) < i) ++offsets_[size_t(p) + 2];
    for (size_t k = 1; k < offsets_.size(); ++k) offsets_[k] += offsets_[k - 1];
    kids_.resize(offsets_.back());
    for (size_t i = 0; i < count; ++i)
      if (int64_t const p = parent(i); p >= 0 && size_t(p) < i) kids_[offsets_[size_t(p) + 1]++] = int(i);
    offsets_.pop_back();
  }

  size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  std::span<int const> operator[](size_t i) const {
    return {kids_.data() + offsets_[i], kids_.data() + offsets_[i + 1]};
  }

 private:
  std::vector<uint32_t> offsets_;  // size() + 1 entries: item i's children are [offsets_[i], offsets_[i + 1])
  std::vector<int> kids_;
};

}  // namespace quorvex::detail
