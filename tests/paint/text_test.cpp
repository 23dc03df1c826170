// Text and text-control painting, through a recording painter whose glyphs are 10 px wide and
// whose lines are 16 px high (ascent 12).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/layout/paint/text_paint.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::RecordingPainter;
using ::testing::ElementsAre;

// Bundles one block of text with the styles and painter it is drawn with. A test builds it,
// adjusts computed, animated or paint, and then calls draw().
struct Label {
  ComputedStyle computed;
  AnimatedStyle animated;
  TextPaint paint;
  RecordingPainter painter;
  std::string text;
  // The paint holds the addresses of this object's own styles, so a copy would still point at the
  // styles of the label it came from.
  Label(Label const&) = delete;
  Label(Rect r, std::string t) : text(std::move(t)) {
    paint.rect = r;
    paint.text = text;
    paint.tag = "div";
    paint.font_family = "sans";
    paint.computed = &computed;
    paint.animated = &animated;
    // The colour is packed with red in the top byte and alpha in the lowest, so this is opaque
    // black and prints as "#000000ff".
    animated.color = 0x000000ff;
  }
  // Returns the painter's own list, not a copy, so the label must outlive the reference. Another
  // call adds its ops after the earlier ones.
  std::vector<std::string> const& draw() {
    paint_block_text(painter, paint);
    return painter.ops;
  }
};

TEST(BlockText, ALeftAlignedBlockWrapsInItsContentBox) {
  Label l({10, 20, 200, 40}, "hello");
  l.computed.padding_left = 5;
  l.computed.padding_top = 3;
  l.paint.sub_x = 0.25f;
  // x is 10 + 5 + 0.25, y is 20 + 3, and the wrapping width is 200 less the left padding of 5.
  EXPECT_THAT(l.draw(), ElementsAre("text_box f16 15.25,23 'hello' #000000ff max 195 lh 0 ls 0 align 0"));
}

TEST(BlockText, ACentredLabelThatFitsIsPlacedByMeasuringAndOneThatDoesNotWraps) {
  Label fits({0, 0, 200, 20}, "fiver");  // 50 px
  fits.computed.text_align = ComputedStyle::TextAlign::Center;
  // The 50 px text leaves 150 px free, half of which goes on the left. Position alone does the
  // centring, so the op carries left alignment and a width too large to wrap at.
  EXPECT_THAT(fits.draw(), ElementsAre("text_box f16 75,0 'fiver' #000000ff max 1e+06 lh 0 ls 0 align 0"));
  Label wide({0, 0, 200, 20}, std::string(21, 'x'));  // 210 px
  wide.computed.text_align = ComputedStyle::TextAlign::Center;
  // At 210 px the text exceeds the box, so it gets the real width of 200 to wrap in, and the
  // painter is asked to centre each line (align 1).
  EXPECT_THAT(wide.draw(), ElementsAre(::testing::EndsWith("max 200 lh 0 ls 0 align 1")));
}

TEST(BlockText, FlexItemsCentreTheirSingleLineVertically) {
  Label button({0, 0, 100, 40}, "OK");
  button.computed.display = ComputedStyle::Display::Flex;
  button.computed.align_items = ComputedStyle::AlignItems::Center;
  button.computed.line_height = -16;
  // A 16 px line in a 40 px box leaves 24 px, half of it above: y is 12.
  EXPECT_THAT(button.draw(), ElementsAre(::testing::HasSubstr(" 0,12 'OK'")));
  Label end({0, 0, 100, 41}, "OK");
  end.computed.display = ComputedStyle::Display::InlineFlex;
  end.computed.align_items = ComputedStyle::AlignItems::End;
  // End alignment puts all the free space above: 41 - 16 = 25.
  EXPECT_THAT(end.draw(), ElementsAre(::testing::HasSubstr(" 0,25 'OK'")));
  Label two({0, 0, 100, 40}, "a\nb");  // two lines: no centring
  two.computed.display = ComputedStyle::Display::Flex;
  two.computed.align_items = ComputedStyle::AlignItems::Center;
  EXPECT_THAT(two.draw(), ElementsAre(::testing::HasSubstr(" 0,0 'a")));
}

// With a 1 px top border the content starts at y 1, and a text input's value is drawn one further
// down, at 2. The checkbox has the same border but stays at 1.
TEST(BlockText, ATextInputWithATopBorderDrawsOnePixelLower) {
  Label input({0, 0, 100, 30}, "v");
  input.paint.tag = "input";
  input.paint.input_type = "text";
  input.computed.border_style = ComputedStyle::BorderStyle::Solid;
  input.computed.border_sides = kAllSides;
  input.computed.border_top_width = 1;
  EXPECT_THAT(input.draw(), ElementsAre(::testing::HasSubstr(" 0,2 'v'")));
  Label check({0, 0, 100, 30}, "v");
  check.paint.tag = "input";
  check.paint.input_type = "checkbox";
  // Sharing the whole computed style leaves input_type as the only difference between the two
  // labels.
  check.computed = input.computed;
  EXPECT_THAT(check.draw(), ElementsAre(::testing::HasSubstr(" 0,1 'v'")));
}

TEST(BlockText, TextIndentAppliesToTheFirstLineHolderOnly) {
  Label first({0, 0, 200, 20}, "x");
  // With the percent flag set, the value counts hundredths of a percent: 2500 is 25% of the 200 px
  // width, so the text starts at 50 and has 150 left to wrap in.
  first.computed.text_indent = 2500;
  first.computed.text_indent_percent = 1;
  EXPECT_THAT(first.draw(), ElementsAre("text_box f16 50,0 'x' #000000ff max 150 lh 0 ls 0 align 0"));
  Label later({0, 0, 200, 20}, "x");
  later.computed.text_indent = 30;
  // Marks a label that doesn't hold the block's first line, so the 30 px indent is ignored.
  later.paint.indent = false;
  EXPECT_THAT(later.draw(), ElementsAre(::testing::HasSubstr(" 0,0 'x'")));
}

// The 400 px text fits neither its own 60 px box nor the container. It is drawn from the
// container's left edge at its width of 300, not from x 40, and the painter does the end alignment
// (align 2).
TEST(BlockText, ALoneWrappedLabelIsAlignedInItsContainersContentBox) {
  Label l({40, 0, 60, 20}, std::string(40, 'w'));  // 400 px: wraps
  l.computed.text_align = ComputedStyle::TextAlign::End;
  Rect const container{0, 0, 300, 40};
  l.paint.lone_label_box = &container;
  EXPECT_THAT(l.draw(), ElementsAre(::testing::AllOf(::testing::HasSubstr(" 0,0 "),
                                                     ::testing::EndsWith("max 300 lh 0 ls 0 align 2"))));
}

TEST(SelectText, IsClippedToItsTextBoxWithinItsScrollingContainer) {
  Label select({10, 100, 120, 30}, "a long option name");  // 180 px, wider than the box
  select.paint.tag = "select";
  Rect const scroller{0, 110, 300, 200};
  select.paint.clip = &scroller;
  // The text box starts 5 px inside the select, so it spans x 15 to 130. The scroller cuts its top
  // from 100 to 110 while the bottom stays at 130, leaving 115x20. The text keeps its own y of 100
  // and isn't wrapped; the clip alone cuts it off.
  EXPECT_THAT(select.draw(), ElementsAre("push_clip 15,110 115x20",
                                         "text_box f16 15,100 'a long option name' #000000ff "
                                         "max 1e+06 lh 0 ls 0 align 0",
                                         "pop_clip"));
}

TEST(Decorations, ThicknessFollowsTheFontSizeAndLinesSpanTheUnwrappedText) {
  struct Case {
    uint16_t size;
    // Size 48 gives 3 px and 16 gives 1 px; a size of 0 still gives a visible 1 px line.
    float thickness;
  } const cases[] = {{16, 1}, {48, 3}, {0, 1}};
  for (auto const& c : cases) {
    Label l({0, 0, 300, 60}, "abc");
    l.computed.font_size = c.size;
    l.computed.text_decoration = ComputedStyle::kUnderline | ComputedStyle::kLineThrough;
    auto const& ops = l.draw();
    // Stops the test before ops[1] and ops[2] are read from a shorter list.
    ASSERT_EQ(ops.size(), 3u);
    // Underline below the baseline (ascent 12), line-through across it; 30 px long.
    float const t = c.thickness;
    // The stroke's middle lies 1.5 thicknesses below the baseline, at 13.5 for 1 px and 16.5 for 3
    // px, which leaves a gap of one thickness above it.
    EXPECT_EQ(ops[1], "stroke_line 0," + test::fmt(12 + 1.5f * t) + " 30," + test::fmt(12 + 1.5f * t) + " #000000ff " +
                          test::fmt(t));
    // The height is 0.55 of the ascent of 12 and doesn't move with the thickness.
    EXPECT_EQ(ops[2], "stroke_line 0,6.6 30,6.6 #000000ff " + test::fmt(t));
  }
}

TEST(Decorations, ADecorationColourOverridesTheTextColour) {
  Label l({0, 0, 300, 60}, "abc");
  l.computed.text_decoration = ComputedStyle::kOverline;
  l.animated.text_decoration_color = 0xff0000ff;
  // A 1 px overline is centred at 0.5, so it fills the top pixel row of the text.
  EXPECT_THAT(l.draw(), ElementsAre(::testing::StartsWith("text_box"), "stroke_line 0,0.5 30,0.5 #ff0000ff 1"));
}

// ---- text controls ------------------------------------------------------------------------------

// "abc def ghi" laid out as three lines of 3 characters (10 px each), 20 px line height,
// 16 px glyphs.
class FakeControl : public TextControlSource {
 public:
  // Eleven characters have twelve boundaries, and entry i of offsets, lines and xs describes the
  // same one. Boundary 3 ends the first line at x 30; boundary 4, past the space, starts the
  // second at x 0.
  std::vector<uint64_t> offsets{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::vector<uint16_t> lines{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
  std::vector<float> xs{0, 10, 20, 30, 0, 10, 20, 30, 0, 10, 20, 30};
  std::vector<float> widths{30, 30, 30};
  // The left edge of each line, to which xs is added: boundary 1 is drawn at 5 + 10 = 15.
  std::vector<float> origins{5, 5, 5};
  // Must stay declared after the vectors, because members are initialised in declaration order and
  // this one is built from them.
  TextLineLayout layout_view{offsets, lines, xs, widths, origins, 20, 16};
  bool selected = false, shown = false, composing = false;
  uint64_t sel_start = 0, sel_end = 0, caret = 0, comp_begin = 0, comp_end = 0, clause_begin = 0, clause_end = 0;
  TextBoxGeometry last;

  TextBoxGeometry geometry(Painter&) override { return {16, 5, 50, 90, 0, 0, Painter::TextAlign::Left, false}; }
  // Keeps the geometry it was handed so that a test can check it is the one geometry() returned.
  TextLineLayout const* layout(TextBoxGeometry const& g, Painter&) override {
    last = g;
    return &layout_view;
  }
  // The offsets are written even when there is no selection; only the return value tells whether
  // they count.
  bool selection(uint64_t& s, uint64_t& e) const override {
    s = sel_start;
    e = sel_end;
    return selected;
  }
  bool caret_shown() const override { return shown; }
  uint64_t caret_offset() const override { return caret; }
  bool composition(uint64_t& b, uint64_t& e, uint64_t& cb, uint64_t& ce) const override {
    b = comp_begin, e = comp_end, cb = clause_begin, ce = clause_end;
    return composing;
  }
};

// A text area of "abc def ghi" driven by the control.
void as_control(Label& l, FakeControl& control) {
  // The label only borrows the control, which must outlive the drawing.
  l.paint.tag = "textarea";
  l.paint.in_textarea = true;
  l.paint.control = &control;
}

TEST(TextControls, AThreeLineSelectionCoversTheMiddleLineWhole) {
  FakeControl c;
  c.selected = true;
  c.sel_start = 1;
  c.sel_end = 10;
  Label l({0, 0, 100, 80}, "abc def ghi");
  as_control(l, c);
  auto const& ops = l.draw();
  // Op 0 is the clip, then comes one rectangle per line. Boundaries 1 to 3 cover x 15 to 35, the
  // middle line its full 30 px, and 8 to 10 cover 5 to 25. The 16 px glyphs are centred in 20 px
  // lines, so the first top is 50 + 2 and each next one is 20 lower.
  EXPECT_THAT(std::vector<std::string>(ops.begin() + 1, ops.begin() + 4),
              ElementsAre("fill_rect 15,52 20x16 #4da3ff66", "fill_rect 5,72 30x16 #4da3ff66",
                          "fill_rect 5,92 20x16 #4da3ff66"));
  EXPECT_EQ(c.last.x, 5);
  EXPECT_EQ(c.last.y, 50);
}

TEST(TextControls, TextAreaTextIsClippedToItsPaddingBoxInsideItsContainer) {
  FakeControl c;
  Label l({0, 0, 100, 80}, "abc def ghi");
  as_control(l, c);
  Rect const container{0, 10, 50, 50};
  l.paint.clip = &container;
  auto const& ops = l.draw();
  // The container lies wholly within the text area's box, so their intersection is the container
  // itself.
  EXPECT_EQ(ops.front(), "push_clip 0,10 50x50");
  EXPECT_EQ(ops.back(), "pop_clip");
}

TEST(TextControls, CaretIsAOnePixelLineAtItsBoundary) {
  FakeControl c;
  c.shown = true;
  c.caret = 5;
  Label l({0, 0, 100, 80}, "abc def ghi");
  as_control(l, c);
  auto const& ops = l.draw();
  // Boundary 5 is on the second line at 5 + 10 = 15. Its glyphs span 72 to 88, and both ends are
  // shifted by half a pixel. The last op is the closing pop_clip, so the caret is the one before
  // it.
  EXPECT_EQ(ops[ops.size() - 2], "stroke_line 15,72.5 15,88.5 #000000ff 1");
}

TEST(TextControls, CompositionUnderlinesThePreeditThinAndTheActiveClauseThick) {
  FakeControl c;
  c.shown = true;
  c.composing = true;
  c.caret = 3;
  c.comp_begin = 1;
  c.comp_end = 3;
  // Clause offsets count from the start of the composition, not of the text: 1 and 2 become
  // boundaries 2 and 3, at x 25 and 35. The thin line runs from boundary 1 to 3, at x 15 to 35.
  c.clause_begin = 1;
  c.clause_end = 2;
  Label l({0, 0, 100, 80}, "abc def ghi");
  as_control(l, c);
  auto const& ops = l.draw();
  EXPECT_THAT(std::vector<std::string>(ops.end() - 3, ops.end() - 1),
              ElementsAre("stroke_line 15,67.5 35,67.5 #000000ff 1", "stroke_line 25,67.5 35,67.5 #000000ff 2"));
}

TEST(TextControls, WithoutALayoutOnlyTheTextIsPainted) {
  struct NoLayout : FakeControl {
    TextLineLayout const* layout(TextBoxGeometry const&, Painter&) override { return nullptr; }
  } c;
  // Selection and caret are both switched on, so their absence from the ops comes from the null
  // layout alone.
  c.selected = c.shown = true;
  c.sel_end = 4;
  Label l({0, 0, 100, 80}, "abc def ghi");
  as_control(l, c);
  EXPECT_THAT(l.draw(), ElementsAre(::testing::StartsWith("push_clip"), ::testing::StartsWith("text_box"), "pop_clip"));
}

// Offset 5 falls between 3 and 7 and takes index 1, the boundary at 3. An offset past the end,
// such as 99, takes the last index.
TEST(TextControls, BoundariesBetweenOffsetsTakeTheOneBefore) {
  std::vector<uint64_t> offsets{0, 3, 7};
  TextLineLayout l;
  l.offsets = offsets;
  EXPECT_EQ(boundary_index(l, 0), 0u);
  EXPECT_EQ(boundary_index(l, 5), 1u);
  EXPECT_EQ(boundary_index(l, 7), 2u);
  EXPECT_EQ(boundary_index(l, 99), 2u);
}

}  // namespace
