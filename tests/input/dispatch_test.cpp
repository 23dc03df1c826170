// The dispatch entry: what each event type reports, the gate on the framework controls, the
// reveal of hidden content by a hover, and the two overloads.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/document/frame/hit_test.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;
using test::down;
using test::move;
using test::up;

// Four rows of 40 px: #a from y 0, #plain from 40, the menu from 80 and the button from 120. The
// :hover and :active rules change padding or display, so these events can make a layout due, and
// the hidden item has no block until the menu is hovered.
constexpr std::string_view kPage =
    "<style>body{margin:0} div{height:40px} #a:hover{padding-left:7px} #a:active{padding-left:9px}"
    " .menu .items{display:none} .menu:hover .items{display:block}</style>"
    "<div id=a></div><div id=plain></div>"
    "<div id=menu class=menu><i id=sub class=items>item</i></div>"
    "<button id=b style='display:block;height:40px'><span>x</span></button>";

// The same with rules that change paint only, so that no hover or press makes a layout due.
constexpr std::string_view kPaintOnlyPage =
    "<style>body{margin:0} div{height:40px} #a:hover{color:red} #a:active{color:blue}</style>"
    "<div id=a></div><div id=plain></div><button id=b style='display:block;height:40px'>b</button>";

// Everything dispatch keeps, to check that an event changed nothing.
struct Snapshot {
  // The chains are compared element by element by the defaulted operator. The block count is kept
  // too, because the other fields are mostly indices into the block list and mean something else
  // once it is collected again.
  int32_t hovered, active, focused;
  std::vector<int32_t> hover_chain, active_chain;
  int32_t scrollbar_block, text_drag;
  Point pointer;
  size_t blocks;
  bool operator==(Snapshot const&) const = default;
};
// The values are listed in the order Snapshot declares its members; a field added there needs its
// value at the same place here.
Snapshot snapshot(Document& doc) {
  DocumentImpl const& d = doc.impl();
  return {d.input.hovered_block,
          d.input.active_block,
          d.input.focused_block,
          d.input.hover_chain,
          d.input.active_chain,
          d.input.scrollbar_drag.block,
          d.input.text_drag_block,
          d.input.pointer_pos,
          d.model.blocks.size()};
}

TEST(DispatchResults, PointerEventsReportRedrawsOnly) {
  Document doc;
  test::load_page(doc, kPage);
  // The steps run in order on one document, and each expectation depends on the state the previous
  // step left. Moving from #a to #plain redraws because #a loses its hover rule, though no rule
  // matches #plain itself.
  struct Step {
    Event event;
    bool redraw;
    char const* what;
  };
  Step const steps[] = {
      {move(5, 5), true, "onto #a: hover rule"},
      {move(6, 9), false, "inside #a"},
      {down(6, 9), true, "press: active rule"},
      {move(7, 10), false, "held inside #a"},
      {up(7, 10), true, "release: active rule off"},
      {down(7, 10, MouseButton::Right), true, "a right press makes it active too"},
      {up(7, 10, MouseButton::Right), true, "and its release inactive"},
      {move(5, 45), true, "onto #plain"},
      {move(500, 500), true, "off the page"},
      {move(600, 600), false, "still off"},
  };
  // Compares the whole result, not just the redraw flag.
  for (Step const& s : steps) EXPECT_EQ(doc.dispatch(s.event), test::redraw(s.redraw)) << s.what;
}

TEST(DispatchResults, OtherEventTypesAreAllFalseAndChangeNothing) {
  Document doc;
  test::load_page(doc, kPage);
  doc.dispatch(move(5, 5));
  // The press is left held so that the snapshot has a hovered and an active block; an event that
  // wrongly cleared either would then show up.
  doc.dispatch(down(5, 5));  // held: active, pressed
  Snapshot const before = snapshot(doc);
  // The snapshot is taken once before the loop, so a change made by one event type would also fail
  // the checks of those after it. FocusLost is among them: the held press must survive it.
  for (EventType t : {EventType::None, EventType::KeyUp, EventType::Resize, EventType::FocusLost, EventType::FocusGained,
                      EventType(99)}) {
    EXPECT_EQ(doc.dispatch(test::of_type(t)), DispatchResult{}) << int(t);
    EXPECT_EQ(snapshot(doc), before) << int(t);
  }
}

// The move has to restyle, collect the new blocks and find the hovered block again before it
// returns, since indices from before the collection may point at other blocks. No second move is
// sent before the press.
TEST(DispatchReveal, AHoverThatShowsHiddenContentCollectsItInTheSameDispatch) {
  Document doc;
  test::load_page(doc, kPage);
  doc.dispatch(move(5, 5));
  ASSERT_LT(block_of(doc, "sub"), 0);  // hidden: no block yet
  EXPECT_TRUE(doc.dispatch(move(5, 85)).redraw_requested);
  ASSERT_GE(block_of(doc, "sub"), 0);
  DocumentImpl const& d = doc.impl();
  // The indices refer to the new block list: the hovered block is what a hit test finds now.
  EXPECT_EQ(d.input.hovered_block, hit_test_blocks(d, 5, 85));
  EXPECT_NE(std::find(d.input.hover_chain.begin(), d.input.hover_chain.end(), d.input.hovered_block), d.input.hover_chain.end());
  // Pressed there: the press lands on the revealed content.
  doc.dispatch(down(5, 85));
  EXPECT_EQ(d.input.active_block, d.input.hovered_block);
  // Not an equality, because the hit may be the text inside the item, which comes after the item's
  // own block in the list.
  EXPECT_GE(d.input.active_block, block_of(doc, "sub"));
}

TEST(DispatchOverloads, BothAgreeWhenNoLayoutIsDue) {
  // A press on #a dragged off and released on #plain, then a full click on the button, so hover,
  // active and focus all change along the way.
  Event const events[] = {move(5, 5), down(5, 5), move(5, 45), up(5, 45), down(5, 130), up(5, 130)};
  Document plain, painted;
  test::load_page(plain, kPaintOnlyPage);
  test::load_page(painted, kPaintOnlyPage);
  // Both pages are laid out first, so that neither overload has a pending layout to deal with.
  plain.layout(400, 300);
  painted.layout(400, 300);
  test::NullPainter painter;
  for (Event const& e : events) {
    EXPECT_EQ(plain.dispatch(e), painted.dispatch(e, painter)) << int(e.type) << " at " << e.pos.y;
    EXPECT_EQ(snapshot(plain), snapshot(painted));
  }
}

TEST(DispatchGate, WithoutUiControlsAPressOnAButtonChangesHoverAndFocusOnly) {
  // The same press and release run with and without the controls script. Redraw, focus and hover
  // must agree; only the pressed button and the activated widget may differ.
  for (bool gate : {false, true}) {
    Document doc;
    test::load_page(doc, kPage);
    if (gate) doc.attach_script(DocumentScript::UiControls);
    DocumentImpl const& d = doc.impl();
    EXPECT_TRUE(doc.dispatch(down(5, 135)).redraw_requested) << gate;
    EXPECT_EQ(d.input.focused_block, block_of(doc, "b")) << gate;
    EXPECT_NE(d.input.hovered_block, block_of(doc, "b")) << gate;  // the text inside it
    EXPECT_NE(std::find(d.input.hover_chain.begin(), d.input.hover_chain.end(), block_of(doc, "b")), d.input.hover_chain.end());
    EXPECT_EQ(d.input.pressed_button != nullptr, gate);
    doc.dispatch(up(5, 135));
    // The button has no data-qvx-name, so it is reported by its id.
    EXPECT_EQ(doc.take_activated_widgets(), gate ? std::vector<std::string>{"b"} : std::vector<std::string>{});
  }
}

TEST(DispatchGate, OnlyALeftReleaseOnThePressedButtonActivatesIt) {
  Document doc;
  // The buttons cover y 0 to 40 and 40 to 80, the plain block 80 to 120. A release at 30 is thus
  // still on the first button, and one at 45 is on the second.
  test::load_page(doc, "<style>body{margin:0} button{display:block;height:40px}</style>"
                       "<button id=one>1</button><button data-qvx-name=two id=t>2</button><div style='height:40px'>plain</div>");
  doc.attach_script(DocumentScript::UiControls);
  struct Case {
    int32_t down_y, up_y;
    MouseButton button;
    std::vector<std::string> activated;
  };
  Case const cases[] = {
      {5, 30, MouseButton::Left, {"one"}},
      {45, 45, MouseButton::Left, {"two"}},  // the name wins over the id
      {5, 45, MouseButton::Left, {}},        // released on another button
      {45, 5, MouseButton::Left, {}},
      {5, 5, MouseButton::Right, {}},
      {95, 95, MouseButton::Left, {}},  // nothing names it
      {500, 500, MouseButton::Left, {}},
  };
  // One document serves all cases, so a press left over from a release elsewhere, or a name not
  // removed by the take, would appear in a later case.
  for (Case const& c : cases) {
    doc.dispatch(down(5, c.down_y, c.button));
    doc.dispatch(up(5, c.up_y, c.button));
    EXPECT_EQ(doc.take_activated_widgets(), c.activated) << c.down_y << " -> " << c.up_y;
  }
}

}  // namespace
}  // namespace quorvex::detail
