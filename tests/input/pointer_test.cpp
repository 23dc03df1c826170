// Pointer presses, moves and releases: the scrollbar, text-control presses, and the records
// kept between events surviving DOM changes and block-list rebuilds.
#include <gtest/gtest.h>

#include "framework/document/styles/rebuild.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;
using test::down;
using test::move;
using test::up;

// A 100 px box scrolling 300 px of content, under a 40 px header.
constexpr std::string_view kScrollPage =
    "<style>body{margin:0} #head{height:40px} #box{height:100px;overflow:auto} #box div{height:100px}</style>"
    "<div id=head></div><div id=box><div id=c1></div><div id=c2></div><div id=c3></div></div>";

// Loads the scroll page and lays it out before looking up the box, since block indices and
// scrollbar geometry come from the laid-out blocks. The box spans y 40 to 140 and can scroll 300 -
// 100 = 200 px.
struct ScrollFixture {
  Document doc;
  // An index into the block list, valid only until the list is rebuilt; after that the box must be
  // looked up again by its id.
  int32_t box = -1;
  // The geometry at scroll position 0, kept as the reference that later thumb positions are
  // compared with.
  ScrollbarGeometry bar;

  ScrollFixture() {
    test::load_page(doc, kScrollPage);
    doc.layout(400, 300);
    box = block_of(doc, "box");
    EXPECT_TRUE(vertical_scrollbar_geometry(doc.impl(), box, bar));
  }
  int32_t scroll() const { return doc.impl().model.blocks[size_t(box)].scroll_y; }
  // Computes the geometry anew from the current scroll position, unlike the stored bar, which does
  // not move.
  ScrollbarGeometry geometry() const {
    ScrollbarGeometry g;
    vertical_scrollbar_geometry(doc.impl(), box, g);
    return g;
  }
  // An x 2 px inside the track, so that presses land on the scrollbar and not on the content
  // beside it.
  int32_t bar_x() const { return bar.track.x + 2; }
};

TEST(Scrollbar, ATrackPressBelowTheThumbCentresTheThumbOnThePointer) {
  ScrollFixture f;
  ASSERT_EQ(f.scroll(), 0);
  int32_t const y = f.bar.track.y + 70;
  // Guards the premise: if the thumb reached down to y, the press would grab it instead of jumping
  // to the pointer.
  ASSERT_GE(y, f.bar.thumb.y + f.bar.thumb.h);  // below the thumb
  EXPECT_TRUE(f.doc.dispatch(down(f.bar_x(), y)).redraw_requested);
  ScrollbarGeometry const after = f.geometry();
  EXPECT_GT(f.scroll(), 0);
  // Scroll position and thumb position are whole pixels, so the centre may miss the pointer by
  // one.
  EXPECT_NEAR(after.thumb.y + after.thumb.h / 2, y, 1);
  // After the jump the pointer holds the thumb by its middle, so a following drag continues
  // without a second jump.
  EXPECT_EQ(f.doc.impl().input.scrollbar_drag.grab_offset, f.bar.thumb.h / 2);
  // A scrollbar press neither presses nor focuses anything.
  EXPECT_EQ(f.doc.impl().input.active_block, -1);
  EXPECT_EQ(f.doc.impl().input.focused_block, -1);
}

TEST(Scrollbar, AThumbPressDoesNotScrollAndADragFollowsThePointer) {
  ScrollFixture f;
  // Three pixels below the thumb's top edge; this distance is what the drag keeps as its grab
  // offset.
  int32_t const y = f.bar.thumb.y + 3;
  EXPECT_FALSE(f.doc.dispatch(down(f.bar_x(), y)).redraw_requested);
  EXPECT_EQ(f.scroll(), 0);
  EXPECT_EQ(f.doc.impl().input.scrollbar_drag.block, f.box);
  EXPECT_EQ(f.doc.impl().input.scrollbar_drag.grab_offset, 3);
  // Moves scroll, wherever the pointer goes sideways; events of other types change nothing.
  EXPECT_TRUE(f.doc.dispatch(move(5, y + 20)).redraw_requested);
  // The thumb's top is the pointer minus the grab offset: (y + 20) - 3 lies exactly 20 px below
  // where the thumb began.
  EXPECT_EQ(f.geometry().thumb.y, f.bar.thumb.y + 20);
  for (EventType t : {EventType::KeyUp, EventType::Resize, EventType::FocusLost, EventType::FocusGained}) {
    EXPECT_EQ(f.doc.dispatch(test::of_type(t)), DispatchResult{});
    EXPECT_EQ(f.doc.impl().input.scrollbar_drag.block, f.box);
  }
  int32_t const during = f.scroll();
  // The last move was to y + 20, so a release at y + 30 must scroll further by itself before it
  // ends the drag.
  EXPECT_TRUE(f.doc.dispatch(up(5, y + 30)).redraw_requested);  // the release applies its position
  int32_t const released = f.scroll();
  EXPECT_GT(released, during);
  EXPECT_EQ(f.doc.impl().input.scrollbar_drag.block, -1);
  f.doc.dispatch(move(5, y + 60));  // a plain move again
  EXPECT_EQ(f.scroll(), released);
}

TEST(Scrollbar, AMoveOverAVerticalScrollbarClearsTheHoveredBlock) {
  ScrollFixture f;
  // The box starts at y 40, so y 50 is inside its first child, c1.
  f.doc.dispatch(move(5, 50));
  EXPECT_EQ(f.doc.impl().input.hovered_block, block_of(f.doc, "c1"));
  // Same height, but over the scrollbar: the redraw comes from dropping the hover, as no button is
  // down and nothing scrolls.
  EXPECT_TRUE(f.doc.dispatch(move(f.bar_x(), 50)).redraw_requested);
  EXPECT_EQ(f.doc.impl().input.hovered_block, -1);
  EXPECT_TRUE(f.doc.impl().input.hover_chain.empty());
}

TEST(Scrollbar, TheDragFollowsItsBoxAcrossARebuildAndEndsWhenTheBoxGoes) {
  ScrollFixture f;
  f.doc.dispatch(down(f.bar_x(), f.bar.thumb.y + 3));
  DocumentImpl& d = f.doc.impl();
  // A new element before the box shifts every index after it.
  dom::Element* head = test::element_by_id(f.doc, "head");
  // Changing the DOM alone leaves the block list as it was; the rebuild below renumbers the blocks
  // and carries the drag to the new index.
  head->parent()->insert_before(d.model.dom->create_element("div"), head);
  recollect_blocks_from_current_dom(d);
  int32_t const moved = block_of(f.doc, "box");
  // Without a changed index the next check would pass even if the drag had not been carried over.
  ASSERT_NE(moved, f.box);
  EXPECT_EQ(d.input.scrollbar_drag.block, moved);
  test::element_by_id(f.doc, "box")->remove();
  recollect_blocks_from_current_dom(d);
  EXPECT_EQ(d.input.scrollbar_drag.block, -1);
  // A redraw alone is accepted here, since a plain move can change the hover. What must not happen
  // is a redraw while a drag is still recorded.
  EXPECT_FALSE(f.doc.dispatch(move(5, 120)).redraw_requested && d.input.scrollbar_drag.block >= 0);
}

// ---- text controls ----------------------------------------------------------------------------

int64_t g_now = 0;
// Stands in for the input clock, in nanoseconds. Time advances only when a test adds to g_now,
// which makes the double-click limits exact.
int64_t test_clock() { return g_now; }

// A page with a filled and an empty input, driven by the test clock. The clock is installed and
// set back to one second before any event is sent, so every fixture starts at the same time
// whatever an earlier one added.
struct TextFixture {
  Document doc;
  int32_t field = -1;
  TextFixture() {
    test::load_page(doc, "<style>body{margin:0} input{display:block;height:30px;width:200px}</style>"
                         "<input id=t value='hello world'><input id=e>");
    doc.impl().input.clock = &test_clock;
    g_now = 1'000'000'000;
    doc.layout(400, 300);
    field = block_of(doc, "t");
  }
  // Looks the block up on each call, so caret and selection are current. It relies on the stored
  // index, which a rebuild can make stale.
  Block const& block() const { return doc.impl().model.blocks[size_t(field)]; }
};

// A second press selects the word when it comes less than 500 ms after the first and at most 4 px
// away in x. The cases sit on both limits: 499,999,999 ns with 4 px selects, while exactly
// 500,000,000 ns or 5 px does not.
TEST(TextPress, DoubleClicksSelectTheWordAtTheCaret) {
  struct Case {
    int64_t gap_ns;
    int32_t dx;
    bool selects;
  };
  Case const cases[] = {
      {400'000'000, 3, true},  {499'999'999, 4, true},   {500'000'000, 0, false},
      {100'000'000, 5, false}, {100'000'000, -4, true},
  };
  for (Case const& c : cases) {
    // A new fixture for each case, so that the click recorded by one case cannot pair with the
    // first press of the next.
    TextFixture f;
    f.doc.dispatch(down(20, 10));
    f.doc.dispatch(up(20, 10));
    EXPECT_EQ(f.doc.impl().input.focused_block, f.field);
    // The clock stands still between press and release, so the gap is the same from either of
    // them.
    g_now += c.gap_ns;
    EXPECT_EQ(f.doc.dispatch(down(20 + c.dx, 10)).redraw_requested, true);
    // The caret goes where the pointer is (near the start): the word there is selected.
    bool const selected = f.block().selection_start() == 0 && f.block().selection_end() == 5;
    EXPECT_EQ(selected, c.selects) << c.gap_ns << " ns, " << c.dx << " px";
    // A double click uses up the recorded click. A press that is too late or too far away is
    // recorded as a new first click instead.
    EXPECT_EQ(f.doc.impl().input.last_click.valid, !c.selects);
  }
}

TEST(TextPress, AThirdPressAfterADoubleClickIsAFirstPressAgain) {
  TextFixture f;
  f.doc.dispatch(down(20, 10));
  g_now += 100'000'000;
  f.doc.dispatch(down(20, 10));
  ASSERT_FALSE(f.doc.impl().input.last_click.valid);  // the double click consumed it
  // Still well within 500 ms of the second press, so only the consumed record keeps the third
  // press from counting as another double click.
  g_now += 100'000'000;
  f.doc.dispatch(down(20, 10));
  EXPECT_TRUE(f.doc.impl().input.last_click.valid);
  EXPECT_EQ(f.doc.impl().input.text_drag_block, f.field);
}

TEST(TextPress, OnlyALeftPressStartsASelectionDragAndEveryReleaseEndsIt) {
  TextFixture f;
  // A right press moves the focus to the control but starts no drag, so focus and drag have to be
  // checked separately.
  f.doc.dispatch(down(20, 10, MouseButton::Right));
  EXPECT_EQ(f.doc.impl().input.focused_block, f.field);
  EXPECT_EQ(f.doc.impl().input.text_drag_block, -1);
  f.doc.dispatch(up(20, 10, MouseButton::Right));
  g_now += 1'000'000'000;  // not a double click
  f.doc.dispatch(down(20, 10));
  EXPECT_EQ(f.doc.impl().input.text_drag_block, f.field);
  // The anchor is the caret position set by the press, the fixed end from which a drag extends the
  // selection.
  EXPECT_EQ(f.doc.impl().input.text_drag_anchor, f.block().caret());
  // The drag follows its control across a rebuild that moves it.
  dom::Element* t = test::element_by_id(f.doc, "t");
  // From here the fixture's stored index is out of date, so the checks below look the control up
  // by its id.
  t->parent()->insert_before(f.doc.impl().model.dom->create_element("div"), t);
  recollect_blocks_from_current_dom(f.doc.impl());
  EXPECT_EQ(f.doc.impl().input.text_drag_block, block_of(f.doc, "t"));
  EXPECT_EQ(f.doc.impl().input.last_click.block, block_of(f.doc, "t"));
  f.doc.dispatch(up(20, 10));
  EXPECT_EQ(f.doc.impl().input.text_drag_block, -1);
}

// ---- labels -----------------------------------------------------------------------------------

// A left press on a label, off every control, focuses the label's control (the element its "for"
// names, else its first labelable descendant) and leaves the control's caret where it was; a
// "for" that names no control, a press inside an open menu within the label and a press of
// another button focus nothing.
TEST(LabelPress, FocusesTheLabelsControl) {
  // Two labels go beyond the simple cases: the hidden input is passed over, so the textarea gets
  // the focus, and the label whose "for" names nothing does not fall back to the input inside it.
  constexpr std::string_view kPage =
      "<style>body{margin:0} label{display:block} span,input,textarea{display:block;height:20px;margin:0}</style>"
      "<label><span id=wrap>Name</span><input id=wrapped value=abc></label>"
      "<label for=target><span id=named>Target</span></label><input id=target>"
      "<label><input type=hidden><span id=past-hidden>Notes</span><textarea id=notes></textarea></label>"
      "<label for=nothing><span id=dangling>Gone</span><input id=unnamed></label>"
      "<label><div class=plx-menu><span id=in-menu>Item</span></div><input id=beside-menu></label>"
      "<div><span id=unlabelled>Plain</span></div>";
  struct Case {
    char const* pressed;
    char const* focused;  // empty: nothing
    // Left unless a row says otherwise; only the last row uses the right button.
    MouseButton button = MouseButton::Left;
  };
  Case const cases[] = {
      {"wrap", "wrapped"}, {"named", "target"}, {"past-hidden", "notes"},         {"dangling", ""},
      {"in-menu", ""},     {"unlabelled", ""},  {"wrap", "", MouseButton::Right},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.pressed) + (c.button == MouseButton::Left ? "" : ", right button"));
    // Loaded afresh for each case, so a focus left by an earlier press cannot satisfy a later
    // check.
    Document doc;
    test::load_page(doc, kPage);
    doc.layout(400, 300);
    // A copy of the pressed span's rectangle. Pressing 2 px from its left edge at half height hits
    // the span and none of the controls.
    Rect const r = doc.impl().model.blocks[size_t(block_of(doc, c.pressed))].rect;
    doc.dispatch(down(r.x + 2, r.y + r.h / 2, c.button));
    doc.dispatch(up(r.x + 2, r.y + r.h / 2, c.button));
    int32_t const focused = doc.impl().input.focused_block;
    // An empty name stands for no focus, which the input state records as -1.
    EXPECT_EQ(focused, *c.focused ? block_of(doc, c.focused) : -1);
    if (std::string_view(c.focused) == "wrapped" && focused >= 0) {
      Block const& b = doc.impl().model.blocks[size_t(focused)];
      // The caret is after "abc", although the press was near the left edge: focus through a label
      // does not place the caret by the pointer.
      EXPECT_EQ(b.caret(), 3u);
      EXPECT_EQ(b.selection_start(), b.selection_end());
    }
  }
}

// ---- element references -----------------------------------------------------------------------

TEST(PressedButton, ARemovedButtonIsForgottenBeforeItsRelease) {
  Document doc;
  test::load_page(doc, "<style>body{margin:0} button{display:block;height:40px}</style>"
                       "<button id=one>1</button><button id=two>2</button>");
  doc.attach_script(DocumentScript::UiControls);
  doc.dispatch(down(5, 5));
  // The pressed button is held as an element pointer, not as a block index like the drags, so it
  // must be cleared when the element goes.
  ASSERT_EQ(doc.impl().input.pressed_button, test::element_by_id(doc, "one"));
  test::element_by_id(doc, "one")->remove();
  // Already null before the block list is rebuilt: the removal itself clears the pointer, so no
  // event can meet a removed element.
  EXPECT_EQ(doc.impl().input.pressed_button, nullptr);
  recollect_blocks_from_current_dom(doc.impl());
  doc.impl().frame.content_size = {};
  doc.dispatch(up(5, 5));  // "two" is there now
  // The release is over a button that was never pressed, so it must not count as a click.
  EXPECT_TRUE(doc.take_activated_widgets().empty());
}

TEST(PressedButton, ALoadPutsEveryRecordBackToIdle) {
  Document doc;
  test::load_page(doc, "<style>body{margin:0} button{display:block;height:40px}</style><button id=b>b</button>");
  doc.attach_script(DocumentScript::UiControls);
  doc.dispatch(down(5, 5));
  InputState& s = doc.impl().input;
  // The records are set by hand to values that differ from idle, so each check after the load
  // proves a reset. Only the pressed button comes from a real press.
  s.text_drag_block = 3;
  s.scrollbar_drag = {2, 4};
  s.last_click = {true, 1, {2, 2}, 7};
  s.menu_toggled_on_press = true;
  ASSERT_NE(s.pressed_button, nullptr);
  // The reference s is read again after this call, so the load has to reset the input state in
  // place.
  doc.set_html("<p>new</p>");
  EXPECT_EQ(s.pressed_button, nullptr);
  EXPECT_EQ(s.text_drag_block, -1);
  EXPECT_EQ(s.scrollbar_drag.block, -1);
  EXPECT_FALSE(s.last_click.valid);
  EXPECT_FALSE(s.menu_toggled_on_press);
  EXPECT_TRUE(doc.impl().controls.ui_controls_script);  // the gate stays
}

}  // namespace
}  // namespace quorvex::detail
