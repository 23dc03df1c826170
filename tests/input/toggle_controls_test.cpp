// Checkboxes, radios, buttons, button groups and collapse headers, driven by pointer presses and
// releases: the DOM state they write and the changes and activations they queue.
#include <gtest/gtest.h>

#include "control_test_helpers.hpp"
#include "framework/document/controls/toggle_controls.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

// Each row is 20 px high; row n spans y = 20n .. 20n + 19.
constexpr std::string_view kRows =
    "<style>body{margin:0} body *{display:block;height:20px;margin:0;padding:0;border:0} .tall{height:auto}</style>";

// Prefixes the row stylesheet, so a test picks an element by y alone: y 5 is row 0, 25 is row 1,
// 45 is row 2. Containers need the `tall` class to grow around their children; without it they
// stay 20 px high and what follows them no longer sits on the row the test clicks.
std::string page(std::string_view body) { return std::string(kRows) + std::string(body); }

// The label carries the name and wraps the input, so one toggle has to write `checked` on the
// input and `aria-checked` on the label, and report under `opt`. Input is row 0, text row 1.
TEST(Checkboxes, AFrameworkLabelAroundACheckedInputUnchecksBoth) {
  ControlPage p(
      page("<label id=l class='plx-check tall' data-qvx-name=opt><input id=i type=checkbox checked>"
           "<span>Option</span></label>"));
  // A press without a release, to pin down that the toggle happens on the press; a second toggle
  // on the release would undo it.
  EXPECT_TRUE(p.press(5, 25).redraw_requested);  // on the label's text
  EXPECT_FALSE(p.has("i", "checked"));
  EXPECT_EQ(p.attr("l", "aria-checked"), "false");
  // Reading the changes also empties the queue, which is why the check after the release can
  // expect none.
  EXPECT_EQ(p.changes(), Changes{"opt=false!"});
  p.release(5, 25);
  EXPECT_TRUE(p.changes().empty()) << "the release does nothing more";
  p.click(5, 25);
  EXPECT_EQ(p.attr("i", "checked"), "checked");
  EXPECT_EQ(p.attr("l", "aria-checked"), "true");
  EXPECT_EQ(p.changes(), Changes{"opt=true!"});
}

// The first box has neither name nor id and reports under the enclosing `panel`; the second has an
// id, which wins over that same ancestor. A bare input gets no `aria-checked`.
TEST(Checkboxes, ABareInputTogglesCheckedOnlyUnderItsOwnOrAnAncestorsName) {
  ControlPage p(page("<div data-qvx-name=panel class=tall><input type=checkbox><input id=i type=checkbox></div>"));
  p.click(5, 5);
  p.click(5, 25);
  EXPECT_EQ(p.attr("i", "checked"), "checked");
  EXPECT_FALSE(p.has("i", "aria-checked"));
  EXPECT_EQ(p.changes(), (Changes{"panel=true!", "i=true!"}));
  p.click(5, 25);
  EXPECT_FALSE(p.has("i", "checked"));
  EXPECT_EQ(p.changes(), Changes{"i=false!"});
}

// Wrapper, check and box all start at y 0, so the click lands on the innermost one and the state
// has to reach all three. Unchecked is written as `aria-checked=false` on the check and its box
// but as a missing attribute on the wrapper.
TEST(Checkboxes, AWidgetWrapperWinsAndLosesItsAriaCheckedWhenUnchecked) {
  ControlPage p(
      page("<div id=w data-qvx-widget=checkbox data-qvx-name=snap aria-checked=true class=tall>"
           "<div id=c class=plx-check role=checkbox aria-checked=true><div id=b class=plx-check__box></div>"
           "</div></div>"));
  p.click(5, 5);  // on the box, inside the check
  EXPECT_EQ(p.attr("c", "aria-checked"), "false");
  EXPECT_EQ(p.attr("b", "aria-checked"), "false");
  EXPECT_FALSE(p.has("w", "aria-checked"));
  EXPECT_EQ(p.changes(), Changes{"snap=false!"});
  p.click(5, 5);
  EXPECT_EQ(p.attr("c", "aria-checked"), "true");
  EXPECT_EQ(p.attr("w", "aria-checked"), "true");
  EXPECT_EQ(p.changes(), Changes{"snap=true!"});
}

// The label is not `tall`, so it fills row 0 and the lone disabled input is row 1. A disabled
// input does not block the search from going on to the label around it; with no such label the
// search fails.
TEST(Checkboxes, ADisabledInputInsideAClickableLabelIsPassedOver) {
  ControlPage p(
      page("<label id=l class=plx-check data-qvx-name=opt><input id=i type=checkbox disabled></label>"
           "<input id=alone type=checkbox disabled data-qvx-name=alone>"));
  int32_t index = -1;
  dom::Element* found = nullptr;
  ASSERT_TRUE(find_checkbox_control_at(p.impl(), test::block_of(p.doc, "i"), index, found));
  EXPECT_EQ(found, p.el("l"));
  EXPECT_FALSE(find_checkbox_control_at(p.impl(), test::block_of(p.doc, "alone"), index, found));
  // y 25 is the lone disabled input, so this confirms through real pointer events what the failed
  // lookup above says.
  p.click(5, 25);
  EXPECT_TRUE(p.changes().empty());
  EXPECT_FALSE(p.has("alone", "checked"));
}

// Rows from the top: a, b, c, other, far. The group is the same `name` anywhere under the parent
// of the clicked radio, so nested `c` is cleared while `far`, under a different parent, keeps its
// state.
TEST(Radios, CheckingOneUnchecksItsGroupOnlyInsideItsParent) {
  ControlPage p(
      page("<div id=g1 class=tall><input id=a type=radio name=x checked><input id=b type=radio name=x>"
           "<div class=tall><input id=c type=radio name=x checked></div>"
           "<input id=other type=radio name=y checked></div>"
           "<div class=tall><input id=far type=radio name=x checked></div>"));
  p.click(5, 25);  // b
  EXPECT_EQ(p.attr("b", "checked"), "checked");
  EXPECT_FALSE(p.has("a", "checked"));
  EXPECT_FALSE(p.has("c", "checked")) << "same name below the parent";
  EXPECT_TRUE(p.has("other", "checked")) << "another group";
  EXPECT_TRUE(p.has("far", "checked")) << "outside the parent's subtree";
  EXPECT_EQ(p.changes(), Changes{"b=true!"});
  p.click(5, 25);  // again: nothing changes, nothing is queued
  EXPECT_TRUE(p.changes().empty());
}

// r1, r2 and r3 are rows 0 to 2. With no `name` to match on, r3 one level deeper stays checked
// next to r2, unlike the named case above. The report uses r2's own id, not the name of the
// container.
TEST(Radios, WithoutNamesOnlySiblingsAreUnchecked) {
  ControlPage p(
      page("<div id=g class=tall data-qvx-name=g><div id=r1 class=plx-radio aria-checked=true></div>"
           "<div id=r2 class=plx-radio></div><div class=tall><div id=r3 class=plx-radio aria-checked=true>"
           "</div></div></div>"));
  p.click(5, 25);
  EXPECT_EQ(p.attr("r2", "aria-checked"), "true");
  EXPECT_EQ(p.attr("r1", "aria-checked"), "false");
  EXPECT_EQ(p.attr("r3", "aria-checked"), "true");
  EXPECT_EQ(p.changes(), Changes{"r2=true!"});
}

TEST(Radios, ALabelAroundACheckedRadioReportsTrueAgain) {
  ControlPage p(
      page("<label id=l class='plx-radio tall' data-qvx-name=r><input id=i type=radio name=n checked=checked>"
           "<span>Radio</span></label>"));
  p.click(5, 5);  // on the input itself: already checked, nothing changes
  EXPECT_TRUE(p.changes().empty());
  // Two rounds show that the report comes again with each click on the label, though the
  // attributes end up the same as before.
  for (int k = 0; k < 2; ++k) {
    p.click(5, 25);  // on the label: the input is unchecked and checked again
    EXPECT_EQ(p.attr("i", "checked"), "checked");
    EXPECT_EQ(p.attr("l", "aria-checked"), "true");
    EXPECT_EQ(p.changes(), Changes{"r=true!"}) << k;
  }
}

// An activation reports `data-qvx-name` ahead of the id: the second button has both and comes out
// as `second`, not `two`.
TEST(Buttons, ActivationNeedsTheReleaseOnThePressedButtonAndAName) {
  ControlPage p(
      page("<button id=one>1</button><div id=two role=button data-qvx-name=second>2</div>"
           "<div data-qvx-clickable id=three>3</div><div data-qvx-clickable>4</div>"
           "<button id=off disabled>5</button><div id=pn data-qvx-name=panel class=tall><span>6</span></div>"));
  struct Case {
    int32_t down_y, up_y;
    std::vector<std::string> activated;
  } const cases[] = {
      {5, 5, {"one"}}, {25, 25, {"second"}}, {45, 45, {"three"}}, {65, 65, {}},  // clickable without a name or id
      {85, 85, {}},                                                              // disabled
      {105, 105, {}},                                                            // a named element is not a button
      {5, 25, {}},                                                               // released on another button
  };
  // Taking the activated widgets empties their queue, so a case cannot see the names left by the
  // one before it. In the last case the press is on `one` and the release on `two`, and neither is
  // activated.
  for (Case const& c : cases) {
    p.press(5, c.down_y);
    p.release(5, c.up_y);
    EXPECT_EQ(p.doc.take_activated_widgets(), c.activated) << c.down_y << " -> " << c.up_y;
  }
  // Starts null and must still be null after both failed lookups, the one on a named panel and the
  // one on a disabled button.
  dom::Element* found = nullptr;
  EXPECT_FALSE(find_button_control_at(p.impl(), test::block_of(p.doc, "pn"), found));
  EXPECT_FALSE(find_button_control_at(p.impl(), test::block_of(p.doc, "off"), found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(activate_button_control(p.impl(), nullptr));
}

// An option's value is its `value` attribute, else its trimmed text: `  Left ` gives `Left`, while
// the third gives `bs` rather than `Bs`. The two class families mark selection differently:
// `plx-btn` gains or loses `plx-btn--primary`, `btn` swaps `btn-primary` with
// `btn-outline-primary`.
TEST(ButtonGroups, AReleaseSelectsTheOptionAndMarksEveryOption) {
  ControlPage p(
      page("<div id=g data-qvx-widget=button-group data-qvx-name=align class=tall>"
           "<button id=l class=plx-btn>  Left </button>"
           "<button id=c class='plx-btn plx-btn--primary' aria-pressed=true>Center</button>"
           "<button id=b class=btn value=bs>Bs</button></div>"));
  p.click(5, 5);
  EXPECT_EQ(p.attr("g", "data-value"), "Left");
  EXPECT_EQ(p.attr("l", "aria-pressed"), "true");
  EXPECT_EQ(p.attr("l", "class"), "plx-btn plx-btn--primary");
  EXPECT_EQ(p.attr("c", "aria-pressed"), "false");
  EXPECT_EQ(p.attr("c", "class"), "plx-btn");
  EXPECT_EQ(p.attr("b", "class"), "btn btn-outline-primary");
  EXPECT_EQ(p.changes(), Changes{"align=Left!"});
  EXPECT_TRUE(p.doc.take_activated_widgets().empty()) << "a group option is no button of its own";
  p.click(5, 5);  // already selected: nothing
  EXPECT_TRUE(p.changes().empty());
  p.click(5, 45);
  EXPECT_EQ(p.attr("b", "class"), "btn btn-primary");
  EXPECT_EQ(p.changes(), Changes{"align=bs!"});
}

// Here the `plx-btn-group` class makes the group, without a widget attribute. A button with its
// own `data-qvx-name` inside it stays an ordinary button and is activated instead of selected.
TEST(ButtonGroups, AStyledRowGroupsUnnamedOptionsButNotNamedButtons) {
  ControlPage p(
      page("<div id=row class='plx-btn-group tall' data-qvx-name=row>"
           "<button id=a data-plx-value=A>a</button><button id=n class=plx-btn data-qvx-name=solo>n</button>"
           "</div><button id=lone value=v>x</button>"));
  dom::Element *group = nullptr, *option = nullptr;
  ASSERT_TRUE(find_button_group_option_at(p.impl(), test::block_of(p.doc, "a"), group, option));
  EXPECT_EQ(group, p.el("row"));
  EXPECT_EQ(option, p.el("a"));
  // This follows a successful lookup on purpose: both outputs still hold elements, so the null
  // checks prove that a failed lookup clears them.
  EXPECT_FALSE(find_button_group_option_at(p.impl(), test::block_of(p.doc, "n"), group, option));
  EXPECT_EQ(group, nullptr);
  EXPECT_EQ(option, nullptr);
  EXPECT_FALSE(find_button_group_option_at(p.impl(), test::block_of(p.doc, "lone"), group, option));
  p.click(5, 25);
  EXPECT_TRUE(p.changes().empty());
  EXPECT_EQ(p.doc.take_activated_widgets(), std::vector<std::string>{"solo"});
  p.click(5, 5);
  // `A` comes from `data-plx-value`; the button's text is a lower-case `a`, so the case tells
  // which source was used.
  EXPECT_EQ(p.changes(), Changes{"row=A!"});
  EXPECT_EQ(option_value_text(p.el("n")), "n");
}

// Rows from the top: foldout chevron, its tools, subpanel chevron, its close button. Open means
// the collapsed class is absent, so the foldout starts open even though its chevron lacks the
// `--open` class, and the first click closes it.
TEST(CollapseHeaders, HeadersToggleTheirPanelAndChevronButNotTheirTools) {
  ControlPage p(
      page("<div id=f class='plx-foldout tall' data-qvx-name=fold>"
           "<div id=h class='plx-foldout__header tall'><span id=chev class=plx-foldout__chevron></span>"
           "<span id=tools class=plx-foldout__tools><span id=tool>t</span></span></div></div>"
           "<div id=s class='plx-subpanel plx-subpanel--collapsed tall' data-qvx-name=sub>"
           "<div class='plx-subpanel__header tall'><span id=schev class=plx-subpanel__chevron></span>"
           "<span class=plx-subpanel__close>x</span></div></div>"));
  p.click(5, 5);  // the foldout's chevron
  EXPECT_EQ(p.attr("f", "class"), "plx-foldout tall plx-foldout--collapsed");
  EXPECT_EQ(p.attr("chev", "class"), "plx-foldout__chevron");
  p.click(5, 5);
  EXPECT_EQ(p.attr("f", "class"), "plx-foldout tall");
  EXPECT_EQ(p.attr("chev", "class"), "plx-foldout__chevron plx-foldout__chevron--open");
  // Both toggles are read together, so this also checks that changes queue up in the order they
  // happened.
  EXPECT_EQ(p.changes(), (Changes{"fold=closed!", "fold=open!"}));
  p.click(5, 25);  // the tools
  EXPECT_EQ(p.attr("f", "class"), "plx-foldout tall");
  p.click(5, 45);  // the subpanel's chevron opens it
  EXPECT_EQ(p.attr("s", "class"), "plx-subpanel tall");
  EXPECT_EQ(p.attr("schev", "class"), "plx-subpanel__chevron plx-subpanel__chevron--open");
  p.click(5, 65);  // its close button never toggles
  EXPECT_EQ(p.attr("s", "class"), "plx-subpanel tall");
  EXPECT_EQ(p.changes(), Changes{"sub=open!"});
}

// Uses a plain Document in place of ControlPage, with label markup like that of the tests above.
// The press at y 5 lands inside the label, yet neither trace of a toggle may appear: no `checked`
// attribute and no queued change.
TEST(ControlGate, WithoutTheScriptNothingToggles) {
  Document doc;
  test::load_page(doc, page("<label id=l class=plx-check data-qvx-name=opt><input id=i type=checkbox></label>"));
  doc.dispatch(test::down(5, 5));
  doc.dispatch(test::up(5, 5));
  EXPECT_FALSE(test::element_by_id(doc, "i")->has_attribute("checked"));
  EXPECT_TRUE(doc.take_widget_changes().empty());
}

}  // namespace
}  // namespace quorvex::detail
