// Dragged dock tabs: where a release would land (the drop target and its indicator) and the
// surgery a drop makes on the workspace markup, checked on small laid-out fixture workspaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/document/docking/dock_drop.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/docking/dock_surgery.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/view.hpp"

namespace {

using quorvex::Document;
using quorvex::DropTarget;
using quorvex::DropZone;
using quorvex::Point;
using quorvex::Rect;
namespace qd = quorvex::detail;
namespace dom = quorvex::dom;
using dom::Element;

// The numbers in the tests rest on this sheet: tab bars are 30 high, splitters 1 wide, and the
// body has no margin, so the host starts at 0,0.
constexpr char const* kSheet =
    "[hidden]{display:none} body{margin:0} .plx-dock--floathost{position:relative} .plx-dock{display:flex}"
    " .plx-dock--v{flex-direction:column} .plx-dockpane{display:flex;flex-direction:column;min-width:0}"
    " .plx-dockpane__tabbar{height:30px;display:flex;flex:none} .plx-dockpane__body{flex:1}"
    " .plx-splitter{flex:0 0 1px}";

// A tab (selected or not) with its panel id; its panel and toolbar go with it.
struct Tab {
  std::string id;
  // False by default, so a fixture can write {"search"} for a tab that is not selected.
  bool selected = false;
};

// Every id follows from the tab's: tab-X for the button, tb-X for the toolbar and X-body for the
// panel. The helpers below depend on this naming, and extra adds further attributes to the
// section.
std::string pane_html(std::string const& id, std::vector<Tab> const& tabs, std::string const& style,
                      std::string const& extra = "") {
  std::string strip, tools, body;
  for (Tab const& t : tabs) {
    char const* const sel = t.selected ? "true" : "false";
    strip += "<button id=tab-" + t.id + " class=plx-dockpane__tab data-plx-target=#" + t.id + "-body aria-selected=" +
             sel + ">" + t.id + "</button>";
    // The toolbar points at the same panel id as the tab, which is how a move can find it and take
    // it along.
    tools += "<div id=tb-" + t.id + " data-plx-tabtoolbar=#" + t.id + "-body" + (t.selected ? "" : " hidden") +
             "></div>";
    // Panels of unselected tabs start hidden, so each fixture begins in the state that a tab
    // selection would leave.
    body += "<div id=" + t.id + "-body data-plx-tabpanel" + (t.selected ? "" : " hidden") + ">" + t.id + "</div>";
  }
  return "<section id=pane-" + id + " class=plx-dockpane data-qvx-name=pane-" + id + " style='" + style + "' " +
         extra + "><div class=plx-dockpane__tabbar data-plx-drag-handle><div class=plx-dockpane__tabs>" + strip +
         "</div><div class=plx-dockpane__toolbars>" + tools +
         "</div></div><div class=plx-dockpane__shelf hidden></div><div class=plx-dockpane__body>" + body +
         "</div></section>";
}

// With no orientation value this is the bar of a row; a column's bar carries "h".
std::string splitter() { return "<div class=plx-splitter data-plx-splitter></div>"; }

// Wraps a normal pane in an absolutely placed panel. The panel's dock id and the pane's name carry
// the same id, so both ways of naming the pane agree.
std::string floating_html(std::string const& id, std::vector<Tab> const& tabs, Rect r) {
  return "<section id=float-" + id + " class='plx-panel plx-panel--floating' data-plx-dock-id=" + id +
         " style='position:absolute;left:" + std::to_string(r.x) + "px;top:" + std::to_string(r.y) +
         "px;width:" + std::to_string(r.w) + "px;height:" + std::to_string(r.h) +
         "px;z-index:60;display:flex;flex-direction:column'>" +
         pane_html(id, tabs, "flex:1;min-width:0;min-height:0") + "</section>";
}

// The workspace of most tests, 1000 x 800: files (200, two tabs) | the document pane (398, of kind
// "documents") | tools (400, one tab at x 600), and a floating "float1" panel.
std::string workspace_html(std::string const& extra_in_host = "") {
  // The row adds up to 200 + 1 + 398 + 1 + 400 = 1000, with the document pane taking what is left.
  // Extra markup goes inside the host, before the indicator, so it takes part in the same
  // positioning.
  return "<body><div id=host class=plx-dock--floathost style='width:1000px;height:800px'>"
         "<div id=root class=plx-dock style='height:800px'>" +
         pane_html("files", {{"files", true}, {"search"}}, "flex:0 0 200px;min-width:0;min-height:0") + splitter() +
         pane_html("__document__", {{"doc", true}}, "flex:1;min-width:0;min-height:0",
                   "data-plx-dock-kind=documents") +
         splitter() + pane_html("tools", {{"tools", true}}, "flex:0 0 400px;min-width:0;min-height:0") + "</div>" +
         floating_html("float1", {{"f1", true}, {"f2"}}, {250, 500, 300, 200}) + extra_in_host +
         "<div id=__dropind hidden></div></div></body>";
}

// A laid-out document with short lookups. Layout has to run before any target is asked for,
// because the hit test and the previews read block rectangles; tests that change the page call it
// again.
struct Workspace {
  Document doc;
  explicit Workspace(std::string const& html = workspace_html(), int w = 1000, int h = 800) {
    doc.set_user_stylesheet(kSheet);
    doc.set_html(html);
    doc.layout(w, h);
  }
  qd::DocumentImpl& impl() { return doc.impl(); }
  Element* el(std::string_view id) { return qd::find_dom_element_by_id(doc.impl(), id); }
  Rect rect(std::string_view id) {
    int32_t const b = qd::block_index_for_exact_element(doc.impl(), el(id));
    // Four times -1 stands for "no block", which cannot be confused with a real but empty
    // rectangle at 0,0.
    return b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{-1, -1, -1, -1};
  }
  DropTarget target(Point p, std::string_view kind = "panels", std::string_view source = "") {
    // An empty source passes null, meaning that the dragged tab comes from no pane in particular.
    return qd::compute_drop_target(doc.impl(), p, kind, source.empty() ? nullptr : el(source));
  }
};

// Captured dock trace lines while it lives.
struct Trace {
  std::vector<std::string> lines;
  Trace() {
    // The capture holds this object's address in a global hook, so only one Trace can be listening
    // at a time.
    qd::set_dock_trace_capture([this](std::string const& line) { lines.push_back(line); });
  }
  // The hook is cleared here, since a later trace line would otherwise write into a destroyed
  // vector.
  ~Trace() { qd::set_dock_trace_capture({}); }
  bool has(std::string_view text) const {
    for (std::string const& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// Keeps three cases apart that a plain read would blur: no element, no attribute, and an attribute
// with an empty value.
std::string attr(Element const* e, std::string_view name) {
  if (!e) return "<null>";
  std::string_view const v = e->get_attribute(name);
  // An absent attribute is recognised by the null data pointer of its view; an empty one has a
  // pointer and length 0.
  return v.data() ? std::string(v) : "<absent>";
}

// The shape of a dock subtree: splits as dock(...) or dock-v(...), splitters as "|" or "-", panes
// as their panel id with their tabs (the selected one starred, a title tab in ^...^) and floating
// panels as float:.... Small fixtures only: the walk recurses.
std::string shape(Element* e) {
  // Joins the children's shapes with spaces, so sibling order shows up in the text.
  auto children = [](Element* parent) {
    std::string out;
    for (Element* c = parent->first_element_child(); c; c = c->next_element_sibling()) {
      std::string s = shape(c);
      // Elements with nothing to show, such as the drop indicator, leave no gap in the result.
      if (s.empty()) continue;
      if (!out.empty()) out += " ";
      out += s;
    }
    return out;
  };
  // Splitters and panes are checked before splits and end the walk there, so the content of a pane
  // never shows up in a shape.
  if (qd::element_has_class(e, "plx-splitter")) return qd::element_has_class(e, "plx-splitter--h") ? "-" : "|";
  if (qd::element_has_class(e, "plx-dockpane")) {
    std::string tabs;
    for (Element* t : qd::dock_tabs(e)) {
      if (!tabs.empty()) tabs += ",";
      bool const title = t->has_attribute("data-plx-title-tab");
      // A selected strip tab reads as "files*", and a selected title tab as "^f1*^".
      tabs += (title ? "^" : "") + qd::dockpane_tab_panel_id(t) +
              (t->get_attribute("aria-selected") == "true" ? "*" : "") + (title ? "^" : "");
    }
    return qd::pane_panel_id(e) + "[" + tabs + "]";
  }
  if (qd::element_has_class(e, "plx-dock"))
    return std::string(qd::element_has_class(e, "plx-dock--v") ? "dock-v(" : "dock(") + children(e) + ")";
  if (qd::element_has_class(e, "plx-panel--floating")) return "float:" + children(e);
  // A plain wrapper is passed through, showing only what it holds.
  return children(e);
}

std::string host_shape(Workspace& w) { return shape(w.el("host")); }

// ---- drop targets ----

TEST(DockDropTarget, WindowEdgesPanesAndKinds) {
  Workspace w;
  // The cases below are worked out from these two rectangles, so the test stops at once if the
  // fixture's layout moves.
  ASSERT_EQ(w.rect("host"), (Rect{0, 0, 1000, 800}));
  ASSERT_EQ(w.rect("pane-tools"), (Rect{600, 0, 400, 800}));
  // The window band is 32 deep: x 31 is inside and 32 is already the files pane, and 969 is 31
  // from the right edge while 968 is not. Its preview takes 30 percent, 300 of 1000 or 240 of 800,
  // while a pane split previews half of the pane, so files gives 100 of 200.
  struct Case {
    Point p;
    char const* source;
    char const* summary;
    bool window_edge;
    bool noop_self;
  } const cases[] = {
      {{31, 400}, "", "parent=__document__ zone=left preview=(0,0,300x800)", true, false},
      {{32, 400}, "", "parent=files zone=left preview=(0,0,100x800)", false, false},
      {{969, 400}, "", "parent=__document__ zone=right preview=(700,0,300x800)", true, false},
      {{968, 400}, "", "parent=tools zone=right preview=(800,0,200x800)", false, false},
      {{500, 31}, "", "parent=__document__ zone=top preview=(0,0,1000x240)", true, false},
      {{500, 769}, "", "parent=__document__ zone=bottom preview=(0,560,1000x240)", true, false},
      // The tab bar is a whole-pane target; the top band starts below it.
      {{800, 40}, "", "parent=tools zone=top preview=(600,0,400x400)", false, false},
      {{800, 400}, "", "parent=tools zone=tab preview=(600,0,400x800)", false, false},
      {{800, 750}, "", "parent=tools zone=bottom preview=(600,400,400x400)", false, false},
      // A single-tab source is no target anywhere in itself; a two-tab source only in its centre.
      {{968, 400}, "pane-tools", "parent=tools zone=tab preview=(600,0,400x800)", false, true},
      {{100, 400}, "pane-files", "parent=files zone=tab preview=(0,0,200x800)", false, true},
      {{180, 400}, "pane-files", "parent=files zone=right preview=(100,0,100x800)", false, false},
      // Floating panes take tabs whole, wherever the pointer is in them.
      {{255, 600}, "", "parent=float1 zone=tab preview=(250,500,300x200)", false, false},
      // The document pane is of another kind.
      {{500, 400}, "", "invalid", false, false},
  };
  // The point and source go into the message, as many cases share the same summary.
  for (Case const& c : cases) {
    DropTarget const t = w.target(c.p, "panels", c.source);
    std::string const where = std::to_string(c.p.x) + "," + std::to_string(c.p.y) + " " + c.source;
    EXPECT_EQ(qd::drop_target_summary(t), c.summary) << where;
    EXPECT_EQ(t.window_edge, c.window_edge) << where;
    EXPECT_EQ(t.noop_self, c.noop_self) << where;
  }
  // For a window edge the element to split is the root split, although the summary names the
  // document pane as parent. For a pane edge it is the pane itself.
  EXPECT_EQ(w.target({31, 400}).pane, w.el("root"));
  EXPECT_EQ(w.target({968, 400}).pane, w.el("pane-tools"));
  // A documents tab goes to the document pane.
  EXPECT_EQ(qd::drop_target_summary(w.target({500, 400}, "documents")), "parent=__document__ zone=tab preview=(201,0,398x800)");
}

TEST(DockDropTarget, ContentBandsWithoutATabBar) {
  // A 400 x 300 pane with no tab bar at (100, 100): the bands are 88 wide and 66 high. Beside it
  // one with a 30 px tab bar, whose content and top band start below the bar.
  Workspace w(
      "<body><div id=host class=plx-dock--floathost style='width:1000px;height:800px;padding:100px;box-sizing:border-box'>"
      "<div class=plx-dock style='align-items:flex-start'><section id=box class=plx-dockpane data-qvx-name=pane-box "
      "style='width:400px;height:300px'><div class=plx-dockpane__body></div></section>" +
      pane_html("barred", {{"b1", true}, {"b2"}}, "width:400px;height:330px") + "</div></div></body>");
  // The bar covers y 100 to 130, which leaves 300 of content below it, so the bands have the same
  // height as in the pane without a bar.
  ASSERT_EQ(w.rect("pane-barred"), (Rect{500, 100, 400, 330}));
  // Inside the bar at y 115, so the whole pane is the target although the point is near its top
  // edge.
  EXPECT_EQ(qd::drop_target_summary(w.target({700, 115})), "parent=barred zone=tab preview=(500,100,400x330)");
  // Ten below the bar, within the 66 high top band. The preview is half of the whole pane, bar
  // included: 330 / 2 = 165.
  EXPECT_EQ(qd::drop_target_summary(w.target({700, 140})), "parent=barred zone=top preview=(500,100,400x165)");
  EXPECT_EQ(qd::drop_target_summary(w.target({700, 125})), "parent=barred zone=tab preview=(500,100,400x330)");
  // Dropping a tab back on its own tab bar would change nothing, and the result says so.
  DropTarget const own_bar = w.target({700, 115}, "panels", "pane-barred");
  EXPECT_TRUE(own_bar.noop_self);
  // The pane ends at x 900, so 890 is in its right band. It has two tabs, so one of them can be
  // split off beside it.
  EXPECT_FALSE(w.target({890, 300}, "panels", "pane-barred").noop_self);  // its own right edge
  EXPECT_TRUE(w.target({700, 300}, "panels", "pane-barred").noop_self);
  ASSERT_EQ(w.rect("box"), (Rect{100, 100, 400, 300}));
  EXPECT_EQ(w.target({110, 110}).zone, DropZone::Left);  // 10 from left and top: the earlier wins
  // 100 from the right, the nearest side edge, and 150 from top and bottom: outside the 88 and 66
  // bands, so this is the centre.
  EXPECT_EQ(w.target({400, 250}).zone, DropZone::Tab);
  // 5 from the right edge and 10 from the top, inside both bands; the nearer edge is the answer.
  EXPECT_EQ(w.target({495, 110}).zone, DropZone::Right);
  EXPECT_EQ(w.target({300, 395}).zone, DropZone::Bottom);
  EXPECT_EQ(qd::drop_target_summary(w.target({300, 105})), "parent=box zone=top preview=(100,100,400x150)");
}

TEST(DockDropTarget, InvalidTargetsAndTheProbeTrace) {
  Workspace w(workspace_html(), 1000, 900);  // the viewport reaches below the host
  EXPECT_FALSE(w.target({500, 850}).valid);  // outside the host, though on the bottom band
  // Created after the first query, so that the line count below covers one query only.
  Trace trace;
  DropTarget const t = w.target({500, 400}, "panels");
  // A panels tab over the document pane is refused, and the refused target carries no parent, pane
  // or zone that a caller could use by mistake.
  EXPECT_FALSE(t.valid);
  EXPECT_EQ(t.parent, "");
  EXPECT_EQ(t.pane, nullptr);
  EXPECT_EQ(t.zone, DropZone::None);
  // One query writes one probe line, even when the answer is invalid.
  ASSERT_EQ(trace.lines.size(), 1u);
  // The text stops after "hit=" because the block number depends on the layout.
  EXPECT_NE(trace.lines[0].find("drop-probe at=(500,400) hit="), std::string::npos) << trace.lines[0];
  EXPECT_NE(trace.lines[0].find(" pane=__document__ kind=documents drag_kind=panels"), std::string::npos)
      << trace.lines[0];

  Document empty;  // no workspace host at all
  empty.set_html("<p>x</p>");
  empty.layout(100, 100);
  // Without a host there is nothing to dock into, and the query ends as invalid instead of
  // failing.
  EXPECT_FALSE(qd::compute_drop_target(empty.impl(), {5, 5}, "panels", nullptr).valid);

  EXPECT_EQ(qd::drop_target_summary(DropTarget{}), "invalid");
  // A value outside the enum, such as 9, reads as "none", so a trace line can be written for it.
  struct Name {
    DropZone zone;
    char const* name;
  } const names[] = {{DropZone::None, "none"}, {DropZone::Left, "left"},     {DropZone::Right, "right"},
                     {DropZone::Top, "top"},   {DropZone::Bottom, "bottom"}, {DropZone::Tab, "tab"},
                     {DropZone(9), "none"}};
  for (Name const& n : names) EXPECT_STREQ(qd::drop_zone_name(n.zone), n.name);
}

TEST(DockDropTarget, WindowEdgeFallsBackToTheBestSplit) {
  // No split under the host: a column split is the target of a top band, the outermost of a left.
  Workspace w(
      "<body><div id=host class=plx-dock--floathost style='width:1000px;height:800px'><div>"
      "<div id=row class=plx-dock><div id=col class='plx-dock plx-dock--v'></div></div></div></div></body>");
  // A top band needs a column split. The nested col is one, so it is preferred to the outer row,
  // which runs the wrong way.
  EXPECT_EQ(w.target({500, 10}).pane, w.el("col"));
  // A left band needs a row, and here the outer split already is one.
  EXPECT_EQ(w.target({10, 400}).pane, w.el("row"));
}

// ---- the indicator ----

TEST(DockDropIndicator, ShowsTheTargetAndHidesAgain) {
  Workspace w;
  Element* ind = w.el("__dropind");
  DropTarget const t = w.target({968, 400});
  ASSERT_TRUE(t.valid);
  // True means that the indicator was changed. The same target again gives false below, so a
  // pointer move within one zone causes no new writes.
  EXPECT_TRUE(qd::set_drop_indicator(w.impl(), &t));
  // The position repeats the preview, the right half of the tools pane from x 800.
  // pointer-events:none keeps the box from taking the mouse during the drag.
  EXPECT_EQ(attr(ind, "style"),
            "position:absolute;pointer-events:none;z-index:200;border:2px solid rgb(0,184,212);"
            "background:rgba(0,184,212,0.18);box-sizing:border-box;left:800px;top:0px;width:200px;height:800px");
  EXPECT_EQ(attr(ind, "hidden"), "<absent>");
  EXPECT_FALSE(qd::set_drop_indicator(w.impl(), &t));  // the same target again

  // Laid out over the tools pane, the indicator is passed over by the target's hit test.
  w.doc.layout(1000, 800);
  // The indicator now really covers the point tested next; without this the hit test would prove
  // nothing.
  ASSERT_EQ(w.rect("__dropind"), (Rect{800, 0, 200, 800}));
  int32_t const hit = qd::hit_test_blocks_for_dock_target(w.impl(), 900, 400);
  EXPECT_EQ(qd::ancestor_with_class(qd::element_for_block_or_ancestor(w.impl(), hit), "plx-dockpane"),
            w.el("pane-tools"));
  // The target stays the same with the indicator on top. If the indicator were hit, the preview
  // would flicker between two answers while the pointer stood still.
  EXPECT_EQ(qd::drop_target_summary(w.target({968, 400})), "parent=tools zone=right preview=(800,0,200x800)");

  // A default target is invalid, which is the signal to hide the indicator.
  DropTarget const invalid;
  EXPECT_TRUE(qd::set_drop_indicator(w.impl(), &invalid));
  EXPECT_EQ(attr(ind, "hidden"), "");
  // The geometry goes back to zero too, so no old rectangle is left in the style.
  EXPECT_EQ(attr(ind, "style"),
            "position:absolute;pointer-events:none;z-index:200;display:none;left:0px;top:0px;width:0px;height:0px");
  // Null is treated like an invalid target. The indicator is hidden already, so nothing changes
  // and the answer is false.
  EXPECT_FALSE(qd::set_drop_indicator(w.impl(), nullptr));

  Document none;
  none.set_html("<p>x</p>");
  // A page without the indicator element is accepted, and nothing is drawn.
  EXPECT_FALSE(qd::set_drop_indicator(none.impl(), &t));
}

TEST(DockDropIndicator, TheGhostIsPassedOver) {
  // A ghost that does not even say pointer-events:none.
  Workspace w(workspace_html(
      "<div id=__dockghost class=plx-dockpane__tab-ghost style='position:absolute;left:850px;top:350px;width:100px;"
      "height:100px;z-index:1000'>ghost</div>"));
  // The pointer used next, (900,400), is in the middle of this box, and the ghost's z-index is
  // above everything else in the fixture.
  ASSERT_EQ(w.rect("__dockghost"), (Rect{850, 350, 100, 100}));
  EXPECT_EQ(qd::drop_target_summary(w.target({900, 400})), "parent=tools zone=tab preview=(600,0,400x800)");
}

// ---- surgery steps ----

TEST(DockSurgery, SplitSizes) {
  // One unit goes to the splitter first. A pane split halves the rest, (600 - 1) / 2 = 299 and 300
  // for the target, with at least 20 each. A window edge takes a fifth, at least 96 and at most
  // 320 sideways or 220 vertically, and leaves at least 120: 2000 gives 400, cut to 320, and 2000
  // - 1 - 320 = 1679.
  struct Case {
    int32_t extent;
    DropZone zone;
    bool window_edge;
    int32_t new_size, rest;
  } const cases[] = {
      {600, DropZone::Left, false, 299, 300},  {40, DropZone::Left, false, 20, 20},
      {485, DropZone::Right, false, 242, 242}, {43, DropZone::Top, false, 21, 21},
      {-1, DropZone::Left, false, 20, 20},     {-1, DropZone::Left, true, 96, 120},
      {1000, DropZone::Left, true, 200, 799},  {2000, DropZone::Right, true, 320, 1679},
      {300, DropZone::Top, true, 96, 203},     {150, DropZone::Top, true, 96, 120},
      {2000, DropZone::Bottom, true, 220, 1779}, {484, DropZone::Left, true, 96, 387},
  };
  // An extent of -1 gives the minimums, and small extents may get sizes that add up to more than
  // they have: 150 at the top edge gives 96 and 120.
  for (Case const& c : cases) {
    qd::DockSplitSizes const s = qd::dock_split_sizes(c.extent, c.zone, c.window_edge);
    EXPECT_EQ(s.new_size, c.new_size) << c.extent << " " << c.window_edge;
    EXPECT_EQ(s.rest, c.rest) << c.extent << " " << c.window_edge;
  }
  // The second argument is appended as it is, so callers bring their own leading semicolon.
  EXPECT_EQ(qd::fixed_flex_style(12, ";x"), "flex:0 0 12px;x");
}

TEST(DockSurgery, TabIntoAnotherPaneTakesPanelAndToolbar) {
  Workspace w;
  // A move does the whole exchange: it carries tab, panel and toolbar, selects the moved tab and
  // updates the classes of both panes. Removing what the source no longer needs is a separate
  // step.
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-search"), w.el("search-body"), w.el("pane-tools")));
  EXPECT_EQ(w.el("tab-search")->parent_element(), qd::pane_tab_strip(w.el("pane-tools")));
  EXPECT_EQ(w.el("search-body")->parent_element(), qd::child_with_class(w.el("pane-tools"), "plx-dockpane__body"));
  EXPECT_TRUE(w.el("pane-tools")->contains(w.el("tb-search")));
  // This toolbar was hidden in its old pane and is shown now, because the moved tab is selected on
  // arrival; the toolbar and panel of the former tab are hidden in turn.
  EXPECT_EQ(attr(w.el("tb-search"), "hidden"), "<absent>");
  EXPECT_EQ(attr(w.el("search-body"), "hidden"), "<absent>");
  EXPECT_EQ(attr(w.el("tools-body"), "hidden"), "");
  EXPECT_EQ(attr(w.el("tb-tools"), "hidden"), "");
  EXPECT_EQ(attr(w.el("pane-tools"), "class"), "plx-dockpane plx-dockpane--multi-tab");
  // The source is reclassified by the move as well, before any cleanup has run.
  EXPECT_EQ(attr(w.el("pane-files"), "class"), "plx-dockpane plx-dockpane--single-tab");
  // The files pane still has a tab, so the cleanup leaves it in place.
  qd::dock_cleanup_source(w.impl(), w.el("pane-files"));
  EXPECT_EQ(host_shape(w), "dock(files[files*] | __document__[doc*] | tools[tools,search*]) float:float1[f1*,f2]");
}

TEST(DockSurgery, RefusedMovesChangeNothing) {
  Workspace w;
  // Compared as text at the end, so even one attribute written before a refusal would show.
  std::string const before = dom::outer_html(w.el("host"));
  // A pane without body or strip has no place for a panel or a tab. The move must find that out
  // before it detaches anything.
  Element* bodyless = qd::create_element_with_class(w.impl(), "section", "plx-dockpane");
  // Neither this pane nor the one above is in the page, so the test itself has to destroy them.
  Element* detached = qd::dock_create_pane(w.impl(), "x", "panels");
  struct Case {
    Element* tab;
    Element* panel;
    Element* dest;
  } const cases[] = {
      {w.el("tab-search"), nullptr, w.el("pane-tools")},                  // a vanished tab panel
      {nullptr, w.el("search-body"), w.el("pane-tools")},
      {w.el("tab-search"), w.el("search-body"), nullptr},
      {w.el("tab-search"), w.el("search-body"), bodyless},                // no body, no strip
      {w.el("tab-search"), w.el("pane-files"), detached},                 // the panel holds the tab
  };
  // A panel that holds the destination cannot move into it.
  w.el("search-body")->append_child(detached);
  // Built after the pane was put inside the panel. Moving the panel into that pane would make it
  // its own ancestor.
  Case const inside{w.el("tab-search"), w.el("search-body"), detached};
  for (Case const& c : cases) EXPECT_FALSE(qd::dock_move_tab_to(w.impl(), c.tab, c.panel, c.dest));
  EXPECT_FALSE(qd::dock_move_tab_to(w.impl(), inside.tab, inside.panel, inside.dest));
  // Taken out again before the comparison, because the test put it there and not the refused move.
  detached->remove();
  EXPECT_EQ(dom::outer_html(w.el("host")), before);
  dom::destroy(bodyless);
  dom::destroy(detached);
}

TEST(DockSurgery, SplitBesideAPaneInItsSplitOrAWrapper) {
  Workspace w;
  // Right of the tools pane, in the root row: target, splitter, new pane; the fixed target shrinks.
  Element* pane = qd::dock_create_pane(w.impl(), "search", "panels");
  // The new pane is filled while still detached, so the split that follows places a complete pane.
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-search"), w.el("search-body"), pane));
  // The root split is already a row, so a right-hand neighbour needs no wrapper.
  ASSERT_TRUE(qd::dock_split(w.impl(), w.el("pane-tools"), DropZone::Right, pane, false));
  EXPECT_EQ(host_shape(w), "dock(files[files*] | __document__[doc*] | tools[tools*] | search[search*]) float:float1[f1*,f2]");
  // The 400 are shared out as 200 for the target, 1 for the splitter and 199 for the new pane, so
  // the rest of the row keeps its place.
  EXPECT_EQ(attr(w.el("pane-tools"), "style"), "flex:0 0 200px;min-width:0;min-height:0");
  EXPECT_EQ(attr(pane, "style"), "flex:0 0 199px;min-width:0;min-height:0");
  Element* bar = pane->previous_element_sibling();
  EXPECT_EQ(attr(bar, "class"), "plx-splitter");
  // Empty for a row. The bar of a column says "h", as checked further down.
  EXPECT_EQ(attr(bar, "data-plx-splitter"), "");
  EXPECT_EQ(attr(bar, "style"), "<absent>");

  // Above the document pane: a column wrapper takes its place and its old flex.
  Element* top = qd::dock_create_pane(w.impl(), "x", "documents");
  EXPECT_EQ(attr(top, "data-plx-dock-kind"), "documents");
  // The document pane sits in a row, and a split above it needs a column, so the two go into a new
  // one.
  ASSERT_TRUE(qd::dock_split(w.impl(), w.el("pane-__document__"), DropZone::Top, top, false));
  Element* wrapper = top->parent_element();
  EXPECT_EQ(attr(wrapper, "class"), "plx-dock plx-dock--v");
  // The wrapper inherits flex:1 from the pane it replaces; without that the column would not take
  // the free width of the row.
  EXPECT_EQ(attr(wrapper, "style"), "flex:1;min-width:0;min-height:0;display:flex;flex-direction:column");
  // Inside the column the old pane is flexible and takes the height that the new pane and the
  // splitter leave.
  EXPECT_EQ(attr(w.el("pane-__document__"), "style"), "flex:1 1 0;min-width:0;min-height:0");
  EXPECT_EQ(attr(top, "style"), "flex:0 0 399px;min-width:0;min-height:0");  // (800 - 1) / 2
  EXPECT_EQ(attr(w.el("pane-__document__")->previous_element_sibling(), "data-plx-splitter"), "h");
  EXPECT_EQ(host_shape(w),
            "dock(files[files*] | dock-v(x[] - __document__[doc*]) | tools[tools*] | search[search*]) "
            "float:float1[f1*,f2]");

  // Refused: a detached target, a zone that is no edge, no new pane; nothing written.
  std::string const before = dom::outer_html(w.el("host"));
  Element* loose = qd::dock_create_pane(w.impl(), "y", "panels");
  Element* detached = qd::dock_create_pane(w.impl(), "z", "panels");
  // Each refusal has to come before the first write, which the unchanged markup below confirms.
  EXPECT_FALSE(qd::dock_split(w.impl(), detached, DropZone::Left, loose, false));
  EXPECT_FALSE(qd::dock_split(w.impl(), w.el("pane-tools"), DropZone::Tab, loose, false));
  EXPECT_FALSE(qd::dock_split(w.impl(), w.el("pane-tools"), DropZone::Left, nullptr, false));
  EXPECT_EQ(dom::outer_html(w.el("host")), before);
}

TEST(DockSurgery, WindowEdgeTopWrapsTheRootAndKeepsItsFlex) {
  Workspace w;
  // A fixed flex is set so that the test can see it being handed on to the wrapper.
  w.el("root")->set_attribute("style", "flex:0 0 800px;height:800px");
  // Laid out again because the split takes its extent from the blocks.
  w.doc.layout(1000, 800);
  Element* pane = qd::dock_create_pane(w.impl(), "search", "panels");
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-search"), w.el("search-body"), pane));
  // Here the target is the whole root split, and the last argument selects the window-edge sizes
  // instead of halves.
  ASSERT_TRUE(qd::dock_split(w.impl(), w.el("root"), DropZone::Top, pane, true));
  Element* wrapper = pane->parent_element();
  // Only the flex part is taken over; the root's height:800px does not appear on the wrapper.
  EXPECT_EQ(attr(wrapper, "style"), "flex:0 0 800px;min-width:0;min-height:0;display:flex;flex-direction:column");
  EXPECT_EQ(attr(pane, "style"), "flex:0 0 160px;min-width:0;min-height:0");  // 800 / 5
  // The old root stays whole below the new pane, so the arrangement inside it is not disturbed.
  EXPECT_EQ(host_shape(w), "dock-v(search[search*] - dock(files[files*] | __document__[doc*] | tools[tools*])) "
                           "float:float1[f1*,f2]");
}

// Pins the position and size of a torn-off panel: 60 left of and 12 above the pointer, kept at
// least 8 inside the float area, with the size fitted to that area.
TEST(DockSurgery, TearOffGeometry) {
  struct Case {
    std::string html;
    int vw, vh;
    Point p;
    int32_t w, h;
    char const* style;
  };
  std::string const small = workspace_html();
  // Here an inner float host 800 wide starts at x 200, right of the files pane, and bounds the
  // position in place of the outer host.
  std::string const inner =
      "<body><div id=host class=plx-dock--floathost style='width:1200px;height:900px'>"
      "<div id=root class=plx-dock style='height:900px'>" +
      pane_html("files", {{"files", true}, {"search"}}, "flex:0 0 200px") +
      "<div data-plx-float-host style='width:800px'></div></div></div></body>";
  // (100,50) gives 40,38 and (5,5) is pushed in to 8,8. A width of 2000 is cut to 1000 - 2 * 8 =
  // 984, and a height of 0 is raised to 220. In the inner host the left edge cannot be below 200 +
  // 8 = 208.
  Case const cases[] = {
      {small, 1000, 800, {100, 50}, 320, 240, "left:40px;top:38px;width:320px;height:240px"},
      {small, 1000, 800, {5, 5}, 320, 240, "left:8px;top:8px;width:320px;height:240px"},
      {small, 1000, 800, {500, 400}, 2000, 0, "left:8px;top:388px;width:984px;height:220px"},
      {inner, 1200, 900, {100, 400}, 320, 240, "left:208px;top:388px;width:320px;height:240px"},
  };
  for (Case const& c : cases) {
    // A new workspace for each case, since every tear-off changes the page.
    Workspace w(c.html, c.vw, c.vh);
    Element* f = qd::dock_spawn_floating_panel(w.impl(), w.el("tab-search"), w.el("search-body"), c.p, c.w, c.h,
                                               "panels", "search");
    ASSERT_NE(f, nullptr);
    // The panel is attached to the outer host even when the inner one sets the bounds.
    EXPECT_EQ(f->parent_element(), w.el("host"));
    EXPECT_EQ(attr(f, "style"), "position:absolute;" + std::string(c.style) +
                                    ";z-index:60;display:flex;flex-direction:column;pointer-events:auto")
        << c.p.x << "," << c.p.y;
  }
  Workspace w;
  // A tab that cannot move (its "panel" holds it) leaves no empty floating panel behind.
  std::string const before = host_shape(w);
  EXPECT_EQ(qd::dock_spawn_floating_panel(w.impl(), w.el("tab-search"), w.el("pane-files"), {100, 50}, 320, 240,
                                          "panels", "search"),
            nullptr);
  // A missing tab panel is refused in the same way, with null as the answer.
  EXPECT_EQ(qd::dock_spawn_floating_panel(w.impl(), w.el("tab-search"), nullptr, {100, 50}, 320, 240, "panels",
                                          "search"),
            nullptr);
  EXPECT_EQ(host_shape(w), before);
  // The refused calls left the workspace intact, so the same tab can be torn off now.
  Element* f = qd::dock_spawn_floating_panel(w.impl(), w.el("tab-search"), w.el("search-body"), {100, 50}, 320, 240,
                                             "panels", "search");
  EXPECT_EQ(attr(f, "data-qvx-name"), "float-search");
  EXPECT_EQ(attr(f, "data-plx-drag"), "");
  // The drag is bounded by a selector for the host class, not by an id, so it does not depend on
  // how the host is named.
  EXPECT_EQ(attr(f, "data-plx-drag-bounds"), ".plx-dock--floathost");
  EXPECT_EQ(attr(f, "data-plx-dock-id"), "search");
  Element* pane = qd::child_with_class(f, "plx-dockpane");
  EXPECT_EQ(attr(pane, "style"), "flex:1;min-width:0;min-height:0");
  // One "panels" tab: the title-bar form.
  EXPECT_EQ(shape(f), "float:search[^search*^]");
  // The only tab has moved to the title bar, so the tab bar is hidden but still there for later
  // tabs.
  EXPECT_EQ(attr(qd::child_with_class(pane, "plx-dockpane__tabbar"), "hidden"), "");
}

// The size comes from the tab's attributes where they are usable and otherwise from the source
// pane, limited to 420 x 360; the pane here is 1000 x 800, so both limits show.
TEST(DockSurgery, TearOutSize) {
  Workspace w(
      "<body><div id=host class=plx-dock--floathost style='width:1000px;height:800px'><div class=plx-dock>" +
      pane_html("big", {{"a", true}, {"b"}}, "width:1000px;height:800px") + "</div></div></body>");
  // Width and height are decided separately: "20000" is cut to 10000 while the height falls back
  // to 360. Zero, negative and unreadable values count as not given, and a px unit is accepted.
  struct Case {
    char const* width;
    char const* height;
    int32_t w, h;
  } const cases[] = {{nullptr, nullptr, 420, 360}, {"20000", nullptr, 10000, 360}, {"0", "-5", 420, 360},
                     {"250px", "100", 250, 100}, {"x", "", 420, 360}};
  for (Case const& c : cases) {
    Element* tab = w.el("tab-a");
    // One tab serves all cases, so the values of the previous case are removed first.
    tab->remove_attribute("data-plx-tearout-width");
    tab->remove_attribute("data-plx-tearout-height");
    if (c.width) tab->set_attribute("data-plx-tearout-width", c.width);
    if (c.height) tab->set_attribute("data-plx-tearout-height", c.height);
    quorvex::Size const s = qd::dock_tearout_size(w.impl(), tab, w.el("pane-big"));
    EXPECT_EQ(s.w, c.w) << (c.width ? c.width : "-");
    EXPECT_EQ(s.h, c.h) << (c.height ? c.height : "-");
  }
  // Without a source pane there is nothing to measure and fixed defaults of 320 x 240 apply.
  quorvex::Size const none = qd::dock_tearout_size(w.impl(), w.el("tab-a"), nullptr);
  EXPECT_EQ(none.w, 320);
  EXPECT_EQ(none.h, 240);
}

TEST(DockSurgery, LastTabOutRemovesPaneAndSplitterAndGrowsAFixedNeighbour) {
  Workspace w(
      "<body><div id=host class=plx-dock--floathost style='width:1000px;height:800px'>"
      "<div id=root class=plx-dock style='height:800px'>" +
      pane_html("a", {{"a", true}}, "flex:0 0 200px;min-width:0;min-height:0") + splitter() +
      pane_html("b", {{"b", true}}, "flex:0 0 150px;min-width:0;min-height:0") + splitter() +
      "<div id=nest class='plx-dock plx-dock--v' style='flex:1'>" + pane_html("c", {{"c", true}}, "flex:1") +
      "</div></div></div></body>");
  // The row is 200 + 1 + 150 + 1 + 648 = 1000; the sizes below follow from it.
  ASSERT_EQ(w.rect("pane-b").w, 150);
  // Kept because the lookup by id stops working once the pane is out of the page.
  Element* pane_b = w.el("pane-b");
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-b"), w.el("b-body"), w.el("pane-a")));
  // The pane is empty now, so the cleanup takes it out together with one splitter; two bars in a
  // row or one at the end would be left otherwise.
  qd::dock_cleanup_source(w.impl(), pane_b);
  EXPECT_EQ(host_shape(w), "dock(a[a,b*] | dock-v(c[c*]))");
  // The fixed neighbour gets the freed space, 200 + 150 + 1 = 351, as a fixed pane would not grow
  // by itself.
  EXPECT_EQ(attr(w.el("pane-a"), "style"), "flex:0 0 351px;min-width:0;min-height:0");
  // The pane is detached, not destroyed, so it can still be asked for its parent.
  EXPECT_EQ(pane_b->parent(), nullptr);
  EXPECT_EQ(w.el("pane-b"), nullptr);  // out of the page: its id finds nothing
  // Refresh and layout bring the blocks up to date, because the next cleanup measures the extent
  // it gives back.
  qd::dock_structure_changed(w.impl());
  w.doc.layout(1000, 800);
  ASSERT_EQ(w.rect("pane-a").w, 351);
  ASSERT_EQ(w.rect("nest").w, 648);

  // The nested split left without a pane goes with its splitter; the root stays with one child,
  // which takes the whole freed extent.
  Element* nest = w.el("nest");
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-c"), w.el("c-body"), w.el("pane-a")));
  // Emptying c also empties the column around it, so the cleanup goes on upwards until it reaches
  // something that still has content.
  qd::dock_cleanup_source(w.impl(), w.el("pane-c"));
  EXPECT_EQ(host_shape(w), "dock(a[a,b,c*])");
  EXPECT_EQ(nest->parent(), nullptr);
  // 351 + 1 + 648 = 1000: the whole nested split is given back, not just the pane inside it.
  EXPECT_EQ(attr(w.el("pane-a"), "style"), "flex:0 0 1000px;min-width:0;min-height:0");
}

TEST(DockSurgery, AFlexibleNeighbourKeepsItsStyle) {
  Workspace w(
      "<body><div id=host class=plx-dock--floathost style='width:1000px;height:800px'>"
      "<div id=root class='plx-dock plx-dock--v' style='height:800px'>" +
      pane_html("a", {{"a", true}}, "flex:1") + splitter() + pane_html("b", {{"b", true}}, "flex:0 0 150px") +
      "</div></div></body>");
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-b"), w.el("b-body"), w.el("pane-a")));
  qd::dock_cleanup_source(w.impl(), w.el("pane-b"));
  EXPECT_EQ(host_shape(w), "dock-v(a[a,b*])");
  // A neighbour with flex:1 fills the gap by itself; a fixed size written here would stop it from
  // following the window.
  EXPECT_EQ(attr(w.el("pane-a"), "style"), "flex:1");
}

TEST(DockSurgery, FloatingPanelsGoEmptyAndKeepATitleBar) {
  Workspace w;
  // One of two floating tabs out: the other becomes the title tab.
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-f2"), w.el("f2-body"), w.el("pane-tools")));
  // The panel still holds one tab, so the cleanup keeps it and changes its pane to the title-bar
  // form.
  qd::dock_cleanup_source(w.impl(), w.el("pane-float1"));
  EXPECT_EQ(shape(w.el("float-float1")), "float:float1[^f1*^]");
  Element* fpane = w.el("pane-float1");
  // The pane is both single-tab and title-only, while its tab also takes on the look of a panel
  // title.
  EXPECT_EQ(attr(fpane, "class"), "plx-dockpane plx-dockpane--single-tab plx-dockpane--title-only");
  EXPECT_EQ(attr(w.el("tab-f1"), "class"), "plx-dockpane__tab plx-panel__title plx-panel__title--dock-tab");

  // A tab dropped on the title-bar pane: the title tab is a normal tab again and the bar goes.
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-f2"), w.el("f2-body"), fpane));
  EXPECT_EQ(shape(w.el("float-float1")), "float:float1[f1,f2*]");
  // The header is removed altogether and the tab bar that was hidden is shown again.
  EXPECT_EQ(qd::child_with_class(fpane, "plx-dockpane__titlebar"), nullptr);
  EXPECT_EQ(attr(qd::child_with_class(fpane, "plx-dockpane__tabbar"), "hidden"), "<absent>");
  EXPECT_EQ(attr(w.el("tab-f1"), "class"), "plx-dockpane__tab");
  EXPECT_EQ(attr(w.el("tab-f1"), "data-plx-title-tab"), "<absent>");
  EXPECT_EQ(attr(fpane, "class"), "plx-dockpane plx-dockpane--multi-tab");

  // Both tabs out: the floating panel goes.
  for (char const* id : {"f1", "f2"}) {
    ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el(std::string("tab-") + id), w.el(std::string(id) + "-body"),
                                     w.el("pane-tools")));
    qd::dock_cleanup_source(w.impl(), fpane);
  }
  // The cleanup takes out the floating panel with the empty pane, so no empty window is left over
  // the workspace.
  EXPECT_FALSE(w.el("host")->contains(fpane));
  EXPECT_EQ(host_shape(w), "dock(files[files*,search] | __document__[doc*] | tools[tools,f1,f2*])");
}

TEST(DockSurgery, TitleBarPaneWithoutAStripGetsATabBar) {
  // This fixture has a title bar but no tab bar at all, so there is no hidden strip to go back to.
  Workspace w(workspace_html(
      "<section class='plx-panel plx-panel--floating' data-plx-dock-id=t style='position:absolute'>"
      "<section id=tpane class=plx-dockpane><header class='plx-panel__header plx-dockpane__titlebar'>"
      "<button id=tab-t class='plx-dockpane__tab plx-panel__title plx-panel__title--dock-tab' data-plx-title-tab "
      "data-plx-target=#t-body aria-selected=true>t</button><div class=plx-panel__tools></div></header>"
      "<div class=plx-dockpane__body><div id=t-body data-plx-tabpanel></div></div></section></section>"));
  ASSERT_TRUE(qd::dock_move_tab_to(w.impl(), w.el("tab-search"), w.el("search-body"), w.el("tpane")));
  // The bar has to be made and put first, where the header was, so that tabs stay above the body.
  Element* bar = w.el("tpane")->first_element_child();
  EXPECT_EQ(attr(bar, "class"), "plx-dockpane__tabbar");
  // The former title tab is in the new strip too, unselected, with the dropped tab after it.
  EXPECT_EQ(shape(w.el("tpane")), "t[t,search*]");
  EXPECT_TRUE(bar->contains(w.el("tb-search")));
}

// Removing the innermost pane empties 100000 splits one after the other. Climbing by recursion
// could use up the stack, so the upkeep has to loop.
TEST(DockSurgery, DeepSplitsAreRemovedWithoutRecursion) {
  Document doc;
  doc.set_html("<body><div id=host class='plx-dock plx-dock--floathost'></div></body>");
  qd::DocumentImpl& impl = doc.impl();
  Element* parent = qd::find_dom_element_by_id(impl, "host");
  Element* sibling = qd::create_element_with_class(impl, "section", "plx-dockpane");
  // Something has to remain in the host, so that the climb ends at a split that still has a child.
  parent->append_child(sibling);
  // Built with the hooks parked: matching each insertion against its ancestors would be quadratic.
  dom::Hooks const hooks = impl.model.dom->set_hooks({});
  for (int i = 0; i < 100000; ++i) {
    // Rows and columns alternate, so neither direction gets special treatment on the way up.
    Element* split = qd::create_element_with_class(impl, "div", i % 2 ? "plx-dock" : "plx-dock plx-dock--v");
    parent->append_child(split);
    parent = split;
  }
  Element* pane = qd::create_element_with_class(impl, "section", "plx-dockpane");
  parent->append_child(pane);
  // The hooks are back before the call under test, which therefore runs as it would in use.
  impl.model.dom->set_hooks(hooks);
  qd::remove_from_dock_split(impl, pane);
  Element* host = qd::find_dom_element_by_id(impl, "host");
  // The whole chain is gone and the host remains with the one pane it had before.
  EXPECT_EQ(host->first_element_child(), sibling);
  EXPECT_EQ(sibling->next_element_sibling(), nullptr);
}

// ---- whole drops ----

qd::DockDropResult drop(Workspace& w, std::string_view id, Point p) {
  // Ties the fixtures' naming to the call: the id "search" means tab-search and search-body. The
  // kind is fixed to panels, so the document pane refuses these drops.
  return qd::dock_drop_tab(w.impl(), w.el("tab-" + std::string(id)), w.el(std::string(id) + "-body"), id, "panels", p);
}

TEST(DockDrop, OutcomesSettleAndTrace) {
  // Each case names the outcome, the trace line and the final arrangement. (610,400) is 10 inside
  // the tools pane and splits it; (10,400) is in the window band and puts a new row around the
  // whole old one; moving the only tab of tools also removes its pane and splitter.
  struct Case {
    char const* tab;
    Point p;
    qd::DockDropOutcome outcome;
    char const* trace;
    char const* shape;
  } const cases[] = {
      {"search", {800, 400}, qd::DockDropOutcome::Tab, "dock panel=search target=tools",
       "dock(files[files*] | __document__[doc*] | tools[tools,search*]) float:float1[f1*,f2]"},
      {"search", {610, 400}, qd::DockDropOutcome::Edge, "edge-dock panel=search edge=left target=tools",
       "dock(files[files*] | __document__[doc*] | search[search*] | tools[tools*]) float:float1[f1*,f2]"},
      {"search", {10, 400}, qd::DockDropOutcome::Edge, "edge-dock panel=search edge=left window-edge target=__document__",
       "dock(search[search*] | dock(files[files*] | __document__[doc*] | tools[tools*])) float:float1[f1*,f2]"},
      {"tools", {100, 750}, qd::DockDropOutcome::Edge, "edge-dock panel=tools edge=bottom target=files",
       "dock(dock-v(files[files*,search] - tools[tools*]) | __document__[doc*]) float:float1[f1*,f2]"},
      {"f1", {800, 400}, qd::DockDropOutcome::Tab, "dock panel=f1 target=tools",
       "dock(files[files*,search] | __document__[doc*] | tools[tools,f1*]) float:float1[^f2*^]"},
  };
  for (Case const& c : cases) {
    // A new workspace each time, so that no case depends on the one before it.
    Workspace w;
    Trace trace;
    qd::DockDropResult const r = drop(w, c.tab, c.p);
    EXPECT_EQ(r.outcome, c.outcome) << c.trace;
    EXPECT_TRUE(r.dom_changed) << c.trace;
    EXPECT_TRUE(trace.has(c.trace)) << c.trace;
    // The state line is written after successful surgery, and the failure test below relies on its
    // absence.
    EXPECT_TRUE(trace.has("state reason=after-dock-surgery")) << c.trace;
    EXPECT_EQ(host_shape(w), c.shape) << c.trace;
    EXPECT_TRUE(w.doc.take_dock_structure_changed()) << c.trace;
    EXPECT_TRUE(w.impl().dock.touched.empty()) << c.trace;  // settled
    // The settled document lays the new arrangement out.
    w.doc.layout(1000, 800);
    // The moved panel has a width after layout, so it is shown and not just present in the tree.
    EXPECT_GT(w.rect(std::string(c.tab) + "-body").w, 0) << c.trace;
  }
}

// Covers the drops that dock nowhere: a new floating panel, a tab released over its own pane, and
// a tear-off with no host to float in.
TEST(DockDrop, TearOffNoopAndCancel) {
  {
    Workspace w;
    Trace trace;
    // A two-tab source pane; outside any target: a torn-out panel of the pane's size.
    w.el("tab-search")->set_attribute("data-plx-tearout-width", "300");
    qd::DockDropResult const r = drop(w, "search", {500, 400});  // the documents pane refuses panels
    EXPECT_EQ(r.outcome, qd::DockDropOutcome::TearOff);
    EXPECT_TRUE(trace.has("tearoff panel=search"));
    Element* f = qd::ancestor_with_class(w.el("tab-search"), "plx-panel--floating");
    ASSERT_NE(f, nullptr);
    // The width is the 300 from the attribute; the height was not given, so the pane's 800 is cut
    // to 360.
    EXPECT_NE(attr(f, "style").find("width:300px;height:360px"), std::string::npos) << attr(f, "style");
    EXPECT_EQ(host_shape(w), "dock(files[files*] | __document__[doc*] | tools[tools*]) float:float1[f1*,f2] "
                             "float:search[^search*^]");
  }
  {
    Workspace w;
    Trace trace;
    std::string const before = dom::outer_html(w.el("host"));
    // The point is in the centre of the tab's own pane, so there is nothing to move.
    qd::DockDropResult const r = drop(w, "search", {100, 400});
    EXPECT_EQ(r.outcome, qd::DockDropOutcome::NoopSelf);
    EXPECT_FALSE(r.dom_changed);
    EXPECT_TRUE(trace.has("dock-noop-self panel=search"));
    EXPECT_EQ(dom::outer_html(w.el("host")), before);
    // No change is reported either, so an application does not store a new arrangement for
    // nothing.
    EXPECT_FALSE(w.doc.take_dock_structure_changed());
  }
  {
    // No float host with a width: the tear-off is cancelled.
    Workspace w(workspace_html(), 1000, 800);
    // Without its class the host is no longer found, and there is no area to place a panel in.
    w.el("host")->set_attribute("class", "");
    w.doc.layout(1000, 800);
    Trace trace;
    qd::DockDropResult const r = drop(w, "search", {500, 400});
    EXPECT_EQ(r.outcome, qd::DockDropOutcome::Cancelled);
    EXPECT_TRUE(trace.has("tab-drag-cancel (no float host) panel=search"));
  }
}

// Makes each creation step fail in turn. A drop that cannot finish has to put everything back,
// report no change and leave the workspace ready for the next drop.
TEST(DockDrop, InjectedFailuresLeaveASettledUnchangedWorkspace) {
  struct Case {
    char const* name;
    Point p;
    // A new pane takes 6 creations, so allowing 6 makes the seventh, the splitter, fail, and
    // allowing 7 makes the wrapper fail. -1 turns the failures off.
    int32_t creations;  // successful creations before they fail
    bool panel;
  } const cases[] = {
      {"edge, no pane", {610, 400}, 0, true},
      {"edge, no splitter", {610, 400}, 6, true},    // the pane is made, its splitter is not
      {"edge, no wrapper", {100, 750}, 7, true},     // the splitter is made, the column split is not
      {"tear-off, no panel", {500, 400}, 0, true},
      {"tear-off, no pane", {500, 400}, 1, true},
      {"vanished tab panel", {800, 400}, -1, false},
  };
  for (Case const& c : cases) {
    Workspace w;
    std::string const before = host_shape(w);
    dom::Hooks const hooks = w.impl().model.dom->hooks();
    Trace trace;
    qd::set_dock_creation_failure_after(c.creations);
    qd::DockDropResult const r =
        qd::dock_drop_tab(w.impl(), w.el("tab-search"), c.panel ? w.el("search-body") : nullptr, "search", "panels", c.p);
    // Switched off straight after the call, because the setting is global and the repeated drop
    // below has to succeed.
    qd::set_dock_creation_failure_after(-1);
    EXPECT_NE(r.outcome, qd::DockDropOutcome::Edge) << c.name;
    EXPECT_NE(r.outcome, qd::DockDropOutcome::TearOff) << c.name;
    EXPECT_EQ(host_shape(w), before) << c.name;
    // Wherever the drop stopped, the panel has to be back in the body it came from.
    EXPECT_EQ(w.el("search-body")->parent_element(), qd::child_with_class(w.el("pane-files"), "plx-dockpane__body"))
        << c.name;
    // Success lines are written only for finished drops, so none may show up here.
    EXPECT_FALSE(trace.has("edge-dock") || trace.has("tearoff") || trace.has("after-dock-surgery")) << c.name;
    EXPECT_FALSE(w.doc.take_dock_structure_changed()) << c.name;
    // The drop turns the insertion hook off while it works. Leaving early without restoring it
    // would stop later insertions from being styled.
    EXPECT_EQ(w.impl().model.dom->hooks().inserted, hooks.inserted) << c.name;
    EXPECT_TRUE(w.impl().dock.touched.empty()) << c.name;  // settled when anything was written
    std::vector<Element*> floats;
    qd::collect_floating_panels(w.el("host"), floats);
    // The one floating panel is float1 from the fixture.
    EXPECT_EQ(floats.size(), 1u) << c.name;  // no empty floating panel left behind
    // Still a working workspace: the same drop succeeds afterwards.
    if (c.panel) {
      // The hit test of the second drop needs current blocks.
      w.doc.layout(1000, 800);
      qd::DockDropResult const again = drop(w, "search", c.p);
      EXPECT_TRUE(again.outcome == qd::DockDropOutcome::Edge || again.outcome == qd::DockDropOutcome::TearOff)
          << c.name;
    }
  }
}

TEST(DockDrop, ATargetTakenOutOfTheTreeAfterLayoutIsRefused) {
  // The blocks still show the tools pane where it was; the pane itself has left the tree.
  for (Point const p : {Point{800, 400}, Point{610, 400}}) {
    Workspace w;
    Element* tools = w.el("pane-tools");
    Element* parent = tools->parent_element();
    Element* next = tools->next_element_sibling();
    // Going around the hooks means the document is not told, so blocks and tree now disagree,
    // which is the situation this test needs.
    ASSERT_TRUE(tools->remove_without_hooks());
    // The target is still found from the old blocks, so the refusal must come from the drop and
    // not from the hit test.
    ASSERT_EQ(w.target(p).pane, tools);
    std::string const before = host_shape(w);
    auto const inserted = w.impl().model.dom->hooks().inserted;
    Trace trace;
    qd::DockDropResult const r = drop(w, "search", p);
    EXPECT_EQ(r.outcome, qd::DockDropOutcome::Failed) << p.x;
    EXPECT_EQ(host_shape(w), before) << p.x;
    // The detached pane is not given the tab either; writing to it would make the tab vanish from
    // the page.
    EXPECT_EQ(shape(tools), "tools[tools*]") << p.x;
    EXPECT_FALSE(trace.has("dock panel=") || trace.has("edge-dock") || trace.has("after-dock-surgery")) << p.x;
    EXPECT_FALSE(w.doc.take_dock_structure_changed()) << p.x;
    EXPECT_EQ(w.impl().model.dom->hooks().inserted, inserted) << p.x;
    EXPECT_TRUE(w.impl().dock.touched.empty()) << p.x;
    // Put back where it was, so that the document holds its full tree again when it is destroyed.
    parent->insert_before(tools, next);
  }
}

TEST(DockDrop, MovedNodesKeepTheirHandles) {
  // Moves are not removals: the application's handles to the tab, its panel and toolbar stay
  // valid through a tear-off (the tab ends in a title bar) and a drop back into a pane.
  Workspace w;
  // Taken before the first drop. If surgery made new nodes or announced a removal, these handles
  // would stop being valid.
  quorvex::DomHandle const handles[] = {w.doc.weak_handle_for_id("tab-search"), w.doc.weak_handle_for_id("search-body"),
                                        w.doc.weak_handle_for_id("tb-search")};
  ASSERT_EQ(drop(w, "search", {500, 400}).outcome, qd::DockDropOutcome::TearOff);
  // Confirms that the tab really went through the title-bar form, the less direct of the two
  // moves.
  ASSERT_EQ(attr(w.el("tab-search"), "data-plx-title-tab"), "");
  for (quorvex::DomHandle const& h : handles) EXPECT_TRUE(w.doc.weak_handle_valid(h));
  // The second drop aims at the tools pane by position, so the page is laid out again first.
  w.doc.layout(1000, 800);
  ASSERT_EQ(drop(w, "search", {800, 400}).outcome, qd::DockDropOutcome::Tab);
  for (quorvex::DomHandle const& h : handles) EXPECT_TRUE(w.doc.weak_handle_valid(h));
  EXPECT_EQ(shape(w.el("pane-tools")), "tools[tools,search*]");
}

TEST(DockDrop, AViewBuiltWorkspaceRestylesWhatTheDropMoved) {
  // A drop on a View-built document re-matches only what surgery touched; moved nodes must be
  // among it, since the insertion hook that would match them is off during the drop.
  quorvex::View v;
  quorvex::RemotePatchQueue queue;
  v.rebuild(&queue, [](quorvex::View& view) {
    view.document_view("ws", [](quorvex::View& ws) {
      ws.document([](quorvex::View& d) { d.text("doc", "__c"); });
      quorvex::DockHandle files = ws.dockpanel("Files", quorvex::DockLocation::docked(quorvex::Dock::Left, 300),
                                               [](quorvex::View& p) { p.text("files", "__c"); });
      ws.dockpanel("Log", quorvex::DockLocation::tab().in(files), [](quorvex::View& p) { p.text("log", "__c"); });
    });
  });
  Document doc;
  // The added rule applies only to panes directly inside a column split, so it can start to match
  // only through the surgery and not from the initial page.
  doc.set_user_stylesheet(std::string(kSheet) + " .plx-dock--v > .plx-dockpane .plx-dockpane__body{display:none}");
  doc.set_html(v.to_html_document());
  // An empty batch marks the document as View-driven, which selects the refresh limited to the
  // touched elements.
  doc.begin_view_mutations();
  doc.end_view_mutations();
  doc.layout(1000, 800);
  qd::DocumentImpl& impl = doc.impl();
  // Looks elements up by attribute, since the ids of panes and tabs in this markup are chosen by
  // the View and not by the test.
  auto find = [&](std::string_view name, std::string_view value) {
    return qd::find_element_with_attr_value(impl.model.dom->document_element(), name, value);
  };
  auto displayed = [&](Element* e) {
    int32_t const b = qd::block_index_for_exact_element(impl, e);
    return b >= 0 && impl.styles.style_store.computed(impl.model.blocks[size_t(b)].element).display !=
                         qd::ComputedStyle::Display::None;
  };
  Element* log_tab = find("data-plx-target", "#log-body");
  Element* files_pane = qd::ancestor_with_class(log_tab, "plx-dockpane");
  Element* files_body = qd::child_with_class(files_pane, "plx-dockpane__body");
  // The body must be visible beforehand, or its hidden state at the end would prove nothing.
  ASSERT_TRUE(displayed(files_body));
  int32_t const bar = qd::block_index_for_exact_element(impl, qd::child_with_class(files_pane, "plx-dockpane__tabbar"));
  ASSERT_GE(bar, 0);
  Rect const r = impl.model.blocks[size_t(bar)].rect;
  // Just below the tab bar to hit the top band of the pane, but no higher than y 40, which keeps
  // it clear of the 32 deep window band.
  Point const p{r.x + r.w / 2, std::max(r.y + r.h + 3, 40)};
  // Stops here if the point misses the band, as another zone would not produce the column that the
  // rule needs.
  ASSERT_EQ(qd::compute_drop_target(impl, p, "panels", files_pane).zone, DropZone::Top);
  qd::DockDropResult const result = qd::dock_drop_tab(impl, log_tab, find("id", "log-body"), "log", "panels", p);
  ASSERT_EQ(result.outcome, qd::DockDropOutcome::Edge);
  Element* log_pane = qd::ancestor_with_class(log_tab, "plx-dockpane");
  ASSERT_TRUE(qd::element_has_class(log_pane->parent_element(), "plx-dock--v"));
  doc.layout(1000, 800);
  // Both panes now sit in the new column: the rule hides both bodies, the moved and the wrapped.
  EXPECT_FALSE(displayed(qd::child_with_class(log_pane, "plx-dockpane__body")));
  // This body was not moved by itself; its pane was wrapped, so it is restyled only if the
  // wrapping counts as touching the pane.
  EXPECT_FALSE(displayed(files_body));
  // The pane itself is still displayed, so the hidden bodies come from the rule and not from a
  // hidden ancestor.
  EXPECT_TRUE(displayed(log_pane));
}

TEST(DockDrop, TheInsertionHookIsOffDuringTheDropAndBackAfter) {
  Workspace w;
  auto const original = w.impl().model.dom->hooks().inserted;
  // If no hook were set to begin with, "off during the drop" and "back after" could not be told
  // apart.
  ASSERT_NE(original, nullptr);
  // The target's probe line is written in the middle of the drop.
  std::vector<bool> off_at_probe;
  qd::set_dock_trace_capture([&](std::string const& line) {
    // Reads the hook at the moment the probe line is written, which is the only view into the
    // middle of the drop.
    if (line.find("drop-probe") != std::string::npos) off_at_probe.push_back(w.impl().model.dom->hooks().inserted == nullptr);
  });
  EXPECT_EQ(drop(w, "search", {800, 400}).outcome, qd::DockDropOutcome::Tab);
  // The callback refers to local variables, so it is removed before they go out of scope.
  qd::set_dock_trace_capture({});
  // A single true entry says two things: the target was probed once, and the hook was off at that
  // moment.
  EXPECT_EQ(off_at_probe, std::vector<bool>{true});
  EXPECT_EQ(w.impl().model.dom->hooks().inserted, original);
}

}  // namespace
