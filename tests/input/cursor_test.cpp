// The hovered cursor: CSS cursors of the hovered block and its ancestors, text-area grips,
// scrollbars, number fields and combos, and a number drag in progress.
#include <gtest/gtest.h>

#include "control_test_helpers.hpp"
#include "framework/document/frame/scrollbars.hpp"

namespace quorvex::detail {
namespace {

using test::ControlPage;

// Without the text areas each row is 20 px high and the three text areas are 40 px, so the rows
// end at y 260 and a point at y 290 is over nothing. The 10 px fill decides what x 5 meets in a
// combo: in c2 it is the fill and the field starts at x 10, while in c1 and c3, where no fill is
// shown, x 5 is already on the number field.
constexpr std::string_view kPage =
    "<style>body{margin:0} div,a,span,textarea,input{display:block;height:20px;margin:0;padding:0;border:0}"
    " textarea{width:100px;height:40px} .plx-combo{display:flex} .fill{width:10px}</style>"
    "<a id=link style='cursor:pointer'><span id=inlink>link</span></a>"           // y 0
    "<div id=col style='cursor:col-resize'><span id=incol>c</span></div>"         // y 20
    "<div id=row style='cursor:row-resize'></div>"                                // y 40
    "<textarea id=both style='resize:both;cursor:text'></textarea>"               // y 60
    "<textarea id=hor style='resize:horizontal'></textarea>"                      // y 100
    "<textarea id=ver style='resize:vertical'></textarea>"                        // y 140
    "<div id=c1 class=plx-combo data-plx-combo style='height:20px;cursor:move'>"  // y 180
    "<input id=n1 type=number value=1 style='width:50px'></div>"
    "<div id=c2 class=plx-combo data-plx-combo style='height:20px'><div class='plx-combo__fill fill'></div>"  // y 200
    "<input id=n2 type=number value=2 style='width:50px'></div>"
    "<div id=c3 class=plx-combo data-plx-combo style='height:20px'>"  // y 220
    "<div class='plx-combo__fill fill' style='display:none'></div><input id=n3 type=number value=3></div>"
    "<div id=plain style='height:20px'></div>";  // y 240

// Goes through a real move, so the hovered block and pointer position come from the hit test. The
// page keeps its state between calls: focus or a press set earlier still counts in the answer.
int32_t cursor_at(ControlPage& p, int32_t x, int32_t y) {
  p.doc.dispatch(test::move(x, y));
  return p.doc.hovered_cursor();
}

// The expected numbers are cursor codes: 0 default, 1 pointer, 2 text, 4 resize both ways, 6
// resize sideways, 7 resize up and down. The grip points lie 5 px inside the right and bottom
// edges of a 100 x 40 text area; for the first, which spans y 60 to 100, that is (95, 95).
TEST(HoveredCursor, CssCursorsGripsAndCombos) {
  ControlPage p{kPage};
  struct Case {
    Point at;
    int32_t cursor;
    char const* what;
  } const cases[] = {
      {{5, 5}, 1, "a span inside a pointer link"},
      {{5, 25}, 6, "col-resize"},
      {{5, 45}, 7, "row-resize"},
      {{50, 70}, 2, "a text area's own cursor away from its grip"},
      {{95, 95}, 4, "grip resizing both ways"},
      {{95, 135}, 6, "grip resizing sideways"},
      {{95, 175}, 7, "grip resizing up and down"},
      {{5, 185}, 1, "a combo without a fill: the number field's rule wins over the combo's own cursor"},
      {{5, 205}, 6, "a combo with a visible fill"},
      {{30, 205}, 6, "its number field"},
      {{5, 225}, 1, "a combo whose fill is not displayed"},
      {{5, 245}, 0, "plain content"},
      {{5, 290}, 0, "nothing hovered"},
  };
  // One page serves all cases because moves alone neither focus a field nor start a drag.
  for (Case const& c : cases) EXPECT_EQ(cursor_at(p, c.at.x, c.at.y), c.cursor) << c.what;
}

TEST(HoveredCursor, AFocusedComboShowsTheTextCursor) {
  ControlPage p{kPage};
  // A press and release without a drag focuses the field.
  p.click(30, 205);
  // Stops here if the click did not focus n2, since the cursor below depends on that focus.
  ASSERT_EQ(p.impl().input.focused_block, test::block_of(p.doc, "n2"));
  // The same point gives 6 in the test above; only the focus turns it into the text cursor.
  EXPECT_EQ(cursor_at(p, 30, 205), 2);
  EXPECT_EQ(cursor_at(p, 5, 185), 1) << "another combo";
}

// Three children of 100 px in a 100 px box overflow it, which gives the vertical scrollbar. The
// box's text cursor is inherited by in1, so a 0 can only come from the scrollbar rule and not from
// the CSS.
TEST(HoveredCursor, AScrollbarAndTheStripLeftOfItShowTheDefault) {
  ControlPage p(
      "<style>body{margin:0} #box{height:100px;overflow:auto;cursor:text} #box div{height:100px}</style>"
      "<div id=box><div id=in1></div><div></div><div></div></div>");
  int32_t const box = test::block_of(p.doc, "box");
  ScrollbarGeometry bar;
  ASSERT_TRUE(vertical_scrollbar_geometry(p.impl(), box, bar));
  struct Case {
    // The strip is 2 px wide: at track.x - 2 the default still shows, and at track.x - 3 the
    // inherited text cursor is back.
    int32_t x, cursor;
  } const cases[] = {{bar.track.x + 1, 0}, {bar.track.x - 2, 0}, {bar.track.x - 3, 2}, {5, 2}};
  for (Case const& c : cases) {
    // The hovered block is set by hand: a move onto the bar itself hovers nothing.
    p.impl().input.hovered_block = test::block_of(p.doc, "in1");
    // Both the hovered block and the pointer position have to be set, because the block supplies
    // the CSS cursor while the position tells whether the point is on the bar.
    p.impl().input.pointer_pos = {c.x, 50};
    EXPECT_EQ(p.doc.hovered_cursor(), c.cursor) << c.x - bar.track.x;
  }
  // The same place reached by a real move: the default now goes with no hovered block at all, as
  // the next check shows.
  EXPECT_EQ(cursor_at(p, bar.track.x + 1, 50), 0);
  EXPECT_EQ(p.impl().input.hovered_block, -1);
}

// A floating panel whose body scrolls, a title tab along its top: at each point the cursor is
// the resize cursor exactly where a press resizes the panel, also over the body's scrollbar strip
// just inside the panel's right edge.
TEST(HoveredCursor, AFloatingPanelShowsTheResizeCursorWhereAPressResizes) {
  // The panel covers columns 20 to 219 with its border included. The 1 px borders and the 20 px
  // title leave 128 px of the 150 px height, exactly the body, whose 400 px content makes it
  // scroll.
  constexpr std::string_view kFloating =
      "<style>body{margin:0} #float{position:absolute;left:20px;top:20px;width:200px;height:150px;"
      "border:1px solid #888;box-sizing:border-box} #title{display:block;width:100%;height:20px;margin:0;"
      "padding:0;border:0} #body{height:128px;overflow:auto} #content{height:400px}</style>"
      "<section id=float class='plx-panel plx-panel--floating'>"
      "<button id=title class='plx-dockpane__tab plx-panel__title--dock-tab'>Title</button>"
      "<div id=body><div id=content></div></div></section>";
  // This page is only measured, so that the cases can be written relative to the track; no event
  // is sent to it.
  ControlPage probe{kFloating};
  ScrollbarGeometry bar;
  ASSERT_TRUE(vertical_scrollbar_geometry(probe.impl(), test::block_of(probe.doc, "body"), bar));
  // Left 20 plus width 200 minus 1, since the last column is inside the panel.
  int32_t const right = 219;  // the panel's last column
  // The track's end is exclusive: it equals 217, so the track's last column is 216, or right - 3,
  // and columns 217 and 218 are the body's strip to the right of it.
  ASSERT_EQ(bar.track.x + bar.track.w, right - 2) << "the track ends 2 px inside the body";
  struct Case {
    Point at;
    int32_t cursor;
    char const* what;
  } const cases[] = {
      {{right, 95}, 6, "the panel's border"},
      {{right - 1, 95}, 6, "the body's last column: right of the track, in the scrollbar strip"},
      {{right - 2, 95}, 6, "right of the track, in the scrollbar strip"},
      {{right - 3, 95}, 0, "the track: a press scrolls"},
      {{bar.track.x - 2, 95}, 0, "the strip left of the track, off the resize band"},
      {{100, 95}, 0, "the body's middle"},
      {{100, 21}, 0, "the title tab along the top edge: a press takes the tab"},
  };
  // A fresh page for each case, because the press may start a resize, a scroll or a tab drag that
  // would affect the next one.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ControlPage p{kFloating};
    EXPECT_EQ(cursor_at(p, c.at.x, c.at.y), c.cursor);
    p.press(c.at.x, c.at.y);
    // Ties the two together: a float resize has begun exactly when the cursor shown before the
    // press was 6.
    EXPECT_EQ(p.impl().dock.float_resize.element != nullptr, c.cursor == 6) << "what a press there starts";
  }
}

}  // namespace
}  // namespace quorvex::detail
