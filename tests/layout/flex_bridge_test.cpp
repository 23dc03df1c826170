// The flexbox bridge over hand-made layout inputs: the headless text estimates, blocked
// percentages, auto margins of full rows, fixed and absolute boxes, display none, collapsed table
// borders, grid tracks, automatic minimum sizes and the rounding of the read-back.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "../support/null_painter.hpp"
#include "framework/layout/flex_bridge.hpp"
#include "framework/layout/flex_style.hpp"
#include "framework/layout/text_breaks.hpp"
#include "layout_fixture.hpp"

namespace quorvex::detail {
namespace {

using CS = ComputedStyle;

// A list of inputs with styles that stay put while inputs are added.
class Inputs {
 public:
  int add(int parent, CS style = CS()) {
    styles_.push_back(style);
    BlockLayoutInput in;
    in.style = &styles_.back();
    in.parent = parent;
    inputs_.push_back(in);
    return int(inputs_.size()) - 1;
  }
  BlockLayoutInput& operator[](int i) { return inputs_[size_t(i)]; }
  CS& style(int i) { return styles_[size_t(i)]; }

  std::vector<Rect> layout(int width, int height = 600, CS const* root = nullptr, Painter* painter = nullptr) {
    std::vector<Rect> rects(inputs_.size());
    rectfs.assign(inputs_.size(), RectF{});
    layout_blocks_with_flex(width, height, inputs_, rects, painter, rectfs, root);
    return rects;
  }

  std::vector<RectF> rectfs;

 private:
  std::deque<CS> styles_;
  std::vector<BlockLayoutInput> inputs_;
};

CS sized(int w, int h) {
  CS s;
  s.width = w;
  s.height = h;
  return s;
}

CS flex_row() {
  CS s;
  s.display = CS::Display::Flex;
  s.flex_direction = CS::FlexDirection::Row;
  return s;
}

// ---- Text measuring without a painter ----------------------------------------------------------

flex::Size measure(std::string const& text, float width, flex::MeasureMode mode, float font_size, uint8_t nowrap = 0,
                   float indent = 0) {
  TextMeasureContext ctx;
  ctx.text = text.data();
  ctx.text_length = text.size();
  ctx.font_size = font_size;
  ctx.nowrap = nowrap;
  ctx.indent = indent;
  flex::Node node;
  node.set_context(&ctx);
  return measure_text_cb(node, width, mode, 0, flex::MeasureMode::Undefined);
}

TEST(HeadlessTextEstimate, WrapsIntoLinesOfTheOfferedWidth) {
  flex::Size const s = measure(std::string(40, 'x'), 80, flex::MeasureMode::Exactly, 10);
  EXPECT_FLOAT_EQ(s.width, 80);  // 40 x 5.2 = 208 px wide: three lines
  EXPECT_FLOAT_EQ(s.height, 39.6f);
}

TEST(HeadlessTextEstimate, NoFontSizeFallsBackToThirteenPixels) {
  flex::Size const s = measure("abcd", 1000, flex::MeasureMode::AtMost, 0);
  EXPECT_FLOAT_EQ(s.width, 4 * 6.76f);
  EXPECT_FLOAT_EQ(s.height, 17.16f);
}

TEST(HeadlessTextEstimate, NowrapAndUndefinedWidthsNeverWrap) {
  EXPECT_FLOAT_EQ(measure(std::string(40, 'x'), 80, flex::MeasureMode::Exactly, 10, 1).height, 13.2f);
  EXPECT_FLOAT_EQ(measure(std::string(40, 'x'), 80, flex::MeasureMode::Undefined, 10).height, 13.2f);
  // The indent comes off the first line's room and is added to the width.
  flex::Size const s = measure(std::string(10, 'x'), 100, flex::MeasureMode::AtMost, 10, 1, 20);
  EXPECT_FLOAT_EQ(s.width, 72);
}

TEST(TextMeasure, PainterWithoutFontMeasuresNothing) {
  TextMeasureContext ctx;
  std::string text = "abc";
  ctx.text = text.data();
  ctx.text_length = 3;
  ctx.painter = reinterpret_cast<Painter*>(&ctx);  // never called: the font is 0
  flex::Node node;
  node.set_context(&ctx);
  flex::Size const s = measure_text_cb(node, 100, flex::MeasureMode::AtMost, 0, flex::MeasureMode::Undefined);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
}

TEST(Baseline, IsTheContextsBaselineAtMostTheHeight) {
  TextMeasureContext ctx;
  ctx.baseline = 12;
  flex::Node node;
  node.set_context(&ctx);
  EXPECT_FLOAT_EQ(baseline_cb(node, 100, 30), 12);
  EXPECT_FLOAT_EQ(baseline_cb(node, 100, 8), 8);
  ctx.baseline = 0;
  EXPECT_FLOAT_EQ(baseline_cb(node, 100, 30), 30);
}

// ---- Blocks ------------------------------------------------------------------------------------

TEST(Bridge, BlocksStackAsColumnsWithMarginsAndPadding) {
  Inputs in;
  CS outer;
  outer.padding_top = outer.padding_left = 8;
  int const o = in.add(-1, outer);
  CS a = sized(-1, 20);
  a.margin_bottom = 10;
  int const c1 = in.add(o, a);
  int const c2 = in.add(o, sized(50, 30));
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(o)], (Rect{0, 0, 300, 68}));
  EXPECT_EQ(r[size_t(c1)], (Rect{8, 8, 292, 20}));
  EXPECT_EQ(r[size_t(c2)], (Rect{8, 38, 50, 30}));
}

TEST(Bridge, FullRowOfPercentagesIgnoresAutoMargins) {
  for (int pct : {2500, 2400}) {
    Inputs in;
    int const row = in.add(-1, flex_row());
    std::vector<int> items;
    for (int k = 0; k < 4; ++k) {
      CS s;
      s.width_percent = int16_t(pct);
      s.height = 10;
      s.margin_left_auto = k == 3;
      s.margin_left = 0;
      items.push_back(in.add(row, s));
    }
    auto const r = in.layout(400);
    // At 25 % the row is full and the auto margin is ignored; at 24 % it takes the free 16 px.
    EXPECT_EQ(r[size_t(items[3])].x, pct == 2500 ? 300 : 304) << pct;
  }
}

TEST(Bridge, RowBasisKeepsIntrinsicWidthOutButNotTheAutomaticMinimum) {
  for (int automatic : {0, 150}) {
    Inputs in;
    CS row = flex_row();
    row.width = 200;
    int const r0 = in.add(-1, row);
    CS item;
    item.flex_basis_percent = 50;
    item.flex_shrink = 1;
    item.height = 10;
    int const a = in.add(r0, item);
    in[a].intrinsic_width = 180;
    in[a].auto_min_width = automatic;
    auto const r = in.layout(400);
    // The basis wins over the intrinsic width; CSS keeps the content-based minimum all the same.
    EXPECT_EQ(r[size_t(a)].w, automatic ? 150 : 100);
  }
}

TEST(Bridge, PercentHeightAgainstAnAutoHeightIsIgnored) {
  Inputs in;
  int const p = in.add(-1);
  CS c;
  c.height_percent = 50;
  int const child = in.add(p, c);
  int const q = in.add(-1, sized(-1, 80));
  int const child2 = in.add(q, c);
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(child)].h, 0);
  EXPECT_EQ(r[size_t(child2)].h, 40);
}

TEST(Bridge, FixedBoxesFillTheViewportBetweenTheirInsets) {
  Inputs in;
  CS parent;
  parent.margin_left = 100;
  int const p = in.add(-1, parent);
  CS fixed;
  fixed.position = CS::Position::Fixed;
  fixed.inset_set = kSideLeft | kSideRight | kSideTop;
  fixed.inset_left = 10;
  fixed.inset_right = 10;
  fixed.height = 5;
  int const f1 = in.add(p, fixed);
  fixed.inset_percent = kSideLeft;
  fixed.inset_left = 1000;  // 10 %
  int const f2 = in.add(p, fixed);
  auto const r = in.layout(800);
  EXPECT_EQ(r[size_t(f1)], (Rect{10, 0, 780, 5}));  // not moved by the parent's 100
  EXPECT_EQ(r[size_t(f2)], (Rect{80, 0, 710, 5}));
}

TEST(Bridge, FixedBoxesAnchorToTheViewportBottomNotTheDocuments) {
  Inputs in;
  in.add(-1, sized(-1, 2000));
  CS fixed = sized(60, 25);
  fixed.position = CS::Position::Fixed;
  fixed.inset_set = kSideRight | kSideBottom;
  fixed.inset_right = 10;
  fixed.inset_bottom = 20;
  int const f = in.add(-1, fixed);
  auto const r = in.layout(800, 450);
  EXPECT_EQ(r[size_t(f)], (Rect{730, 405, 60, 25}));
}

TEST(Bridge, AbsoluteBoxesUseTheNearestPositionedAncestor) {
  Inputs in;
  CS rel = sized(400, 200);
  rel.position = CS::Position::Relative;
  rel.margin_left = 20;
  rel.padding_left = 10;
  int const r0 = in.add(-1, rel);
  CS statik;
  statik.margin_left = 60;
  statik.padding_top = 15;
  statik.inset_set = kSideLeft;  // ignored: a static box does not move by its insets
  statik.inset_left = 500;
  int const s0 = in.add(r0, statik);
  CS abs = sized(50, 40);
  abs.position = CS::Position::Absolute;
  abs.inset_set = kSideTop | kSideLeft;
  abs.inset_top = 100;
  abs.inset_left = 200;
  int const a = in.add(s0, abs);
  auto const r = in.layout(800);
  EXPECT_EQ(r[size_t(s0)].x, 90);
  EXPECT_EQ(r[size_t(a)], (Rect{220, 100, 50, 40}));
}

TEST(Bridge, DisplayNoneHasNoBox) {
  Inputs in;
  CS none = sized(100, 100);
  none.display = CS::Display::None;
  none.margin_top = 30;
  int const n = in.add(-1, none);
  int const after = in.add(-1, sized(-1, 10));
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(n)].w, 0);
  EXPECT_EQ(r[size_t(n)].h, 0);
  EXPECT_EQ(r[size_t(after)].y, 0);
}

TEST(Bridge, CollapsedTableBordersBelongToTheCells) {
  Inputs in;
  CS table;
  table.display = CS::Display::Table;
  table.border_collapse = 1;
  table.border_style = CS::BorderStyle::Solid;
  table.border_sides = kAllSides;
  table.border_top_width = table.border_left_width = 4;
  int const t = in.add(-1, table);
  CS row = table;
  row.display = CS::Display::TableRow;
  int const r0 = in.add(t, row);
  CS cell = table;
  cell.display = CS::Display::TableCell;
  cell.width = 50;
  cell.height = 10;
  int const c = in.add(r0, cell);
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(r0)].x, 0);
  // Content box 50 x 10 with the inner halves of its shared borders; the table pass gives the
  // table the outer halves.
  EXPECT_EQ(r[size_t(c)], (Rect{0, 0, 52, 12}));
}

TEST(Bridge, GridTracksLayOutARowOfColumns) {
  Inputs in;
  CS grid;
  grid.display = CS::Display::Grid;
  grid.column_gap = 10;
  grid.width = 400;
  int const g = in.add(-1, grid);
  GridTrackHints const tracks = {GridTrackHint{100, 0}, GridTrackHint{0, 100}, GridTrackHint{0, 200}};
  in[g].tracks = tracks.data();
  in[g].track_count = 3;
  std::vector<int> kids;
  for (int k = 0; k < 4; ++k) kids.push_back(in.add(g, sized(-1, 20)));
  auto const r = in.layout(800);
  EXPECT_EQ(r[size_t(kids[0])], (Rect{0, 0, 100, 20}));
  EXPECT_EQ(r[size_t(kids[1])], (Rect{110, 0, 93, 20}));  // 93.33 of the 280 px left
  EXPECT_EQ(r[size_t(kids[2])], (Rect{213, 0, 187, 20}));
  EXPECT_EQ(r[size_t(kids[3])], (Rect{0, 20, 100, 20}));
}

TEST(Bridge, AutomaticMinimumWidthKeepsRowItemsFromShrinkingBelowContent) {
  Inputs in;
  CS row = flex_row();
  row.width = 100;
  int const r0 = in.add(-1, row);
  CS item;
  item.flex_shrink = 1;
  item.flex_basis = 80;
  item.height = 10;
  item.padding_left = 5;
  int const a = in.add(r0, item);
  int const b = in.add(r0, item);
  in[a].auto_min_width = 70;  // border box, padding included
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(a)].w, 70);
  EXPECT_EQ(r[size_t(b)].w, 30);
}

TEST(Bridge, AutomaticMinimumHeightKeepsColumnItemsFromShrinkingBelowContent) {
  Inputs in;
  CS col;
  col.display = CS::Display::Flex;
  col.flex_direction = CS::FlexDirection::Column;
  col.height = 100;
  int const c0 = in.add(-1, col);
  CS item;
  item.flex_shrink = 1;
  item.height = 80;
  int const a = in.add(c0, item);
  int const b = in.add(c0, item);
  in[a].auto_min_height = 75;
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(a)].h, 75);
  EXPECT_EQ(r[size_t(b)].h, 25);
}

TEST(Bridge, ReadBackRoundsEachPositionAndAccumulatesParents) {
  Inputs in;
  CS p;
  p.margin_left = 3;
  p.width = 50;
  int const a = in.add(-1, p);
  CS c = sized(10, 10);
  c.position = CS::Position::Relative;
  c.inset_set = kSideLeft;
  c.inset_left = 0;
  int const b = in.add(a, c);
  in.style(b).inset_percent = kSideLeft;
  in.style(b).inset_left = 2100;  // 21 % of 50 = 10.5
  int const e = in.add(a, c);
  in.style(e).inset_percent = kSideLeft;
  in.style(e).inset_left = -140;  // -1.4 % of 50 = -0.7
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(b)].x, 14);
  EXPECT_FLOAT_EQ(in.rectfs[size_t(b)].x, 13.5f);
  EXPECT_EQ(r[size_t(e)].x, 2);  // -0.7 rounds to -1, as 0.7 rounds to 1
}

TEST(Bridge, ChildListedBeforeItsParentIsLaidOutAtTheTop) {
  Inputs in;
  int const a = in.add(-1, sized(50, 10));
  int const b = in.add(5, sized(30, 10));  // names an input that does not precede it
  auto const r = in.layout(300);
  EXPECT_EQ(r[size_t(a)].y, 0);
  EXPECT_EQ(r[size_t(b)].y, 10);
}

// ---- Text boxes shared between the leaves of a tree -------------------------------------------

// A painter whose text boxes depend on every argument (a 'W' is twice as wide as other bytes; the
// font id is the size) and that counts its calls.
class KeyedPainter : public test::NullPainter {
 public:
  int calls = 0;
  Size measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                        float spacing) override {
    ++calls;
    float w = 0;
    for (char ch : text) w += (ch == 'W' ? 1.0f : 0.5f) * float(font) + spacing;
    float const lines = w <= max_width ? 1.0f : std::ceil(w / std::max(max_width, 1.0f));
    float const line = (line_height > 0 ? line_height : 1.25f) * float(font);
    return {int(std::ceil(std::min(w, max_width))), int(std::ceil(line * lines))};
  }
};

// Rows (or columns) of a given width under a column, each holding one text leaf.
struct TextBoxes {
  struct Text {
    std::string bytes;
    uint32_t font = 10;
    int room = 200;  // the holding box's width
    int16_t line_height = 0;
    float letter_spacing = 0;
    bool column = false;  // the text then as wide as the box, and measured in its width
  };
  std::deque<CS> styles;
  std::deque<std::string> bytes;  // by text
  std::vector<BlockLayoutInput> inputs;

  explicit TextBoxes(std::vector<Text> const& texts) {
    styles.emplace_back();
    inputs.emplace_back().style = &styles.back();
    for (Text const& t : texts) {
      CS& box = styles.emplace_back(t.column ? CS() : flex_row());  // a row's text as wide as it measures
      box.width = t.room;
      BlockLayoutInput& b = inputs.emplace_back();
      b.style = &box;
      b.parent = 0;
      CS& leaf = styles.emplace_back();
      leaf.font_size = int16_t(t.font);
      leaf.line_height = t.line_height;
      BlockLayoutInput& in = inputs.emplace_back();
      in.style = &leaf;
      in.parent = int32_t(inputs.size()) - 2;
      in.text = bytes.emplace_back(t.bytes);
      in.font = t.font;
      in.letter_spacing = t.letter_spacing;
    }
  }
  // The size of each text leaf.
  std::vector<std::pair<int, int>> sizes(FlexLayoutTree& tree, Painter& painter) const {
    std::vector<Rect> rects(inputs.size());
    tree.layout(300, 600, inputs, rects, &painter, {}, nullptr);
    std::vector<std::pair<int, int>> out;
    for (size_t i = 2; i < rects.size(); i += 2) out.emplace_back(rects[i].w, rects[i].h);
    return out;
  }
};

// A text laid out after another that differs in one thing measures as it does alone; one that
// differs in nothing is not measured again.
TEST(SharedTextBoxes, ATextAfterAnotherMeasuresAsAlone) {
  using Text = TextBoxes::Text;
  Text const first{"iiiiii iiii"};
  struct Case {
    char const* name;
    Text second;
  };
  Case const cases[] = {
      {"other bytes, same length", {"iiiiii iiiW"}},
      {"other font", {"iiiiii iiii", 12}},
      {"other room", {"iiiiii iiii", 10, 40, 0, 0, true}},
      {"other line height", {"iiiiii iiii", 10, 200, 300}},
      {"other letter spacing", {"iiiiii iiii", 10, 200, 0, 2}},
  };
  for (Case const& c : cases) {
    KeyedPainter painter;
    FlexLayoutTree alone_tree, first_tree;
    auto const alone = TextBoxes({c.second}).sizes(alone_tree, painter)[0];
    ASSERT_NE(alone, TextBoxes({first}).sizes(first_tree, painter)[0]) << c.name << ": the case tells nothing";
    FlexLayoutTree tree;
    EXPECT_EQ(TextBoxes({first, c.second}).sizes(tree, painter)[1], alone) << c.name;
  }
  KeyedPainter one, both;
  FlexLayoutTree one_tree, both_tree;
  auto const sizes = TextBoxes({first, first}).sizes(both_tree, both);
  EXPECT_EQ(sizes[1], sizes[0]);
  TextBoxes({first}).sizes(one_tree, one);
  EXPECT_EQ(both.calls, one.calls);
}

// A kept tree given a text whose bytes changed in place (same address, same length) measures the
// new bytes, in a first text and in one that shares its box.
TEST(SharedTextBoxes, BytesChangedInPlaceAreMeasuredAgain) {
  KeyedPainter painter;
  TextBoxes texts({{"iiiiii iiii"}, {"iiiiii iiii"}});
  FlexLayoutTree tree, fresh;
  auto const before = texts.sizes(tree, painter);
  for (char& ch : texts.bytes[0])
    if (ch == 'i') ch = 'W';
  auto const after = texts.sizes(tree, painter);
  EXPECT_EQ(after, texts.sizes(fresh, painter));
  EXPECT_NE(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

// ---- The kept tree -----------------------------------------------------------------------------

// A column of two text blocks measured with a real font, laid out by a kept tree and by a fresh
// one.
struct KeptCase {
  test::MeasuringPainter painter;
  std::deque<CS> styles;
  std::vector<BlockLayoutInput> inputs;
  std::string first = std::string(20, 'i'), second = "abc";

  KeptCase() {
    CS text;
    text.font_size = 10;
    styles.push_back(CS());
    styles.push_back(text);
    styles.push_back(text);
    inputs.resize(3);
    for (size_t i = 0; i < 3; ++i) inputs[i].style = &styles[i];
    inputs[1].parent = inputs[2].parent = 0;
    refresh();
  }
  void refresh() {
    inputs[1].text = first;
    inputs[2].text = second;
    for (size_t i = 1; i < 3; ++i) inputs[i].font = (*painter).resolve_font("sans", styles[i].font_size, 400, false);
  }
  std::vector<Rect> kept(FlexLayoutTree& tree, int width) {
    std::vector<Rect> rects(inputs.size());
    tree.layout(width, 600, inputs, rects, painter.get(), {}, nullptr);
    return rects;
  }
  std::vector<Rect> fresh(int width) {
    std::vector<Rect> rects(inputs.size());
    layout_blocks_with_flex(width, 600, inputs, rects, painter.get(), {}, nullptr);
    return rects;
  }
};

TEST(KeptTree, AnswersAsAFreshTreeAfterEachChange) {
  KeptCase c;
  FlexLayoutTree tree;
  EXPECT_EQ(c.kept(tree, 100), c.fresh(100));
  EXPECT_EQ(c.kept(tree, 60), c.fresh(60));  // new width
  int const narrow = c.kept(tree, 60)[1].h;
  c.first = "ii ii ii ii ii ii ii";  // same length, other bytes: breaks where the spaces are
  c.refresh();
  EXPECT_EQ(c.kept(tree, 60), c.fresh(60));
  c.first = "WWWWW WWWWW WWWWW WW";
  c.refresh();
  std::vector<Rect> const after_text = c.kept(tree, 60);
  EXPECT_EQ(after_text, c.fresh(60));
  EXPECT_GT(after_text[1].h, narrow);  // wider letters: more lines
  int const small = after_text[2].h;
  c.styles[2].font_size = 20;  // a style change
  c.refresh();
  std::vector<Rect> const after_style = c.kept(tree, 60);
  EXPECT_EQ(after_style, c.fresh(60));
  EXPECT_GT(after_style[2].h, small);
  c.inputs.pop_back();  // another shape: the nodes are made anew
  EXPECT_EQ(c.kept(tree, 60), c.fresh(60));
}

// The kept tree remembers what it described each node from by fingerprint: a change of any one
// input field or style field that describing reads, of the node itself or of its parent, is
// seen, and the kept tree answers as a fresh one (`moves` marks changes that move a box here).
TEST(KeptTree, EveryDescribedFieldChangeIsSeen) {
  struct Change {
    char const* name;
    void (*apply)(KeptCase&);
    bool moves;
  };
  Change const changes[] = {
      {"intrinsic height", [](KeptCase& c) { c.inputs[2].intrinsic_height = 40; }, true},
      {"automatic min height", [](KeptCase& c) { c.inputs[2].auto_min_height = 45; }, false},
      {"indent", [](KeptCase& c) { c.inputs[1].indent = 25; }, true},
      {"letter spacing", [](KeptCase& c) { c.inputs[1].letter_spacing = 3; }, true},
      {"nowrap", [](KeptCase& c) { c.inputs[1].nowrap = 1; }, true},
      {"baseline", [](KeptCase& c) { c.inputs[2].baseline = 7; }, false},
      {"column cap", [](KeptCase& c) { c.inputs[2].column_cap = 20; }, false},
      {"collapsed edges", [](KeptCase& c) { c.inputs[2].collapsed_edges[0] = 6; }, false},
      {"text control", [](KeptCase& c) { c.inputs[2].text_control = 1; }, false},
      {"control's intrinsic width",
       [](KeptCase& c) {
         c.inputs[2].text_control = 1;
         c.inputs[2].intrinsic_width = 30;
       },
       true},
      {"own padding", [](KeptCase& c) { c.styles[2].padding_top = 7; }, true},
      {"own margin", [](KeptCase& c) { c.styles[2].margin_left = 9; }, true},
      {"own width", [](KeptCase& c) { c.styles[2].width = 33; }, true},
      {"parent padding", [](KeptCase& c) { c.styles[0].padding_left = 11; }, true},
      {"parent direction",
       [](KeptCase& c) {
         c.styles[0].display = CS::Display::Flex;
         c.styles[0].flex_direction = CS::FlexDirection::Row;
       },
       true},
      {"control stretched across a column",
       [](KeptCase& c) {
         c.styles[0].display = CS::Display::Flex;
         c.styles[0].flex_direction = CS::FlexDirection::Column;
         c.inputs[2].text_control = 1;
         c.inputs[2].intrinsic_width = 30;
       },
       false},
  };
  for (Change const& change : changes) {
    KeptCase c;
    c.first = "iii iii iii iii iii iii";  // two lines at the width below
    c.refresh();
    FlexLayoutTree tree;
    std::vector<Rect> const before = c.kept(tree, 40);
    change.apply(c);
    std::vector<Rect> const after = c.kept(tree, 40);
    EXPECT_EQ(after, c.fresh(40)) << change.name;
    if (change.moves) {
      EXPECT_NE(after, before) << change.name;
    }
  }
}

// Whether a percentage height resolves can turn on a box further up than the grandparent: a
// column's height decides whether its flexed item is definite, and with it two levels of
// percentages below the item. The kept tree sees the column's change as a fresh one does.
TEST(KeptTree, APercentageFollowsTheDefinitenessOfABoxFarAbove) {
  test::MeasuringPainter painter;
  std::deque<CS> styles;
  std::vector<BlockLayoutInput> inputs;
  auto add = [&](int parent, CS style) {
    styles.push_back(style);
    BlockLayoutInput in;
    in.style = &styles.back();
    in.parent = parent;
    inputs.push_back(in);
    return int(inputs.size()) - 1;
  };
  CS column;
  column.display = CS::Display::Flex;
  column.flex_direction = CS::FlexDirection::Column;
  CS flexed;
  flexed.flex_grow = 1;
  flexed.flex_basis_percent = 0;
  CS full;
  full.height_percent = 100;
  CS half;
  half.height_percent = 50;
  int const panel = add(-1, column);
  int const item = add(panel, flexed);
  int const fill = add(item, full);
  int const inner = add(fill, half);
  add(fill, sized(-1, 20));
  auto layout = [&](FlexLayoutTree* tree) {
    std::vector<Rect> rects(inputs.size());
    if (tree)
      tree->layout(300, 600, inputs, rects, painter.get(), {}, nullptr);
    else
      layout_blocks_with_flex(300, 600, inputs, rects, painter.get(), {}, nullptr);
    return rects;
  };
  FlexLayoutTree tree;
  std::vector<Rect> r = layout(&tree);
  EXPECT_EQ(r[size_t(item)].h, 20);  // a column of auto height: both percentages are auto
  EXPECT_EQ(r[size_t(inner)].h, 0);
  styles[size_t(panel)].height = 200;
  r = layout(&tree);
  EXPECT_EQ(r, layout(nullptr));
  EXPECT_EQ(r[size_t(fill)].h, 200);
  EXPECT_EQ(r[size_t(inner)].h, 100);
  styles[size_t(panel)].height = -1;
  r = layout(&tree);
  EXPECT_EQ(r, layout(nullptr));
  EXPECT_EQ(r[size_t(inner)].h, 0);
}

// A kept text leaf answers widths wider than one it took a single line in from what it learnt;
// sweeping the width across where texts wrap, up and down and out to very wide rooms, gives what
// measuring afresh gives.
TEST(KeptTree, TextsSweptAcrossTheirWrapWidthsMeasureAsFreshOnes) {
  char const* const texts[] = {"a few words that wrap", "iiiiiiiiii", "WWW W WWW", "two\nlines", "x",
                               "trailing blank ", " leading blank"};
  std::vector<int> widths;
  for (int w = 20; w <= 220; w += 7) widths.push_back(w);
  for (int w = 221; w >= 15; w -= 5) widths.push_back(w);
  for (int w : {5000, 30000, 70000, 90, 61000, 40}) widths.push_back(w);
  for (char const* text : texts) {
    KeptCase c;
    c.first = text;
    c.second = std::string(text) + " more";
    c.refresh();
    FlexLayoutTree tree;
    for (int w : widths) ASSERT_EQ(c.kept(tree, w), c.fresh(w)) << '"' << text << "\" at width " << w;
  }
}

// Pages given as outlines (depth and text per block, texts only on leaves), laid out through one
// kept tree as blocks are put in and taken out at the start, in the middle and at the end, at the
// top level and deeper, with and without fixed boxes: each layout matches a fresh tree's.
struct Outline {
  int depth;
  char const* text;
  bool fixed = false;
};

TEST(KeptTree, InsertsAndRemovesPatchTheTreeAsAFreshOneLaysOut) {
  test::MeasuringPainter painter;
  uint32_t const font = (*painter).resolve_font("sans", 12, 400, false);
  CS row = flex_row();
  row.flex_wrap = CS::FlexWrap::Wrap;
  CS text;
  text.font_size = 12;
  CS fixed;
  fixed.position = CS::Position::Fixed;
  auto lay_out = [&](std::vector<Outline> const& outline, FlexLayoutTree* tree) {
    std::vector<BlockLayoutInput> inputs(outline.size());
    std::vector<int32_t> open;  // the last input at each depth
    for (size_t i = 0; i < outline.size(); ++i) {
      Outline const& o = outline[i];
      open.resize(size_t(o.depth));
      inputs[i].parent = o.depth > 0 ? open.back() : -1;
      open.push_back(int32_t(i));
      bool const leaf = i + 1 == outline.size() || outline[i + 1].depth <= o.depth;
      inputs[i].style = o.fixed ? &fixed : leaf ? &text : (o.depth % 2 ? &row : &text);
      if (leaf) {
        inputs[i].text = o.text;
        inputs[i].font = font;
      }
    }
    std::vector<Rect> rects(inputs.size());
    if (tree)
      tree->layout(300, 400, inputs, rects, painter.get(), {}, nullptr);
    else
      layout_blocks_with_flex(300, 400, inputs, rects, painter.get(), {}, nullptr);
    return rects;
  };
  std::vector<Outline> const base = {{0, "a"},           {1, "first words"}, {1, "second"}, {2, "deep text"},
                                     {2, "more words here"}, {0, "b"},           {1, "third"},  {0, "last block"}};
  std::vector<std::vector<Outline>> pages = {base};
  auto with = [&](size_t at, std::vector<Outline> put, size_t take) {
    std::vector<Outline> page = base;
    page.erase(page.begin() + std::ptrdiff_t(at), page.begin() + std::ptrdiff_t(at + take));
    page.insert(page.begin() + std::ptrdiff_t(at), put.begin(), put.end());
    return page;
  };
  pages.push_back(with(0, {{0, "new first"}}, 0));                        // at the start, top level
  pages.push_back(with(3, {{2, "inserted deep"}, {2, "and another"}}, 0));  // in the middle, deeper
  pages.push_back(with(2, {}, 3));                                       // a subtree taken out
  pages.push_back(with(8, {{0, "new"}, {1, "new child"}}, 0));            // at the end
  pages.push_back(with(5, {{0, "fixed", true}}, 0));                     // a fixed box
  pages.push_back(with(1, {{1, "replaced"}}, 1));                        // one block for another
  pages.push_back(with(7, {}, 1));                                       // the last block out
  for (size_t from = 0; from < pages.size(); ++from)
    for (size_t to = 0; to < pages.size(); ++to) {
      FlexLayoutTree tree;
      lay_out(pages[from], &tree);
      EXPECT_EQ(lay_out(pages[to], &tree), lay_out(pages[to], nullptr)) << "page " << from << " to page " << to;
      EXPECT_EQ(lay_out(pages[from], &tree), lay_out(pages[from], nullptr)) << "page " << to << " back to " << from;
    }
}

// Trees of large pages take their nodes from chunks that dropped trees gave back: two trees alive
// at once never share one, and each lays out as a fresh tree, also after laying out again.
TEST(KeptTree, LargeTreesAliveAtOnceKeepTheirOwnNodes) {
  CS text;
  text.font_size = 10;
  CS root;
  std::vector<std::string> texts;
  for (size_t i = 0; i < 12000; ++i) texts.push_back(std::string(1 + i % 7, char('a' + i % 26)));
  // A column of 12000 texts (over 2 MiB of nodes), the i-th `stretch` times as long.
  auto page = [&](size_t stretch, std::vector<std::string>& own) {
    own.clear();
    for (std::string const& t : texts) {
      own.push_back({});
      for (size_t k = 0; k < stretch; ++k) own.back() += t + " ";
    }
    std::vector<BlockLayoutInput> inputs(texts.size() + 1);
    inputs[0].style = &root;
    for (size_t i = 1; i < inputs.size(); ++i) {
      inputs[i].parent = 0;
      inputs[i].style = &text;
      inputs[i].text = own[i - 1];
    }
    return inputs;
  };
  auto lay_out = [](std::vector<BlockLayoutInput> const& inputs, int width, FlexLayoutTree* tree) {
    std::vector<Rect> rects(inputs.size());
    if (tree)
      tree->layout(width, 600, inputs, rects, nullptr, {}, nullptr);
    else
      layout_blocks_with_flex(width, 600, inputs, rects, nullptr, {}, nullptr);
    return rects;
  };
  std::vector<std::string> texts_a, texts_b, texts_c;
  {
    FlexLayoutTree dropped;  // gives its chunks back
    lay_out(page(1, texts_a), 300, &dropped);
  }
  std::vector<BlockLayoutInput> const b = page(2, texts_b), c = page(3, texts_c);
  FlexLayoutTree tree_b, tree_c;
  EXPECT_EQ(lay_out(b, 300, &tree_b), lay_out(b, 300, nullptr));
  EXPECT_EQ(lay_out(c, 200, &tree_c), lay_out(c, 200, nullptr));
  EXPECT_EQ(lay_out(b, 120, &tree_b), lay_out(b, 120, nullptr));
  EXPECT_EQ(lay_out(c, 90, &tree_c), lay_out(c, 90, nullptr));
  EXPECT_EQ(tree_b.node_count(), b.size());
}

TEST(KeptTree, RunsOfOneTextShareTheirNode) {
  std::deque<CS> styles(3);
  styles[1].display = CS::Display::Flex;
  styles[1].flex_wrap = CS::FlexWrap::Wrap;
  styles[1].justify_content = CS::JustifyContent::Center;
  styles[2].display = CS::Display::Inline;
  std::vector<BlockLayoutInput> inputs(3);
  for (size_t i = 0; i < 3; ++i) inputs[i].style = &styles[i];
  inputs[1].parent = 0;
  inputs[1].inline_run = 1;
  inputs[2].parent = 1;
  inputs[2].in_inline_run = 1;
  std::string const text(10, 'x');
  inputs[2].text = text;
  std::vector<Rect> rects(3);
  FlexLayoutTree tree;
  tree.layout(300, 600, inputs, rects, nullptr, {}, nullptr);
  EXPECT_EQ(tree.node_count(), 2u);
  EXPECT_EQ(rects[2], rects[1]);  // the line's box; painting centres the text in it
  EXPECT_EQ(rects[1], (Rect{0, 0, 300, 21}));
}

// ---- Styles described once per layout ----------------------------------------------------------

// Three generations of boxes under one root column.
struct Generations {
  CS grand, parent, child;
  int32_t child_intrinsic_width = 0, child_intrinsic_height = 0;
};

// Lays the subtrees out in one tree: the last one's boxes, relative to its top box.
std::vector<Rect> last_generations(std::vector<Generations> const& trees) {
  CS const root_style;
  std::vector<BlockLayoutInput> inputs(1 + 3 * trees.size());
  inputs[0].style = &root_style;
  for (size_t k = 0; k < trees.size(); ++k) {
    size_t const at = 1 + 3 * k;
    CS const* styles[] = {&trees[k].grand, &trees[k].parent, &trees[k].child};
    for (size_t g = 0; g < 3; ++g) {
      inputs[at + g].style = styles[g];
      inputs[at + g].parent = g == 0 ? 0 : int32_t(at + g - 1);
    }
    inputs[at + 2].intrinsic_width = trees[k].child_intrinsic_width;
    inputs[at + 2].intrinsic_height = trees[k].child_intrinsic_height;
  }
  std::vector<Rect> rects(inputs.size());
  FlexLayoutTree tree;
  tree.layout(300, 600, inputs, rects, nullptr, {}, nullptr);
  Rect const top = rects[inputs.size() - 3];
  std::vector<Rect> out;
  for (size_t i = inputs.size() - 3; i < inputs.size(); ++i)
    out.push_back(Rect{rects[i].x - top.x, rects[i].y - top.y, rects[i].w, rects[i].h});
  return out;
}

// A subtree laid out after another whose boxes are alike but for one thing a box's description
// reads (its own input or style, its parent's or grandparent's style, its list facts) lays out as
// it does alone.
TEST(DescribedStyles, ASubtreeAfterAnotherLaysOutAsAlone) {
  struct Case {
    char const* name;
    Generations first, second;
  };
  Generations column;  // a child wider than its parent, which it overflows
  column.parent.width = 50;
  column.child = sized(80, 10);
  Generations row = column;  // the child shrinks
  row.parent = flex_row();
  row.parent.width = 50;
  Generations in_column;  // a percentage of a content-sized row
  in_column.parent = flex_row();
  in_column.child.width_percent = 5000;
  in_column.child.height = 10;
  in_column.child_intrinsic_width = 40;
  Generations in_row = in_column;  // ... within a row: the percentage is blocked
  in_row.grand = flex_row();
  Generations flow;  // a static parent offset from a positioned grandparent
  flow.grand.position = CS::Position::Relative;
  flow.parent.margin_left = 10;
  flow.child = sized(20, 10);
  Generations absolute = flow;  // its child absolute: the engine looks past the parent
  absolute.child.position = CS::Position::Absolute;
  absolute.child.inset_set = kSideLeft | kSideTop;
  absolute.child.inset_left = 5;
  absolute.child.inset_top = 5;
  Generations taller = column;
  taller.child.height = -1;
  Generations taller_input = taller;
  taller_input.child_intrinsic_height = 25;
  Generations narrower = column;
  narrower.child.width = 60;
  Case const cases[] = {{"own style", column, narrower},
                        {"own input", taller, taller_input},
                        {"parent's style", column, row},
                        {"grandparent's style", in_column, in_row},
                        {"list facts", flow, absolute}};
  for (Case const& c : cases) {
    std::vector<Rect> const alone = last_generations({c.second});
    ASSERT_NE(alone, last_generations({c.first})) << c.name << ": the case tells nothing";
    EXPECT_EQ(last_generations({c.first, c.second}), alone) << c.name;
  }
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

// ---- Kept text breaks --------------------------------------------------------------------------

// The lines of a text as a fresh TextBreaks gives them.
std::vector<flex::LinePiece> fresh_lines(TextMeasureContext const& ctx, float first_room, float room) {
  std::vector<flex::LinePiece> out;
  float line_height = 0;
  TextBreaks().lines(ctx, first_room, room, out, line_height);
  return out;
}

// A context measuring `text` in 14 px sans.
TextMeasureContext sans_14(test::MeasuringPainter& m, std::string const& text) {
  TextMeasureContext ctx;
  ctx.painter = m.get();
  ctx.font = (*m).resolve_font("sans", 14, 400, false);
  ctx.font_size = 14;
  ctx.text = text.data();
  ctx.text_length = text.size();
  return ctx;
}

bool same_pieces(std::vector<flex::LinePiece> const& a, std::vector<flex::LinePiece> const& b) {
  auto same = [](flex::LinePiece const& x, flex::LinePiece const& y) {
    return x.width == y.width && x.hang == y.hang && x.end == y.end;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// A text's kept breaks answer each pair of rooms as breaking afresh does, whatever rooms came
// before (the same ones again, other ones, none); more lines than are kept in place included.
TEST(TextBreaks, EachPairOfRoomsBreaksAsAfresh) {
  test::MeasuringPainter m;
  std::string const text = "one two three four five six seven eight nine ten eleven twelve\nthirteen";
  TextMeasureContext const ctx = sans_14(m, text);
  float const none = flex::kUndefined;
  std::pair<float, float> const rooms[] = {{300, 300},   {300, 300}, {40, 300},   {300, 300}, {0, 60},   {60, 60},
                                           {none, none}, {60, 60},   {none, 200}, {20, 20},   {300, 300}};
  TextBreaks kept;
  std::set<size_t> line_counts;
  for (auto const& [first, room] : rooms) {
    std::vector<flex::LinePiece> out;
    float line_height = 0;
    kept.lines(ctx, first, room, out, line_height);
    EXPECT_TRUE(same_pieces(out, fresh_lines(ctx, first, room))) << first << ", " << room;
    EXPECT_GT(line_height, 0);
    line_counts.insert(out.size());
  }
  EXPECT_GT(line_counts.size(), 3u);  // the rooms break the text differently
  EXPECT_GT(*line_counts.rbegin(), 4u);
}

// Once told the text or its style changed, the kept breaks measure and break it again: bytes
// changed in place (same length), another font, letter spacing, nowrap; and a text of another
// length even untold.
TEST(TextBreaks, AChangedTextOrStyleIsBrokenAfresh) {
  test::MeasuringPainter m;
  uint32_t const font = (*m).resolve_font("sans", 14, 400, false);
  struct Case {
    char const* name;
    void (*change)(TextMeasureContext&, std::string&, uint32_t big_font);
    bool told;
  };
  Case const cases[] = {
      {"bytes", [](TextMeasureContext&, std::string& t, uint32_t) { t = "ii ii ii ii iiiiiiii WWW iiii ii"; }, true},
      {"font", [](TextMeasureContext& c, std::string&, uint32_t big) { c.font = big; }, true},
      {"letter spacing", [](TextMeasureContext& c, std::string&, uint32_t) { c.letter_spacing = 3; }, true},
      {"nowrap", [](TextMeasureContext& c, std::string&, uint32_t) { c.nowrap = 1; }, true},
      {"length", [](TextMeasureContext&, std::string& t, uint32_t) { t = "WW WW WW"; }, false},
  };
  for (Case const& c : cases) {
    std::string text = "WWWW WWW WW WWWW WWW WWWWWW W WW";
    TextMeasureContext ctx;
    ctx.painter = m.get();
    ctx.font = font;
    ctx.font_size = 14;
    TextBreaks kept;
    std::vector<flex::LinePiece> before, after;
    float line_height = 0;
    ctx.text = text.data();
    ctx.text_length = text.size();
    kept.lines(ctx, 90, 120, before, line_height);
    c.change(ctx, text, (*m).resolve_font("sans", 20, 400, false));
    ctx.text = text.data();
    ctx.text_length = text.size();
    if (c.told) kept.forget();
    kept.lines(ctx, 90, 120, after, line_height);
    EXPECT_FALSE(same_pieces(after, before)) << c.name << ": the case tells nothing";
    EXPECT_TRUE(same_pieces(after, fresh_lines(ctx, 90, 120))) << c.name;
  }
}

// Two texts side by side in an inline run, the second alone or inside an inline element, join
// into one word exactly where the same two characters inside one text are one word: letters
// join; a space, a line feed or a CJK character on either side of the boundary breaks it. In a
// run that does not wrap only a space parts them.
TEST(JoinedItems, ABoundaryBreaksAsTheSameCharactersInsideOneText) {
  struct Case {
    char const* left;
    char const* right;
    bool joined;
    bool joined_nowrap;
  };
  Case const cases[] = {
      {"bo", "ld", true, true},
      {"caf\u00e9", "\u00e9t\u00e9", true, true},
      {"ab ", "cd", false, false},
      {"ab", " cd", false, false},
      {"ab\n", "cd", false, false},
      {"\u6f22", "\u5b57", false, true},
      {"ab", "\u6f22", false, true},
      {"\u6f22", "ab", false, true},
      {"\u306e", "\u4e88", false, true},
      {"\uff41", "b", false, true},
      {"a\u4e88", "\u5831b", false, true},
  };
  test::MeasuringPainter m;
  for (Case const& c : cases) {
    std::string const left = c.left, right = c.right;
    for (bool const nested : {false, true}) {
      SCOPED_TRACE(left + "|" + right + (nested ? " in an element" : ""));
      // A run (1) of the left text (2) and the right one (3), or an element (3) holding it (4).
      std::deque<CS> styles(nested ? 5 : 4);
      for (size_t k = 2; k < styles.size(); ++k) styles[k].display = CS::Display::Inline;
      std::vector<BlockLayoutInput> inputs(styles.size());
      for (size_t k = 0; k < inputs.size(); ++k) {
        inputs[k].style = &styles[k];
        inputs[k].parent = k == 0 ? -1 : k == 4 ? 3 : k == 1 ? 0 : 1;
        inputs[k].in_inline_run = k == 2 || k == 3 ? 1 : 0;
      }
      inputs[1].inline_run = 1;
      inputs[2].text = left;
      inputs[nested ? 4 : 3].text = right;
      EXPECT_EQ(joined_items(inputs)[3] != 0, c.joined);
      styles[1].white_space = CS::WhiteSpace::NoWrap;
      EXPECT_EQ(joined_items(inputs)[3] != 0, c.joined_nowrap) << "nowrap";
      // The same characters inside one text, broken at every word: a line ends between them
      // exactly when they do not join.
      std::string const both = left + right;
      TextMeasureContext const ctx = sans_14(m, both);
      std::vector<flex::LinePiece> const lines = fresh_lines(ctx, 1, 1);
      // The bytes of the left's last character and the right's first.
      size_t last_start = left.size() - 1, first_end = left.size() + 1;
      while (last_start > 0 && (uint8_t(left[last_start]) & 0xC0) == 0x80) --last_start;
      while (first_end < both.size() && (uint8_t(both[first_end]) & 0xC0) == 0x80) ++first_end;
      bool broken = false;  // a line (not the last) ends within the two characters
      for (size_t k = 0; k + 1 < lines.size(); ++k)
        broken = broken || (lines[k].end > last_start && lines[k].end <= first_end);
      EXPECT_EQ(broken, !c.joined) << "inside one text";
    }
  }
}

}  // namespace
}  // namespace quorvex::detail
