/*
 * Lays out a 300 by 100 row in which a growing child takes the 200px its fixed 100px sibling
 * leaves, and is stretched to full height.
 */
#include <gtest/gtest.h>
#include "flex/flex.hpp"
using namespace quorvex::flex;
TEST(FlexSmoke, Row) {
  Node root;
  root.set_flex_direction(FlexDirection::Row);
  root.set_width(300); root.set_height(100);
  auto& a = root.append_child(std::make_unique<Node>());
  a.set_flex_grow(1);
  auto& b = root.append_child(std::make_unique<Node>());
  b.set_width(100);
  calculate_layout(root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(a.layout().width, 200);
  EXPECT_FLOAT_EQ(a.layout().height, 100);
  EXPECT_FLOAT_EQ(b.layout().left, 200);
}
