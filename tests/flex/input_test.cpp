// Hostile numbers from callers and callbacks give neutral results, never NaN or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

// Feeds NaN, infinite, negative and huge numbers into styles, measure and baseline callbacks and
// available sizes, and checks that the resulting boxes stay finite. Two further tests cover
// rounding to whole points and right-to-left rows. Each test builds its own tree, and some lay the
// same tree out twice to see that new arguments take effect.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Looks at this node's box alone, so callers check each child themselves.
bool finite_layout(Node const& n) {
  Layout const& l = n.layout();
  return std::isfinite(l.left) && std::isfinite(l.top) && std::isfinite(l.width) && std::isfinite(l.height);
}

TEST(FlexHostileInput, NonFiniteStyleValuesReadAsUnset) {
  Node n;
  n.set_width(kInf);
  EXPECT_TRUE(n.style().size(0).is_auto());
  n.set_margin(Edge::Left, std::nanf(""));
  EXPECT_EQ(n.style().margin(Edge::Left).unit, Unit::Undefined);
  n.set_flex_grow(-kInf);
  EXPECT_EQ(n.style().flex_grow(), 0.0f);
  // A finite value that is too large is cut to the maximum length, unlike the infinite and NaN
  // values above, which are dropped.
  n.set_padding(Edge::Top, 1e30f);
  EXPECT_EQ(n.style().padding(Edge::Top).value, Value::kMaxLength);
}

TEST(FlexHostileInput, CallbackNonsenseIsContained) {
  Node root;
  root.set_flex_direction(FlexDirection::Row);
  // Baseline alignment brings the bad baseline values into play as well as the bad sizes.
  root.set_align_items(Align::Baseline);
  for (float bad : {std::nanf(""), kInf, -5.0f}) {
    Node& leaf = root.append_child(std::make_unique<Node>());
    // The node holds only a raw pointer, so the test must free the number itself, and only after
    // the layout whose callbacks read it.
    leaf.set_context(new float(bad));
    leaf.set_measure_function([](Node const& n, float, MeasureMode, float, MeasureMode) {
      float v = *static_cast<float*>(n.context());
      return Size{v, v};
    });
    leaf.set_baseline_function([](Node const& n, float, float) { return *static_cast<float*>(n.context()); });
  }
  calculate_layout(root, 300, kUndefined);
  EXPECT_TRUE(finite_layout(root));
  float const widths[] = {0.0f, Value::kMaxLength, 0.0f};  // NaN is nothing, infinity the largest length
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    EXPECT_TRUE(finite_layout(*root.child(i))) << i;
    EXPECT_EQ(root.child(i)->layout().width, widths[i]) << i;
    delete static_cast<float*>(root.child(i)->context());
  }
}

TEST(FlexHostileInput, AvailableSizesAreSanitised) {
  Node root;
  root.append_child(std::make_unique<Node>()).set_flex_grow(1);
  // A negative width counts as zero, and an infinite height must not reach the child's box.
  calculate_layout(root, -50, kInf);
  EXPECT_EQ(root.layout().width, 0.0f);
  EXPECT_TRUE(finite_layout(*root.child(0)));
  calculate_layout(root, std::nanf(""), std::nanf(""));
  EXPECT_EQ(root.layout().width, 0.0f);
}

TEST(FlexHostileInput, HugeFlexFactorsAndSizesStayFinite) {
  Node root;
  root.set_flex_direction(FlexDirection::Row);
  root.set_width(100);
  for (int i = 0; i < 3; ++i) {
    Node& c = root.append_child(std::make_unique<Node>());
    // These values are finite, so they are not dropped as unset, but they are close to the largest
    // float: adding just two of them overflows to infinity, which could then turn into NaN.
    c.set_flex_grow(3e38f);
    c.set_flex_shrink(3e38f);
    c.set_width(3e38f);
    c.set_margin(Edge::Left, -3e38f);
  }
  calculate_layout(root, kUndefined, kUndefined);
  for (std::size_t i = 0; i < root.child_count(); ++i) EXPECT_TRUE(finite_layout(*root.child(i))) << i;
}

}  // namespace
}  // namespace quorvex::flex

namespace quorvex::flex {
namespace {

TEST(FlexConfig, PointScaleFactorSnapsEdgesNotSizes) {
  Config config;
  // With a factor of 1, edges move to whole points and widths follow from them: 33.33 and 66.67
  // become 33 and 67, so the middle box is 34 wide. Rounding each width alone would give 3 * 33 =
  // 99 and leave a gap.
  config.set_point_scale_factor(1);
  Node root(&config);
  root.set_flex_direction(FlexDirection::Row);
  root.set_width(100);
  root.set_height(10);
  for (int i = 0; i < 3; ++i) root.append_child(std::make_unique<Node>(&config)).set_flex_grow(1);
  calculate_layout(root, kUndefined, kUndefined);
  // 33.33 each: edges at 0, 33, 67, 100 so the boxes stay seamless.
  EXPECT_FLOAT_EQ(root.child(0)->layout().width, 33);
  EXPECT_FLOAT_EQ(root.child(1)->layout().left, 33);
  EXPECT_FLOAT_EQ(root.child(1)->layout().width, 34);
  EXPECT_FLOAT_EQ(root.child(2)->layout().left, 67);
  EXPECT_FLOAT_EQ(root.child(2)->layout().width, 33);

  Node plain;  // the default keeps fractions
  plain.set_flex_direction(FlexDirection::Row);
  plain.set_width(100);
  for (int i = 0; i < 3; ++i) plain.append_child(std::make_unique<Node>()).set_flex_grow(1);
  calculate_layout(plain, kUndefined, kUndefined);
  EXPECT_NEAR(plain.child(1)->layout().left, 100.0f / 3, 1e-4);
}

TEST(FlexLayoutDirection, RightToLeftSwapsRowStartAndEnd) {
  Node root;
  root.set_flex_direction(FlexDirection::Row);
  root.set_width(100);
  Node& a = root.append_child(std::make_unique<Node>());
  a.set_width(10);
  Node& b = root.append_child(std::make_unique<Node>());
  b.set_width(20);
  // Children are placed from the right edge: 100 - 10 = 90, then 90 - 20 = 70.
  calculate_layout(root, kUndefined, kUndefined, Direction::Rtl);
  EXPECT_FLOAT_EQ(a.layout().left, 90);
  EXPECT_FLOAT_EQ(b.layout().left, 70);
  // Only the direction differs from the call before, so the earlier positions must not be reused.
  calculate_layout(root, kUndefined, kUndefined, Direction::Ltr);
  EXPECT_FLOAT_EQ(a.layout().left, 0);
}

}  // namespace
}  // namespace quorvex::flex
