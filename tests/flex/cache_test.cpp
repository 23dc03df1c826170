// Dirty marking and the layout caches: a relayout only re-measures what changed.
#include <gtest/gtest.h>

#include <vector>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

struct Counted {
  int calls = 0;
  float width = 30;
};

Size counted_measure(Node const& node, float, MeasureMode, float, MeasureMode) {
  auto* c = static_cast<Counted*>(node.context());
  ++c->calls;
  return {c->width, 10};
}

// A root holding `groups` rows of `per_group` measured leaves.
struct Page {
  Node root;
  std::vector<Counted> counters;
  std::vector<Node*> leaves;
  std::vector<Node*> rows;

  Page(int groups, int per_group) : counters(static_cast<std::size_t>(groups * per_group)) {
    root.set_width(500);
    for (int g = 0; g < groups; ++g) {
      Node& row = root.append_child(std::make_unique<Node>());
      row.set_flex_direction(FlexDirection::Row);
      rows.push_back(&row);
      for (int i = 0; i < per_group; ++i) {
        Node& leaf = row.append_child(std::make_unique<Node>());
        leaf.set_context(&counters[leaves.size()]);
        leaf.set_measure_function(counted_measure);
        leaf.set_flex_grow(1);
        leaves.push_back(&leaf);
      }
    }
  }
  int total_calls() const {
    int n = 0;
    for (Counted const& c : counters) n += c.calls;
    return n;
  }
  void reset() {
    for (Counted& c : counters) c.calls = 0;
  }
};

TEST(FlexDirtyMarking, SettersDirtyTheNodeAndItsAncestorsOnlyOnChange) {
  Page page(2, 2);
  page.leaves[0]->set_margin(Edge::Left, 2);
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_FALSE(page.root.is_dirty());
  for (Node* leaf : page.leaves) EXPECT_FALSE(leaf->is_dirty());

  page.leaves[0]->set_flex_grow(1);  // unchanged
  page.leaves[0]->set_margin(Edge::Left, 2);
  EXPECT_FALSE(page.root.is_dirty());

  page.leaves[0]->set_margin(Edge::Left, 3);
  EXPECT_TRUE(page.leaves[0]->is_dirty());
  EXPECT_TRUE(page.rows[0]->is_dirty());
  EXPECT_TRUE(page.root.is_dirty());
  EXPECT_FALSE(page.leaves[1]->is_dirty());
  EXPECT_FALSE(page.rows[1]->is_dirty());

  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_FALSE(page.root.is_dirty());
  EXPECT_FLOAT_EQ(page.leaves[1]->layout().left, 3 + (500 - 3) / 2.0f);
}

TEST(FlexDirtyMarking, TreeEditsDirtyTheOwner) {
  Page page(2, 2);
  calculate_layout(page.root, kUndefined, kUndefined);
  std::unique_ptr<Node> removed = page.rows[1]->remove_child(0);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->owner(), nullptr);
  EXPECT_TRUE(page.rows[1]->is_dirty());
  EXPECT_TRUE(page.root.is_dirty());
  EXPECT_FALSE(page.rows[0]->is_dirty());
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(page.rows[1]->child(0)->layout().width, 500);

  page.rows[0]->insert_child(std::move(removed), 0);
  EXPECT_TRUE(page.rows[0]->is_dirty());
  EXPECT_THROW(page.rows[0]->append_child(nullptr), std::invalid_argument);
}

TEST(FlexMeasureCache, RelayoutWithoutChangesMeasuresNothing) {
  Page page(10, 10);
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_GT(page.total_calls(), 0);
  page.reset();
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_EQ(page.total_calls(), 0);
}

TEST(FlexMeasureCache, OnlyTheDirtiedLeafIsMeasuredAgain) {
  Page page(10, 10);
  calculate_layout(page.root, kUndefined, kUndefined);
  page.reset();
  page.counters[42].width = 60;
  page.leaves[42]->mark_dirty();
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_GE(page.counters[42].calls, 1);
  // Its row-mates change width and are measured again; the other rows are not touched.
  for (std::size_t i = 0; i < page.counters.size(); ++i)
    if (i / 10 != 4) {
      EXPECT_EQ(page.counters[i].calls, 0) << "leaf " << i;
    }
  // The wider content moves its row's other items.
  EXPECT_FLOAT_EQ(page.leaves[42]->layout().width, 60 + (500 - 60 - 9 * 30) / 10.0f);
}

TEST(FlexMeasureCache, RootWidthChangeMeasuresEachLeafAFewTimesAtMost) {
  Page page(10, 10);
  calculate_layout(page.root, kUndefined, kUndefined);
  page.reset();
  page.root.set_width(700);
  calculate_layout(page.root, kUndefined, kUndefined);
  for (Counted const& c : page.counters) EXPECT_LE(c.calls, 2);
  EXPECT_FLOAT_EQ(page.leaves[0]->layout().width, 70);
}

TEST(FlexMeasureCache, DisplayNoneSubtreeComesBackAfterwards) {
  Page page(2, 2);
  page.rows[1]->set_display(Display::None);
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(page.rows[1]->layout().height, 0);
  EXPECT_FLOAT_EQ(page.leaves[2]->layout().width, 0);
  page.rows[1]->set_display(Display::Flex);
  EXPECT_TRUE(page.root.is_dirty());
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(page.rows[1]->layout().top, 10);
  EXPECT_FLOAT_EQ(page.leaves[2]->layout().width, 250);
  // A change inside the subtree after it was hidden still reaches the root.
  page.rows[1]->set_display(Display::None);
  calculate_layout(page.root, kUndefined, kUndefined);
  page.leaves[2]->set_margin(Edge::Top, 1);
  EXPECT_TRUE(page.root.is_dirty());
}

// A column whose height becomes definite passes that on through the grown columns below it,
// although none of them changed: their cached layouts must not answer for the new situation.
TEST(FlexRelayout, DefinitenessReachesPercentagesThroughCachedColumns) {
  Node root;
  root.set_width(100);
  root.set_min_height(200);
  Node* n = &root;
  for (int i = 0; i < 3; ++i) {
    n = &n->append_child(std::make_unique<Node>());
    n->set_flex_grow(1);
  }
  Node& percent = n->append_child(std::make_unique<Node>());
  percent.set_height_percent(50);
  calculate_layout(root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(n->layout().height, 200);
  EXPECT_FLOAT_EQ(percent.layout().height, 0) << "grown in a column of no definite height";

  root.set_height(200);
  calculate_layout(root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(percent.layout().height, 100) << "grown in a column of definite height";
  root.set_height_auto();
  calculate_layout(root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(percent.layout().height, 0);
}

}  // namespace
}  // namespace quorvex::flex
