// Block-flow margin collapsing on plain child lists and style copies.
#include <gtest/gtest.h>

#include <vector>

#include "framework/layout/margin_collapse.hpp"

namespace quorvex::detail {
namespace {

using CS = ComputedStyle;

// A block tree built by adding blocks in pre-order. Blocks have content (a line of text) unless
// made with empty().
struct Tree {
  std::vector<std::vector<int>> children;
  std::vector<int32_t> parents;
  std::vector<uint8_t> runs;
  std::vector<CS> styles;

  int add(int parent, int top = 0, int bottom = 0, CS::Display display = CS::Display::Block) {
    CS s;
    s.display = display;
    s.margin_top = int16_t(top);
    s.margin_bottom = int16_t(bottom);
    styles.push_back(s);
    parents.push_back(parent);
    runs.push_back(kFlowHasContent);
    children.emplace_back();
    int const i = int(styles.size()) - 1;
    if (parent >= 0) children[size_t(parent)].push_back(i);
    return i;
  }
  // A block without content, height, padding or border of its own.
  int empty(int parent, int top = 0, int bottom = 0) {
    int const i = add(parent, top, bottom);
    runs[size_t(i)] = 0;
    return i;
  }
  CS& operator[](int i) { return styles[size_t(i)]; }
  // Per block kNoClearance or its clearance; empty when none has any.
  std::vector<int> clearance;
  void clear(int i, int px) {
    clearance.resize(styles.size(), kNoClearance);
    clearance[size_t(i)] = px;
  }
  // Collapses in a style table of the styles and reads the margins and flow ends back.
  std::vector<int16_t> ends;
  void collapse() {
    StyleTable table(styles);
    clearance.resize(clearance.empty() ? 0 : styles.size(), kNoClearance);
    collapse_block_flow_vertical_margins(ChildLists(children), parents, runs, table, nullptr, nullptr, &ends,
                                         clearance);
    for (size_t i = 0; i < styles.size(); ++i) styles[i] = table[i];
  }
  // What the engine adds of a block's margins.
  int room(int i) const { return styles[size_t(i)].margin_top + styles[size_t(i)].margin_bottom; }
};

TEST(CombineMargins, LargestPositivePlusMostNegative) {
  struct Case {
    int a, b, expected;
  };
  for (Case c : {Case{10, 20, 20},
                 {20, 10, 20},
                 {-10, 30, 20},
                 {-10, -20, -20},
                 {-10, 0, -10},
                 {0, -5, -5},
                 {30, -10, 20},
                 {0, 0, 0},
                 {40000, 0, 32767},
                 {-40000, -1, -32768}})
    EXPECT_EQ(combine_margins(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(MarginCollapse, FirstChildMarginMovesIntoItsParent) {
  Tree t;
  int const div = t.add(-1, 10);
  int const p = t.add(div, 20);
  t.collapse();
  EXPECT_EQ(t[div].margin_top, 20);
  EXPECT_EQ(t[p].margin_top, 0);
}

TEST(MarginCollapse, PaddingOrBorderKeepsMarginsApart) {
  for (int variant : {0, 1}) {
    Tree t;
    int const div = t.add(-1, 10);
    if (variant == 0) {
      t[div].padding_top = 1;
    } else {
      t[div].border_style = CS::BorderStyle::Solid;
      t[div].border_sides = kSideTop;
      t[div].border_top_width = 1;
    }
    int const p = t.add(div, 20);
    t.collapse();
    EXPECT_EQ(t[div].margin_top, 10) << variant;
    EXPECT_EQ(t[p].margin_top, 20) << variant;
  }
}

TEST(MarginCollapse, BorderWithoutAStyleDoesNotSeparate) {
  Tree t;
  int const div = t.add(-1, 10);
  t[div].border_top_width = 3;  // no border style: nothing is drawn
  t.add(div, 20);
  t.collapse();
  EXPECT_EQ(t[div].margin_top, 20);
}

TEST(MarginCollapse, FixedHeightKeepsTheBottomButNotTheTop) {
  Tree t;
  int const div = t.add(-1, 5, 5);
  t[div].height = 100;
  int const c = t.add(div, 20, 30);
  t.collapse();
  EXPECT_EQ(t[div].margin_top, 20);
  EXPECT_EQ(t[div].margin_bottom, 5);
  EXPECT_EQ(t[c].margin_bottom, 30);
}

TEST(MarginCollapse, DeepChainsCollapseUpward) {
  Tree t;
  int const a = t.add(-1, 30);
  int const b = t.add(a, 10);
  int const c = t.add(b, 50);
  t.collapse();
  EXPECT_EQ(t[a].margin_top, 50);
  EXPECT_EQ(t[b].margin_top, 0);
  EXPECT_EQ(t[c].margin_top, 0);
}

TEST(MarginCollapse, SiblingGapsBecomeTheCollapsedValue) {
  struct Case {
    int bottom, top, new_top;
  };
  for (Case k : {Case{30, 20, 0}, {20, 30, 10}, {-10, -20, -10}, {30, -10, -10}, {-10, 30, 30}}) {
    Tree t;
    int const a = t.add(-1, 0, k.bottom);
    int const b = t.add(-1, k.top, 0);
    t.collapse();
    EXPECT_EQ(t[b].margin_top, k.new_top) << k.bottom << " " << k.top;
    EXPECT_EQ(t[a].margin_bottom, k.bottom);
  }
}

TEST(MarginCollapse, InlineBlocksAndRunsBreakTheChain) {
  Tree t;
  int const parent = t.add(-1);
  t[parent].padding_top = t[parent].padding_bottom = 1;
  int const a = t.add(parent, 0, 30);
  t.add(parent, 0, 0, CS::Display::InlineBlock);
  int const b = t.add(parent, 20);
  int const run = t.add(parent, 0, 0, CS::Display::Flex);
  t.runs[size_t(run)] = kFlowInlineRun;
  int const c = t.add(parent, 20);
  t.collapse();
  EXPECT_EQ(t[a].margin_bottom, 30);
  EXPECT_EQ(t[b].margin_top, 20);
  EXPECT_EQ(t[c].margin_top, 20);
}

TEST(MarginCollapse, FlexContainersCollapseOutsideButNotInside) {
  Tree t;
  int const outer = t.add(-1, 5);
  int const flex = t.add(outer, 12, 12, CS::Display::Flex);
  int const i1 = t.add(flex, 8, 8);
  int const i2 = t.add(flex, 8, 8);
  int const after = t.add(outer, 20);
  t.collapse();
  EXPECT_EQ(t[outer].margin_top, 12);
  EXPECT_EQ(t[flex].margin_top, 0);
  EXPECT_EQ(t[i1].margin_top, 8);
  EXPECT_EQ(t[i2].margin_top, 8);
  EXPECT_EQ(t[after].margin_top, 8);  // 12 below the flex container, 20 wanted
}

// A box that clips its overflow, a float or an absolute box keeps its children's margins from its
// own, but the children still collapse with each other: 10 then 30 leaves 30 between them.
TEST(MarginCollapse, SiblingsCollapseInsideBoxesThatKeepTheirMargins) {
  struct Case {
    char const* name;
    void (*make)(CS&);
  };
  for (Case k : {Case{"overflow hidden", [](CS& s) { s.overflow = CS::Overflow::Hidden; }},
                 {"overflow auto", [](CS& s) { s.overflow = CS::Overflow::Auto; }},
                 {"float", [](CS& s) { s.float_side = CS::FloatSide::Left; }},
                 {"absolute", [](CS& s) { s.position = CS::Position::Absolute; }}}) {
    Tree t;
    int const box = t.add(-1, 5, 5);
    k.make(t[box]);
    int const a = t.add(box, 20, 10);
    int const b = t.add(box, 30, 15);
    t.collapse();
    EXPECT_EQ(t[box].margin_top, 5) << k.name;
    EXPECT_EQ(t[box].margin_bottom, 5) << k.name;
    EXPECT_EQ(t[a].margin_top, 20) << k.name;
    EXPECT_EQ(t[a].margin_bottom, 10) << k.name;
    EXPECT_EQ(t[b].margin_top, 20) << k.name;  // 10 + 20 = 30 apart
    EXPECT_EQ(t[b].margin_bottom, 15) << k.name;
  }
}

TEST(MarginCollapse, OutOfFlowBoxesKeepTheirMargins) {
  Tree t;
  int const div = t.add(-1, 10);
  int const abs = t.add(div, 40);
  t[abs].position = CS::Position::Absolute;
  t.collapse();
  EXPECT_EQ(t[div].margin_top, 10);
  EXPECT_EQ(t[abs].margin_top, 40);
}

// <div><div></div><div style="margin-top:8px"></div></div>: the empty children let the 8 px reach
// the outer box, which is empty itself, so the next box's margin collapses with it too.
TEST(MarginCollapse, MarginsCollapseThroughEmptyBlocksIntoTheirParent) {
  Tree t;
  int const outer = t.empty(-1);
  int const a = t.empty(outer);
  int const b = t.empty(outer, 8);
  int const after = t.add(-1, 5);
  t.collapse();
  EXPECT_EQ(t[outer].margin_top, 8);
  EXPECT_EQ(t[outer].margin_bottom, 0);
  EXPECT_EQ(t[a].margin_top, 0);
  EXPECT_EQ(t[b].margin_top, 0);
  EXPECT_EQ(t[after].margin_top, 0);  // 8 already stands above it
}

TEST(MarginCollapse, EmptyBlocksPassMarginsOnAtEitherEdge) {
  struct Case {
    char const* name;
    std::vector<int> kids;  // children in order: 0 an empty block, n > 0 an empty block with margin-top n,
                            // -1 a box with content
    int parent_top, parent_bottom;
  };
  for (Case const& c : {Case{"empty then margin then box", {0, 12, -1}, 12, 0},
                        Case{"box then empty margins", {-1, 9, 0}, 0, 9},
                        Case{"only empty blocks", {4, 0, 6}, 6, 0}}) {
    Tree t;
    int const parent = t.empty(-1);
    for (int k : c.kids) (k < 0 ? t.add(parent) : t.empty(parent, k));
    t.collapse();
    EXPECT_EQ(t[parent].margin_top, c.parent_top) << c.name;
    EXPECT_EQ(t[parent].margin_bottom, c.parent_bottom) << c.name;
  }
}

TEST(MarginCollapse, ANonEmptyChildStopsTheMarginsBehindIt) {
  Tree t;
  int const parent = t.empty(-1);
  t[parent].padding_bottom = 1;
  t.add(parent);
  int const late = t.add(parent, 14);
  t.collapse();
  EXPECT_EQ(t[parent].margin_top, 0);
  EXPECT_EQ(t[late].margin_top, 14);
}

// An empty block's margins (10 above, 20 below) that no later box takes keep their room inside a
// parent that does not take them itself: 20 px at the end of a float, an absolute box, an inline
// block, a box that clips, or before a line of text; the block stands below its top margin. A
// parent with a bottom padding takes them as its top margin, one with a top padding as its bottom
// margin, the block still 10 px below the padding.
TEST(MarginCollapse, MarginsNothingTakesKeepTheirRoom) {
  struct Case {
    char const* name;
    void (*make)(CS&);
    bool run_after;
    int parent_top, parent_bottom, top, inside;
  };
  for (Case k : {Case{"float", [](CS& s) { s.float_side = CS::FloatSide::Left; }, false, 0, 0, 10, 20},
                 {"absolute", [](CS& s) { s.position = CS::Position::Absolute; }, false, 0, 0, 10, 20},
                 {"inline block", [](CS& s) { s.display = CS::Display::InlineBlock; }, false, 0, 0, 10, 20},
                 {"overflow hidden", [](CS& s) { s.overflow = CS::Overflow::Hidden; }, false, 0, 0, 10, 20},
                 {"before text", [](CS& s) { s.padding_top = 1; }, true, 0, 0, 10, 20},
                 {"bottom padding", [](CS& s) { s.padding_bottom = 1; }, false, 20, 0, 0, 0},
                 {"top padding", [](CS& s) { s.padding_top = 1; }, false, 0, 20, 10, 0}}) {
    Tree t;
    int const box = t.add(-1);
    k.make(t[box]);
    int const e = t.empty(box, 10, 20);
    if (k.run_after) t.runs[size_t(t.add(box))] = kFlowInlineRun | kFlowHasContent;
    t.collapse();
    EXPECT_EQ(t[box].margin_top, k.parent_top) << k.name;
    EXPECT_EQ(t[box].margin_bottom, k.parent_bottom) << k.name;
    EXPECT_EQ(t[e].margin_top, k.top) << k.name;
    EXPECT_EQ(t.room(e), k.inside) << k.name;
  }
  // Two empty blocks: 5 then 30 above, 20 below each: 30 in all, the second 30 below the top.
  Tree t;
  int const box = t.add(-1);
  t[box].overflow = CS::Overflow::Hidden;
  int const a = t.empty(box, 5, 20);
  int const b = t.empty(box, 30, 20);
  t.collapse();
  EXPECT_EQ(t[a].margin_top, 5);
  EXPECT_EQ(t[a].margin_top + t[a].margin_bottom + t[b].margin_top, 30);
  EXPECT_EQ(t.room(a) + t.room(b), 30);
}

// Floats take no part in collapsing: the blocks around one collapse past it, a parent takes the
// margin of its first block after a float, and a block holding only floats lets margins through.
TEST(MarginCollapse, FloatsArePassedOver) {
  auto add_float = [](Tree& t, int parent) {
    int const f = t.add(parent);
    t[f].float_side = CS::FloatSide::Left;
    t[f].height = 10;
    return f;
  };
  {
    Tree t;
    int const a = t.add(-1, 0, 20);
    add_float(t, -1);
    int const b = t.add(-1, 10);
    t.collapse();
    EXPECT_EQ(t[a].margin_bottom + t[b].margin_top, 20);
  }
  {
    Tree t;
    int const parent = t.add(-1, 5);
    add_float(t, parent);
    int const child = t.add(parent, 20);
    t.collapse();
    EXPECT_EQ(t[parent].margin_top, 20);
    EXPECT_EQ(t[child].margin_top, 0);
  }
  {
    Tree t;
    int const holder = t.empty(-1, 20);
    add_float(t, holder);
    int const after = t.add(-1, 30);
    t.collapse();
    EXPECT_EQ(t[holder].margin_top + t[holder].margin_bottom + t[after].margin_top, 30);
  }
}

// A box that clips its overflow never lets margins through; one 0 px high does.
TEST(MarginCollapse, EmptyBoxesThatClipKeepTheirMarginsApart) {
  for (bool clips : {true, false}) {
    Tree t;
    t.add(-1);
    int const e = t.empty(-1, 20, 20);
    if (clips)
      t[e].overflow = CS::Overflow::Hidden;
    else
      t[e].height = 0;
    int const after = t.add(-1, 10);
    t.collapse();
    EXPECT_EQ(t.room(e) + t[after].margin_top, clips ? 40 : 20) << clips;
  }
}

// Where a float or a static place after a block starts: below the margins that adjoin its bottom
// so far, also those its parent took, but not a later block's top margin.
TEST(MarginCollapse, FlowEndsCountTheMarginsSoFar) {
  Tree t;
  int const parent = t.add(-1);
  int const a = t.add(parent, 0, 10);
  int const e = t.empty(parent, 5, 20);   // 10, 5 and 20 collapse to 20: 10 below its top
  int const last = t.add(parent, 0, 30);  // its parent takes its bottom margin
  int const lead = t.add(-1);
  int const first = t.empty(lead, 15, 25);  // joins its parent's top margin: nothing below it
  int const flex = t.add(-1, 0, 0, CS::Display::Flex);
  int const item = t.add(flex, 0, 12);
  t.collapse();
  ASSERT_EQ(t.ends.size(), t.styles.size());
  EXPECT_EQ(t.ends[size_t(a)], 10);
  EXPECT_EQ(t.ends[size_t(e)], 10);
  EXPECT_EQ(t[last].margin_bottom, 0);
  EXPECT_EQ(t.ends[size_t(last)], 30);
  EXPECT_EQ(t.ends[size_t(first)], 0);
  EXPECT_EQ(t.ends[size_t(item)], 12);
}

// A box with clearance stands that far below the end of the flow before it: its top margin
// collapses neither with its parent's nor with the margins above it, and an empty one passes its
// margins on to the next box (from where its top margin would start) but not to its parent.
TEST(MarginCollapse, ClearanceKeepsMarginsApart) {
  {  // the first child: the parent keeps its own top margin
    Tree t;
    int const parent = t.add(-1, 10);
    int const child = t.add(parent, 30);
    t.clear(child, 60);
    t.collapse();
    EXPECT_EQ(t[parent].margin_top, 10);
    EXPECT_EQ(t[child].margin_top, 60);
  }
  {  // after a sibling: its bottom margin and the empty block's keep their room above
    Tree t;
    int const a = t.add(-1, 0, 20);
    int const e = t.empty(-1, 0, 25);
    int const b = t.add(-1, 30);
    t.clear(b, 50);
    t.collapse();
    EXPECT_EQ(t[a].margin_bottom + t.room(e), 25);
    EXPECT_EQ(t[b].margin_top, 50);
  }
  {  // an empty one at the end: its margins stay inside the parent, from its top margin's edge
    Tree t;
    int const parent = t.add(-1, 0, 5);
    int const e = t.empty(parent, 10, 30);
    t.clear(e, 60);
    t.collapse();
    EXPECT_EQ(t[parent].margin_bottom, 5);
    EXPECT_EQ(t[e].margin_top, 60);
    EXPECT_EQ(t[e].margin_bottom, 20);
    EXPECT_EQ(t.ends[size_t(e)], 20);
  }
  {  // an empty one before a block: their margins collapse, and the parent holding them is not empty
    Tree t;
    int const holder = t.empty(-1, 15);
    int const e = t.empty(holder, 0, 0);
    int const next = t.add(holder, 20);
    int const after = t.add(-1, 5);
    t.clear(e, 40);
    t.collapse();
    EXPECT_EQ(t[holder].margin_top, 15);
    EXPECT_EQ(t[e].margin_top, 40);
    EXPECT_EQ(t[e].margin_bottom + t[next].margin_top, 20);
    EXPECT_EQ(t[holder].margin_bottom + t[after].margin_top, 5);
  }
}

TEST(MarginCollapse, StoredResultsAreClamped) {
  Tree t;
  int const a = t.add(-1, 30000);
  t.add(a, 32767);
  t[a].margin_top = 32767;
  t.collapse();
  EXPECT_EQ(t[a].margin_top, 32767);
}

TEST(MarginCollapse, InconsistentInputsChangeNothing) {
  Tree t;
  int const a = t.add(-1, 10);
  t.add(a, 20);
  t.parents.pop_back();
  t.collapse();
  EXPECT_EQ(t[a].margin_top, 10);
}

}  // namespace
}  // namespace quorvex::detail
