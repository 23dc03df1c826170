// Dropdowns (open and close, choosing a row, Bootstrap and framework row classes) and selectable
// lists (single and multi selection with ranges and toggles, disabled rows, virtual rows).
#include <gtest/gtest.h>

#include <string>

#include "control_test_helpers.hpp"
#include "framework/document/controls/choice_controls.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

// The value s is written in five places here: data-value, the select's value, the selected option,
// and the aria-selected and active class of row rs. The choosing test checks that they all move
// together, so a change to one needs the same change in the others.
constexpr char const* kDropdownPage =
    "<style>body{margin:0} select{display:block;width:120px;height:20px}</style>"
    "<div id=dd data-qvx-widget=dropdown data-qvx-name=size data-value=s><label id=lbl>Size</label>"
    "<select id=sel value=s><option id=os value=s selected>S</option><option id=om value=m>M</option></select>"
    "<div id=menu class=qvx-select__menu hidden>"
    "<button id=rs class='dropdown-item active' role=option value=s aria-selected=true>S</button>"
    "<button id=rm class='dropdown-item' role=option value=m>M</button>"
    "<button id=rx class='plx-menu__item' role=option value=x disabled>X</button>"
    "</div></div>";

// The box comes from the last layout, so after a menu opens the page must be laid out again before
// a row's centre means anything.
Point center(ControlPage& p, std::string_view id) {
  Rect const r = block_border_visual_rect(p.impl(), test::block_of(p.doc, id));
  return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(Dropdowns, ProbeFindsSelectOrRowInsideTheControl) {
  ControlPage p(kDropdownPage);
  dom::Element *dd = nullptr, *sel = nullptr, *opt = nullptr;
  ASSERT_TRUE(find_dropdown_control_at(p.impl(), test::block_of(p.doc, "sel"), dd, sel, opt));
  EXPECT_EQ(dd, p.el("dd"));
  EXPECT_EQ(sel, p.el("sel"));
  EXPECT_EQ(opt, nullptr);
  // The label lies inside the dropdown but is neither select nor row, so the probe fails. It also
  // clears dd, which still held the element from the first call.
  EXPECT_FALSE(find_dropdown_control_at(p.impl(), test::block_of(p.doc, "lbl"), dd, sel, opt));
  EXPECT_EQ(dd, nullptr);
}

TEST(Dropdowns, ClickOnSelectOpensMenuWithTheSelectsWidth) {
  ControlPage p(kDropdownPage);
  Point const at = center(p, "sel");
  p.click(at.x, at.y);
  ASSERT_FALSE(p.has("menu", "hidden"));
  // 8 px inside the viewport, as wide as the select.
  std::string const style = p.attr("menu", "style");
  // rfind with start position 0 is a prefix test. It stops before the top value, which depends on
  // the select's place on the page. The select itself starts at x 0, so left:8px shows the margin
  // at work.
  EXPECT_EQ(style.rfind("display:flex;position:fixed;left:8px;top:", 0), 0u) << style;
  EXPECT_NE(style.find(";width:120px;min-width:120px;max-width:120px;max-height:"), std::string::npos) << style;
  EXPECT_NE(style.find("px;overflow:auto;flex-direction:column;align-items:stretch;z-index:400"), std::string::npos);
  p.doc.layout(400, 300);
  // The open menu is position:fixed and leaves the select where it was, so the same point hits it
  // again and closes the menu. Opening and closing choose nothing, hence the empty queue below.
  p.click(at.x, at.y);
  EXPECT_TRUE(p.has("menu", "hidden"));
  EXPECT_FALSE(p.has("menu", "style"));
  EXPECT_TRUE(p.changes().empty());
}

TEST(Dropdowns, ChoosingSyncsEveryPartQueuesAndCloses) {
  ControlPage p(kDropdownPage);
  DocumentImpl& d = p.impl();
  ASSERT_TRUE(toggle_dropdown_menu(d, p.el("dd")));
  // While hidden the menu has no boxes. This layout gives row rm one, so that the click can land
  // on it.
  p.doc.layout(400, 300);
  Point const at = center(p, "rm");
  p.click(at.x, at.y);
  EXPECT_EQ(p.attr("dd", "data-value"), "m");
  EXPECT_EQ(p.attr("sel", "value"), "m");
  EXPECT_TRUE(p.has("om", "selected"));
  EXPECT_FALSE(p.has("os", "selected"));
  EXPECT_EQ(p.attr("rm", "aria-selected"), "true");
  EXPECT_FALSE(p.has("rs", "aria-selected"));
  EXPECT_TRUE(class_list_contains(p.el("rm"), "active"));
  EXPECT_FALSE(class_list_contains(p.el("rs"), "active"));
  // Only the active token is taken away; the row keeps its other class.
  EXPECT_TRUE(class_list_contains(p.el("rs"), "dropdown-item"));
  EXPECT_TRUE(p.has("menu", "hidden"));
  EXPECT_EQ(p.changes(), (Changes{"size=m!"}));
  // The same value again while the menu is open still queues; in a closed menu nothing does.
  ASSERT_TRUE(toggle_dropdown_menu(d, p.el("dd")));
  // This call queues the value and also closes the menu, which is why the identical call two lines
  // down returns false.
  EXPECT_TRUE(update_dropdown_control(d, p.el("dd"), p.el("rm")));
  EXPECT_EQ(p.changes(), (Changes{"size=m!"}));
  EXPECT_FALSE(update_dropdown_control(d, p.el("dd"), p.el("rm")));
  EXPECT_TRUE(p.changes().empty());
  // A framework row gets its own active class.
  EXPECT_TRUE(sync_dropdown_selection(d, p.el("dd"), "x"));
  EXPECT_TRUE(class_list_contains(p.el("rx"), "plx-menu__item--active"));
  EXPECT_FALSE(class_list_contains(p.el("rm"), "active"));
}

// Builds rows r1 to r7 with values v1 to v7, row 5 disabled. The data-index is the row number plus
// 10 (row 2 has 12), so a reported index cannot be mistaken for a row number.
std::string list_page(char const* mode, bool virtual_rows = false) {
  std::string html = std::string("<style>body{margin:0} .plx-list__item{height:20px}</style><div id=list data-qvx-name=pick ") +
                     "data-plx-select=" + mode + (virtual_rows ? " data-qvx-virtual" : "") + ">";
  for (int i = 1; i <= 7; ++i) {
    std::string const n = std::to_string(i);
    html += "<div id=r" + n + " class='plx-list__item" + (i == 5 ? " plx-list__item--disabled" : "") +
            "' data-plx-value=v" + n + " data-index=" + std::to_string(i + 10) + ">" + n + "</div>";
  }
  return html + "</div>";
}

// Joins the numbers of the rows whose aria-selected is exactly "true", so "false" and a missing
// attribute both count as unselected. One digit per row keeps "346" unambiguous.
std::string selected_rows(ControlPage& p) {
  std::string out;
  for (int i = 1; i <= 7; ++i)
    if (p.attr("r" + std::to_string(i), "aria-selected") == "true") out += std::to_string(i);
  return out;
}

// The modifiers go on the press alone; the release is sent without them.
void click_row(ControlPage& p, int row, bool shift = false, bool ctrl = false, bool super = false) {
  Point const at = center(p, "r" + std::to_string(row));
  Event e = test::down(at.x, at.y);
  e.shift = shift;
  e.ctrl = ctrl;
  e.super = super;
  p.doc.dispatch(e);
  p.release(at.x, at.y);
}

TEST(SelectableLists, MultiSelectRangesAndToggles) {
  ControlPage p(list_page("multi"));
  click_row(p, 3);
  EXPECT_EQ(selected_rows(p), "3");
  click_row(p, 6, true);
  EXPECT_EQ(selected_rows(p), "346");  // the disabled row 5 never joins a range
  // The toggle removes row 4 and still makes it the anchor. The next Shift click on row 1
  // therefore selects 1 to 4; with the anchor left at 3 it would give 123. That range also
  // replaces the earlier selection, so row 6 drops out.
  click_row(p, 4, false, false, true);   // command (super)
  EXPECT_EQ(selected_rows(p), "36");
  click_row(p, 1, true);
  EXPECT_EQ(selected_rows(p), "1234");
  EXPECT_EQ(p.changes(), (Changes{"pick=v3!", "pick=v3,v4,v6!", "pick=v3,v6!", "pick=v1,v2,v3,v4!"}));
  // A press on the disabled row neither clears the selection nor queues a change.
  click_row(p, 5);
  EXPECT_EQ(selected_rows(p), "1234");
  EXPECT_TRUE(p.changes().empty());
}

TEST(SelectableLists, SingleSelectTreatsShiftAsPlainClick) {
  ControlPage p(list_page("single"));
  click_row(p, 2);
  click_row(p, 4, true);
  EXPECT_EQ(selected_rows(p), "4");
  // A deselected list row keeps the attribute with the value "false", unlike a dropdown row, which
  // loses it.
  EXPECT_EQ(p.attr("r2", "aria-selected"), "false");
}

// Row a has no value attribute and reports its id, the second row has neither and is left out, and
// b reports c rather than its id. Ctrl adds b to the rows already marked, giving a,c.
TEST(SelectableLists, ValuesComeFromDataValueElseIdAndSkipNameless) {
  ControlPage p(
      "<div id=list data-qvx-name=pick data-plx-select=multi>"
      "<div id=a class=plx-list__item aria-selected=true></div><div class=plx-list__item aria-selected=true></div>"
      "<div id=b class=plx-list__item data-plx-value=c></div></div>");
  Event e = test::down(0, 0);
  e.ctrl = true;
  dom::Element* b = p.el("b");
  EXPECT_TRUE(update_plx_select_control(p.impl(), p.el("list"), b, e));
  EXPECT_EQ(p.changes(), (Changes{"pick=a,c!"}));
}

TEST(SelectableLists, StaleAnchorIsIgnored) {
  ControlPage p(list_page("multi"));
  click_row(p, 2);
  // select_links holds the anchor row of each list. With row 2 still the anchor, the Shift click
  // would select 2 to 4; an element that is no row of the list makes it act as a plain click.
  p.impl().controls.select_links[p.el("list")] = p.el("list");  // not one of its rows
  click_row(p, 4, true);
  EXPECT_EQ(selected_rows(p), "4");
}

// Virtual rows get no aria-selected; the change carries the row's data-index and the mode instead.
// Ctrl wins when Shift is held too, so the second click reports toggle and not range.
TEST(SelectableLists, VirtualRowsReportTheIndexAndMode) {
  ControlPage p(list_page("multi", true));
  click_row(p, 2, true);
  click_row(p, 2, true, true);
  click_row(p, 2);
  EXPECT_EQ(p.changes(), (Changes{"pick=activate:12:range!", "pick=activate:12:toggle!", "pick=activate:12:replace!"}));
  EXPECT_EQ(selected_rows(p), "");
}

}  // namespace
}  // namespace quorvex::detail
