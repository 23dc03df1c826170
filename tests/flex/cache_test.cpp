// Dirty marking and the layout caches: a relayout only re-measures what changed.
#include <gtest/gtest.h>

#include <algorithm>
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

// Styles handed over whole (as a caller building them on a scratch node does) carry every
// field, including those kept in side storage, and compare by value: the same style again keeps
// the node clean, a style without the field takes it away again.
TEST(FlexStyleRecord, HandedOverWholeWithEveryField) {
  struct Case {
    char const* name;
    void (*apply)(Node&);
  };
  static GridTrack const kTracks[] = {{TrackKind::Fixed, 40}, {TrackKind::Fraction, 1}};
  Case const cases[] = {
      {"padding", [](Node& n) { n.set_padding(Edge::Left, 3); }},
      {"padding percent", [](Node& n) { n.set_padding_percent(Edge::Top, 10); }},
      {"border", [](Node& n) { n.set_border(Edge::Top, 2); }},
      {"margin", [](Node& n) { n.set_margin(Edge::Right, 4); }},
      {"auto margin", [](Node& n) { n.set_margin_auto(Edge::Left); }},
      {"max width", [](Node& n) { n.set_max_width(50); }},
      {"min height", [](Node& n) { n.set_min_height(30); }},
      {"inset", [](Node& n) { n.set_position(Edge::Left, 7); }},
      {"gap", [](Node& n) { n.set_gap(Gutter::All, 5); }},
      {"grow", [](Node& n) { n.set_flex_grow(1); }},
      {"grid", [](Node& n) { n.set_grid_template_columns(kTracks, 2); }},
  };
  // A row holding `item`, which holds two measured leaves; `apply` styles the item.
  struct Tree {
    Node root;
    Node* item;
    Counted counted[2];
    Tree() {
      root.set_width(200);
      root.set_flex_direction(FlexDirection::Row);
      item = &root.append_child(std::make_unique<Node>());
      item->set_flex_direction(FlexDirection::Row);
      for (Counted& c : counted) {
        Node& leaf = item->append_child(std::make_unique<Node>());
        leaf.set_context(&c);
        leaf.set_measure_function(counted_measure);
      }
    }
    void lay_out() { calculate_layout(root, kUndefined, kUndefined); }
  };
  auto same_layout = [](Tree const& a, Tree const& b) {
    auto same = [](Layout const& x, Layout const& y) {
      return x.left == y.left && x.top == y.top && x.width == y.width && x.height == y.height;
    };
    return same(a.item->layout(), b.item->layout()) && same(a.item->child(0)->layout(), b.item->child(0)->layout()) &&
           same(a.item->child(1)->layout(), b.item->child(1)->layout());
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree, fresh, plain;
    tree.lay_out();
    plain.lay_out();
    c.apply(*fresh.item);
    fresh.lay_out();

    Node scratch;
    scratch.set_flex_direction(FlexDirection::Row);
    c.apply(scratch);
    EXPECT_FALSE(scratch.style() == tree.item->style());
    tree.item->set_style(scratch.style());
    EXPECT_TRUE(tree.item->style() == scratch.style());
    EXPECT_TRUE(tree.item->style() == fresh.item->style());
    EXPECT_TRUE(tree.root.is_dirty());
    tree.lay_out();
    EXPECT_TRUE(same_layout(tree, fresh));

    tree.item->set_style(scratch.style());
    EXPECT_FALSE(tree.item->is_dirty());

    scratch.set_style(Style{});
    scratch.set_flex_direction(FlexDirection::Row);
    tree.item->set_style(scratch.style());
    EXPECT_TRUE(tree.item->is_dirty());
    EXPECT_TRUE(tree.item->style() == plain.item->style());
    tree.lay_out();
    EXPECT_TRUE(same_layout(tree, plain));
  }
}

// A length of 0 set and a length never set are the same style, so a node given either stays clean.
TEST(FlexStyleRecord, ZeroEdgesEqualNone) {
  Node a, b;
  b.set_padding(Edge::Left, 3);
  b.set_padding(Edge::Left, 0);
  b.set_margin(Edge::Top, 0);
  b.set_border(Edge::Right, 0);
  EXPECT_TRUE(a.style() == b.style());
  calculate_layout(a, kUndefined, kUndefined);
  a.set_style(b.style());
  EXPECT_FALSE(a.is_dirty());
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

// Nested wrapping rows, each holding a measured leaf and a growing row with percentage padding:
// every row is asked for more sizes than its cache holds. Measuring each row again for every
// size its parent tries would multiply the work with the depth; the measurements a run already
// made answer instead, so the leaves are measured a few times per level.
struct WrappedRows {
  Node root;
  std::vector<Counted> counters;
  std::vector<Node*> rows;

  explicit WrappedRows(int depth) : counters(static_cast<std::size_t>(depth) + 1, Counted{.width = 80}) {
    root.set_width(300);
    Node* row = &root;
    for (int d = 0; d < depth; ++d) {
      row->set_flex_direction(FlexDirection::Row);
      row->set_flex_wrap(Wrap::Wrap);
      Node& leaf = row->append_child(std::make_unique<Node>());
      leaf.set_context(&counters[static_cast<std::size_t>(d)]);
      leaf.set_measure_function(clamped_measure);
      Node& inner = row->append_child(std::make_unique<Node>());
      inner.set_flex_grow(1);
      inner.set_padding_percent(Edge::Left, 5);
      rows.push_back(&inner);
      row = &inner;
    }
    Node& last = row->append_child(std::make_unique<Node>());
    last.set_context(&counters.back());
    last.set_measure_function(clamped_measure);
  }
  static Size clamped_measure(Node const& node, float width, MeasureMode mode, float, MeasureMode) {
    auto* c = static_cast<Counted*>(node.context());
    ++c->calls;
    return {mode == MeasureMode::Undefined ? c->width : std::min(c->width, width), 10};
  }
  int total_calls() const {
    int n = 0;
    for (Counted const& c : counters) n += c.calls;
    return n;
  }
};

TEST(FlexMeasureCache, NestedRowsAskedManySizesMeasureEachOnceASize) {
  int constexpr kDepth = 16;
  WrappedRows page(kDepth);
  calculate_layout(page.root, kUndefined, kUndefined);
  EXPECT_LE(page.total_calls(), 4 * (kDepth + 1));

  // A later run does not answer from the sizes an earlier run kept: a new root width lays out
  // as a fresh tree does.
  page.root.set_width(220);
  calculate_layout(page.root, kUndefined, kUndefined);
  WrappedRows fresh(kDepth);
  fresh.root.set_width(220);
  calculate_layout(fresh.root, kUndefined, kUndefined);
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    EXPECT_FLOAT_EQ(page.rows[i]->layout().left, fresh.rows[i]->layout().left) << "row " << i;
    EXPECT_FLOAT_EQ(page.rows[i]->layout().top, fresh.rows[i]->layout().top) << "row " << i;
    EXPECT_FLOAT_EQ(page.rows[i]->layout().width, fresh.rows[i]->layout().width) << "row " << i;
    EXPECT_FLOAT_EQ(page.rows[i]->layout().height, fresh.rows[i]->layout().height) << "row " << i;
  }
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
