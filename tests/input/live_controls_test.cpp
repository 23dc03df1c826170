// Live value controls: the probe's record, pointer to value, the values written into the
// document, and the changes a press, drag and release queue.
#include <gtest/gtest.h>

#include "control_test_helpers.hpp"
#include "framework/document/controls/live_controls.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

// With no body margin the first block starts at the page origin, and block display gives each
// control a row of its own. The tests rely on both when they press at literal coordinates such as
// (86, 10).
constexpr std::string_view kStyle = "<style>body{margin:0} div,input,textarea{display:block}</style>";

std::string page(std::string_view body) { return std::string(kStyle) + std::string(body); }

// A text input and a bare div give None. The row for "j" fixes the order of the checks: with both
// a combo and a knob attribute on one element, the combo wins and the kind is Number.
TEST(LiveControlKinds, ByTagTypeAndAttribute) {
  ControlPage p(
      page("<input id=a type=range><input id=b type=number><input id=c type=text>"
           "<div id=d data-plx-combo></div><div id=e data-qvx-knob></div><div id=f data-plx-slider></div>"
           "<div id=g data-plx-fader></div><div id=h data-plx-knob></div><div id=i></div>"
           "<div id=j data-plx-combo data-qvx-knob></div>"));
  struct Case {
    char const* id;
    LiveControlKind kind;
  } const cases[] = {{"a", LiveControlKind::Range},  {"b", LiveControlKind::Number},     {"c", LiveControlKind::None},
                     {"d", LiveControlKind::Number}, {"e", LiveControlKind::Knob},       {"f", LiveControlKind::Slider},
                     {"g", LiveControlKind::Fader},  {"h", LiveControlKind::PellaxKnob}, {"i", LiveControlKind::None},
                     {"j", LiveControlKind::Number}};
  for (Case const& c : cases) EXPECT_EQ(live_control_kind_for_block(p.doc.impl(), test::block_by_id(p.doc, c.id)), c.kind) << c.id;
}

TEST(LiveControlProbe, RangeStartValueAndFlagsFromTheAttributes) {
  ControlPage p(
      page("<input id=r type=range min=5 max=5 value=5.5 style='width:200px;height:20px'>"
           "<div id=s data-plx-slider data-min=-1 data-max=1 data-bipolar style='height:20px'></div>"
           "<div id=host style='height:30px'><input id=off type=range disabled style='height:20px'></div>"
           "<div id=outer data-plx-slider style='height:30px'>"
           "<div id=inner data-plx-slider disabled style='height:20px'></div></div>"));
  // Where found is false the other columns are never compared, because the loop moves on. The
  // "inner" row shows the climb: a disabled slider is passed over and the enabled slider around it
  // is taken, while "off" has only a plain host above it.
  struct Case {
    char const* at;
    bool found;
    char const* element;
    double min, max, start;
    bool bipolar;
  } const cases[] = {
      {"r", true, "r", 5, 6, 5.5, false},  // max not above min: one unit of range
      {"s", true, "s", -1, 1, -1, true},   // no value: the start is the minimum
      {"off", false, "", 0, 0, 0, false},  // disabled and nothing above it
      {"inner", true, "outer", 0, 1, 0, false},
  };
  for (Case const& c : cases) {
    // A new record for each row, so that a probe that finds nothing can be seen to have left kind
    // at 0, and no value carries over from the row before.
    LiveControlDrag live;
    bool const found = find_live_control_at(p.impl(), test::block_of(p.doc, c.at), {1, 1}, live);
    ASSERT_EQ(found, c.found) << c.at;
    if (!found) {
      EXPECT_EQ(live.kind, 0) << "untouched";
      continue;
    }
    EXPECT_EQ(live.element, p.el(c.element)) << c.at;
    EXPECT_EQ(live.min, c.min) << c.at;
    EXPECT_EQ(live.max, c.max) << c.at;
    EXPECT_EQ(live.start_value, c.start) << c.at;
    EXPECT_EQ(live.bipolar, c.bipolar) << c.at;
  }
}

TEST(LiveControlProbe, NumberFieldsRangeStepAndCombos) {
  ControlPage p(
      page("<input id=n type=number value=250 style='width:100px'>"
           "<input id=m type=number value=3 min=0 step=-2 data-linear style='width:100px'>"
           "<div id=combo class=plx-combo data-plx-combo data-min=10 data-max=20 data-step=0.5"
           " style='width:300px;height:20px'><input id=cv type=number value=12 style='width:50px'></div>"));
  LiveControlDrag n, m, c;
  ASSERT_TRUE(find_live_control_at(p.impl(), test::block_of(p.doc, "n"), {7, 1}, n));
  // A side without an attribute opens 100000 away from the current value, so 250 gives -99750 to
  // 100250.
  EXPECT_EQ(n.min, 250 - 100000);
  EXPECT_EQ(n.max, 250 + 100000);
  EXPECT_EQ(n.step, 0.01);
  EXPECT_FALSE(n.explicit_range);  // no combo: always relative
  // The record starts last_x at the x handed to the probe, here 7.
  EXPECT_EQ(n.last_x, 7);
  ASSERT_TRUE(find_live_control_at(p.impl(), test::block_of(p.doc, "m"), {1, 1}, m));
  EXPECT_EQ(m.min, 0);
  // Each side is settled by itself: min=0 is taken from the attribute, while the missing max still
  // opens to 3 + 100000.
  EXPECT_EQ(m.max, 3 + 100000);
  EXPECT_EQ(m.step, 0.01);  // a step not above 0
  EXPECT_TRUE(m.linear);
  ASSERT_TRUE(find_live_control_at(p.impl(), test::block_of(p.doc, "cv"), {1, 1}, c));
  // The dragged element is the inner field, but range, step and rectangle come from the combo
  // around it. The field itself has no min, max or step, so 10, 20 and 0.5 can only be the
  // combo's.
  EXPECT_EQ(c.element, p.el("cv"));
  EXPECT_TRUE(c.explicit_range);
  EXPECT_EQ(c.min, 10);
  EXPECT_EQ(c.max, 20);
  EXPECT_EQ(c.step, 0.5);
  EXPECT_EQ(c.rect.w, 300);  // the combo's box, not the field's
}

TEST(LiveControlValue, PointerPositionsToValues) {
  // The rectangle covers x 100 to 300 and y 50 to 150. An x of 150 is 50/200 of the way, so 2.5 on
  // a range of 0 to 10; positions outside the box stop at the nearest end.
  Rect const r{100, 50, 200, 100};
  EXPECT_EQ(value_from_x(r, 100, 0, 10), 0);
  EXPECT_EQ(value_from_x(r, 150, 0, 10), 2.5);
  EXPECT_EQ(value_from_x(r, 90, 0, 10), 0);
  EXPECT_EQ(value_from_x(r, 400, 0, 10), 10);
  // A box without width has no fraction to compute, so the result is the minimum.
  EXPECT_EQ(value_from_x({0, 0, 0, 10}, 5, 3, 10), 3);
  EXPECT_EQ(value_from_y(r, 50, 0, 10), 10);  // the top is the maximum
  // The y axis runs the other way: 125 is 25 px above the bottom edge of a 100 px box, which gives
  // 2.5.
  EXPECT_EQ(value_from_y(r, 125, 0, 10), 2.5);
  EXPECT_EQ(value_from_y(r, 10, 0, 10), 10);
  EXPECT_EQ(value_from_y(r, 500, 0, 10), 0);
  // A box without height gives the maximum, the value that belongs to its top edge.
  EXPECT_EQ(value_from_y({0, 0, 10, 0}, 5, 3, 10), 10);
}

TEST(LiveControlValue, RoundingToTheStepAndItsDecimals) {
  // The value goes to the nearest multiple of the step: 43/5 is 8.6, so nine steps give 45, and
  // 7.4/5 is 1.48, so one step gives 5. The text then has no more decimals than the step needs. A
  // missing or zero step rounds to two decimals, as 0.126 to 0.13 shows.
  struct Case {
    char const* step;
    double value;
    char const* text;
  } const cases[] = {
      {"5", 43, "45"},
      {"0.25", 1.3, "1.25"},
      {"0.1", 0.333, "0.3"},
      {"1e-10", 0.123456789012, "0.123456789"},
      {"", 0.123456, "0.12"},
      {"0", 0.126, "0.13"},
      {"0.001", 0.1234, "0.123"},
      {"5", 7.4, "5"},
  };
  for (Case const& c : cases) {
    ControlPage p(page("<input id=r type=range min=0 max=100>"));
    // An empty string in the table means that the attribute is left off altogether, not set to "".
    if (*c.step) p.el("r")->set_attribute("step", c.step);
    // The last two arguments are bipolar and emit. A queued change reads as name=value, with "~"
    // after a live change and "!" after a final one; the name here is the element's id, since it
    // has no data-qvx-name.
    update_live_control_value(p.impl(), p.el("r"), LiveControlKind::Range, 0, 100, c.value, false, true);
    EXPECT_EQ(p.attr("r", "value"), c.text) << "step " << c.step;
    EXPECT_EQ(p.changes(), Changes{std::string("r=") + c.text + "~"}) << "step " << c.step;
  }
}

TEST(LiveControlValue, SliderFillAndThumbStyles) {
  constexpr char const* kSlider =
      "<div id=s data-plx-slider data-qvx-name=vol>"
      "<div id=f class=plx-slider__fill></div><div id=t class=plx-slider__thumb></div></div>";
  // The percentages come from the value before rounding: 0.333 prints as 0.33 but fills 33.3%. A
  // bipolar fill runs between the centre and the thumb, so 0.25 fills from 25% over a width of
  // 25%, and 0.9 from 50% over 40%. A value of 7 is first cut to the maximum of 1.
  struct Case {
    double value;
    bool bipolar;
    char const *text, *fill, *thumb;
  } const cases[] = {
      {0.333, false, "0.33", "width:33.3%", "left:33.3%"},
      {0.25, true, "0.25", "left:25%;right:auto;width:25%", "left:25%"},
      {0.9, true, "0.9", "left:50%;right:auto;width:40%", "left:90%"},
      {7, false, "1", "width:100%", "left:100%"},
  };
  for (Case const& c : cases) {
    ControlPage p(page(kSlider));
    EXPECT_TRUE(
        update_live_control_value(p.impl(), p.el("s"), LiveControlKind::Slider, 0, 1, c.value, c.bipolar, true));
    EXPECT_EQ(p.attr("s", "value"), c.text);
    EXPECT_EQ(p.attr("s", "data-value"), c.text);
    EXPECT_EQ(p.attr("f", "style"), c.fill) << c.value;
    EXPECT_EQ(p.attr("t", "style"), c.thumb) << c.value;
    EXPECT_EQ(p.changes(), Changes{std::string("vol=") + c.text + "~"});
  }
  // The same value again changes nothing and queues nothing; without emit nothing is queued.
  ControlPage p(page(kSlider));
  update_live_control_value(p.impl(), p.el("s"), LiveControlKind::Slider, 0, 1, 0.5, false, false);
  EXPECT_TRUE(p.changes().empty());
  // The call returns false for an unchanged value, even though emit is now on and was off for the
  // first call.
  EXPECT_FALSE(update_live_control_value(p.impl(), p.el("s"), LiveControlKind::Slider, 0, 1, 0.5, false, true));
  EXPECT_TRUE(p.changes().empty());
}

TEST(LiveControlValue, FaderPositionKnobTextAndComboFill) {
  ControlPage p(
      page("<div id=fa data-plx-fader></div><div id=fb data-plx-fader style='color:red; --pos:10%'></div>"
           "<div id=k data-plx-knob><span id=kv class=plx-knob__value>0</span></div>"
           "<div id=combo class=plx-combo data-step=0.5><input id=cv type=number value=1></div>"));
  update_live_control_value(p.impl(), p.el("fa"), LiveControlKind::Fader, 0, 1, 1, false, false);
  // --pos is the distance from the top, so the maximum sits at 0% and 0.25 at 75%.
  EXPECT_EQ(p.attr("fa", "style"), "--pos:0%");
  update_live_control_value(p.impl(), p.el("fb"), LiveControlKind::Fader, 0, 1, 0.25, false, false);
  // Only the old --pos declaration is replaced; the color before it is kept.
  EXPECT_EQ(p.attr("fb", "style"), "color:red;--pos:75%");
  update_live_control_value(p.impl(), p.el("k"), LiveControlKind::PellaxKnob, 0, 10, 6.789, false, false);
  EXPECT_EQ(p.el("kv")->text_content(), "6.79");
  // 2.7 is 5.4 steps of 0.5, so it becomes 2.5. The combo's --fill follows the rounded value, 25%
  // and not 27%, unlike the slider's styles.
  update_live_control_value(p.impl(), p.el("cv"), LiveControlKind::Number, 0, 10, 2.7, false, false);
  EXPECT_EQ(p.attr("cv", "value"), "2.5");  // the combo's step
  EXPECT_EQ(p.attr("combo", "data-value"), "2.5");
  EXPECT_EQ(p.attr("combo", "aria-valuenow"), "2.5");
  EXPECT_EQ(p.attr("combo", "style"), "--fill:25%");
  EXPECT_EQ(test::block_by_id(p.doc, "cv").value(), "2.5");  // the field shows the dragged value
}

// The angle is -135 plus 270 times the fraction of the range, so 5 of 0 to 10 points to 0. A value
// above the range stops at 135, and a range of no width gives the starting angle in place of a
// division by zero.
TEST(LiveControlValue, KnobAngleSweeps270Degrees) {
  EXPECT_EQ(pellax_knob_angle(0, 10, 0), -135);
  EXPECT_EQ(pellax_knob_angle(0, 10, 5), 0);
  EXPECT_EQ(pellax_knob_angle(0, 10, 10), 135);
  EXPECT_EQ(pellax_knob_angle(0, 10, 50), 135);
  EXPECT_EQ(pellax_knob_angle(3, 3, 3), -135);
}

TEST(LiveControlDrags, ARangePressJumpsToThePointerWithOneLiveChange) {
  ControlPage p(page("<input id=r type=range min=0 max=100 step=5 style='width:200px;height:20px'>"));
  EXPECT_TRUE(p.press(86, 10).redraw_requested);  // 43 % of the width
  EXPECT_EQ(p.attr("r", "value"), "45");
  // 43 is rounded to the step of 5. Reading the changes also empties the list, so the check after
  // the release sees only what the release queued.
  EXPECT_EQ(p.changes(), Changes{"r=45~"});
  p.release(86, 10);  // no drag: no final change
  EXPECT_TRUE(p.changes().empty());
  EXPECT_EQ(p.impl().controls.live_control_drag.kind, 0);
}

TEST(LiveControlDrags, ADragQueuesLiveStepsAndTheShownValueOnRelease) {
  // At 1000 px for a range of 0 to 1, one pixel is exactly one step of 0.001, so x=123 reads as
  // 0.123.
  ControlPage p(page("<input id=r type=range min=0 max=1 step=0.001 style='width:1000px;height:20px'>"));
  p.press(100, 10);
  p.drag(123, 10);
  p.drag(123, 12);  // the same value: nothing queued
  // The release queues a final change although the value has not moved since the last live one, so
  // a receiver learns that the drag is over.
  p.release(123, 10);
  // The final value is the one shown, with the step's three decimals.
  EXPECT_EQ(p.changes(), (Changes{"r=0.1~", "r=0.123~", "r=0.123!"}));
  // The drag took the move: no hover change, no text selection.
  EXPECT_EQ(p.impl().input.text_drag_block, -1);
}

TEST(LiveControlDrags, NumberFieldsWaitForThreePixelsAndStepRelatively) {
  struct Case {
    char const* attrs;
    bool shift;
    char const* value;
  } const cases[] = {{"", false, "257.5"}, {"", true, "280"}, {"data-linear", false, "250.03"}};
  for (Case const& c : cases) {
    ControlPage p(page(std::string("<input id=n type=number value=250 ") + c.attrs + " style='width:200px'>"));
    p.press(50, 10);
    EXPECT_EQ(p.impl().input.focused_block, -1);  // focus waits for the release
    EXPECT_FALSE(p.drag(52, 12, c.shift).redraw_requested);
    EXPECT_EQ(p.attr("n", "value"), "250");
    EXPECT_EQ(p.doc.hovered_cursor(), 1) << "not moved yet: a field without a combo fill";
    // The third pixel starts the drag, and the two before it are not lost: the first step counts
    // the whole travel from the press.
    EXPECT_TRUE(p.drag(53, 10, c.shift).redraw_requested);
    EXPECT_EQ(p.attr("n", "value"), c.value) << c.attrs << c.shift;
    EXPECT_EQ(p.doc.hovered_cursor(), 6) << "a moved number drag";
    p.release(53, 10);
    EXPECT_EQ(p.changes(), (Changes{std::string("n=") + c.value + "~", std::string("n=") + c.value + "!"}));
    EXPECT_EQ(p.impl().input.focused_block, -1) << "a drag does not focus";
  }
  // Later steps take 1 % of the value then current.
  ControlPage p(page("<input id=n type=number value=250 style='width:200px'>"));
  p.press(50, 10);
  p.drag(53, 10);
  p.drag(54, 10);
  EXPECT_EQ(p.attr("n", "value"), "260.07");  // 257.5 + 2.575, printed with two decimals
}

TEST(LiveControlDrags, APressAndReleaseOnANumberFieldFocusesAndSelectsAll) {
  ControlPage p(page("<input id=n type=number value=250 style='width:200px'>"));
  p.press(50, 10);
  // One pixel of travel is below the drag threshold, so the release counts as a click and brings
  // the focus that the press held back.
  EXPECT_TRUE(p.release(51, 11).redraw_requested);
  EXPECT_EQ(p.impl().input.focused_block, test::block_of(p.doc, "n"));
  Block const& b = test::block_by_id(p.doc, "n");
  // Which end the selection starts from is left open, so only the covered range is compared: all
  // three characters of "250".
  EXPECT_EQ(std::min(b.selection_start(), b.selection_end()), 0u);
  EXPECT_EQ(std::max(b.selection_start(), b.selection_end()), 3u);
  EXPECT_TRUE(p.changes().empty());
}

TEST(LiveControlDrags, KnobsFollowVerticalTravelAndStopAtTheirMaximum) {
  // The 200 px spacer pushes the knob down so that there is room above it to drag upwards.
  ControlPage p(
      page("<div style='height:200px'></div><div id=k data-qvx-knob data-qvx-name=gain data-min=0 data-max=10"
           " value=2 style='width:40px;height:40px'><div id=kv class=qvx-knob__value>2</div></div>"));
  p.press(20, 220);
  EXPECT_TRUE(p.changes().empty()) << "a knob waits for the pointer to move";
  p.drag(20, 145);  // 75 px up: half the range
  // 150 px of travel cover the whole range, so 75 px add 5 to the starting 2.
  EXPECT_EQ(p.attr("k", "value"), "7");
  EXPECT_EQ(p.attr("k", "data-value"), "7");
  EXPECT_EQ(p.el("kv")->text_content(), "7");
  // Another 125 px up would add more than 8; the value stops at 10.
  p.drag(20, 20);
  EXPECT_EQ(p.attr("k", "value"), "10");
  p.release(20, 20);
  EXPECT_EQ(p.changes(), (Changes{"gain=7~", "gain=10~", "gain=10!"}));
}

TEST(LiveControlDrags, AFaderFollowsTheHeightFromTheTop) {
  ControlPage p(
      page("<div id=f data-plx-fader data-qvx-name=lvl data-min=0 data-max=100 style='width:20px;height:100px'>"
           "</div>"));
  // Unlike a knob, a fader takes its value from the press itself: 25 px down a 100 px track leaves
  // 75.
  p.press(10, 25);
  EXPECT_EQ(p.attr("f", "value"), "75");
  EXPECT_EQ(p.attr("f", "style"), "width:20px;height:100px;--pos:25%");  // its own declarations stay
  p.drag(10, 0);
  p.release(10, 0);
  EXPECT_EQ(p.changes(), (Changes{"lvl=75~", "lvl=100~", "lvl=100!"}));
}

TEST(TextAreaGrip, SizeOfTheGripAndTheAxesItResizes) {
  ControlPage p(
      page("<textarea id=a style='width:10px;height:40px;resize:both;padding:0;border:0'></textarea>"
           "<textarea id=b style='width:300px;height:200px;resize:vertical;padding:0;border:0'></textarea>"
           "<textarea id=c style='width:300px;height:20px;resize:none;padding:0;border:0'></textarea>"));
  Rect const a = test::block_by_id(p.doc, "a").rect, b = test::block_by_id(p.doc, "b").rect;
  // The points in the table are built from these sizes, so the test stops here if the layout gives
  // others.
  ASSERT_EQ(a.w, 10);
  ASSERT_EQ(b.h, 200);
  struct Case {
    char const* id;
    Point point;
    bool hit, horizontal, vertical;
  } const cases[] = {
      {"a", {a.x, a.y + a.h - 10}, true, true, true},              // the whole width: a 10 px grip
      {"a", {a.x, a.y + a.h - 11}, false, true, true},             // above it; the flags stay
      {"b", {b.x + b.w - 16, b.y + b.h - 16}, true, false, true},  // at most 16 px
      {"b", {b.x + b.w - 17, b.y + b.h - 1}, false, false, true},
      {"b", {b.x + b.w, b.y + b.h - 1}, false, false, true},  // the right edge is outside
      {"c", {299, 19}, false, false, false},
  };
  for (Case const& c : cases) {
    bool h = false, v = false;
    EXPECT_EQ(point_in_textarea_resize_grip(p.impl(), test::block_of(p.doc, c.id), c.point, h, v), c.hit)
        << c.id << " " << c.point.x << "," << c.point.y;
    EXPECT_EQ(h, c.horizontal) << c.id;
    EXPECT_EQ(v, c.vertical) << c.id;
  }
}

TEST(TextAreaGrip, ADragResizesOnlyTheAllowedAxisAndQueuesNothing) {
  ControlPage p(
      page("<textarea id=t data-qvx-name=notes style='width:300px;height:100px;resize:vertical;padding:0;"
           "border:0'></textarea>"));
  Rect const r = test::block_by_id(p.doc, "t").rect;
  p.press(r.x + r.w - 3, r.y + r.h - 3);
  EXPECT_EQ(p.impl().controls.live_control_drag.kind, uint8_t(LiveControlKind::TextAreaResize));
  EXPECT_EQ(p.impl().input.focused_block, -1) << "the grip never focuses";
  // The travel so far is 1 px across and 2 px down from the press.
  EXPECT_FALSE(p.drag(r.x + r.w - 2, r.y + r.h - 1).redraw_requested) << "within 2 px";
  // Measured from the press this is 43 px across and 30 px down. Only the 30 counts, which takes
  // the height from 100 to 130.
  EXPECT_TRUE(p.drag(r.x + r.w + 40, r.y + r.h + 27).redraw_requested);
  p.release(r.x + r.w + 40, r.y + r.h + 27);
  UserTextAreaSize const size = p.impl().text.user_textarea_sizes.at(p.el("t"));
  EXPECT_EQ(size.width, 300);  // the start width: it does not resize sideways
  EXPECT_EQ(size.height, 130);
  // The drag stores the size under its element; the next layout is what gives it to the block, in
  // place of the 100px in the style.
  p.doc.layout(400, 300);
  EXPECT_EQ(test::block_by_id(p.doc, "t").rect.h, 130);
  EXPECT_EQ(test::block_by_id(p.doc, "t").rect.w, 300);
  EXPECT_TRUE(p.changes().empty());
}

}  // namespace
}  // namespace quorvex::detail
