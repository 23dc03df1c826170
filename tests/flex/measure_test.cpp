// Measure and baseline callbacks: the constraints leaves are measured with, text-like
// wrapping, and how often measuring happens on deep chains.
#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "css_style.hpp"
#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

// Lays out small trees whose leaves have measure or baseline callbacks, then checks both the
// resulting boxes and the constraints the callbacks received. Each text leaf's node points at a
// TextLeaf through its context; measure_text_leaf finds it there, records the call and returns the
// size of the wrapped text. Tests therefore keep the TextLeaf alive while layout runs and read its
// calls afterwards. Later tests use the same setup for call counts on deep chains, baselines,
// absolute insets and a layout started from inside a measure callback.
struct Call {
  float width;
  MeasureMode width_mode;
  float height;
  MeasureMode height_mode;
};

// A leaf holding text in a 10px monospace-like font, recording every measure call.
struct TextLeaf {
  std::string text;
  std::vector<Call> calls;
  int* counter = nullptr;
};

// Requires the node's context to be a TextLeaf. The call is recorded before the text is measured,
// and the optional counter lets many leaves add to one total.
Size measure_text_leaf(Node const& node, float width, MeasureMode wm, float height, MeasureMode hm) {
  auto* leaf = static_cast<TextLeaf*>(node.context());
  leaf->calls.push_back({width, wm, height, hm});
  if (leaf->counter) ++*leaf->counter;
  return testing::measure_ahem_text(leaf->text, width, wm);
}

// The node stores the address of leaf, so the leaf must stay where it is for as long as the tree
// is laid out.
Node& add_text(Node& parent, TextLeaf& leaf) {
  Node& n = parent.append_child(std::make_unique<Node>());
  n.set_context(&leaf);
  n.set_measure_function(measure_text_leaf);
  return n;
}

TEST(FlexMeasureCallback, ModesFollowTheContainer) {
  struct Case {
    char const* name;
    FlexDirection direction;
    Align align;
    MeasureMode width_mode;  // of the first call
    float width;
    float laid_out_width;
    // At 10px a character the text is 250px on one line. In 100px ten characters fit, which gives
    // "aaaa bbbb", "cccc dddd" and "eeeee": three lines, 30px high.
    float laid_out_height;
  } const cases[] = {
      {"column stretches the leaf", FlexDirection::Column, Align::Stretch, MeasureMode::Exactly, 100, 100, 30},
      {"column start offers at most its width", FlexDirection::Column, Align::FlexStart, MeasureMode::AtMost, 100, 100,
       30},
      {"row asks for max-content", FlexDirection::Row, Align::FlexStart, MeasureMode::Undefined, kUndefined, 250, 10},
  };
  for (Case const& c : cases) {
    Node root;
    root.set_width(100);
    root.set_flex_direction(c.direction);
    root.set_align_items(c.align);
    TextLeaf leaf{"aaaa bbbb cccc dddd eeeee"};  // 25 characters, words of 4 and 5
    Node& n = add_text(root, leaf);
    calculate_layout(root, kUndefined, kUndefined);
    ASSERT_FALSE(leaf.calls.empty()) << c.name;
    EXPECT_EQ(leaf.calls.front().width_mode, c.width_mode) << c.name;
    // With Undefined there is no width constraint to compare, so the number is checked just for
    // the other modes.
    if (c.width_mode != MeasureMode::Undefined) {
      EXPECT_FLOAT_EQ(leaf.calls.front().width, c.width) << c.name;
    }
    EXPECT_EQ(leaf.calls.front().height_mode, MeasureMode::Undefined) << c.name;
    EXPECT_EQ(leaf.calls.size(), 1u) << c.name << ": later requests are answered from the cache";
    EXPECT_FLOAT_EQ(n.layout().width, c.laid_out_width) << c.name;
    EXPECT_FLOAT_EQ(n.layout().height, c.laid_out_height) << c.name;
  }
}

TEST(FlexMeasureCallback, ShrunkRowItemIsMeasuredAgainAtItsWidth) {
  Node root;
  root.set_width(100);
  root.set_flex_direction(FlexDirection::Row);
  TextLeaf leaf{"aaaa bbbb cccc dddd eeeee"};
  Node& n = add_text(root, leaf);
  // Lets the leaf give up the 150px by which its 250px exceed the row. In the row case of the
  // table above, where no shrink is set, the leaf keeps its 250px.
  n.set_flex_shrink(1);
  calculate_layout(root, kUndefined, kUndefined);
  ASSERT_EQ(leaf.calls.size(), 2u);
  EXPECT_EQ(leaf.calls[0].width_mode, MeasureMode::Undefined);  // basis: max-content, 250
  EXPECT_EQ(leaf.calls[1].width_mode, MeasureMode::Exactly);    // shrunk to the row
  EXPECT_FLOAT_EQ(leaf.calls[1].width, 100);
  EXPECT_FLOAT_EQ(n.layout().width, 100);
  // The height has to come from the second call: the first saw one line of 10px, the second three
  // lines in 100px.
  EXPECT_FLOAT_EQ(n.layout().height, 30);
  EXPECT_FLOAT_EQ(root.layout().height, 30);
}

TEST(FlexMeasureCallback, FixedSizeLeavesAreNotMeasured) {
  Node root;
  root.set_width(100);
  TextLeaf leaf{"some text"};
  Node& n = add_text(root, leaf);
  n.set_width(40);
  n.set_height(20);
  calculate_layout(root, kUndefined, kUndefined);
  // Both dimensions are set, so there is nothing left to ask the callback.
  EXPECT_TRUE(leaf.calls.empty());
  EXPECT_FLOAT_EQ(n.layout().width, 40);
}

TEST(FlexMeasureCallback, ContentBoxIsMeasuredInsidePadding) {
  Node root;
  root.set_width(100);
  TextLeaf leaf{"aaaa bbbb"};
  Node& n = add_text(root, leaf);
  n.set_padding(Edge::Left, 10);
  n.set_padding(Edge::Right, 30);
  n.set_padding(Edge::Top, 5);
  calculate_layout(root, kUndefined, kUndefined);
  ASSERT_EQ(leaf.calls.size(), 1u);
  // 100 minus the paddings of 10 and 30. The 90px text no longer fits in 60px and breaks after its
  // first word.
  EXPECT_FLOAT_EQ(leaf.calls[0].width, 60);
  EXPECT_FLOAT_EQ(n.layout().height, 25);  // two lines in 60px, plus the top padding
}

TEST(FlexMeasureCallback, ExceptionsPropagateOutOfLayout) {
  Node root;
  root.set_width(100);
  Node& a = root.append_child(std::make_unique<Node>());
  Node& leaf = a.append_child(std::make_unique<Node>());
  leaf.set_measure_function(
      [](Node const&, float, MeasureMode, float, MeasureMode) -> Size { throw std::runtime_error("measure failed"); });
  EXPECT_THROW(calculate_layout(root, kUndefined, kUndefined), std::runtime_error);
  // Removing the callback makes the node an ordinary empty one. The same tree must then lay out
  // normally, so the interrupted run may not leave anything behind that blocks the next.
  leaf.set_measure_function(nullptr);
  EXPECT_NO_THROW(calculate_layout(root, kUndefined, kUndefined));
  EXPECT_FLOAT_EQ(a.layout().width, 100);
}

// A chain of containers, each holding a text leaf and the next container.
int measure_calls_on_chain(int depth, FlexDirection direction) {
  int calls = 0;
  // Sized once, before any node takes an element's address; growing the vector inside the loop
  // would move the leaves and leave the contexts dangling.
  std::vector<TextLeaf> leaves(static_cast<std::size_t>(depth));
  Node root;
  root.set_width(800);
  Node* container = &root;
  for (int i = 0; i < depth; ++i) {
    container->set_flex_direction(direction);
    leaves[static_cast<std::size_t>(i)].text = "word word";
    leaves[static_cast<std::size_t>(i)].counter = &calls;
    add_text(*container, leaves[static_cast<std::size_t>(i)]);
    // The new container becomes the parent for the next round, so the tree gets one level deeper
    // each time and the last container stays empty.
    container = &container->append_child(std::make_unique<Node>());
  }
  calculate_layout(root, kUndefined, kUndefined);
  return calls;
}

TEST(FlexMeasureCallback, CallsStayLinearOnDeepChains) {
  for (FlexDirection direction : {FlexDirection::Column, FlexDirection::Row}) {
    int const small = measure_calls_on_chain(500, direction);
    int const large = measure_calls_on_chain(1000, direction);
    std::cout << "[flex] measure calls on a 1000-deep chain, direction " << static_cast<int>(direction) << ": " << large
              << " (500-deep: " << small << ")\n";
    // Allows three calls per leaf on average.
    EXPECT_LE(large, 3 * 1000) << "direction " << static_cast<int>(direction);
    // Compares growth rather than size: twice the depth may cost twice the calls plus 4. If 500
    // levels took 1000 calls, 1000 levels may take 2004, while quadratic growth would come to
    // about 4000.
    EXPECT_LE(large, 2 * small + 4) << "direction " << static_cast<int>(direction);
    // Each of the 1000 leaves needs at least one call; a lower total would mean that the counter
    // missed some and the upper bounds prove nothing.
    EXPECT_GE(large, 1000);
  }
}

// Ignores the node's size, so the baseline is 30px below the top whatever the layout gives it.
float baseline_at_30(Node const&, float, float) { return 30; }

TEST(FlexBaseline, FromTheCallbackElseTheFirstChild) {
  Node root;
  root.set_flex_direction(FlexDirection::Row);
  root.set_align_items(Align::Baseline);
  Node& a = root.append_child(std::make_unique<Node>());
  a.set_width(10);
  a.set_height(50);
  a.set_baseline_function(baseline_at_30);
  Node& b = root.append_child(std::make_unique<Node>());
  b.set_width(10);
  Node& first = b.append_child(std::make_unique<Node>());
  first.set_height(20);
  first.set_margin(Edge::Top, 4);  // b's baseline: the first child's bottom, 24
  b.append_child(std::make_unique<Node>()).set_height(30);
  Node& c = root.append_child(std::make_unique<Node>());  // no baseline: its bottom edge
  c.set_width(10);
  c.set_height(15);
  calculate_layout(root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(a.layout().top, 0);
  // Items move down until their baselines meet the lowest one, a's at 30. With its own at 24, b
  // starts at 6.
  EXPECT_FLOAT_EQ(b.layout().top, 30 - 24);
  EXPECT_FLOAT_EQ(c.layout().top, 30 - 15);
  // The row must hold the item that reaches lowest. That is not the 50px a but b, which starts at
  // 6 and is 4 + 20 + 30 = 54 high, so the row is 60.
  EXPECT_FLOAT_EQ(root.layout().height, std::max(50.0f, 6 + 54.0f));
}

TEST(FlexAbsoluteLayout, InsetsPlaceInThePaddingBox) {
  Node root;
  root.set_width(100);
  root.set_height(100);
  for (Edge e : {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom}) {
    root.set_padding(e, 10);
    root.set_border(e, 5);
  }
  Node& tl = root.append_child(std::make_unique<Node>());
  tl.set_position_type(PositionType::Absolute);
  tl.set_position(Edge::Left, 0);
  tl.set_position(Edge::Top, 0);
  tl.set_width(10);
  tl.set_height(10);
  Node& stretched = root.append_child(std::make_unique<Node>());
  stretched.set_position_type(PositionType::Absolute);
  stretched.set_position(Edge::Left, 0);
  stretched.set_position(Edge::Right, 0);
  stretched.set_position(Edge::Bottom, 0);
  stretched.set_height(10);
  calculate_layout(root, kUndefined, kUndefined);
  // Insets count from the inner edge of the border, so 0 means 5. The 10px padding does not shift
  // absolute children.
  EXPECT_FLOAT_EQ(tl.layout().left, 5);
  EXPECT_FLOAT_EQ(tl.layout().top, 5);
  EXPECT_FLOAT_EQ(stretched.layout().left, 5);
  // With both side insets and no width, the box spans the space between the borders: 100 - 5 - 5.
  EXPECT_FLOAT_EQ(stretched.layout().width, 90);
  // Found from the bottom: 100 - 5 for the border - 10 for its own height.
  EXPECT_FLOAT_EQ(stretched.layout().top, 85);
}

}  // namespace
}  // namespace quorvex::flex

namespace quorvex::flex {
namespace {

// A leaf whose content is a separate tree, laid out from inside the measure callback.
Size measure_by_inner_tree(Node const& node, float width, MeasureMode mode, float, MeasureMode) {
  Node& inner = *static_cast<Node*>(node.context());
  // Runs while the outer calculate_layout is still active, so inner must be a tree of its own.
  // Exactly and AtMost are both passed on as the available width.
  calculate_layout(inner, mode == MeasureMode::Undefined ? kUndefined : width, kUndefined);
  return {inner.layout().width, inner.layout().height};
}

TEST(FlexMeasureCallback, MayLayOutAnotherTree) {
  Node inner;
  inner.set_flex_direction(FlexDirection::Row);
  inner.set_flex_wrap(Wrap::Wrap);
  for (int i = 0; i < 4; ++i) {
    Node& box = inner.append_child(std::make_unique<Node>());
    box.set_width(40);
    box.set_height(10);
  }
  Node root;
  root.set_width(100);
  root.set_align_items(Align::FlexStart);
  Node& host = root.append_child(std::make_unique<Node>());
  host.set_context(&inner);
  host.set_measure_function(measure_by_inner_tree);
  calculate_layout(root, kUndefined, kUndefined);
  EXPECT_FLOAT_EQ(host.layout().width, 100);  // two 40px boxes per line in 100px, width taken whole
  // Two boxes take 80px and a third would need 120, so the four boxes form two lines of 10px.
  EXPECT_FLOAT_EQ(host.layout().height, 20);
  // The third box opens the second line. The inner tree still holds its layout after the outer run
  // has finished.
  EXPECT_FLOAT_EQ(inner.child(2)->layout().top, 10);
}

}  // namespace
}  // namespace quorvex::flex
