// Trees far deeper than the machine stack could recurse through lay out, measure their
// baselines, place static descendants and get destroyed without recursion.
#include <gtest/gtest.h>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

constexpr int kDepth = 100000;

Size ten_by_ten(Node const&, float, MeasureMode, float, MeasureMode) { return {10, 10}; }

struct Chain {
  std::unique_ptr<Node> root = std::make_unique<Node>();
  Node* deepest = nullptr;

  explicit Chain(FlexDirection direction, PositionType position = PositionType::Relative) {
    Node* n = root.get();
    for (int i = 0; i < kDepth; ++i) {
      n->set_flex_direction(direction);
      n->set_padding(Edge::Left, 1);
      if (i > 0) n->set_position_type(position);
      n = &n->append_child(std::make_unique<Node>());
    }
    n->set_measure_function(ten_by_ten);
    deepest = n;
  }
};

TEST(FlexDeepTree, ColumnChainLaysOutWithoutRecursion) {
  Chain chain(FlexDirection::Column);
  chain.root->set_width(kDepth + 50.0f);
  calculate_layout(*chain.root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(chain.deepest->layout().left, 1);
  EXPECT_FLOAT_EQ(chain.deepest->layout().width, 50);  // each level's padding took one pixel
  EXPECT_FLOAT_EQ(chain.root->layout().height, 10);
  // A relayout after a width change reaches the bottom too.
  chain.root->set_width(kDepth + 80.0f);
  calculate_layout(*chain.root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(chain.deepest->layout().width, 80);
}

TEST(FlexDeepTree, RowChainWithBaselinesLaysOutWithoutRecursion) {
  Chain chain(FlexDirection::Row);
  chain.root->set_align_items(Align::Baseline);
  calculate_layout(*chain.root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(chain.root->layout().width, kDepth + 10.0f);
  EXPECT_FLOAT_EQ(chain.deepest->layout().height, 10);
}

TEST(FlexDeepTree, AbsoluteChildUnderStaticChainFindsItsContainingBlock) {
  Chain chain(FlexDirection::Column, PositionType::Static);
  chain.root->set_width(kDepth + 50.0f);
  chain.root->set_height(500);
  Node& abs = chain.deepest->owner()->append_child(std::make_unique<Node>());
  abs.set_position_type(PositionType::Absolute);
  abs.set_position(Edge::Top, 100);
  abs.set_width(5);
  abs.set_height(5);
  calculate_layout(*chain.root, kUndefined, kUndefined);
  // Top is measured from the root; every static level sits at top 0.
  EXPECT_FLOAT_EQ(abs.layout().top, 100);
  EXPECT_FLOAT_EQ(abs.layout().left, 1);  // no horizontal inset: its static position
}

}  // namespace
}  // namespace quorvex::flex
