// Sizes across a row: an item not stretched is as tall as its content, however tall the row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

TEST(FlexCrossSize, ItemsNotStretchedAreAsTallAsTheirContent) {
  struct Case {
    char const* name;
    Align align;
    float min_height;  // of the item; NaN none
    float padding;     // of the item, each side
    std::vector<float> children;  // heights; 0 for one that grows into what is left
    float height;      // the item's, wanted
    float top;         // its offset in the 80 px row, wanted
  };
  std::vector<Case> const cases = {
      {"start", Align::FlexStart, kUndefined, 0, {140}, 140, 0},
      {"centre", Align::Center, kUndefined, 0, {140}, 140, -30},
      {"end", Align::FlexEnd, kUndefined, 0, {140}, 140, -60},
      {"padded with a min-height", Align::Center, 60, 10, {40, 0, 100}, 160, -40},
      {"shorter than the row", Align::Center, kUndefined, 0, {20}, 20, 30},
      {"stretched", Align::Stretch, kUndefined, 0, {140}, 80, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Node row;
    row.set_flex_direction(FlexDirection::Row);
    row.set_width(370);
    row.set_height(80);
    row.set_align_items(c.align);
    Node& item = row.append_child(std::make_unique<Node>());
    item.set_flex_direction(FlexDirection::Column);
    item.set_flex_shrink(0);
    if (!std::isnan(c.min_height)) item.set_min_height(c.min_height);
    for (Edge e : {Edge::Top, Edge::Bottom}) item.set_padding(e, c.padding);
    for (float h : c.children) {
      Node& child = item.append_child(std::make_unique<Node>());
      child.set_width(120);
      if (h > 0) child.set_height(h);
      else child.set_flex_grow(1);
    }
    calculate_layout(row, 800, kUndefined);
    EXPECT_EQ(row.layout().height, 80.0f);
    EXPECT_EQ(item.layout().height, c.height);
    EXPECT_EQ(item.layout().top, c.top);
  }
}

}  // namespace
}  // namespace quorvex::flex
