// Block measurement on hand-built block lists: baselines, image and text-control intrinsic sizes,
// text inputs and indents, automatic minimum widths and heights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_list.hpp"
#include "framework/layout/block_measure.hpp"
#include "framework/layout/flex_bridge.hpp"

namespace quorvex::detail {
namespace {

using test::BlockBuilder;
using test::FixedPainter;
using test::ShrunkColumn;
using test::add_shrunk_column;
using CS = ComputedStyle;

BlockChildren children_of(BlockList const& blocks) {
  BlockChildren c;
  c.fill(blocks.size(), [&blocks](size_t i) { return blocks[i].parent; });
  return c;
}

BlockFacts facts_of(BlockList const& blocks) {
  BlockFacts f;
  f.fill(blocks);
  return f;
}

std::vector<ComputedStyle> copies(BlockBuilder& b) {
  std::vector<ComputedStyle> s;
  for (Block const& block : b.doc.model.blocks) s.push_back(b.doc.styles.style_store.computed(block.element));
  return s;
}

// The inputs view the styles and the facts' text copies: all three are kept together.
struct Measured {
  StyleTable styles;
  BlockFacts facts;
  std::vector<BlockLayoutInput> inputs;
};

Measured measure(BlockBuilder& b, Painter* painter) {
  Measured m;
  m.styles = StyleTable(copies(b));
  BlockChildren const children = children_of(b.doc.model.blocks);
  PassMeasurer measurer(painter, b.doc.styles.style_store);
  std::vector<float> baselines;
  m.facts.fill(b.doc.model.blocks);
  if (painter) measure_baselines(m.facts, b.doc.styles.style_store, children, measurer, baselines);
  MeasureScratch scratch;
  build_layout_inputs(b.doc.model.blocks, m.facts, children, m.styles, baselines, measurer, nullptr, m.inputs,
                      scratch);
  assign_automatic_min_widths(m.facts, children, m.styles, m.inputs, scratch);
  return m;
}

// ---- Baselines ---------------------------------------------------------------------------------

TEST(Baselines, TextSitsAtItsAscentInItsLine) {
  FixedPainter painter;
  BlockBuilder b;
  int const normal = b.text(-1, "abc");
  CS double_line;
  double_line.line_height = 200;  // 2 x 16 px = 32 px lines
  double_line.padding_top = 3;
  int const tall = b.text(-1, "abc", double_line);
  PassMeasurer measurer(&painter, b.doc.styles.style_store);
  std::vector<float> out;
  measure_baselines(facts_of(b.doc.model.blocks), b.doc.styles.style_store, children_of(b.doc.model.blocks), measurer,
                    out);
  // A normal line height is the font's own (16): the baseline is at the ascent.
  EXPECT_FLOAT_EQ(out[size_t(normal)], 12.0f);
  EXPECT_FLOAT_EQ(out[size_t(tall)], (32.0f - 16.0f) * 0.5f + 3.0f + 12.0f);
}

TEST(Baselines, InlineBlocksTakeTheirLastChildWithABaseline) {
  FixedPainter painter;
  BlockBuilder b;
  CS ib;
  ib.display = CS::Display::InlineBlock;
  ib.padding_top = 5;
  int const box = b.add(-1, ib);
  CS lh;
  lh.line_height = -10;  // 10 px lines: baseline (10 - 16) / 2 + 12 = 9
  b.text(box, "a", lh);
  b.add(box);  // last child: no baseline
  PassMeasurer measurer(&painter, b.doc.styles.style_store);
  std::vector<float> out;
  measure_baselines(facts_of(b.doc.model.blocks), b.doc.styles.style_store, children_of(b.doc.model.blocks), measurer,
                    out);
  EXPECT_FLOAT_EQ(out[size_t(box)], 5.0f + 9.0f);
}

TEST(Baselines, RunsTakeTheirDeepestChildAndPlainBlocksNone) {
  FixedPainter painter;
  BlockBuilder b;
  int const div = b.add(-1);
  int const run = b.run(div);
  b.text(run, "a");
  CS big;
  big.line_height = 300;  // 48 px lines: baseline 28
  b.text(run, "b", big);
  PassMeasurer measurer(&painter, b.doc.styles.style_store);
  std::vector<float> out;
  measure_baselines(facts_of(b.doc.model.blocks), b.doc.styles.style_store, children_of(b.doc.model.blocks), measurer,
                    out);
  EXPECT_FLOAT_EQ(out[size_t(run)], 28.0f);
  EXPECT_FLOAT_EQ(out[size_t(div)], 0.0f);
}

// ---- Intrinsic sizes ---------------------------------------------------------------------------

TEST(Inputs, ImagesScaleToTheGivenSide) {
  struct Case {
    int width, height, iw, ih;
  };
  for (Case c : {Case{-1, -1, 200, 100}, {-1, 50, 100, 0}, {80, -1, 0, 40}, {80, 50, 0, 0}}) {
    FixedPainter painter;
    BlockBuilder b;
    CS s;
    s.width = c.width;
    s.height = c.height;
    int const img = b.add(-1, s, "img");
    b[img].edit_control().src = "a.png";
    Measured const m = measure(b, &painter);
    EXPECT_EQ(m.inputs[size_t(img)].intrinsic_width, c.iw) << c.width << " " << c.height;
    EXPECT_EQ(m.inputs[size_t(img)].intrinsic_height, c.ih) << c.width << " " << c.height;
  }
  BlockBuilder headless;
  int const img = headless.add(-1, CS(), "img");
  headless[img].edit_control().src = "a.png";
  EXPECT_EQ(measure(headless, nullptr).inputs[size_t(img)].intrinsic_width, 0);
}

void add_textarea(BlockBuilder& b, CS s) {
  s.padding_top = s.padding_right = s.padding_bottom = s.padding_left = 4;
  int const t = b.add(-1, s, "textarea");
  b[t].accepts_text = true;
  b[t].edit_control().rows = 3;
  b[t].edit_control().cols = 10;
  b[t].text = "some text";
}

// A textarea's columns and rows are its content box; its sizes are given in its own box sizing
// (padding 4 on every side: 8 px more for a border box, none for a content box, whose padding the
// engine adds).
TEST(Inputs, TextAreasFromRowsAndColumns) {
  for (bool border_box : {false, true}) {
    FixedPainter painter;
    painter.line_height = 18.2f;
    CS s;
    s.border_box = border_box;
    BlockBuilder b;
    add_textarea(b, s);
    BlockLayoutInput const in = measure(b, &painter).inputs[0];
    int const edges = border_box ? 8 : 0;
    EXPECT_EQ(in.intrinsic_width, 10 * 8 + edges) << border_box;
    EXPECT_EQ(in.intrinsic_height, 3 * 19 + edges) << border_box;
    EXPECT_TRUE(in.text.empty());  // never measured as text
  }
}

TEST(Inputs, TextAreasHeadlessKeepTheirHeightWhateverTheStyle) {
  for (bool border_box : {false, true}) {
    CS s;
    s.height = 300;
    s.border_box = border_box;
    BlockBuilder b;
    add_textarea(b, s);
    BlockLayoutInput const in = measure(b, nullptr).inputs[0];
    int const edges = border_box ? 8 : 0;
    EXPECT_EQ(in.intrinsic_width, 10 * 8 + edges) << border_box;
    EXPECT_EQ(in.intrinsic_height, 16 * 3 + edges) << border_box;
  }
}

// A text input is twenty characters wide whatever its value, empty or long: twenty zero digits of
// a font that gives no average advance, else twenty averages with the glyph box in place of one
// (an average half a pixel or more past a whole one rounded). The width is in the box's sizing;
// its automatic minimum in a row is the border box.
TEST(Inputs, TextControlsOtherThanChecksGetTwentyCharacters) {
  struct Case {
    char const* what;
    char const* type;
    char const* value;
    bool border_box;
    float avg, max;  // per px of font size; 0 = the font gives none
    int font_size;
    int width;  // the intrinsic width; 0 = none
  };
  Case const cases[] = {
      {"a value", "text", "value", false, 0, 0, 16, 20 * 8},
      {"empty", "text", "", false, 0, 0, 16, 20 * 8},
      {"a long value", "text", "a value of more than twenty characters", false, 0, 0, 16, 20 * 8},
      {"a long word", "text", "a-value-of-more-than-twenty-characters-that-never-breaks", false, 0, 0, 16, 20 * 8},
      {"border box", "text", "", true, 0, 0, 16, 20 * 8 + 6},
      {"password", "password", "", false, 0, 0, 16, 20 * 8},
      {"checkbox", "checkbox", "", false, 0, 0, 16, 0},
      {"radio", "radio", "x", false, 0, 0, 16, 0},
      // 9.07 stays as it is: ceil(20 * 9.07 + 47 - 9.07).
      {"an average below the half", "text", "", false, 0.567f, 2.936f, 16, 220},
      // 5.67 counts as 6: 20 * 6 + 29 - 6.
      {"an average past the half", "text", "", false, 0.567f, 2.936f, 10, 143},
      {"an average of a whole pixel", "text", "", true, 1, 1, 10, 200 + 6},
  };
  for (Case const& c : cases) {
    FixedPainter painter;
    painter.avg_char = c.avg;
    painter.max_char = c.max;
    BlockBuilder b;
    CS row;
    row.display = CS::Display::Flex;
    int const bar = b.add(-1, row);
    CS s;
    s.padding_left = s.padding_right = 3;
    s.border_box = c.border_box;
    s.font_size = uint16_t(c.font_size);
    int const input = b.add(bar, s, "input");
    b[input].accepts_text = true;
    b[input].edit_control().type = c.type;
    b[input].text = c.value;
    Measured const m = measure(b, &painter);
    BlockLayoutInput const& in = m.inputs[size_t(input)];
    EXPECT_EQ(in.intrinsic_width, c.width) << c.what;
    int const border_width = c.width > 0 ? c.width + (c.border_box ? 0 : 6) : 0;
    EXPECT_EQ(in.auto_min_width, border_width) << c.what;
  }
}

// An empty text input has no text to make its line: it is a line of its font tall (in its box
// sizing) unless it has a height; one with a value takes its text's line.
TEST(Inputs, AnEmptyTextInputIsALineTall) {
  struct Case {
    char const* what;
    char const* value;
    bool border_box;
    int height;  // -1 auto
    int intrinsic_height;
  };
  Case const cases[] = {
      {"empty", "", false, -1, 16},
      {"empty, border box", "", true, -1, 16 + 4},
      {"empty with a height", "", false, 30, 0},
      {"a value", "x", false, -1, 0},
  };
  for (Case const& c : cases) {
    FixedPainter painter;
    BlockBuilder b;
    CS s;
    s.padding_top = s.padding_bottom = 2;
    s.border_box = c.border_box;
    s.height = c.height;
    int const input = b.add(-1, s, "input");
    b[input].accepts_text = true;
    b[input].text = c.value;
    Measured const m = measure(b, &painter);
    EXPECT_EQ(m.inputs[size_t(input)].intrinsic_height, c.intrinsic_height) << c.what;
  }
}

// A run indents its first line itself: its inline text, first or not, is not indented again. A
// block container's own text starts its first line, in a run or not.
TEST(Inputs, OnlyABlockContainersOwnTextIsIndented) {
  BlockBuilder b;
  int const run = b.run(b.add(-1));
  CS inline_text;
  inline_text.display = CS::Display::Inline;
  inline_text.text_indent = 20;
  CS inline_block = inline_text;
  inline_block.display = CS::Display::InlineBlock;
  CS block = inline_text;
  block.display = CS::Display::Block;
  int const first = b.text(run, "a", inline_text);
  int const second = b.text(run, "b", inline_text);
  int const atomic = b.text(run, "c", inline_block);
  int const own = b.text(-1, "d", block);
  Measured const m = measure(b, nullptr);
  EXPECT_FLOAT_EQ(m.inputs[size_t(first)].indent, 0);
  EXPECT_FLOAT_EQ(m.inputs[size_t(second)].indent, 0);
  EXPECT_EQ(m.inputs[size_t(second)].in_inline_run, 1);
  EXPECT_FLOAT_EQ(m.inputs[size_t(atomic)].indent, 20);
  EXPECT_FLOAT_EQ(m.inputs[size_t(own)].indent, 20);
}

TEST(Inputs, TextTakesFontSpacingAndWrapping) {
  FixedPainter painter;
  BlockBuilder b;
  CS s;
  s.font_size = 20;
  s.letter_spacing = 150;
  s.white_space = CS::WhiteSpace::NoWrap;
  int const t = b.text(-1, "abc", s);
  Measured const m = measure(b, &painter);
  BlockLayoutInput const& in = m.inputs[size_t(t)];
  EXPECT_EQ(in.font, 20u);
  EXPECT_EQ(in.text, "abc");
  EXPECT_FLOAT_EQ(in.letter_spacing, 1.5f);
  EXPECT_EQ(in.nowrap, 1);
}

// Inputs view the facts' copies of their short texts: read back in order, every copy keeps its
// bytes and address while more are added (past the end of a chunk, past several; texts that
// just fit a chunk's end, and lengths up to the limit), long texts are only marked, and after a
// clear the chunks are filled again from the start.
TEST(Inputs, TextCopiesReadBackInOrderAndKeepTheirAddressesUntilCleared) {
  TextCopies copies;
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) {
    texts.push_back("t" + std::to_string(i) + std::string(size_t(i % 64), 'x'));
    if (i % 997 == 0) texts.push_back(std::string(TextCopies::kMaxText + 1 + size_t(i % 3), 'L'));
  }
  for (std::string const& t : texts) copies.add(t);
  std::vector<std::string_view> views;
  TextCopies::Reader reader(copies);
  for (std::string const& t : texts) {
    std::string_view v;
    bool const copied = reader.next(v);
    ASSERT_EQ(copied, t.size() <= TextCopies::kMaxText) << views.size();
    views.push_back(copied ? v : std::string_view(t));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(views[i], texts[i]) << i;
    if (texts[i].size() <= TextCopies::kMaxText) {
      ASSERT_NE(views[i].data(), texts[i].data()) << i;
    }
  }
  copies.clear();
  copies.add("again");
  std::string_view again;
  ASSERT_TRUE(TextCopies::Reader(copies).next(again));
  EXPECT_EQ(again, "again");
  EXPECT_EQ(again.data(), views[0].data());
}

// ---- Automatic minimum widths ------------------------------------------------------------------

CS row_flex() {
  CS s;
  s.display = CS::Display::Flex;
  return s;
}

TEST(AutomaticMinWidth, TextItemsKeepTheirLongestWord) {
  for (bool with_painter : {true, false}) {
    FixedPainter painter;
    BlockBuilder b;
    int const row = b.add(-1, row_flex());
    CS s;
    s.padding_left = 2;
    int const t = b.text(row, "ab abcdef abc", s);
    Measured const m = measure(b, with_painter ? &painter : nullptr);
    // Six characters of 8 px, or of the 0.52 estimate (int(16 x 6 x 0.52) = 49) headless.
    EXPECT_EQ(m.inputs[size_t(t)].auto_min_width, (with_painter ? 48 : 49) + 2) << with_painter;
  }
}

TEST(AutomaticMinWidth, BoxesWithoutTextTakeTheirContent) {
  FixedPainter painter;
  BlockBuilder b;
  int const row = b.add(-1, row_flex());
  CS item;
  item.padding_left = item.padding_right = 5;
  int const box = b.add(row, item);
  CS fixed;
  fixed.width = 120;
  fixed.margin_left = 10;
  b.add(box, fixed);
  CS inner_row = row_flex();
  inner_row.column_gap = 4;
  int const pair = b.add(box, inner_row);
  b.add(pair, fixed);
  b.add(pair, fixed);
  Measured const m = measure(b, &painter);
  // The widest child: the inner row of two 130 px boxes and a gap, inside 10 px of padding.
  EXPECT_EQ(m.inputs[size_t(box)].auto_min_width, 130 + 4 + 130 + 10);
}

// A child's margins take room in its parent's min-content width, also when the child is empty.
TEST(AutomaticMinWidth, ChildMarginsCountEvenAroundNothing) {
  struct Case {
    int margin_left, margin_right, width;  // the child's; width -1 for auto (empty)
    int want;
  };
  for (Case const c : {Case{5, 5, -1, 10}, Case{0, 7, -1, 7}, Case{5, 5, 20, 30}, Case{-5, 0, 20, 15}}) {
    SCOPED_TRACE(std::to_string(c.margin_left) + "," + std::to_string(c.margin_right) + "," + std::to_string(c.width));
    FixedPainter painter;
    BlockBuilder b;
    int const row = b.add(-1, row_flex());
    int const box = b.add(row, CS{});
    CS child;
    child.margin_left = int16_t(c.margin_left);
    child.margin_right = int16_t(c.margin_right);
    child.width = c.width;
    b.add(box, child);
    Measured const m = measure(b, &painter);
    EXPECT_EQ(m.inputs[size_t(box)].auto_min_width, c.want);
  }
}

TEST(AutomaticMinWidth, ContainersTakeTheirLeavesWidths) {
  // A leaf's width is settled while the inputs are made, its container's from it afterwards (a
  // scroll container has none).
  struct Case {
    char const* what;
    int leaf_max_width;
    bool clip;
    int expected;
  };
  for (Case const c : {Case{"uncapped", -1, false, 64}, Case{"capped", 40, false, 40}, Case{"clipped", -1, true, 0}}) {
    FixedPainter painter;
    BlockBuilder b;
    int const row = b.add(-1, row_flex());
    CS item;
    if (c.clip) item.overflow = CS::Overflow::Hidden;
    int const box = b.add(row, item);
    CS leaf;
    leaf.max_width = c.leaf_max_width;
    b.text(box, "abcdefgh", leaf);
    Measured const m = measure(b, &painter);
    EXPECT_EQ(m.inputs[size_t(box)].auto_min_width, c.expected) << c.what;
  }
}

TEST(AutomaticMinWidth, ScrollContainersAndSizedMinimumsHaveNone) {
  FixedPainter painter;
  BlockBuilder b;
  int const row = b.add(-1, row_flex());
  CS clip;
  clip.overflow = CS::Overflow::Hidden;
  int const a = b.text(row, "abcdefgh", clip);
  CS zero;
  zero.min_width = 0;
  int const c = b.text(row, "abcdefgh", zero);
  Measured const m = measure(b, &painter);
  EXPECT_EQ(m.inputs[size_t(a)].auto_min_width, 0);
  EXPECT_EQ(m.inputs[size_t(c)].auto_min_width, 0);
}

TEST(AutomaticMinWidth, OnlyRowFlexItemsGetOne) {
  FixedPainter painter;
  BlockBuilder b;
  int const block = b.add(-1);
  int const t = b.text(block, "abcdefgh");
  CS column = row_flex();
  column.flex_direction = CS::FlexDirection::Column;
  int const col = b.add(-1, column);
  int const t2 = b.text(col, "abcdefgh");
  Measured const m = measure(b, &painter);
  EXPECT_EQ(m.inputs[size_t(t)].auto_min_width, 0);
  EXPECT_EQ(m.inputs[size_t(t2)].auto_min_width, 0);
}

// ---- Automatic minimum heights -----------------------------------------------------------------

TEST(AutomaticMinHeight, ShrunkColumnItemsGetTheirContentHeight) {
  FixedPainter painter;
  BlockBuilder b;
  ShrunkColumn const page = add_shrunk_column(b);
  int const a = page.shrunk, other = page.other;
  Measured m = measure(b, &painter);
  std::vector<Rect> rects(m.inputs.size());
  layout_blocks_with_flex(300, 600, m.inputs, rects, &painter, {}, nullptr);
  ASSERT_LT(rects[size_t(a)].h, 90);  // the engine shrank it
  MeasureScratch scratch;
  EXPECT_TRUE(assign_automatic_min_heights(children_of(b.doc.model.blocks), m.inputs, rects, &painter, scratch));
  EXPECT_EQ(m.inputs[size_t(a)].auto_min_height, 4 + 80 + 6);
  EXPECT_EQ(m.inputs[size_t(other)].auto_min_height, 0);  // its own height holds it
  layout_blocks_with_flex(300, 600, m.inputs, rects, &painter, {}, nullptr);
  EXPECT_EQ(rects[size_t(a)].h, 90);
  EXPECT_FALSE(assign_automatic_min_heights(children_of(b.doc.model.blocks), m.inputs, rects, &painter, scratch));
}

// Items of a column of definite height, each holding one child of a pixel height: once one item
// is held at its content, its siblings stop at theirs too, though they grew past it at first.
TEST(AutomaticMinHeight, SiblingsOfAHeldItemStopAtTheirContent) {
  struct Item {
    float grow;
    int basis;   // px; -1 auto
    int height;  // px; -1 auto
    int percent;  // height in percent; -1 none
    int child;
    int want;
  };
  struct Case {
    char const* name;
    int height;
    std::vector<Item> items;
  };
  std::vector<Case> const cases = {
      // Too much content: the items that cannot shrink keep it, the one with room stops at its height.
      {"overflowing", 190, {{1, -1, 70, -1, 90, 70}, {1, 0, -1, -1, 140, 140}, {1, 0, 70, -1, 40, 40}}},
      // A zero basis and a percentage height: the item still needs its child.
      {"percentage", 160, {{0, -1, -1, -1, 50, 50}, {1, -1, 90, -1, 70, 90}, {1, 0, -1, 50, 20, 20}}},
      {"shared", 240, {{1, 0, -1, -1, 30, 30}, {1, 0, -1, -1, 120, 120}, {1, 0, -1, -1, 60, 60}, {2, -1, 80, -1, 20, 30}}},
      // A percentage of the column that had room until its sibling was held: it stops at its content.
      {"percentage with room", 120, {{1, 0, -1, 100, 50, 50}, {1, 0, -1, -1, 100, 100}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    FixedPainter painter;
    BlockBuilder b;
    CS column;
    column.display = CS::Display::Flex;
    column.flex_direction = CS::FlexDirection::Column;
    column.height = c.height;
    int const col = b.add(-1, column);
    std::vector<int> items;
    for (Item const& it : c.items) {
      CS item;
      item.flex_grow = it.grow;
      item.flex_basis = int16_t(it.basis);
      item.height = it.height;
      if (it.percent >= 0) item.height_percent = uint8_t(it.percent);
      int const id = b.add(col, item);
      CS child;
      child.height = it.child;
      b.add(id, child);
      items.push_back(id);
    }
    Measured m = measure(b, &painter);
    std::vector<Rect> rects(m.inputs.size());
    layout_blocks_with_flex(300, 600, m.inputs, rects, &painter, {}, nullptr);
    MeasureScratch scratch;
    EXPECT_TRUE(assign_automatic_min_heights(children_of(b.doc.model.blocks), m.inputs, rects, &painter, scratch));
    layout_blocks_with_flex(300, 600, m.inputs, rects, &painter, {}, nullptr);
    for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(rects[size_t(items[k])].h, c.items[k].want) << "item " << k;
  }
}

TEST(AutomaticMinHeight, PercentageItemsTakeTheSmallerOfTheirPercentageAndContent) {
  // A column 100 px tall that a rigid 100 px sibling fills: the item, with a percentage height of
  // it, is shrunk to nothing; its minimum is the smaller of that percentage and its content.
  struct Case {
    char const* what;
    uint8_t percent;
    int content;
    int expected;
  };
  for (Case const c :
       {Case{"content below the percentage", 100, 30, 30 + 4}, Case{"percentage below the content", 50, 80, 50 + 4}}) {
    FixedPainter painter;
    BlockBuilder b;
    CS column = row_flex();
    column.flex_direction = CS::FlexDirection::Column;
    column.height = 100;
    int const col = b.add(-1, column);
    CS item;
    item.height_percent = c.percent;
    item.padding_top = item.padding_bottom = 2;
    int const a = b.add(col, item);
    CS inner;
    inner.height = c.content;
    b.add(a, inner);
    CS rigid;
    rigid.height = 100;
    rigid.flex_shrink = 0;
    b.add(col, rigid);
    Measured m = measure(b, &painter);
    std::vector<Rect> rects(m.inputs.size());
    layout_blocks_with_flex(300, 600, m.inputs, rects, &painter, {}, nullptr);
    ASSERT_LT(rects[size_t(a)].h, c.expected) << c.what;  // the engine shrank it
    MeasureScratch scratch;
    EXPECT_TRUE(assign_automatic_min_heights(children_of(b.doc.model.blocks), m.inputs, rects, &painter, scratch))
        << c.what;
    EXPECT_EQ(m.inputs[size_t(a)].auto_min_height, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quorvex::detail
