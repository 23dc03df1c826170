// The docking workspace's pointer gestures through Document::dispatch: floating panels moved and
// resized, splitters dragged, and the built-in layout of dock splits that survives a rewrite of
// their inline style.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/docking/dock_gestures.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/view.hpp"

namespace {

using quorvex::DispatchResult;
using quorvex::Dock;
using quorvex::DockCorner;
using quorvex::DockLocation;
using quorvex::Document;
using quorvex::Event;
using quorvex::EventType;
using quorvex::Point;
using quorvex::Rect;
using quorvex::RemotePatchQueue;
using quorvex::View;
using quorvex::dom::Element;
namespace qd = quorvex::detail;

Element* by_id(Document& doc, std::string_view id) { return qd::find_dom_element_by_id(doc.impl(), id); }

// An element without a block gives {-1, -1, -1, -1}, so a missing box shows as a negative width
// and fails checks such as ASSERT_GT(start.w, 0). The rectangle comes from the block model and is
// therefore that of the last layout; after a style change, call layout() before comparing.
Rect rect_of_element(Document& doc, Element const* e) {
  int32_t const b = qd::block_index_for_exact_element(doc.impl(), e);
  return b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{-1, -1, -1, -1};
}
Rect rect_of(Document& doc, std::string_view id) { return rect_of_element(doc, by_id(doc, id)); }

// The first element of the document whose attribute has the value.
Element* with_attr(Document& doc, std::string_view name, std::string_view value) {
  return qd::find_element_with_attr_value(doc.impl().model.dom->document_element(), name, value);
}

std::string style_of(Element const* e) { return qd::attr_string(e, "style"); }

// Type and position are the two fields set; the rest of the event keeps its defaults. The position
// is in the same document coordinates as the block rectangles, which is why tests can add offsets
// to a rectangle and press there.
DispatchResult send(Document& doc, EventType type, Point p) {
  Event e;
  e.type = type;
  e.pos = p;
  return doc.dispatch(e);
}
DispatchResult press(Document& doc, Point p) { return send(doc, EventType::MouseDown, p); }
DispatchResult move(Document& doc, Point p) { return send(doc, EventType::MouseMove, p); }
DispatchResult release(Document& doc, Point p) { return send(doc, EventType::MouseUp, p); }

// Dock trace lines captured while it lives (the capture switches the trace on).
struct Captured {
  std::vector<std::string> lines;
  Captured() {
    // The callback holds this object's address, so a Captured must stay where it was built.
    // Copying one would also go wrong: the copy receives no lines, and its destructor switches off
    // the capture of the first.
    qd::set_dock_trace_capture([this](std::string const& line) { lines.push_back(line); });
  }
  // An empty callback takes the place of the one that points at this object; without this, a later
  // trace line would be pushed into a destroyed vector.
  ~Captured() { qd::set_dock_trace_capture({}); }
  // The text after "] " of every line whose text starts with the prefix.
  std::vector<std::string> texts(std::string_view prefix) const {
    std::vector<std::string> out;
    for (std::string const& line : lines) {
      // The first "] " ends the line's lead-in, and a line without one is skipped. The prefixes
      // passed in mostly end with a space, so that "float-move " cannot match a longer event name
      // that begins the same way.
      size_t const at = line.find("] ");
      if (at == std::string::npos) continue;
      std::string text = line.substr(at + 2);
      if (text.starts_with(prefix)) out.push_back(std::move(text));
    }
    return out;
  }
};

// The layout of the floating panels' resize zones, as the framework sheet gives it.
constexpr char const* kZoneSheet =
    ".plx-panel__resize-zones{position:absolute;left:0;top:0;right:0;bottom:0;z-index:3}"
    ".plx-panel__resize-zone{position:absolute}"
    ".plx-panel__resize-zone--n{left:12px;right:12px;top:0;height:5px}"
    ".plx-panel__resize-zone--s{left:12px;right:12px;bottom:0;height:5px}"
    ".plx-panel__resize-zone--w{top:12px;bottom:12px;left:0;width:5px}"
    ".plx-panel__resize-zone--e{top:12px;bottom:12px;right:0;width:5px}"
    ".plx-panel__resize-zone--nw{left:0;top:0;width:12px;height:12px}"
    ".plx-panel__resize-zone--ne{right:0;top:0;width:12px;height:12px}"
    ".plx-panel__resize-zone--sw{left:0;bottom:0;width:12px;height:12px}"
    ".plx-panel__resize-zone--se{right:0;bottom:0;width:12px;height:12px}"
    ".plx-dockpane__titlebar{display:flex;height:30px}"
    ".plx-dockpane{display:flex;flex-direction:column}.plx-dockpane__body{flex:1 1 0px}"
    ".plx-splitter{flex:0 0 auto;align-self:stretch;width:5px}.plx-splitter--h{width:auto;height:5px}";

// A View-built workspace laid out at 1000 x 700 with the controls script: "Files" docked left at
// 200 px with "Log" docked below it (a nested vertical split of fixed width), the document, and
// "Tools" floating at (400, 60), 320 x 240. `edit` may change the emitted page before the load.
struct Workspace {
  Document doc;
  explicit Workspace(std::function<void(std::string&)> const& edit = {}) {
    View v;
    RemotePatchQueue queue;
    // The View serves just to emit the page as HTML; the gestures then run on the Document that
    // loads that text. Files is declared before Log because Log docks into the handle Files
    // returns.
    v.rebuild(&queue, [](View& view) {
      view.document_view("ws", [](View& w) {
        w.document([](View& d) { d.text("doc", "__c"); });
        quorvex::DockHandle files =
            w.dockpanel("Files", DockLocation::docked(Dock::Left, 200), [](View& p) { p.text("files", "__c"); });
        w.dockpanel("Log", DockLocation::docked(Dock::Bottom, 120).in(files), [](View& p) { p.text("log", "__c"); });
        w.dockpanel("Tools", DockLocation::floating(DockCorner::TopLeft, {400, 60}, {320, 240}),
                    [](View& p) { p.text("tools", "__c"); });
      });
    });
    std::string html = v.to_html_document();
    // A default-constructed function tests false, so tests that pass no edit load the page as
    // emitted. The edit has to come before set_html, since the string is not consulted again
    // afterwards.
    if (edit) edit(html);
    doc.set_user_stylesheet(kZoneSheet);
    doc.set_html(html);
    doc.begin_view_mutations();
    doc.end_view_mutations();
    doc.attach_script(quorvex::DocumentScript::UiControls);
    // Rectangles are read from laid-out blocks, so the constructor ends with a layout and a test
    // can measure and press straight away. Tests that lay out again use the same 1000 x 700, which
    // keeps rectangles from before and after comparable.
    doc.layout(1000, 700);
  }
  // The dock id is the lower-case form of the title "Tools". The element is looked up again on
  // every call, so nothing is cached across a removal.
  Element* panel() { return with_attr(doc, "data-plx-dock-id", "tools"); }
  Rect panel_rect() { return rect_of_element(doc, panel()); }
  Rect title_bar() { return rect_of_element(doc, qd::self_or_descendant_with_class(panel(), "plx-dockpane__titlebar")); }
  // The empty end of the title bar, clear of the resize bands.
  Point grip() {
    // 30 px in from the right end is clear of the 12 px corner square, and half of the sheet's 30
    // px bar is 15 px down, below the 5 px north band. A press here therefore arms a move and not
    // a resize.
    Rect const t = title_bar();
    return {t.x + t.w - 30, t.y + t.h / 2};
  }
  // The containing block of the floating panels: the left and top that a gesture writes, and the
  // placement it records, are measured from this rectangle's origin, while the gestures themselves
  // run in document coordinates.
  Rect float_layer() { return rect_of_element(doc, with_attr(doc, "data-qvx-name", "dock-float-layer")); }
  Rect document_host() { return rect_of(doc, "__document__-host"); }
};

// ---- the built-in layout of dock splits ----

// A nested vertical split whose whole inline style is replaced by a flex basis (what a splitter
// drag writes) keeps stacking its children: its layout comes from its classes as well.
TEST(DockSplitSheet, AWholeStyleRewriteOfANestedVerticalSplitKeepsStacking) {
  Document doc;
  doc.set_html(
      "<body><div class=plx-dock style='display:flex;width:400px;height:300px'>"
      "<div id=a style='flex:0 0 100px;min-width:0;min-height:0'></div>"
      "<div class=plx-splitter data-plx-splitter style='flex:0 0 4px'></div>"
      "<div id=v class='plx-dock plx-dock--v' style='display:flex;flex-direction:column;flex:1 1 0px;min-width:0'>"
      "<div id=top style='flex:0 0 100px;min-width:0;min-height:0'></div>"
      "<div class='plx-splitter plx-splitter--h' data-plx-splitter=h style='flex:0 0 4px'></div>"
      "<div id=bottom style='flex:1 1 0px;min-width:0;min-height:0'></div></div></div></body>");
  doc.layout(800, 600);
  Rect const top0 = rect_of(doc, "top"), bottom0 = rect_of(doc, "bottom");
  // Equal x with growing y is the sign of stacking. It is asserted before the rewrite too, so that
  // a failure further down can be put down to the rewrite and not to the starting layout.
  ASSERT_EQ(top0.x, bottom0.x);
  ASSERT_LT(top0.y, bottom0.y);

  // The new style carries neither display:flex nor flex-direction:column. From here on the
  // stacking has to come from the classes plx-dock and plx-dock--v, and no user stylesheet is set
  // here that could supply it.
  ASSERT_TRUE(doc.set_attribute_by_id("v", "style", "flex:0 0 200px;min-width:0;min-height:0"));
  doc.layout(800, 600);
  Rect const v = rect_of(doc, "v"), top = rect_of(doc, "top"), bottom = rect_of(doc, "bottom");
  EXPECT_EQ(v.w, 200);
  EXPECT_EQ(top.x, v.x);
  EXPECT_EQ(bottom.x, v.x);
  EXPECT_EQ(top.w, 200);
  EXPECT_EQ(top.h, 100);
  // 104 is the 100 px top child plus the 4 px splitter. The bottom child grows into what is left
  // of the 300 px height, 300 - 104 = 196.
  EXPECT_EQ(bottom.y, top.y + 104);
  EXPECT_EQ(bottom.h, 300 - 104);
}

// ---- floating panel move ----

TEST(DockFloatMove, MovesPaintOnlyAndCommitsLeftAndTopOnRelease) {
  Workspace w;
  Document& doc = w.doc;
  Captured trace;
  Element* panel = w.panel();
  // A copy of the text taken before the press. It serves twice: to show that moves leave the
  // attribute alone, and as the input from which the committed style is recomputed below.
  std::string const before = style_of(panel);
  Rect const start = w.panel_rect(), layer = w.float_layer(), host = w.document_host();
  ASSERT_GT(start.w, 0);
  ASSERT_EQ(start.w, 320);
  ASSERT_GE(start.x, host.x);  // inside the document area: nothing clamps below
  Point const grab = w.grip();

  DispatchResult const down = press(doc, grab);
  EXPECT_TRUE(down.redraw_requested);
  // The press alone arms the drag; the record names the panel as the element to move although the
  // pointer is on its title bar.
  ASSERT_EQ(doc.impl().dock.float_drag.element, panel);
  // Two steps, to (25, 20) and then (50, 40), both counted from the press. The offsets are totals
  // and not increments, so the second step expects 50 and not 75.
  for (int step = 1; step <= 2; ++step) {
    DispatchResult const r = move(doc, {grab.x + 25 * step, grab.y + 20 * step});
    EXPECT_TRUE(r.redraw_requested);
    EXPECT_FALSE(r.layout_changed);
    EXPECT_EQ(style_of(panel), before);              // the DOM is not touched
    // The content width reads 0 while a layout is pending, which is what the resize test sees
    // after its moves. A nonzero width here shows that the move left the layout valid.
    EXPECT_NE(doc.content_size().w, 0);              // no layout due
    EXPECT_EQ(w.panel_rect(), start);                // nor done
    // During the drag the displacement lives in these offsets, apart from the block's rectangle,
    // which keeps its starting place until the commit.
    qd::DragOffsets const o = qd::drag_offsets(doc.impl());
    EXPECT_EQ(o.drag_dx, float(25 * step));
    EXPECT_EQ(o.drag_dy, float(20 * step));
  }
  // A move that leaves the origin where it was asks for no redraw and also logs nothing: three
  // moves are sent in this test, yet the trace below holds two.
  EXPECT_FALSE(move(doc, {grab.x + 50, grab.y + 40}).redraw_requested);  // the same place again

  DispatchResult const up = release(doc, {grab.x + 50, grab.y + 40});
  EXPECT_TRUE(up.redraw_requested);
  EXPECT_TRUE(up.layout_changed);
  EXPECT_EQ(doc.impl().dock.float_drag.element, nullptr);
  // The inset is the start plus the travel, less the origin of the float layer, because left and
  // top are resolved against that layer.
  int32_t const left = start.x + 50 - layer.x, top = start.y + 40 - layer.y;
  // The leading semicolon lets ends_with prove that the insets form a declaration of their own at
  // the end of the style. substr(1) drops it again below, where rewrite_inline_style puts in its
  // own separator.
  std::string const tail = ";left:" + std::to_string(left) + "px;top:" + std::to_string(top) + "px";
  EXPECT_TRUE(style_of(panel).ends_with(tail)) << style_of(panel);
  EXPECT_EQ(style_of(panel), qd::rewrite_inline_style(before, {"left", "top", "right", "bottom"}, tail.substr(1)));
  // A block of -1 means that no block is displaced. Were the offset to outlive the commit, the
  // panel would be shifted twice, once by its new insets and once by the paint offset.
  EXPECT_EQ(qd::drag_offsets(doc.impl()).drag_block, -1);
  doc.layout(1000, 700);
  // After the layout the panel is exactly where the drag last showed it, with its size unchanged.
  EXPECT_EQ(w.panel_rect(), (Rect{start.x + 50, start.y + 40, start.w, start.h}));

  Document::DockPlacement const placed = doc.dock_override("tools");
  EXPECT_TRUE(placed.present);
  EXPECT_TRUE(placed.floating);
  // A floating placement leaves the docked fields neutral: an empty parent, side 0 and size 0. The
  // rectangle carries the position instead, in the coordinates of the float layer.
  EXPECT_EQ(placed.parent, "");
  EXPECT_EQ(placed.side, 0);
  EXPECT_EQ(placed.size, 0);
  EXPECT_EQ((Rect{placed.x, placed.y, placed.w, placed.h}), (Rect{left, top, 320, 240}));

  auto const num = [](int32_t v) { return std::to_string(v); };
  std::vector<std::string> const arm = trace.texts("float-drag-arm ");
  ASSERT_EQ(arm.size(), 1u);
  // The arm line records what the later steps work from: the panel's origin, the containing block,
  // the clamping bounds, the press and the style at that moment. The bounds are those of the
  // document host.
  EXPECT_EQ(arm[0], "float-drag-arm elem_doc=(" + num(start.x) + "," + num(start.y) + ") cb=(" + num(layer.x) + "," +
                        num(layer.y) + ") bounds=(" + num(host.x) + "," + num(host.y) + " " + num(host.w) + "x" +
                        num(host.h) + ") start=(" + num(grab.x) + "," + num(grab.y) + ") style='" + before + "'");
  std::vector<std::string> const moves = trace.texts("float-drag-move ");
  ASSERT_EQ(moves.size(), 2u);
  // The second position in this line is the panel's origin in document coordinates; the commit
  // line below repeats it beside the left and top derived from it.
  EXPECT_EQ(moves[1], "float-drag-move ev=(" + num(grab.x + 50) + "," + num(grab.y + 40) + ") -> doc=(" +
                          num(start.x + 50) + "," + num(start.y + 40) + ")");
  EXPECT_EQ(trace.texts("float-drag-commit "),
            std::vector<std::string>{"float-drag-commit doc=(" + num(start.x + 50) + "," + num(start.y + 40) +
                                     ") write left/top=(" + num(left) + "," + num(top) + ")"});
  EXPECT_EQ(trace.texts("float-move "),
            std::vector<std::string>{"float-move panel=tools rect=(" + num(left) + "," + num(top) + ",320x240)"});
  // The state is dumped once per gesture, at its commit, and not once per move.
  EXPECT_EQ(trace.texts("state reason=after-float-move ").size(), 1u);
}

// The commit keeps every other declaration in order and drops only the four insets.
TEST(DockFloatMove, StyleRewrites) {
  // Names are compared whole once surrounding blanks are trimmed: "right : 0 " is dropped, whereas
  // "inset-left" and "margin-top" stay although they contain an inset's name. Empty declarations
  // vanish, so " ; ;LEFT:3px" comes out as "LEFT:3px", while blanks inside a kept declaration
  // survive, as in "Top :9px".
  struct Case {
    char const* before;
    char const* after;
  } const cases[] = {
      {"left:5px;top:5px;right:0;bottom:0;opacity:0.5", "opacity:0.5;left:1px;top:2px"},
      {"position:absolute; left: 10px; top:4px;width:320px", "position:absolute;width:320px;left:1px;top:2px"},
      {"", "left:1px;top:2px"},
      {" ; ;LEFT:3px; Top :9px", "LEFT:3px;Top :9px;left:1px;top:2px"},  // names are case-sensitive
      {"right : 0 ;bottom:0; color:red", "color:red;left:1px;top:2px"},
      {"inset-left:1px;margin-top:2px", "inset-left:1px;margin-top:2px;left:1px;top:2px"},
  };
  // The replacement text goes last, behind whatever was kept, and stands alone without a leading
  // semicolon when the style was empty.
  for (Case const& c : cases)
    EXPECT_EQ(qd::rewrite_inline_style(c.before, {"left", "top", "right", "bottom"}, "left:1px;top:2px"), c.after)
        << c.before;
}

// A dock panel stays inside the document area (the smallest float host), not inside the whole
// workspace its drag-bounds names; a panel larger than its bounds keeps its origin at their
// top-left.
TEST(DockFloatMove, ClampsADockPanelIntoTheDocumentArea) {
  Workspace w;
  Document& doc = w.doc;
  Rect const start = w.panel_rect(), layer = w.float_layer(), host = w.document_host();
  Rect const workspace = rect_of_element(doc, with_attr(doc, "data-qvx-name", "ws"));
  ASSERT_GT(host.x, workspace.x);  // the docked files take the left of the workspace
  Point const grab = w.grip();
  press(doc, grab);
  // 2000 px is more than either side of the 1000 x 700 layout, so the requested origin is sure to
  // lie beyond the bounds on both axes.
  move(doc, {grab.x - 2000, grab.y - 2000});
  qd::DragOffsets const o = qd::drag_offsets(doc.impl());
  // Clamping acts on the panel's origin and the offset follows from it: with the origin held at
  // host.x, the offset shown is host.x - start.x, however far the pointer went.
  EXPECT_EQ(o.drag_dx, float(host.x - start.x));
  EXPECT_EQ(o.drag_dy, float(host.y - start.y));
  move(doc, {grab.x + 2000, grab.y + 2000});
  // The largest origin allowed is the right edge of the bounds less the panel's width; subtracting
  // start.x turns it into an offset.
  EXPECT_EQ(qd::drag_offsets(doc.impl()).drag_dx, float(host.x + host.w - start.w - start.x));
  // The release is placed by its own position and not by the last move. That move went to the far
  // corner, yet the placement recorded below is the top-left one of the release point.
  EXPECT_TRUE(release(doc, {grab.x - 2000, grab.y - 2000}).layout_changed);
  Document::DockPlacement const placed = doc.dock_override("tools");
  EXPECT_EQ(placed.x, host.x - layer.x);
  EXPECT_EQ(placed.y, host.y - layer.y);

  // Larger than the bounds: the top-left wins.
  qd::FloatDrag big;
  // This part needs no document: clamped_origin works from the record's own fields. Across, the
  // largest origin would be 10 + 300 - 500 = -190, which is less than the left bound, so the left
  // bound 10 wins. Down, the panel fits, and 200 is cut to 20 + 100 - 50 = 70.
  big.grab_x = big.grab_y = 0;
  big.w = 500;
  big.h = 50;
  big.bounds = {10, 20, 300, 100};
  EXPECT_EQ(big.clamped_origin(200, 200).x, 10);
  EXPECT_EQ(big.clamped_origin(200, 200).y, 70);
}

// A floating toolbar without a dock id stays inside its drag-bounds element and records
// nothing; bounds with a width and no height clamp only the recorded placement, horizontally.
TEST(DockFloatMove, DragBoundsOfToolbarsAndOneSidedBounds) {
  Document doc;
  doc.set_html(
      "<body style='margin:0'>"
      "<div id=area style='position:relative;margin-left:100px;width:500px;height:300px'>"
      "<div id=bar class=plx-toolbar--floating data-plx-drag data-plx-drag-handle data-plx-drag-bounds=#area "
      "style='position:absolute;left:50px;top:40px;width:100px;height:30px'></div></div>"
      "<div id=flat class=flat-x style='position:relative;width:400px;height:0'>"
      "<div id=p class='plx-panel plx-panel--floating' data-plx-drag data-plx-dock-id=p data-plx-drag-bounds=.flat-x "
      "style='position:absolute;left:10px;top:10px;width:200px;height:100px'><div id=h data-plx-drag-handle "
      "style='height:20px'></div></div></div></body>");
  doc.attach_script(quorvex::DocumentScript::UiControls);
  doc.layout(1000, 700);
  Captured trace;

  // The area's 100 px margin plus left:50px puts the bar at x = 150.
  ASSERT_EQ(rect_of(doc, "bar"), (Rect{150, 40, 100, 30}));
  // The press is 10 px inside the bar's corner, which on a floating panel would be a resize
  // corner. A toolbar without data-plx-resize=true has no such zones, so the move arms.
  press(doc, {160, 50});
  ASSERT_NE(doc.impl().dock.float_drag.element, nullptr);
  EXPECT_EQ(doc.impl().dock.float_drag.bounds, (Rect{100, 0, 500, 300}));
  // Far beyond the top-right corner. The origin is cut to x = 100 + 500 - 100 = 500 and y = 0,
  // which relative to the area at (100, 0) gives left:400px and top:0px.
  move(doc, {2000, -500});
  DispatchResult const up = release(doc, {2000, -500});
  // The style is written and a redraw is asked for, but the result reports no layout change. That
  // differs from a dock panel's commit, so the test calls layout() itself before it measures
  // again.
  EXPECT_FALSE(up.layout_changed);
  EXPECT_TRUE(up.redraw_requested);
  EXPECT_EQ(style_of(by_id(doc, "bar")), "position:absolute;width:100px;height:30px;left:400px;top:0px");
  EXPECT_TRUE(doc.dock_overrides().empty());
  EXPECT_TRUE(trace.texts("state reason=after-float-move").empty());

  // The flat bounds: 400 wide, 0 high, at (0, 300).
  doc.layout(1000, 700);
  Rect const p = rect_of(doc, "p");
  ASSERT_EQ(p, (Rect{10, 310, 200, 100}));
  // 40 px from the left edge is outside the 12 px corner, and 10 px down is below the 5 px band
  // but still within the 20 px handle.
  press(doc, {50, 320});  // clear of the corner square
  ASSERT_EQ(doc.impl().dock.float_drag.bounds, (Rect{0, 300, 400, 0}));
  // The travel is (+500, -100), so the origin goes from (10, 310) to (510, 210). Against the flat
  // element at (0, 300) that makes left 510 and top -90, which is what the style receives
  // unclamped.
  move(doc, {550, 220});
  EXPECT_EQ(qd::drag_offsets(doc.impl()).drag_dx, 500.0f);  // not clamped while shown
  release(doc, {550, 220});
  EXPECT_EQ(style_of(by_id(doc, "p")), "position:absolute;width:200px;height:100px;left:510px;top:-90px");
  Document::DockPlacement const placed = doc.dock_override("p");
  EXPECT_EQ(placed.x, 200);  // 510 clamped to 400 - 200 wide; the origin is (0, 300)
  // With a height of 0 there is nothing to clamp against vertically, so y keeps the written value:
  // 310 - 100 - 300 = -90. The style and the recorded placement thus agree in y and differ in x.
  EXPECT_EQ(placed.y, -90);
}

// Presses that belong to a control or a tab inside the title bar arm nothing; the empty part of
// the bar does; the body (no handle) does not.
TEST(DockFloatMove, PressesThatDoNotArm) {
  Workspace w([](std::string& html) {
    std::string const tools = "<div class=\"plx-panel__tools\">";
    size_t const at = html.find(tools);
    // A failed ASSERT inside a lambda returns from the lambda alone: the page would load unedited
    // and the test would go on, to fail at the checks on the missing elements.
    ASSERT_NE(at, std::string::npos);
    // Inserting right behind the opening tag makes the controls the first children of the title
    // bar's tool area, so what differs between the cases is the pressed element and not the
    // region.
    html.insert(at + tools.size(),
                "<button id=b style='width:20px;height:20px'>b</button><a id=a href=#x style='display:inline-block;"
                "width:20px;height:20px'>a</a><input id=i style='width:20px;height:20px'>"
                "<span id=k class=plx-knob style='display:inline-block;width:20px;height:20px'></span>"
                "<span id=s style='display:inline-block;width:20px;height:20px'></span>");
  });
  Document& doc = w.doc;
  auto centre = [&](Rect const& r) { return Point{r.x + r.w / 2, r.y + r.h / 2}; };
  Element* tab = qd::self_or_descendant_with_class(w.panel(), "plx-dockpane__tab");
  ASSERT_NE(tab, nullptr);
  struct Case {
    Point at;
    bool arms;
    char const* what;
  } const cases[] = {
      {centre(rect_of(doc, "b")), false, "button"},  {centre(rect_of(doc, "a")), false, "link"},
      {centre(rect_of(doc, "i")), false, "input"},   {centre(rect_of(doc, "k")), false, "knob"},
      {centre(rect_of_element(doc, tab)), false, "title tab"},
      {centre(rect_of(doc, "tools-body")), false, "body"},
      {centre(rect_of(doc, "s")), true, "span in the bar"},
      {w.grip(), true, "empty bar"},
  };
  for (Case const& c : cases) {
    // An element without a block has the rectangle {-1, -1, -1, -1}, whose centre comes out at x =
    // -1. This check stops such a case from passing as "does not arm" merely because the press hit
    // nothing.
    ASSERT_GT(c.at.x, 0) << c.what;
    press(doc, c.at);
    EXPECT_EQ(doc.impl().dock.float_drag.element != nullptr, c.arms) << c.what;
    // The release ends an armed drag before the next press. It is at the press point, so the panel
    // does not travel and the points computed before the loop stay valid.
    release(doc, c.at);
  }
}

// Two conditions have to meet: the press lies in an element marked as a handle, and that element
// is, or lies inside, one marked data-plx-drag. The first box carries both marks itself; the
// second is draggable by its 10 px strip alone.
TEST(DockFloatMove, TheDragElementItselfAsHandleAndADragOutsideAnyHandle) {
  Document doc;
  doc.set_html(
      "<body style='margin:0'><div id=both data-plx-drag data-plx-drag-handle "
      "style='position:absolute;left:0;top:0;width:100px;height:50px'></div>"
      "<div id=nohandle data-plx-drag style='position:absolute;left:200px;top:0;width:100px;height:50px'>"
      "<div data-plx-drag-handle style='height:10px'></div></div></body>");
  doc.attach_script(quorvex::DocumentScript::UiControls);
  doc.layout(600, 400);
  press(doc, {50, 25});
  EXPECT_EQ(doc.impl().dock.float_drag.element, by_id(doc, "both"));
  release(doc, {50, 25});
  // Still inside the draggable box, but 30 px down, so the pressed element is not part of the
  // handle.
  press(doc, {250, 30});  // below its handle
  EXPECT_EQ(doc.impl().dock.float_drag.element, nullptr);
  release(doc, {250, 30});
  press(doc, {250, 5});
  EXPECT_EQ(doc.impl().dock.float_drag.element, by_id(doc, "nohandle"));
  release(doc, {250, 5});
  // Without the controls script nothing arms.
  doc.detach_script(quorvex::DocumentScript::UiControls);
  // The same point armed the first box above, so the difference comes from the detached script and
  // not from the geometry.
  press(doc, {50, 25});
  EXPECT_EQ(doc.impl().dock.float_drag.element, nullptr);
}

// The record holds a pointer to the element and a block index, and both would dangle after a
// removal. They have to be cleared by the removal itself: the checks follow remove() directly,
// with no event in between that could do it.
TEST(DockFloatMove, RemovingThePanelMidGestureIdlesTheRecord) {
  Workspace w;
  Document& doc = w.doc;
  Point const grab = w.grip();
  press(doc, grab);
  move(doc, {grab.x + 10, grab.y});
  ASSERT_NE(doc.impl().dock.float_drag.element, nullptr);
  w.panel()->remove();
  EXPECT_EQ(doc.impl().dock.float_drag.element, nullptr);
  EXPECT_EQ(doc.impl().dock.float_drag.block, -1);
  // With the record idle the release commits nothing: it reports no layout change, and no
  // placement is stored for a panel that is gone.
  DispatchResult const up = release(doc, {grab.x + 20, grab.y});
  EXPECT_FALSE(up.layout_changed);
  EXPECT_TRUE(doc.dock_overrides().empty());

  // And a resize the same way.
  Workspace r;
  Rect const p = r.panel_rect();
  // 2 px in from the right edge and halfway down lies in the 5 px east band, away from the 12 px
  // corners, so this press arms a resize.
  press(r.doc, {p.x + p.w - 2, p.y + p.h / 2});
  ASSERT_NE(r.doc.impl().dock.float_resize.element, nullptr);
  r.panel()->remove();
  EXPECT_EQ(r.doc.impl().dock.float_resize.element, nullptr);
}

// ---- floating panel resize ----

// Each of the eight zones: its direction, its cursor, the style a move writes and what the
// release records.
TEST(DockFloatResize, TheEightZones) {
  // The bits add up: n is 1, s is 2, w is 4 and e is 8, so nw is 5 and se is 10. Opposite
  // directions share a cursor value. In the expected rectangles, n and w move the origin and take
  // the travel off the size, s and e add it to the size, and an edge that is not named ignores its
  // share of the travel.
  struct Case {
    char const* dir;
    int32_t bits;
    int32_t cursor;
    // The panel's rectangle after a move by (+30, +20) from the press.
    std::function<Rect(Rect)> after;
  } const cases[] = {
      {"n", 1, 7, [](Rect r) { return Rect{r.x, r.y + 20, r.w, r.h - 20}; }},
      {"s", 2, 7, [](Rect r) { return Rect{r.x, r.y, r.w, r.h + 20}; }},
      {"w", 4, 6, [](Rect r) { return Rect{r.x + 30, r.y, r.w - 30, r.h}; }},
      {"e", 8, 6, [](Rect r) { return Rect{r.x, r.y, r.w + 30, r.h}; }},
      {"nw", 5, 8, [](Rect r) { return Rect{r.x + 30, r.y + 20, r.w - 30, r.h - 20}; }},
      {"ne", 9, 9, [](Rect r) { return Rect{r.x, r.y + 20, r.w + 30, r.h - 20}; }},
      {"sw", 6, 9, [](Rect r) { return Rect{r.x + 30, r.y, r.w - 30, r.h + 20}; }},
      {"se", 10, 8, [](Rect r) { return Rect{r.x, r.y, r.w + 30, r.h + 20}; }},
  };
  auto num = [](int32_t v) { return std::to_string(v); };
  // A fresh workspace per direction, since the resize of one case would change the starting
  // rectangle and the recorded placement of the next.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.dir);
    Workspace w;
    Document& doc = w.doc;
    Captured trace;
    Element* panel = w.panel();
    Rect const start = w.panel_rect(), layer = w.float_layer();
    Element* zone = qd::find_element_with_attr_value(panel, "data-dir", c.dir);
    ASSERT_NE(zone, nullptr);
    Rect const z = rect_of_element(doc, zone);
    ASSERT_GT(z.w, 0);
    Point const at{z.x + z.w / 2, z.y + z.h / 2};

    // The hover comes before the press because the cursor is worked out for the pointer's place on
    // a move. It runs the same zone search as the press, which is why the trace holds more than
    // one arm line below.
    move(doc, at);
    EXPECT_EQ(doc.hovered_cursor(), c.cursor);
    DispatchResult const down = press(doc, at);
    EXPECT_TRUE(down.redraw_requested);
    ASSERT_EQ(doc.impl().dock.float_resize.element, panel);
    EXPECT_EQ(doc.impl().dock.float_resize.dir, c.bits);
    // A press starts one gesture. The north zones overlap the title bar, which is a move handle,
    // and the resize wins there.
    EXPECT_EQ(doc.impl().dock.float_drag.element, nullptr);

    DispatchResult const m = move(doc, {at.x + 30, at.y + 20});
    EXPECT_TRUE(m.redraw_requested);
    // Unlike a floating move, which is paint only until its release, a resize writes the panel's
    // style on each move, so the contents have to be laid out anew while the drag goes on.
    EXPECT_EQ(doc.content_size().w, 0);  // the layout is due
    Rect const r = c.after(start);
    // The full set is written whatever the direction, even if a single edge moves. right and
    // bottom become auto, so the panel is placed by left, top, width and height alone.
    std::string const placed = "left:" + num(r.x - layer.x) + "px;top:" + num(r.y - layer.y) + "px;width:" +
                               num(r.w) + "px;height:" + num(r.h) + "px;right:auto;bottom:auto;transform:none";
    EXPECT_TRUE(style_of(panel).ends_with(";" + placed)) << style_of(panel);
    // find returns the first "left:", so its being the start of the tail shows that no earlier
    // inset is left in front of it.
    EXPECT_EQ(style_of(panel).find("left:"), style_of(panel).size() - placed.size());  // the old insets are gone
    doc.layout(1000, 700);
    EXPECT_EQ(w.panel_rect(), r);

    DispatchResult const up = release(doc, {at.x + 30, at.y + 20});
    EXPECT_TRUE(up.redraw_requested);
    EXPECT_TRUE(up.layout_changed);
    EXPECT_EQ(doc.impl().dock.float_resize.element, nullptr);
    Document::DockPlacement const o = doc.dock_override("tools");
    EXPECT_TRUE(o.present && o.floating);
    // The recorded rectangle equals the one in the style, both relative to the float layer; the
    // sizes need no conversion.
    EXPECT_EQ((Rect{o.x, o.y, o.w, o.h}), (Rect{r.x - layer.x, r.y - layer.y, r.w, r.h}));
    EXPECT_EQ(trace.texts("float-resize panel="),
              std::vector<std::string>{"float-resize panel=tools rect=(" + num(r.x - layer.x) + "," +
                                       num(r.y - layer.y) + "," + num(r.w) + "x" + num(r.h) + ")"});
    std::vector<std::string> const arms = trace.texts("float-resize-arm ");
    ASSERT_GE(arms.size(), 2u);  // the cursor query's probe and the press
    // The last arm line is the press's. The bounds it prints are the panel's own rectangle at the
    // press, in document coordinates, and not the area that limits the resize.
    EXPECT_EQ(arms.back(), "float-resize-arm panel=tools dir=" + num(c.bits) + " at=(" + num(at.x) + "," +
                               num(at.y) + ") bounds=(" + num(start.x) + "," + num(start.y) + "," + num(start.w) +
                               "x" + num(start.h) + ")");
    EXPECT_EQ(trace.texts("state reason=after-float-resize ").size(), 1u);
  }
}

// The minimum size holds the opposite edge still; the named edges stay inside the bounds.
TEST(DockFloatResize, MinimumSizeAndBounds) {
  Workspace w;
  Document& doc = w.doc;
  Rect const start = w.panel_rect(), host = w.document_host();
  Element* west = qd::find_element_with_attr_value(w.panel(), "data-dir", "w");
  Rect const z = rect_of_element(doc, west);
  Point const at{z.x + 2, z.y + z.h / 2};
  press(doc, at);
  // Pushing the west edge 1000 px right would make the width negative. It stops at 160 and the
  // origin is derived from the fixed right edge: start.x + 320 - 160 = start.x + 160.
  move(doc, {at.x + 1000, at.y});
  doc.layout(1000, 700);
  Rect r = w.panel_rect();
  EXPECT_EQ(r.w, 160);
  EXPECT_EQ(r.x + r.w, start.x + start.w);  // the right edge stays
  // The same gesture goes on from its minimum size. Sizes are derived from the rectangle at the
  // press, so having been clamped before leaves no trace and the right edge is still the original
  // one.
  move(doc, {at.x - 2000, at.y});
  doc.layout(1000, 700);
  r = w.panel_rect();
  EXPECT_EQ(r.x, host.x);
  EXPECT_EQ(r.x + r.w, start.x + start.w);
  release(doc, {at.x - 2000, at.y});
  // The north zone is measured next, so the layout has to reflect the widened panel first.
  doc.layout(1000, 700);

  Element* north = qd::find_element_with_attr_value(w.panel(), "data-dir", "n");
  Rect const n = rect_of_element(doc, north);
  Rect const before = w.panel_rect();
  press(doc, {n.x + n.w / 2, n.y + 2});
  // The vertical counterpart: the height stops at 80 and the bottom edge stays put.
  move(doc, {n.x + n.w / 2, n.y + 2000});
  doc.layout(1000, 700);
  r = w.panel_rect();
  EXPECT_EQ(r.h, 80);
  EXPECT_EQ(r.y + r.h, before.y + before.h);
  release(doc, {0, 0});

  // The geometry alone: all four bits move the whole rectangle.
  qd::FloatResize all;
  // 15 is 1 + 2 + 4 + 8. With (7, -5) of travel the west bit takes 7 off the width and the east
  // bit adds it back, and likewise for the height, so the size stays 300 x 200 and the origin
  // becomes (10 + 7, 20 - 5) = (17, 15).
  all.dir = 15;
  all.start_x = 10, all.start_y = 20, all.start_w = 300, all.start_h = 200;
  Event e;
  e.pos = {7, -5};
  EXPECT_EQ(qd::float_resize_rect(all, e), (Rect{17, 15, 300, 200}));
}

// Without zones the pointer's place decides: 12 px corner squares and 5 px edge bands.
TEST(DockFloatResize, PointerZonesAndWhatIsResizable) {
  Document doc;
  doc.set_html(
      "<body style='margin:0'>"
      "<div id=p class='plx-panel plx-panel--floating' style='position:absolute;left:100px;top:100px;width:200px;"
      "height:100px'></div>"
      "<div id=tb class=plx-toolbar--floating style='position:absolute;left:400px;top:0;width:200px;height:40px'></div>"
      "<div id=tt class=plx-toolbar--floating data-plx-resize=true "
      "style='position:absolute;left:400px;top:100px;width:200px;height:40px'></div>"
      "<div id=pf class='plx-panel plx-panel--floating' data-plx-resize=false "
      "style='position:absolute;left:400px;top:200px;width:200px;height:100px'></div>"
      "<div id=zp class='plx-panel plx-panel--floating' style='position:absolute;left:100px;top:300px;width:200px;"
      "height:100px'><div id=z1 class=plx-panel__resize-zone data-dir=ne style='width:50px;height:20px'></div>"
      "<div id=z2 class='plx-panel__resize-zone plx-panel__resize-zone--sw' data-dir='' "
      "style='width:50px;height:20px'></div><div id=z3 class='plx-panel__resize-zone x--se' data-dir=q "
      "style='width:50px;height:20px'></div></div></body>");
  doc.attach_script(quorvex::DocumentScript::UiControls);
  doc.layout(1000, 700);
  struct Case {
    // The points sit on both sides of each limit. In the panel at (100, 100), 200 x 100, offset 11
    // is still in the corner and 12 is already the edge band. On the right the band is x 295 to
    // 299, and the corner begins at 288, so 287 on the bottom row gives plain south.
    int32_t x, y, dir;
  } const cases[] = {
      {100 + 3, 100 + 3, 5},      {100 + 11, 100 + 11, 5},  {100 + 12, 100 + 3, 1},   {100 + 3, 100 + 12, 4},
      {100 + 6, 150, 0},          {100 + 2, 150, 4},        {100 + 199, 150, 8},      {100 + 195, 150, 8},
      {100 + 194, 150, 0},        {200, 100 + 4, 1},        {200, 100 + 5, 0},        {200, 199, 2},
      {100 + 190, 100 + 5, 9},    {100 + 5, 100 + 90, 6},   {100 + 190, 100 + 90, 10}, {200, 150, 0},
      {100 + 188, 100 + 99, 10},  {100 + 187, 100 + 99, 2},
      {410, 10, 0},               // a toolbar without data-plx-resize=true
      {403, 103, 5},              // with it
      {403, 203, 0},              // a panel with data-plx-resize=false
      {110, 305, 9},              // data-dir "ne"
      {110, 325, 6},              // an empty data-dir: the class suffix
      {110, 345, 10},             // data-dir without a direction letter: the class suffix
  };
  // The zone elements of the last panel outrank the pointer's place: (110, 305) is 10 px and 5 px
  // into the panel, which by position would be the north-west corner, 5, but data-dir=ne makes it
  // 1 + 8 = 9.
  for (Case const& c : cases) {
    qd::FloatResize r;
    int32_t const hit = qd::hit_test_blocks(doc.impl(), c.x, c.y);
    // Nothing found counts as direction 0. The second half of the loop sends a real move to the
    // same point and expects the hover cursor to agree with the direct query.
    bool const armed = qd::find_float_resize_at(doc.impl(), hit, {c.x, c.y}, r);
    EXPECT_EQ(armed ? r.dir : 0, c.dir) << c.x << "," << c.y;
    move(doc, {c.x, c.y});
    EXPECT_EQ(doc.hovered_cursor(), qd::cursor_for_float_resize_dir(c.dir)) << c.x << "," << c.y;
  }
  struct CursorCase {
    // Besides the eight real directions the table fixes the odd masks: 3 and 12, two opposite
    // edges, get the cursor of their axis; 15 contains both diagonals and gets 8, not 9; 0 gives
    // 0.
    int32_t dir, cursor;
  } const cursors[] = {{1, 7}, {2, 7}, {4, 6}, {8, 6}, {5, 8}, {10, 8}, {9, 9}, {6, 9}, {0, 0}, {15, 8}, {3, 7}, {12, 6}};
  for (CursorCase const& c : cursors) EXPECT_EQ(qd::cursor_for_float_resize_dir(c.dir), c.cursor) << c.dir;
}

// ---- splitter drag ----

struct SplitCase {
  char const* name;
  // Put at the front of the child's inline style. The first child also gets color:red behind it, a
  // declaration that a drag is expected to discard.
  char const* first_style;
  char const* second_style;
  char const* splitter_attrs;
  // Whether the children are stacked, so that the travel is read from y and not from x. The test
  // also expects the armed record to say the same.
  bool vertical;
  int32_t travel;
  int32_t first, second;  // sizes after the move; -1: not written
};

// Two children 400 px apart along the axis, a 4 px splitter between them.
TEST(DockSplitter, SizesFromThePressPlusTheTravel) {
  // A single fixed neighbour is the one written: 200 + 50 = 250 in front of the splitter, 100 - 30
  // = 70 behind it, and no less than 24. If both or neither grow, both are written and their sum
  // is kept: 100 + 1000 is cut to 300 - 24 = 276, leaving 24. With a sum of 30 the two minimums
  // cannot both hold; the first gets its 24 and the second the remaining 6.
  SplitCase const cases[] = {
      {"fixed first +50", "flex:0 0 200px", "flex:1 1 0px", "data-plx-splitter", false, 50, 250, -1},
      {"fixed first -1000", "flex:0 0 200px", "flex:1 1 0px", "data-plx-splitter", false, -1000, 24, -1},
      {"fixed second", "flex:1 1 0px", "flex:0 0 100px", "data-plx-splitter=v", false, 30, -1, 70},
      {"neither grows, 300", "flex:0 0 100px", "flex:0 0 200px", "data-plx-splitter", false, 1000, 276, 24},
      {"both grow", "flex:1 1 0px", "flex:1 1 0px", "data-plx-splitter=''", false, -10, 190, 210},
      {"neither grows, 30", "flex:0 0 10px", "flex:0 0 20px", "data-plx-splitter", false, 7, 24, 6},
      {"h marks vertical", "flex:0 0 200px", "flex:1 1 0px", "data-plx-splitter=h", true, 50, 250, -1},
      {"class marks vertical", "flex:0 0 200px", "flex:1 1 0px", "data-plx-splitter=v class=plx-splitter--h", true,
       50, 250, -1},
      {"h up", "flex:0 0 200px", "flex:1 1 0px", "data-plx-splitter=h", true, -1000, 24, -1},
  };
  for (SplitCase const& c : cases) {
    SCOPED_TRACE(c.name);
    bool const vertical = c.vertical;
    std::string const dir = vertical ? "flex-direction:column;" : "";
    Document doc;
    // 404 px leaves 400 for the children once the 4 px splitter is taken off, so two growing
    // children start at 200 each and a travel of -10 gives 190 and 210.
    doc.set_html("<body style='margin:0'><div class=plx-dock style='display:flex;" + dir +
                 "width:404px;height:404px'><div id=a style='" + c.first_style + ";min-width:0;min-height:0;color:red'>"
                 "</div><div id=s " + c.splitter_attrs +
                 " style='flex:0 0 4px'><span id=grip style='display:block;height:4px;width:4px'></span></div>"
                 "<div id=b style='" + c.second_style + ";min-width:0;min-height:0'></div></div></body>");
    doc.attach_script(quorvex::DocumentScript::UiControls);
    doc.layout(800, 800);
    std::string const a_before = style_of(by_id(doc, "a")), b_before = style_of(by_id(doc, "b"));
    Rect const s = rect_of(doc, "grip");  // a press on a child finds the splitter above it
    Point const at{s.x + 2, s.y + 2};
    press(doc, at);
    // The record stores the splitter's block index, with -1 for idle, so any index from 0 up means
    // armed.
    ASSERT_GE(doc.impl().dock.splitter_drag.splitter, 0);
    EXPECT_EQ(doc.impl().dock.splitter_drag.vertical, vertical);
    EXPECT_TRUE(qd::element_has_class(by_id(doc, "s"), "plx-splitter--active"));
    // 77 px of movement across the axis goes along with the travel and must not show in the sizes.
    Point const to = vertical ? Point{at.x + 77, at.y + c.travel} : Point{at.x + c.travel, at.y + 77};
    DispatchResult const m = move(doc, to);
    EXPECT_TRUE(m.redraw_requested);
    // The whole style is replaced and not merged, so the color:red of the first child is gone
    // after a drag. A layout property that has to survive must come from a class.
    auto written = [](int32_t n) { return "flex:0 0 " + std::to_string(n) + "px;min-width:0;min-height:0"; };
    EXPECT_EQ(style_of(by_id(doc, "a")), c.first < 0 ? a_before : written(c.first));
    EXPECT_EQ(style_of(by_id(doc, "b")), c.second < 0 ? b_before : written(c.second));
    DispatchResult const up = release(doc, to);
    EXPECT_TRUE(up.layout_changed);
    // The active class and the record are both undone by the release; if the class stayed, the
    // splitter would go on matching any rule for it.
    EXPECT_FALSE(qd::element_has_class(by_id(doc, "s"), "plx-splitter--active"));
    EXPECT_EQ(doc.impl().dock.splitter_drag.splitter, -1);
  }
}

// A press and release without travel changes nothing and reports no layout change; a splitter
// whose neighbour has no block arms nothing.
TEST(DockSplitter, NoChangeNoLayoutChangeAndNeighboursWithoutBlocks) {
  Document doc;
  doc.set_html(
      "<body style='margin:0'><div style='display:flex;width:404px;height:100px'>"
      "<div id=a style='flex:0 0 200px;min-width:0;min-height:0'></div><div id=s data-plx-splitter "
      "style='flex:0 0 4px'></div><div id=b style='flex:1 1 0px'></div></div>"
      "<div style='display:flex;width:404px;height:100px'><div id=s2 data-plx-splitter style='flex:0 0 4px'></div>"
      "<div style='flex:1 1 0px'></div></div></body>");
  doc.attach_script(quorvex::DocumentScript::UiControls);
  doc.layout(800, 600);
  // The first child is 200 px wide, so the splitter covers x 200 to 203.
  press(doc, {201, 50});
  ASSERT_GE(doc.impl().dock.splitter_drag.splitter, 0);
  DispatchResult const up = release(doc, {201, 50});
  EXPECT_FALSE(up.layout_changed);
  // The second row starts at y = 100, with its splitter at the far left. It has a sibling behind
  // it but none in front, and one missing side is enough to refuse the drag.
  press(doc, {1, 150});
  EXPECT_EQ(doc.impl().dock.splitter_drag.splitter, -1);
  release(doc, {1, 150});
  // A neighbour removed mid-drag idles the record.
  press(doc, {201, 50});
  ASSERT_GE(doc.impl().dock.splitter_drag.splitter, 0);
  // The removed child is the one the drag would not have written, since it grows and its partner
  // is fixed. Even so the record goes idle at once, before another event arrives.
  by_id(doc, "b")->remove();
  EXPECT_EQ(doc.impl().dock.splitter_drag.splitter, -1);
  EXPECT_FALSE(move(doc, {250, 50}).layout_changed);
}

// On the View-built workspace: the split holding Files above Log is the fixed neighbour of the
// root splitter; a drag rewrites its whole style and it keeps stacking its panes.
TEST(DockSplitter, ANestedVerticalSplitKeepsStackingAfterADrag) {
  Workspace w;
  Document& doc = w.doc;
  Element* files = by_id(doc, "files-body");
  Element* log = by_id(doc, "log-body");
  ASSERT_NE(files, nullptr);
  ASSERT_NE(log, nullptr);
  // The structure is found by walking up from the two bodies: body to pane, then pane to the dock
  // split around it. The split's next sibling is then the splitter of the root split, and the drag
  // resizes the split as a whole.
  Element* files_pane = qd::ancestor_with_class(files, "plx-dockpane");
  Element* log_pane = qd::ancestor_with_class(log, "plx-dockpane");
  Element* split = qd::ancestor_with_class(files_pane, "plx-dock");
  ASSERT_TRUE(qd::element_has_class(split, "plx-dock--v"));
  Element* splitter = qd::next_element_sibling(split);
  ASSERT_TRUE(qd::has_attr(splitter, "data-plx-splitter"));
  Rect const s = rect_of_element(doc, splitter);
  Rect const before = rect_of_element(doc, split);
  ASSERT_EQ(before.w, 200);
  // The middle of the root splitter, 100 px down. The move adds 60 px across and 20 px down, and
  // only the 60 count, because this splitter separates columns.
  press(doc, {s.x + s.w / 2, s.y + 100});
  ASSERT_GE(doc.impl().dock.splitter_drag.splitter, 0);
  move(doc, {s.x + s.w / 2 + 60, s.y + 120});
  DispatchResult const up = release(doc, {s.x + s.w / 2 + 60, s.y + 120});
  EXPECT_TRUE(up.layout_changed);
  // 200 + 60 = 260. The text has no display or flex-direction any more, so the checks after the
  // next layout depend on the plx-dock--v class asserted above.
  EXPECT_EQ(style_of(split), "flex:0 0 260px;min-width:0;min-height:0");
  doc.layout(1000, 700);
  Rect const after = rect_of_element(doc, split), top = rect_of_element(doc, files_pane),
             bottom = rect_of_element(doc, log_pane);
  EXPECT_EQ(after.w, 260);
  EXPECT_EQ(top.x, after.x);
  EXPECT_EQ(bottom.x, after.x);
  EXPECT_EQ(top.w, 260);
  EXPECT_EQ(bottom.w, 260);
  EXPECT_GT(top.h, 0);
  // The 5 px come from the test's own sheet, which gives horizontal splitters that height. Equal x
  // and a y right below the first pane show that the panes are still stacked and not side by side.
  EXPECT_EQ(bottom.y, top.y + top.h + 5);  // below the 5 px splitter
  EXPECT_NEAR(bottom.y + bottom.h, after.y + after.h, 1);  // halves of an odd height round
}

}  // namespace
