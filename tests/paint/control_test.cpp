// The built-in controls' glyphs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "dom/dom.hpp"
#include "framework/layout/paint/control_paint.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::fmt;
using test::RecordingPainter;
using ::testing::ElementsAre;

// Appears as #0a141eff in the recorded ops below: 10, 20 and 30 are 0a, 14 and 1e in hex.
constexpr Color kText{10, 20, 30, 255};

TEST(DropIndicators, EachKindPaintsItsBarAndNarrowBoxesNothing) {
  RecordingPainter p;
  // Into gives two ops: a wash over the whole box in the accent with its alpha replaced by 0x30,
  // then an opaque bar 3 px wide at the left edge.
  paint_drop_indicator(p, {10, 20, 100, 24}, DropIndicator::Into, 0x4d9fffff);
  // Before and After paint a 2 px bar straddling the edge, so it starts 1 px above it: 20 - 1 = 19
  // for the top, 20 + 24 - 1 = 43 for the bottom.
  paint_drop_indicator(p, {10, 20, 100, 24}, DropIndicator::Before, 0x4d9fffff);
  paint_drop_indicator(p, {10, 20, 100, 24}, DropIndicator::After, 0x4d9fffff);
  paint_drop_indicator(p, {10, 20, 0, 24}, DropIndicator::Into, 0x4d9fffff);
  EXPECT_THAT(p.ops, ElementsAre("fill_rect 10,20 100x24 #4d9fff30", "fill_rect 10,20 3x24 #4d9fffff",
                                 "fill_rect 10,19 100x2 #4d9fffff", "fill_rect 10,43 100x2 #4d9fffff"));
}

TEST(DropIndicators, AccentComesFromTheCustomPropertyWhenItIsAHexColour) {
  CustomPropertyMap props;
  EXPECT_EQ(drop_indicator_accent(nullptr), 0x4d9fffffu);
  // The blanks around the value must be ignored. The result is packed as RGBA, with ff supplied
  // for the missing alpha.
  props["--plx-accent"] = " #ff8800 ";
  EXPECT_EQ(drop_indicator_accent(&props), 0xff8800ffu);
  // A named colour is not resolved here; it gives the same default as having no property map at
  // all.
  props["--plx-accent"] = "orange";
  EXPECT_EQ(drop_indicator_accent(&props), 0x4d9fffffu);
}

TEST(ListMarkers, ShapesSitSixteenPixelsLeftOnTheFirstLinesMiddle) {
  ComputedStyle s;
  s.display = ComputedStyle::Display::ListItem;
  s.padding_top = 4;
  AnimatedStyle a;
  a.color = 0x102030ff;
  RecordingPainter p;  // line height 16
  // The disc's centre is x = 40 - 16 = 24 and y = 100 + 4 of top padding + half the 16 px line =
  // 112. The 5x5 square below is placed around the same point, from 22,110.
  paint_list_marker(p, {40, 100, 200, 20}, s, a, "sans", 1);
  s.list_style = ComputedStyle::ListStyle::Square;
  paint_list_marker(p, {40, 100, 200, 20}, s, a, "sans", 1);
  s.list_style = ComputedStyle::ListStyle::None;
  paint_list_marker(p, {40, 100, 200, 20}, s, a, "sans", 1);
  EXPECT_THAT(p.ops, ElementsAre("fill_circle 24,112 r3 #102030ff", "fill_rect 22,110 5x5 #102030ff"));
}

TEST(ListMarkers, DecimalMarkersEndSixPixelsLeftOfTheBox) {
  ComputedStyle s;
  s.list_style = ComputedStyle::ListStyle::Decimal;
  // A percentage: 150 reaches the painter as the factor 1.5.
  s.line_height = 150;
  AnimatedStyle a;
  RecordingPainter p;
  // The text is aligned right in a box 20 px wide starting at x 14, so it ends at 34, which is 40
  // - 6. However many digits the ordinal has, the dot stays at the same place.
  paint_list_marker(p, {40, 100, 200, 20}, s, a, "sans", 101);
  EXPECT_THAT(p.ops, ElementsAre("text_box f16 14,100 '101.' #ffffffff max 20 lh 1.5 ls 0 align 2"));
}

TEST(GripTexture, FortyPixelsWideIsEightCentredTilesInAFewFills) {
  RecordingPainter p;
  paint_grip_texture(p, {0, 0, 40, 6});
  // 8 tiles = 40 px; rows rounded up to 8 and centred, so one row is cut at either edge.
  ASSERT_EQ(p.ops.size(), 4u);
  // The second palette colour is laid under the whole box first; the other three colours follow as
  // one path each, so the order of these ops matters.
  EXPECT_EQ(p.ops[0], "fill_rect 0,0 40x6 #6d7484ff");
  // Stops the test here if a path is absent, since paths[2] is read below.
  ASSERT_EQ(p.paths.size(), 3u);
  // The darkest pixels: the first and last column of each tile's first row (row 3 of the cut
  // pattern, so y = 3 only).
  size_t darkest = 0;
  // Each move command opens one rectangle, so counting moves counts rectangles. The 6 px box shows
  // an 8 px pattern shifted up by 1, which puts the tiles' first rows at y = -1 (cut off) and y =
  // 3. Two dark pixels in each of 8 tiles make the 16 expected.
  PathReader reader(p.paths[2].data(), p.paths[2].size());
  PathCommand cmd;
  while (reader.next(cmd))
    if (cmd.op == kPathMove) {
      ++darkest;
      EXPECT_EQ(cmd.args[1], 3.0f);
    }
  EXPECT_EQ(darkest, 16u);
}

// Fills of whole-pixel rectangles (and of paths made of them) set the colour of the pixels they
// cover, in painting order.
class PixelGrid : public RecordingPainter {
 public:
  Rect area;
  std::vector<Color> px;
  // Pixels are stored row by row. The transparent start value equals no colour of the grip's
  // palette, so a pixel that no fill reaches shows up as a mismatch.
  explicit PixelGrid(Rect a) : area(a), px(size_t(a.w) * size_t(a.h), Color{0, 0, 0, 0}) {}
  void fill_rect(Rect const& r, Color c) override {
    for (int32_t y = r.y; y < r.y + r.h; ++y)
      for (int32_t x = r.x; x < r.x + r.w; ++x) set(x, y, c);
  }
  // Treats each closed subpath as the rectangle bounding its points, which holds only for
  // axis-aligned rectangles with whole-pixel corners. The paint's first stop colour stands for the
  // whole fill, and commands other than move, line and close are skipped.
  void fill_path(float const* path, size_t count, PathPaint const& paint) override {
    PathReader reader(path, count);
    PathCommand cmd;
    std::vector<float> xs, ys;
    while (reader.next(cmd)) {
      if (cmd.op == kPathMove || cmd.op == kPathLine) xs.push_back(cmd.args[0]), ys.push_back(cmd.args[1]);
      if (cmd.op == kPathClose) {
        // Needs at least one point since the last close: on an empty vector the iterators unpacked
        // here could not be dereferenced.
        auto const [x0, x1] = std::minmax_element(xs.begin(), xs.end());
        auto const [y0, y1] = std::minmax_element(ys.begin(), ys.end());
        fill_rect({int32_t(*x0), int32_t(*y0), int32_t(*x1 - *x0), int32_t(*y1 - *y0)}, paint.stop_colors[0]);
        // Without this the next subpath's bounds would also take in this rectangle.
        xs.clear(), ys.clear();
      }
    }
  }
  // A failed assertion returns from this function before the write, so a fill that strays outside
  // the area is reported with its position and never indexes outside px.
  void set(int32_t x, int32_t y, Color c) {
    ASSERT_TRUE(x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h) << x << "," << y;
    px[size_t(y - area.y) * size_t(area.w) + size_t(x - area.x)] = c;
  }
};

TEST(GripTexture, FewFillsGiveTheSamePixelsAsTheTileDrawnPixelByPixel) {
  // Each entry is an index into the palette below, from 0 for the lightest to 3 for the darkest.
  constexpr int kTile[4][5] = {{3, 1, 1, 2, 3}, {1, 0, 0, 1, 2}, {1, 1, 1, 1, 2}, {2, 2, 2, 2, 2}};
  Color const palette[4] = {{150, 155, 166, 255}, {109, 116, 132, 255}, {76, 82, 98, 255}, {45, 49, 61, 255}};
  // The boxes cover an offset origin, a size smaller than the pattern, a negative origin, exactly
  // one tile, and sides that are no multiple of the tile.
  for (Rect const r :
       {Rect{3, 5, 40, 6}, Rect{0, 0, 7, 3}, Rect{-4, 2, 13, 9}, Rect{10, 10, 5, 4}, Rect{1, 1, 23, 17}}) {
    PixelGrid grid(r);
    paint_grip_texture(grid, r);
    // The pattern as the tile repeated, centred, one pixel at a time.
    int32_t const tiles = r.w <= 5 ? 1 : (r.w + 4) / 5, rows = r.h <= 4 ? 4 : (r.h + 3) / 4 * 4;
    // Tiles and rows are rounded up, so the pattern overhangs the box and these offsets are zero
    // or negative relative to it. Division truncates towards zero: a 7x3 box takes 2 tiles and 4
    // rows, giving (7 - 10) / 2 = -1 and (3 - 4) / 2 = 0, so one column is cut at the left and two
    // at the right.
    int32_t const ox = r.x + (r.w - 5 * tiles) / 2, oy = r.y + (r.h - rows) / 2;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
      for (int32_t x = r.x; x < r.x + r.w; ++x) {
        int32_t const tx = x - ox, ty = y - oy;
        bool const in = tx >= 0 && tx < 5 * tiles && ty >= 0 && ty < rows;
        Color const want = in ? palette[kTile[ty % 4][tx % 5]] : Color{0, 0, 0, 0};
        EXPECT_EQ(grid.px[size_t(y - r.y) * size_t(r.w) + size_t(x - r.x)], want) << fmt(r) << " at " << x << "," << y;
      }
  }
}

TEST(GripTexture, TheNumberOfOpsDoesNotGrowWithTheArea) {
  RecordingPainter small, large;
  paint_grip_texture(small, {0, 0, 10, 8});
  paint_grip_texture(large, {0, 0, 600, 400});
  // Only the number of painter calls is held constant; the paths inside those calls may still grow
  // with the area.
  EXPECT_EQ(small.ops.size(), large.ops.size());
  RecordingPainter empty;
  paint_grip_texture(empty, {0, 0, 0, 8});
  EXPECT_TRUE(empty.ops.empty());
}

TEST(Marks, CheckMarkIsTwoStrokesWithRoundJoints) {
  RecordingPainter p;
  // The circles have radius 1.5, half the stroke width of 3, so they round the two free ends as
  // well as the corner.
  paint_check_mark(p, {0, 0, 20, 20}, kText);
  EXPECT_THAT(p.ops, ElementsAre("stroke_line 6,10 9,13 #0a141eff 3", "stroke_line 9,13 15,7 #0a141eff 3",
                                 "fill_circle 6,10 r1.5 #0a141eff", "fill_circle 9,13 r1.5 #0a141eff",
                                 "fill_circle 15,7 r1.5 #0a141eff"));
}

TEST(Marks, SwitchKnobMovesRightAndTurnsWhiteWhenOn) {
  RecordingPainter p;
  // The radius is half the height less 2, and the centre stays 10 px from the end it rests at: x =
  // 10 when off, 40 - 10 = 30 when on.
  paint_switch_knob(p, {0, 0, 40, 20}, false);
  paint_switch_knob(p, {0, 0, 40, 20}, true);
  EXPECT_THAT(p.ops, ElementsAre("fill_circle 10,10 r8 #00000040", "fill_circle 30,10 r8 #ffffffff"));
}

TEST(Marks, SelectChevronOfBothKinds) {
  RecordingPainter p;
  paint_select_chevron(p, {0, 0, 100, 30}, false, kText);
  // The second kind ignores the colour passed in and uses its own grey. It also sits further from
  // the right edge, ending at 83.5 instead of 94.
  paint_select_chevron(p, {0, 0, 100, 30}, true, kText);
  EXPECT_THAT(
      p.ops,
      ElementsAre("stroke_line 86.5,12.5 90.25,17.5 #0a141eff 1.35", "stroke_line 90.25,17.5 94,12.5 #0a141eff 1.35",
                  "stroke_line 75.5,12.5 79.5,17.5 #343a40ff 1.25", "stroke_line 79.5,17.5 83.5,12.5 #343a40ff 1.25"));
}

TEST(Knobs, AtItsMinimumOrCentreOnlyTheTrackIsPainted) {
  struct Case {
    KnobValue value;
    // One op is the track alone; two are the track and the value's sweep.
    size_t ops;
  } const cases[] = {
      {{0, 1, 0, false}, 1},    // minimum: no sweep
      {{0, 1, 0.5, true}, 1},   // bipolar at its centre
      {{5, 5, 9, false}, 1},    // max equal to min reads as 0
      {{0, 1, 1, false}, 2},    // full
      {{0, 1, 0.25, true}, 2},  // bipolar below the centre
  };
  for (auto const& c : cases) {
    RecordingPainter p;
    paint_knob(p, {0, 0, 48, 48}, c.value, true, kText);
    EXPECT_EQ(p.ops.size(), c.ops) << c.value.value;
  }
  // The narrow side alone decides: 4 px of width leaves no room for the ring although the box is
  // 40 px high, so even the track is left out.
  RecordingPainter tiny;
  paint_knob(tiny, {0, 0, 4, 40}, {0, 1, 1, false}, true, kText);
  EXPECT_TRUE(tiny.ops.empty());
}

TEST(Knobs, TrackRunsTwoHundredSeventyDegreesOpenAtTheBottom) {
  RecordingPainter p;
  paint_knob(p, {0, 0, 48, 48}, {0, 1, 1, false}, false, kText);
  ASSERT_EQ(p.paths.size(), 2u);
  EXPECT_EQ(p.ops[0], "stroke_path " + std::to_string(p.paths[0].size()) + " #6c757d59 3");
  // The path is a flat run of floats, each command followed by its coordinates: entries 1 and 2
  // are the starting point, and the last two are the end point. Since y grows downwards, both ends
  // lie below the centre at 24.
  auto const& track = p.paths[0];
  // Move to the lower left (-225 degrees), end at the lower right (45 degrees); radius 21.
  EXPECT_NEAR(track[1], 24 - 21 * std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(track[2], 24 + 21 * std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(track[track.size() - 2], 24 + 21 * std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(track[track.size() - 1], 24 + 21 * std::sqrt(0.5f), 1e-3);
  EXPECT_EQ(p.ops[1], "stroke_path " + std::to_string(p.paths[1].size()) + " #0a141eff 3.5");
}

TEST(Knobs, PointerPointsUpAtTheMiddleValue) {
  RecordingPainter p;
  // The value 5 is half of 0 to 10, so the angle is -135 + 270 / 2 = 0 degrees, straight up. The
  // pointer is 19 px long and passes the box's top edge by 3 px.
  paint_knob_pointer(p, {0, 0, 32, 32}, {0, 10, 5, false}, kText);
  ASSERT_EQ(p.paths.size(), 1u);
  EXPECT_THAT(p.paths[0], ElementsAre(kPathMove, 16, 16, kPathLine, 16, 16 - 19));
}

TEST(Knobs, AccentFallsBackToTheDefaultOfItsKind) {
  ComputedStyle c;
  AnimatedStyle a;
  // The last argument picks the default used when no custom property is present; the property set
  // further down replaces it.
  EXPECT_EQ(knob_accent(c, a, nullptr, true), (Color{77, 159, 255, 255}));
  EXPECT_EQ(knob_accent(c, a, nullptr, false), (Color{13, 110, 253, 255}));
  auto props = std::make_shared<CustomPropertyMap>();
  (*props)["--plx-accent"] = "#00ff00";
  EXPECT_EQ(knob_accent(c, a, props, false), (Color{0, 255, 0, 255}));
}

TEST(RangeSlider, ThumbSitsAtTheTrackStartWhenMaxEqualsMin) {
  RecordingPainter p;
  // An empty range counts as a share of 0, whatever the value. The fill still keeps a width of 1
  // px, and the thumb's centre equals its radius, 6.8, so the thumb touches the box's left edge
  // without leaving it.
  paint_range_slider(p, {0, 0, 200, 20}, 10, 10, 50, false, kText);
  EXPECT_THAT(p.ops, ElementsAre("fill_rounded_rect 7,7 186x6 r3 #b8c0ccff", "fill_rounded_rect 7,7 1x6 r3 #0a141eff",
                                 "fill_circle 6.8,10 r6.8 #0a141eff"));
}

TEST(RangeSlider, FormRangeValueFillsItsShare) {
  RecordingPainter p;
  // The track is inset by the thumb's radius: 220 - 2 * 10 = 200. Half of that is filled, and the
  // thumb sits at 10 + 100 = 110. The form kind brings its own blue, so the text colour is not
  // used.
  paint_range_slider(p, {0, 0, 220, 30}, 0, 100, 50, true, kText);
  EXPECT_THAT(p.ops, ElementsAre("fill_rounded_rect 10,11 200x8 r4 #dee2e6ff",
                                 "fill_rounded_rect 10,11 100x8 r4 #0d6efdff", "fill_circle 110,15 r10 #0d6efdff"));
}

TEST(Swatches, ColourInsetByBordersAndHalfTheLargePadding) {
  ComputedStyle s;
  s.border_style = ComputedStyle::BorderStyle::Solid;
  s.border_sides = kAllSides;
  s.border_top_width = s.border_right_width = s.border_bottom_width = s.border_left_width = 1;
  // Half of this, 5, plus the 1 px border gives an inset of 6, applied on both sides: 60 - 12 =
  // 48. Top and bottom have no padding and get 3 px plus the border, 4 in all.
  s.padding_left = 10;
  RecordingPainter p;
  paint_color_swatch(p, {0, 0, 60, 30}, s, 0x336699ff);
  EXPECT_THAT(p.ops, ElementsAre("fill_rect 6,4 48x22 #336699ff"));
}

TEST(TextareaGrip, TwoStrokesInTheCornerOnlyWhenResizable) {
  ComputedStyle s;
  RecordingPainter p;
  paint_textarea_grip(p, {0, 0, 100, 50}, s, kText);
  EXPECT_TRUE(p.ops.empty());
  s.resize = ComputedStyle::Resize::Both;
  // Both strokes end 4 px inside the right and bottom edges, at 96 and 46; one spans 10 px and the
  // other 5.
  paint_textarea_grip(p, {0, 0, 100, 50}, s, kText);
  EXPECT_THAT(p.ops, ElementsAre("stroke_line 86,46 96,36 #0a141eff 1", "stroke_line 91,46 96,41 #0a141eff 1"));
}

// ---- which glyphs a block gets ------------------------------------------------------------------

struct Control {
  ComputedStyle computed;
  AnimatedStyle animated;
  // Tests fill in these lists and the fields around them; they take effect at the next view().
  std::vector<std::string> classes, parent_classes;
  std::vector<std::pair<std::string, std::string>> attrs, parent_attrs;
  ControlBlock block;
  explicit Control(std::string_view tag, Rect r = {0, 0, 40, 20}) {
    block.tag = tag;
    block.rect = r;
    // The same colour as kText, here in packed form.
    animated.color = 0x0a141eff;
  }
  quorvex::dom::DocumentPtr dom{quorvex::dom::Document::create()};
  // A fresh detached element carrying the classes and attributes.
  quorvex::dom::Element* element_of(std::vector<std::string> const& cls,
                                    std::vector<std::pair<std::string, std::string>> const& attributes) {
    // The element is a div whatever the control's tag is; the painter learns the tag from the
    // block.
    quorvex::dom::Element* e = dom->create_element("div");
    std::string joined;
    for (std::string const& c : cls) joined += (joined.empty() ? "" : " ") + c;
    if (!cls.empty()) e->set_attribute("class", joined);
    for (auto const& [name, value] : attributes) e->set_attribute(name, value);
    return e;
  }
  // Builds new elements on each call, so a test may change classes or attributes between two
  // paints. The block points into this object, which must therefore stay alive and in place while
  // the block is used. Block and parent share one pair of styles, and the parent is linked through
  // the block only, not in the DOM tree.
  ControlBlock const& view() {
    block.computed = &computed;
    block.animated = &animated;
    block.element = element_of(classes, attrs);
    block.parent_element = element_of(parent_classes, parent_attrs);
    block.parent_computed = &computed;
    block.parent_animated = &animated;
    return block;
  }
  std::vector<std::string> after_text() {
    // A new painter for each call keeps the ops of earlier paints out of the result.
    RecordingPainter p;
    paint_controls_after_text(p, view());
    return p.ops;
  }
};

TEST(ControlTriggers, IntoWinsOverBeforeWhichWinsOverAfter) {
  EXPECT_EQ(drop_indicator_of("plx-list__item--drop-after plx-list__item--drop-into"), DropIndicator::Into);
  // Classes are compared as whole words, with a tab separating them as well as a space, and their
  // order in the attribute has no effect. That is why the name with a trailing x in the next check
  // matches nothing.
  EXPECT_EQ(drop_indicator_of("plx-tree__row--drop-after\tplx-tree__row--drop-before"), DropIndicator::Before);
  EXPECT_EQ(drop_indicator_of("plx-tree__row--drop-afterx"), DropIndicator::None);
  EXPECT_EQ(drop_indicator_of(""), DropIndicator::None);
  Control row("div", {0, 0, 100, 20});
  row.classes = {"plx-list__item--drop-after", "plx-list__item--drop-into"};
  RecordingPainter p;
  paint_box_pass_controls(p, row.view());
  EXPECT_THAT(p.ops, ElementsAre("fill_rect 0,0 100x20 #4d9fff30", "fill_rect 0,0 3x20 #4d9fffff"));
}

TEST(ControlTriggers, ListItemsGetTheirOrdinalMarker) {
  Control item("li", {40, 0, 100, 20});
  item.computed.display = ComputedStyle::Display::ListItem;
  item.computed.list_style = ComputedStyle::ListStyle::Decimal;
  // The marker's number comes from the block and is not counted from the DOM, where this item has
  // no siblings.
  item.block.list_ordinal = 12;
  RecordingPainter p;
  paint_box_pass_controls(p, item.view());
  EXPECT_THAT(p.ops, ElementsAre(::testing::HasSubstr("'12.'")));
}

TEST(ControlTriggers, OnlySingleLineSelectsGetAChevron) {
  Control plain("select");
  EXPECT_EQ(plain.after_text().size(), 2u);
  Control listbox("select");
  listbox.attrs = {{"size", "4"}};
  EXPECT_TRUE(listbox.after_text().empty());
  Control multiple("select");
  // The attribute's presence is enough; its value is empty.
  multiple.attrs = {{"multiple", ""}};
  EXPECT_TRUE(multiple.after_text().empty());
}

TEST(ControlTriggers, NativeInputsPaintTheirMarksWhenChecked) {
  Control box("input");
  box.block.input_type = "checkbox";
  EXPECT_TRUE(box.after_text().empty());
  box.block.checked = true;
  // The check mark's two strokes and three round ends.
  EXPECT_EQ(box.after_text().size(), 5u);
  Control radio("input", {0, 0, 20, 20});
  radio.block.input_type = "radio";
  radio.block.checked = true;
  EXPECT_THAT(radio.after_text(), ElementsAre("fill_circle 10,10 r5 #ffffffff"));
  Control toggle("input");
  toggle.block.input_type = "checkbox";
  // The role turns the checkbox into a switch, which paints its knob in the off state too, whereas
  // a plain unchecked box paints nothing.
  toggle.block.role = "switch";
  EXPECT_THAT(toggle.after_text(), ElementsAre("fill_circle 10,10 r8 #00000040"));
}

TEST(ControlTriggers, FrameworkMarksFollowTheParentsAriaChecked) {
  Control box("span", {0, 0, 16, 16});
  box.classes = {"plx-check__box"};
  box.parent_classes = {"plx-radio"};
  // The state is read from the parent's attribute, and its value must be true: the attribute being
  // present with false paints no mark.
  box.parent_attrs = {{"aria-checked", "false"}};
  EXPECT_TRUE(box.after_text().empty());
  box.parent_attrs = {{"aria-checked", "true"}};
  box.animated.color = 0;  // transparent text: the mark is white
  EXPECT_THAT(box.after_text(), ElementsAre("fill_circle 8,8 r4 #ffffffff"));
}

TEST(ControlTriggers, KnobCapPointsByItsParentsValue) {
  Control cap("div", {0, 0, 32, 32});
  cap.classes = {"plx-knob__cap"};
  EXPECT_TRUE(cap.after_text().empty());  // the parent is no knob
  // The value equals the maximum, so the pointer turns to the end of its range, 135 degrees
  // clockwise from straight up.
  cap.parent_attrs = {{"data-plx-knob", ""}, {"data-min", "0"}, {"data-max", "10"}, {"data-value", "10"}};
  RecordingPainter p;
  paint_controls_after_text(p, cap.view());
  ASSERT_EQ(p.paths.size(), 1u);
  // The path is move, x, y, line, x, y, so entry 4 is the x of the pointer's tip: 16 + 0.707 * 19,
  // about 29.4.
  EXPECT_NEAR(p.paths[0][4], 16 + std::sin(135 * M_PI / 180) * 19, 1e-3);  // 135 degrees: lower right
}

TEST(ControlTriggers, ColourInputsPaintOnlyAParsedValueAndRangesTheirThumb) {
  Control color("input", {0, 0, 40, 24});
  color.block.input_type = "color";
  color.attrs = {{"value", "red"}};
  EXPECT_TRUE(color.after_text().empty());
  color.attrs = {{"value", "#ff0000"}};
  EXPECT_THAT(color.after_text(), ElementsAre("fill_rect 3,3 34x18 #ff0000ff"));
  Control range("input", {0, 0, 220, 30});
  range.block.input_type = "range";
  // The numbers are read leniently: a leading blank and a trailing unit are accepted, giving 10
  // and 20. The value 15 is then half way, filling 100 of the 200 px track.
  range.attrs = {{"min", " 10"}, {"max", "20px"}, {"value", "15"}};
  EXPECT_THAT(range.after_text(), ElementsAre(::testing::_, "fill_rounded_rect 10,12 100x6 r3 #0a141eff",
                                              "fill_circle 110,15 r10 #0a141eff"));
}

TEST(ControlTriggers, GripTextureComesBeforeTheText) {
  Control grip("div", {0, 0, 10, 8});
  grip.classes = {"plx-grip"};
  RecordingPainter p;
  paint_controls_before_text(p, grip.view());
  EXPECT_EQ(p.ops.size(), 4u);
}

}  // namespace
