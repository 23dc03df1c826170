// Column grid: tracks on a row container give each in-flow child a column, its basis, its
// flex factors and its line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

// Builds small row containers with column tracks, lays them out and compares each child's box and
// column index with values worked out by hand. GridFixture makes the tree; a test changes styles
// through its root or kids first, then calls lay_out, and only then reads results. The tests of
// the setter alone use a bare Node and need no layout. Between them the cases cover sharing of
// space, line breaks, children without a column, rejected tracks and leaving grid mode.
constexpr GridTrack fixed(float v) { return {TrackKind::Fixed, v}; }
constexpr GridTrack fraction(float v) { return {TrackKind::Fraction, v}; }

// The root owns the children, and kids holds plain pointers to them in the order they were added,
// so the pointers are good only while the root keeps those children.
struct GridFixture {
  Node root;
  std::vector<Node*> kids;

  // Children get a height of 10 and no width: widths then come from the tracks, and a top of 0, 10
  // or 20 tells which line a child is on. Wrapping is on unless a test turns it off.
  GridFixture(float width, std::vector<GridTrack> tracks, int children, float column_gap = 0) {
    root.set_flex_direction(FlexDirection::Row);
    root.set_flex_wrap(Wrap::Wrap);
    root.set_width(width);
    root.set_grid_template_columns(tracks);
    if (column_gap > 0) root.set_gap(Gutter::Column, column_gap);
    for (int i = 0; i < children; ++i) {
      Node& c = root.append_child(std::make_unique<Node>());
      c.set_height(10);
      kids.push_back(&c);
    }
  }
  // The root has its own width, so no available size is passed, and its height follows from its
  // lines unless a test sets one. It may be called again after a change.
  void lay_out() { calculate_layout(root, kUndefined, kUndefined); }
};

TEST(FlexColumnGrid, FixedAndFractionTracksShareTheRow) {
  // The fractions share what the fixed track and the gaps leave. With gap 10 that is 400 - 100 - 2
  // * 10 = 280, split 1:2 into 93.33 and 186.67; without a gap it is 300, split into 100 and 200.
  struct Case {
    float gap;
    float widths[3];
  } const cases[] = {{0, {100, 100, 200}}, {10, {100, 280.0f / 3, 560.0f / 3}}};
  for (Case const& c : cases) {
    GridFixture g(400, {fixed(100), fraction(1), fraction(2)}, 3, c.gap);
    g.lay_out();
    float x = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(g.kids[i]->layout().width, c.widths[i], 0.01) << "gap " << c.gap << " child " << i;
      EXPECT_NEAR(g.kids[i]->layout().left, x, 0.01);
      // Each child starts where the one before it ended plus one gap, so with gap 10 the lefts are
      // 0, 110 and 213.33.
      x += c.widths[i] + c.gap;
    }
  }
}

TEST(FlexColumnGrid, LinesBreakAtTheTrackCount) {
  GridFixture g(200, {fraction(1), fraction(1)}, 5);
  g.root.set_flex_wrap(Wrap::NoWrap);  // the track count breaks lines even without wrapping
  g.lay_out();
  std::int64_t const columns[] = {0, 1, 0, 1, 0};
  float const tops[] = {0, 0, 10, 10, 20};
  float const widths[] = {100, 100, 100, 100, 200};  // alone on its line, a fraction takes all of it
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.kids[i]->column_index(), columns[i]) << i;
    EXPECT_FLOAT_EQ(g.kids[i]->layout().top, tops[i]) << i;
    EXPECT_FLOAT_EQ(g.kids[i]->layout().width, widths[i]) << i;
  }
  // Five children over two tracks make three lines of 10.
  EXPECT_FLOAT_EQ(g.root.layout().height, 30);
}

// Children 1 and 2 are passed over when columns are dealt out, so child 3 gets the second track:
// 200 wide, starting at 100. An index of -1 means the child has no column.
TEST(FlexColumnGrid, OutOfFlowChildrenTakeNoColumn) {
  GridFixture g(300, {fixed(100), fixed(200)}, 4);
  g.kids[1]->set_position_type(PositionType::Absolute);
  g.kids[2]->set_display(Display::None);
  g.lay_out();
  EXPECT_EQ(g.kids[0]->column_index(), 0);
  EXPECT_EQ(g.kids[1]->column_index(), -1);
  EXPECT_EQ(g.kids[2]->column_index(), -1);
  EXPECT_EQ(g.kids[3]->column_index(), 1);
  EXPECT_FLOAT_EQ(g.kids[3]->layout().left, 100);
  EXPECT_FLOAT_EQ(g.kids[3]->layout().width, 200);
}

TEST(FlexColumnGrid, FixedTrackBasisCoversPaddingAndIgnoresOwnFlex) {
  // Padding of 8 + 8 = 16 is more than the track's 10, so the first child is 16 wide. The second
  // stays at its track's 50 although it has a width of 300, a grow factor and free space beside
  // it.
  GridFixture g(400, {fixed(10), fixed(50)}, 2);
  g.kids[0]->set_padding(Edge::Left, 8);
  g.kids[0]->set_padding(Edge::Right, 8);
  g.kids[1]->set_flex_grow(5);
  g.kids[1]->set_width(300);
  g.lay_out();
  EXPECT_FLOAT_EQ(g.kids[0]->layout().width, 16);
  EXPECT_FLOAT_EQ(g.kids[1]->layout().width, 50);
}

// Fractions that add up to less than one take only that share of the line: 0.5 of 200 is 100. The
// single track also puts each child on its own line.
TEST(FlexColumnGrid, FractionsBelowOneLeavePartOfTheSpace) {
  GridFixture g(200, {fraction(0.5f)}, 2);
  g.lay_out();
  for (Node* k : g.kids) EXPECT_FLOAT_EQ(k->layout().width, 100);
  EXPECT_FLOAT_EQ(g.kids[1]->layout().top, 10);
}

TEST(FlexColumnGrid, FractionChildrenDoNotShrinkOnOverflow) {
  GridFixture g(100, {fixed(80), fixed(60), fraction(1)}, 3);
  // With wrapping on, 80 + 60 would not fit in 100 and the second child would start a new line. On
  // one line the fixed tracks keep their sizes, and the fraction gets nothing, starting at 140.
  g.root.set_flex_wrap(Wrap::NoWrap);
  g.lay_out();
  EXPECT_FLOAT_EQ(g.kids[0]->layout().width, 80);
  EXPECT_FLOAT_EQ(g.kids[1]->layout().width, 60);
  EXPECT_FLOAT_EQ(g.kids[2]->layout().width, 0);
  EXPECT_FLOAT_EQ(g.kids[2]->layout().left, 140);
}

TEST(FlexColumnGrid, OverflowClosesALineEarlyButKeepsColumns) {
  GridFixture g(250, {fixed(100), fixed(100), fixed(100)}, 4);
  g.lay_out();
  // 100 + 100 fit, the third overflows and starts line two, which still holds up to three.
  std::int64_t const columns[] = {0, 1, 2, 0};
  float const tops[] = {0, 0, 10, 10};
  // The last child has column 0 yet sits at 100, after the third child: a column gives a child its
  // size, not its position.
  float const lefts[] = {0, 100, 0, 100};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g.kids[i]->column_index(), columns[i]) << i;
    EXPECT_FLOAT_EQ(g.kids[i]->layout().top, tops[i]) << i;
    EXPECT_FLOAT_EQ(g.kids[i]->layout().left, lefts[i]) << i;
  }
}

TEST(FlexColumnGrid, ColumnDirectionIgnoresTracks) {
  GridFixture g(300, {fixed(100), fixed(100)}, 3);
  g.root.set_flex_direction(FlexDirection::Column);
  g.root.set_flex_wrap(Wrap::NoWrap);
  // The three children use 30 of the 100, and the last one grows by the remaining 70, from 10 to
  // 80.
  g.root.set_height(100);
  g.kids[2]->set_flex_grow(1);
  g.lay_out();
  for (Node* k : g.kids) {
    EXPECT_EQ(k->column_index(), -1);
    EXPECT_FLOAT_EQ(k->layout().width, 300);
  }
  EXPECT_FLOAT_EQ(g.kids[2]->layout().height, 80);  // its own flex-grow applies
  // The tracks stay stored even while the direction leaves them unused.
  EXPECT_EQ(g.root.grid_template_column_count(), 2u);
}

TEST(FlexColumnGrid, SetterFiltersHints) {
  Node n;
  // The first entry has a valid size, so only its unknown kind can get it rejected. Zero, negative
  // and NaN sizes are dropped too, and the two entries left close up to indexes 0 and 1 in their
  // order.
  GridTrack const mixed[] = {{static_cast<TrackKind>(3), 5}, fixed(0),  fixed(-5),
                             fraction(std::nanf("")),        fixed(20), fraction(2)};
  n.set_grid_template_columns(mixed);
  ASSERT_EQ(n.grid_template_column_count(), 2u);
  EXPECT_EQ(n.grid_template_column(0).kind, TrackKind::Fixed);
  EXPECT_FLOAT_EQ(n.grid_template_column(0).value, 20);
  EXPECT_EQ(n.grid_template_column(1).kind, TrackKind::Fraction);
  GridTrack const past_end = n.grid_template_column(2);
  EXPECT_EQ(past_end.kind, TrackKind::None);
  EXPECT_EQ(past_end.value, 0.0f);

  GridTrack const invalid[] = {fixed(0), {static_cast<TrackKind>(3), 1}};
  n.set_grid_template_columns(invalid);
  EXPECT_EQ(n.grid_template_column_count(), 0u);
  // A null pointer counts as no tracks, whatever count comes with it.
  n.set_grid_template_columns(nullptr, 4);
  EXPECT_EQ(n.grid_template_column_count(), 0u);
}

TEST(FlexColumnGrid, OnlyTheFirstSixteenHintsAreRead) {
  // The limit applies to hints read, not to hints accepted, so the rejected ones use it up.
  std::vector<GridTrack> hints(20, fixed(0));  // sixteen rejected hints, then four good ones
  for (int i = 16; i < 20; ++i) hints[i] = fixed(10);
  Node n;
  n.set_grid_template_columns(hints);
  EXPECT_EQ(n.grid_template_column_count(), 0u);
  std::vector<GridTrack> many(20, fraction(1));
  n.set_grid_template_columns(many);
  EXPECT_EQ(n.grid_template_column_count(), 16u);
}

TEST(FlexColumnGrid, SameTracksDoNotDirty) {
  GridFixture g(300, {fixed(100), fraction(1)}, 2);
  g.lay_out();
  // If layout left the root dirty, the next check would say nothing about the setter.
  ASSERT_FALSE(g.root.is_dirty());
  GridTrack const same[] = {fixed(100), fraction(1)};
  // A separate array with equal contents shows that tracks are compared by value.
  g.root.set_grid_template_columns(same);
  EXPECT_FALSE(g.root.is_dirty());
  GridTrack const other[] = {fixed(100), fraction(2)};
  g.root.set_grid_template_columns(other);
  EXPECT_TRUE(g.root.is_dirty());
}

TEST(FlexColumnGrid, ClearingTracksLeavesGridMode) {
  GridFixture g(300, {fixed(100), fixed(100)}, 3);
  g.lay_out();
  // The third child on a second line shows that the two tracks were in force before they are
  // cleared.
  EXPECT_FLOAT_EQ(g.kids[2]->layout().top, 10);
  g.root.set_grid_template_columns(nullptr, 0);
  g.kids[0]->set_width(50);
  g.lay_out();
  EXPECT_EQ(g.kids[0]->column_index(), -1);
  EXPECT_FLOAT_EQ(g.kids[2]->layout().top, 0);  // one line again: the children are 50, 0, 0 wide
}

}  // namespace
}  // namespace quorvex::flex

namespace quorvex::flex {
namespace {

TEST(FlexColumnGrid, ChildrenOfBoxlessNodesTakeColumnsToo) {
  GridFixture g(300, {fixed(100), fraction(1)}, 1);
  // The group makes no box of its own, so its child counts as the root's second item and takes the
  // fraction: 300 - 100 = 200.
  Node& group = g.root.append_child(std::make_unique<Node>());
  group.set_display(Display::Contents);
  Node& inner = group.append_child(std::make_unique<Node>());
  inner.set_height(10);
  g.lay_out();
  EXPECT_EQ(inner.column_index(), 1);
  EXPECT_FLOAT_EQ(inner.layout().left, 100);
  EXPECT_FLOAT_EQ(inner.layout().width, 200);
  EXPECT_FLOAT_EQ(group.layout().width, 0);
}

}  // namespace
}  // namespace quorvex::flex
