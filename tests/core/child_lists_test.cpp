// Child lists filled from parent indices hold, per item, exactly the children a list per item
// would, in order; parents that do not precede their child, or lie out of range, list nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "framework/core/child_lists.hpp"

namespace quorvex::detail {
namespace {

std::vector<std::vector<int>> naive(std::vector<int32_t> const& parents) {
  std::vector<std::vector<int>> lists(parents.size());
  for (size_t i = 0; i < parents.size(); ++i)
    if (int32_t const p = parents[i]; p >= 0 && size_t(p) < i) lists[size_t(p)].push_back(int(i));
  return lists;
}

void expect_same(ChildLists const& c, std::vector<std::vector<int>> const& lists) {
  ASSERT_EQ(c.size(), lists.size());
  for (size_t i = 0; i < lists.size(); ++i)
    EXPECT_EQ(std::vector<int>(c[i].begin(), c[i].end()), lists[i]) << "item " << i;
}

TEST(ChildLists, FillMatchesOneListPerItem) {
  std::vector<std::vector<int32_t>> const cases = {
      {},
      {-1},
      {-1, 0, 0, 1, -1, 4, 4, 2},
      {-1, 5, 1, 2, -7, 0},       // a parent after its child, one before the first item
      {3, -1, 1, 1, 100, 2, 0},   // out of range and self-or-later parents
  };
  for (auto const& parents : cases) {
    ChildLists c;
    c.fill(parents.size(), [&](size_t i) { return parents[i]; });
    expect_same(c, naive(parents));
    expect_same(ChildLists(naive(parents)), naive(parents));
  }
}

TEST(ChildLists, RefillingReusesTheListsForAnotherTree) {
  std::mt19937 rng(7);
  ChildLists c;
  for (int round = 0; round < 20; ++round) {
    size_t const n = rng() % 300;
    std::vector<int32_t> parents(n);
    for (size_t i = 0; i < n; ++i) parents[i] = i == 0 ? -1 : int32_t(rng() % (i + 1)) - 1;
    c.fill(n, [&](size_t i) { return parents[i]; });
    expect_same(c, naive(parents));
  }
}

}  // namespace
}  // namespace quorvex::detail
