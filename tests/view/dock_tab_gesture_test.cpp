// Dock tab gestures through Document::dispatch on a View-emitted workspace laid out with the
// framework stylesheet: the press that switches a pane's tab, the 6 px threshold that starts a
// drag, the ghost that follows the pointer, the release, and a reload in the middle of a gesture.
// Alone in its binary: it captures the process's dock trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_tab_gestures.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/view.hpp"

#include "../app/dock_arrangement.hpp"

namespace {

using quorvex::DispatchResult;
using quorvex::Dock;
using quorvex::DockHandle;
using quorvex::DockLocation;
using quorvex::Document;
using quorvex::Event;
using quorvex::EventType;
using quorvex::MouseButton;
using quorvex::Point;
using quorvex::Rect;
using quorvex::View;
using quorvex::test::pointer;
namespace qd = quorvex::detail;
using quorvex::dom::Element;

// Dock lines that reach the capture callback while it lives, without their "[quorvex:dock #n] ".
struct Trace {
  // The callback appends under this lock and the readers below copy under it, so a line traced
  // from another thread cannot tear the vector.
  std::mutex m;
  std::vector<std::string> lines;
  Trace() {
    // The lambda keeps a bare this pointer, so the destructor has to remove the callback before
    // the members go. The mutex member also makes the struct uncopyable, which keeps that pointer
    // valid.
    qd::set_dock_trace_capture([this](std::string const& line) {
      std::lock_guard<std::mutex> hold(m);
      // Cuts after the first "] " only, so brackets later in the message survive: "[quorvex:dock
      // #7] dock panel=log" is kept as "dock panel=log".
      lines.push_back(line.substr(line.find("] ") + 2));
    });
  }
  ~Trace() { qd::set_dock_trace_capture({}); }
  // Returns copies in order of arrival. The match is a plain prefix, so callers that want "dock
  // ..." lines but not "dock-noop-self ..." must include the trailing space.
  std::vector<std::string> starting(std::string_view prefix) {
    std::lock_guard<std::mutex> hold(m);
    std::vector<std::string> out;
    for (std::string const& l : lines)
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(m);
    lines.clear();
  }
};

void content(View& v, std::string_view text) { v.text(text, "__content"); }

// Document pane: "Document" and "Notes" (a documents pane); left: "Files" (with a tab toolbar) and
// the tab "Outline"; bottom: "Log".
std::string workspace_page() {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.document_view("ws", [](View& w) {
      w.document([](View& d) { content(d, "doc"); });
      w.dockpanel("Notes", DockLocation::tab(), [](View& p) { content(p, "notes"); }, {}, "notes");
      // The handle is kept because two later calls need it: the toolbar is attached through it,
      // and "Outline" names it as the pane to join. "Files" must therefore be declared before
      // "Outline".
      DockHandle files = w.dockpanel("Files", DockLocation::docked(Dock::Left), [](View& p) { content(p, "files"); }, {}, "files");
      files.toolbar([](View& t) { t.text("tools", "__tools"); });
      w.dockpanel("Outline", DockLocation::tab().in(files), [](View& p) { content(p, "outline"); }, {}, "outline");
      w.dockpanel("Log", DockLocation::docked(Dock::Bottom), [](View& p) { content(p, "log"); }, {}, "log");
    });
  });
  return v.to_html_document();
}

std::string const& page() {
  // Built once per process. Tests share the text but each loads it into a Document of its own, so
  // no arrangement carries over from one test to the next.
  static std::string const html = workspace_page();
  return html;
}

// Uses the workspace page unless a caller passes its own markup, as the test without a float host
// does.
void load(Document& doc, std::string const& html = page()) {
  static std::string const sheet = quorvex::pellax::css_bundle();
  // The viewport matches the size given to layout() below. The fixed points in the preview and
  // drop tests hold only for 1000x700, so changing either number moves the panes from under them.
  doc.impl().styles.viewport_width = 1000;
  doc.impl().styles.viewport_height = 700;
  doc.set_user_stylesheet(sheet, "frameworks/css/");
  doc.set_html(html);
  doc.attach_script(quorvex::DocumentScript::UiControls);
  // Laid out last, once sheet and page are both in, because the helpers below aim the pointer by
  // block rectangles.
  doc.layout(1000, 700);
}

DispatchResult down(Document& doc, Point p) { return doc.dispatch(pointer(EventType::MouseDown, p)); }
DispatchResult move(Document& doc, Point p) { return doc.dispatch(pointer(EventType::MouseMove, p)); }
DispatchResult up(Document& doc, Point p) { return doc.dispatch(pointer(EventType::MouseUp, p)); }

Element* by_id(Document& doc, std::string_view id) { return qd::find_dom_element_by_id(doc.impl(), id); }
Element* tab_of(Document& doc, std::string_view panel) { return qd::find_dockpane_tab_for_panel_id(doc.impl(), panel); }
// Laid out first when a drop left the layout due.
Rect rect_of(Document& doc, Element* e) {
  // A zero content width is read as "layout due". The size repeats the one in load(), so
  // coordinates stay comparable before and after a drop.
  if (doc.content_size().w == 0) doc.layout(1000, 700);
  int32_t const b = qd::block_index_for_exact_element(doc.impl(), e);
  // An element without a block gives a negative index and so an empty rectangle; centre_of_tab
  // then reports the zero width instead of aiming a press at nothing.
  return b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{};
}
// Halves are integer divisions: a tab at x 60 that is 51 wide gives 60 + 25 = 85. The check is an
// EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
Point centre_of_tab(Document& doc, std::string_view panel) {
  Rect const r = rect_of(doc, tab_of(doc, panel));
  EXPECT_GT(r.w, 0) << panel;
  return {r.x + r.w / 2, r.y + r.h / 2};
}
// A null element becomes a visible "<null>", so a failed lookup shows up as a text mismatch rather
// than a crash.
std::string attr(Element* e, std::string_view name) { return e ? std::string(e->get_attribute(name)) : "<null>"; }
// Spells a point the way the trace lines do, so expected lines can be built from the coordinates
// that were dispatched.
std::string at(Point p) { return "at=(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
Point plus(Point p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

// The whole result of a press that switches a tab. Tests compare it with ==, so a further flag
// raised by the press fails them too.
DispatchResult switched_result() {
  DispatchResult r;
  r.redraw_requested = r.invalidate_view = r.layout_changed = true;
  return r;
}

// ---- press and switch ----

TEST(DockTabPress, SwitchesTabPanelsToolbarsAndRemembersTheActiveTab) {
  Document doc;
  load(doc);
  // Created after load(), so lines written while the page is set up do not count.
  Trace trace;
  Element *files = tab_of(doc, "files"), *outline = tab_of(doc, "outline");
  ASSERT_TRUE(files && outline);
  ASSERT_EQ(attr(files, "aria-selected"), "true");
  // The toolbar carries the selector of the tab panel it belongs to, "#files-body", and is looked
  // up by that value. It must show and hide together with that panel.
  Element* toolbar = qd::find_element_with_attr_value(doc.impl().model.dom->body(), "data-plx-tabtoolbar", "#files-body");
  ASSERT_NE(toolbar, nullptr);
  EXPECT_FALSE(toolbar->has_attribute("hidden"));
  // Empties the queue of changes, so that the single entry expected further down can only come
  // from the press.
  doc.take_widget_changes();

  Point const p = centre_of_tab(doc, "outline");
  // The switch happens on the button going down; the checks that follow run before any release.
  EXPECT_EQ(down(doc, p), switched_result());
  EXPECT_EQ(attr(outline, "aria-selected"), "true");
  EXPECT_EQ(attr(files, "aria-selected"), "false");
  EXPECT_FALSE(by_id(doc, "outline-body")->has_attribute("hidden"));
  EXPECT_TRUE(by_id(doc, "files-body")->has_attribute("hidden"));
  EXPECT_TRUE(toolbar->has_attribute("hidden"));
  EXPECT_EQ(doc.dock_active_tab("files"), "outline");
  std::vector<Document::WidgetChange> changes = doc.take_widget_changes();
  ASSERT_EQ(changes.size(), 1u);
  // The change names the pane ("pane-" plus its id), not the tab that was pressed. Which tab is
  // active has to be asked through dock_active_tab.
  EXPECT_EQ(changes[0].name, "pane-files");
  EXPECT_EQ(changes[0].value, "tab");
  EXPECT_FALSE(changes[0].committed);
  // Comparing the whole vector checks the wording and also that exactly one such line was written.
  EXPECT_EQ(trace.starting("tab-press"), (std::vector<std::string>{"tab-press panel=outline pane=files switched=1 " + at(p)}));
  EXPECT_EQ(trace.starting("active-tab"), (std::vector<std::string>{"active-tab pane=files active=outline"}));
  // Matched by prefix only, because the summary of the whole dock state follows on the same line.
  ASSERT_EQ(trace.starting("state reason=after-active-tab").size(), 1u);
  // Ends the drag that the press armed, so the next press starts from a clean gesture.
  up(doc, p);

  // The pane's own panel is its default tab: the remembered entry goes.
  Point const f = centre_of_tab(doc, "files");
  EXPECT_EQ(down(doc, f), switched_result());
  up(doc, f);
  // An empty answer means that nothing is remembered for the pane.
  EXPECT_EQ(doc.dock_active_tab("files"), "");
  EXPECT_FALSE(toolbar->has_attribute("hidden"));
  // Drops the change queued by switching back, since the check below expects an empty queue after
  // a press that switches nothing.
  doc.take_widget_changes();

  // The selected tab pressed again: nothing changes, nothing is queued.
  trace.clear();
  DispatchResult const again = down(doc, f);
  EXPECT_FALSE(again.invalidate_view);
  EXPECT_FALSE(again.layout_changed);
  EXPECT_FALSE(again.event_consumed);
  up(doc, f);
  EXPECT_TRUE(doc.take_widget_changes().empty());
  // A press is traced even when it changes nothing, with switched=0, whereas an "active-tab" line
  // appears only for a real switch.
  EXPECT_EQ(trace.starting("tab-press"), (std::vector<std::string>{"tab-press panel=files pane=files switched=0 " + at(f)}));
  EXPECT_TRUE(trace.starting("active-tab").empty());
}

TEST(DockTabPress, ADocumentsPaneSwitchesButNeverArms) {
  Document doc;
  load(doc);
  Point const p = centre_of_tab(doc, "notes");
  EXPECT_EQ(down(doc, p), switched_result());
  // The document pane is known by the id "__document__", so its remembered tab is stored under
  // that key.
  EXPECT_EQ(doc.dock_active_tab("__document__"), "notes");
  // In a documents pane the press is recorded only as pending, and no element is armed for
  // dragging. That difference from a panels pane is what the rest of the test rests on.
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  EXPECT_EQ(doc.impl().dock.pending_tab_press.panel_id, "notes");
  // A move of (40,30) is 50 px, far past the threshold. It discards the pending press instead of
  // turning it into a drag, so no ghost is made either.
  move(doc, plus(p, 40, 30));
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  EXPECT_EQ(doc.impl().dock.pending_tab_press.panel_id, "");
  EXPECT_EQ(by_id(doc, "__dockghost"), nullptr);
  up(doc, plus(p, 40, 30));
}

TEST(DockTabPress, OtherButtonsAndADocumentWithoutControlsIgnoreTabs) {
  Document doc;
  load(doc);
  Point const p = centre_of_tab(doc, "outline");
  Event right = pointer(EventType::MouseDown, p);
  right.button = MouseButton::Right;
  EXPECT_FALSE(doc.dispatch(right).invalidate_view);
  // From here even the left button must do nothing. The attribute check at the end covers both
  // presses: neither the right one nor this one selected "outline".
  doc.detach_script(quorvex::DocumentScript::UiControls);
  EXPECT_FALSE(down(doc, p).invalidate_view);
  EXPECT_EQ(attr(tab_of(doc, "outline"), "aria-selected"), "false");
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  EXPECT_EQ(doc.impl().dock.pending_tab_press.panel_id, "");
}

// ---- the drag ----

TEST(DockTabDrag, ArmsOnlyPastSixPixels) {
  // The distance is measured diagonally and must exceed 6 px. (4,4) is about 5.66 and does not
  // start; (5,4) is about 6.40 and does, though neither axis reaches 6. Exactly 6 along one axis
  // stays a click, and the sign of the offset does not matter.
  struct Case {
    int dx, dy;
    bool started;
  } const cases[] = {{6, 0, false}, {0, -6, false}, {4, 4, false}, {5, 4, true}, {-7, 0, true}, {0, 7, true}};
  for (Case const& c : cases) {
    // A fresh document for each case, because the press already selects "outline" and the gesture
    // state must start empty.
    Document doc;
    load(doc);
    Point const p = centre_of_tab(doc, "outline");
    down(doc, p);
    // Arming and starting are separate states: tab is set by the press, started only by a move
    // past the threshold.
    ASSERT_EQ(doc.impl().dock.tab_drag.tab, tab_of(doc, "outline")) << "a panels tab arms on the press";
    move(doc, plus(p, c.dx, c.dy));
    EXPECT_EQ(doc.impl().dock.tab_drag.started, c.started) << c.dx << "," << c.dy;
    EXPECT_EQ(by_id(doc, "__dockghost") != nullptr, c.started) << c.dx << "," << c.dy;
    up(doc, plus(p, c.dx, c.dy));
    // The release disarms in both situations, whether the drag had started or not.
    EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  }
}

TEST(DockTabDrag, TheStartLineListsTheSourcePane) {
  Document doc;
  load(doc);
  Trace trace;
  Point const p = centre_of_tab(doc, "outline");
  down(doc, p);
  // Measured after the press, since the press switches the tab and can leave a layout due, but
  // before the move that writes the line being checked.
  Rect const pane = rect_of(doc, qd::ancestor_with_class(tab_of(doc, "outline"), "plx-dockpane"));
  ASSERT_GT(pane.w, 0);
  // About 6.4 px away, so this one move both crosses the threshold and is the point reported in
  // the start line.
  Point const q = plus(p, 5, 4);
  move(doc, q);
  std::string const bounds =
      "(" + std::to_string(pane.x) + "," + std::to_string(pane.y) + "," + std::to_string(pane.w) + "x" + std::to_string(pane.h) + ")";
  // For a pane docked left, size repeats the width found in source-bounds. The tabs are listed in
  // strip order, with the pane's own panel first.
  EXPECT_EQ(trace.starting("tab-drag-start"),
            (std::vector<std::string>{"tab-drag-start panel=outline from=files source-placement=dock parent=__document__ "
                                      "side=left size=" + std::to_string(pane.w) + " source-tabs=[files|outline] source-bounds=" +
                                      bounds + " " + at(q)}));
  // The move that starts the drag is traced as a drag move as well.
  EXPECT_EQ(trace.starting("drag-move"), (std::vector<std::string>{"drag-move " + at(q)}));
  up(doc, q);
}

TEST(DockTabDrag, TheGhostIsMadeOnceAndMovesWithoutDomWrites) {
  Document doc;
  load(doc);
  Point const p = centre_of_tab(doc, "outline");
  down(doc, p);
  // Counted after the press and before the first move, so the growth checked below comes from the
  // ghost.
  size_t const blocks_before = doc.impl().model.blocks.size();
  Point const q = plus(p, 20, 30);
  EXPECT_TRUE(move(doc, q).redraw_requested);
  Element* ghost = by_id(doc, "__dockghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(attr(ghost, "class"), "plx-dockpane__tab-ghost");
  // The ghost is placed 10 px right of and 8 px below the pointer: for a pointer at (105,45) it
  // would be left:115px;top:53px.
  EXPECT_EQ(attr(ghost, "style"), "position:fixed;z-index:1000;pointer-events:none;left:" + std::to_string(q.x + 10) +
                                      "px;top:" + std::to_string(q.y + 8) + "px");
  EXPECT_EQ(ghost->text_content(), "Outline");
  size_t const blocks_with_ghost = doc.impl().model.blocks.size();
  EXPECT_GT(blocks_with_ghost, blocks_before);
  // Style, block count and block index are kept to show that the next move changes none of them;
  // it only changes the paint offsets.
  std::string const style = attr(ghost, "style");
  int32_t const ghost_block = doc.impl().dock.tab_drag_ghost.block;
  ASSERT_GE(ghost_block, 0);

  // Both repaint records are emptied here, so what is read after the second move belongs to that
  // move alone.
  doc.take_dirty_rects();
  doc.take_paint_dirty();
  Point const r = plus(q, 50, 40);
  EXPECT_TRUE(move(doc, r).redraw_requested);
  EXPECT_EQ(attr(ghost, "style"), style);
  EXPECT_EQ(doc.impl().model.blocks.size(), blocks_with_ghost);
  // The ghost's areas before and after are repainted, not the whole page.
  EXPECT_FALSE(doc.take_paint_dirty());
  EXPECT_FALSE(doc.take_dirty_rects().empty());
  // The offsets count from where the ghost was laid out, not from the press. The ghost was created
  // with the pointer at q and r is q plus (50,40), hence 50 and 40.
  qd::DragOffsets const offsets = qd::drag_offsets(doc.impl());
  EXPECT_EQ(offsets.ghost_block, ghost_block);
  EXPECT_EQ(offsets.ghost_dx, 50.f);
  EXPECT_EQ(offsets.ghost_dy, 40.f);
  EXPECT_FALSE(move(doc, r).redraw_requested) << "the same point moves nothing";

  up(doc, r);
  // The ghost is hidden rather than removed, so the element pointer stays valid here and can be
  // compared with the one the next drag shows.
  EXPECT_TRUE(ghost->has_attribute("hidden"));
  EXPECT_EQ(attr(ghost, "style"), "position:fixed;z-index:1000;pointer-events:none;display:none;left:0px;top:0px");
  // A block of -1 means no ghost is being painted, and drag_offsets reports the same value.
  EXPECT_EQ(doc.impl().dock.tab_drag_ghost.block, -1);
  EXPECT_EQ(qd::drag_offsets(doc.impl()).ghost_block, -1);

  // The next drag shows the same element again.
  Point const f = centre_of_tab(doc, "files");
  down(doc, f);
  move(doc, plus(f, 0, 20));
  // Pointer equality proves reuse: the element is unhidden and its text is replaced with the new
  // tab's label.
  EXPECT_EQ(by_id(doc, "__dockghost"), ghost);
  EXPECT_FALSE(ghost->has_attribute("hidden"));
  EXPECT_EQ(ghost->text_content(), "Files");
  up(doc, plus(f, 0, 20));
}

TEST(DockTabDrag, ATabWithoutTextShowsPanel) {
  Document doc;
  load(doc);
  Element* tab = tab_of(doc, "outline");
  Element* label = qd::self_or_descendant_with_class(tab, "plx-dockpane__tab-label");
  ASSERT_NE(label, nullptr);
  // A label of blanks only counts as having no text, so the ghost falls back to the word "Panel".
  label->set_text_content("  ");
  Point const p = centre_of_tab(doc, "outline");
  down(doc, p);
  move(doc, plus(p, 0, 40));
  ASSERT_NE(by_id(doc, "__dockghost"), nullptr);
  EXPECT_EQ(by_id(doc, "__dockghost")->text_content(), "Panel");
  up(doc, plus(p, 0, 40));
}

TEST(DockTabDrag, APlainClickOnAPanelsTabLeavesTheDomAlone) {
  Document doc;
  load(doc);
  Point const p = centre_of_tab(doc, "files");  // already selected
  size_t const blocks = doc.impl().model.blocks.size();
  // Pressing the tab that is already selected switches nothing but still arms it, so the release
  // has an armed, unstarted drag to end.
  DispatchResult const pressed = down(doc, p);
  EXPECT_FALSE(pressed.invalidate_view);
  EXPECT_FALSE(pressed.layout_changed);
  EXPECT_NE(doc.impl().dock.tab_drag.tab, nullptr);
  // A reference to the live list, so it has to be inspected before the release empties it.
  std::vector<int32_t> const& chain = doc.impl().input.active_chain;
  int32_t const tab_block = qd::block_index_for_exact_element(doc.impl(), tab_of(doc, "files"));
  ASSERT_NE(std::find(chain.begin(), chain.end(), tab_block), chain.end()) << "the press made the tab :active";
  DispatchResult released;
  released.redraw_requested = true;  // the tab leaves the :active chain, and nothing else changes
  // Compared as a whole: apart from the redraw, the release may report nothing, neither a layout
  // change nor a consumed event.
  EXPECT_EQ(up(doc, p), released) << "the release is the drag's alone";
  EXPECT_EQ(doc.impl().input.active_block, -1);
  EXPECT_TRUE(doc.impl().input.active_chain.empty());
  // The ghost is made only when a drag starts, so after a click it does not exist. The drop
  // indicator is already in the tree and just has to stay hidden.
  EXPECT_EQ(by_id(doc, "__dockghost"), nullptr);
  EXPECT_TRUE(by_id(doc, "__dropind")->has_attribute("hidden"));
  EXPECT_EQ(doc.impl().model.blocks.size(), blocks);
  EXPECT_EQ(doc.impl().dock.pending_tab_press.panel_id, "");
}

// ---- a reload in the middle of a gesture ----

TEST(DockTabReload, ALoadBetweenPressAndMoveLeavesNothingToArm) {
  Document doc;
  load(doc);
  Point const p = centre_of_tab(doc, "notes");  // documents pane: only a pending press
  down(doc, p);
  ASSERT_EQ(doc.impl().dock.pending_tab_press.panel_id, "notes");
  // Loading replaces the tree in the middle of the gesture. The pending press must be gone at
  // once, not at the next pointer event.
  doc.set_html(page());
  EXPECT_EQ(doc.impl().dock.pending_tab_press.panel_id, "");
  move(doc, plus(p, 30, 30));
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  up(doc, plus(p, 30, 30));

  Point const o = centre_of_tab(doc, "outline");  // panels pane: an armed drag
  down(doc, o);
  // The armed tab is a pointer to an element of the present tree. The load below replaces that
  // tree, so the pointer has to be null afterwards, before any event could follow it.
  ASSERT_NE(doc.impl().dock.tab_drag.tab, nullptr);
  doc.set_html(page());
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  EXPECT_EQ(doc.impl().dock.pending_tab_press.panel_id, "");
  EXPECT_FALSE(move(doc, plus(o, 30, 30)).invalidate_view);
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  EXPECT_EQ(by_id(doc, "__dockghost"), nullptr);
  up(doc, plus(o, 30, 30));
}

TEST(DockTabReload, ALoadDuringADragForgetsTheGhost) {
  Document doc;
  load(doc);
  Point const o = centre_of_tab(doc, "outline");
  down(doc, o);
  // The first move creates the ghost and the second shifts it by paint offsets, so the load has
  // both an element and a block index to forget.
  move(doc, plus(o, 30, 30));
  move(doc, plus(o, 60, 30));
  ASSERT_NE(doc.impl().dock.tab_drag_ghost.ghost, nullptr);
  ASSERT_GE(doc.impl().dock.tab_drag_ghost.block, 0);
  doc.set_html(page());
  EXPECT_EQ(doc.impl().dock.tab_drag_ghost.ghost, nullptr);
  EXPECT_EQ(doc.impl().dock.tab_drag_ghost.block, -1);
  EXPECT_EQ(qd::drag_offsets(doc.impl()).ghost_block, -1);
  // The next events find no drag; a new drag makes a new ghost in the new DOM.
  move(doc, plus(o, 90, 30));
  up(doc, plus(o, 90, 30));
  // The ghost belonged to the replaced tree, and the stray move and release did not create
  // another.
  EXPECT_EQ(by_id(doc, "__dockghost"), nullptr);
  doc.layout(1000, 700);
  Point const o2 = centre_of_tab(doc, "outline");
  down(doc, o2);
  move(doc, plus(o2, 0, 40));
  Element* ghost = by_id(doc, "__dockghost");
  ASSERT_NE(ghost, nullptr);
  // The remembered pointer must be the element found in the new tree, not a leftover from before
  // the load.
  EXPECT_EQ(doc.impl().dock.tab_drag_ghost.ghost, ghost);
  up(doc, plus(o2, 0, 40));
}

// ---- preview and drop ----

// Press on the "outline" tab, move below the tab row (past the threshold) and then to each point.
void drag_outline(Document& doc, std::vector<Point> const& path) {
  // Does not release, so the caller ends the gesture. The first move goes to (85,60), which lies
  // over the files pane itself and therefore already produces a preview line of its own.
  Point const p = centre_of_tab(doc, "outline");
  down(doc, p);
  move(doc, {p.x, 60});
  for (Point q : path) move(doc, q);
}

void expect_feedback_gone(Document& doc) {
  Element* ghost = by_id(doc, "__dockghost");
  // In this void helper a fatal assertion ends only the helper; the calling test goes on. It also
  // requires that a drag has started, since without one there is no ghost to find.
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->has_attribute("hidden"));
  EXPECT_TRUE(by_id(doc, "__dropind")->has_attribute("hidden"));
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  EXPECT_EQ(doc.impl().dock.tab_drag_ghost.block, -1);
}

// Reads the arrangement from the tree: the id of the pane that now encloses the panel's tab.
std::string pane_of(Document& doc, std::string_view panel) {
  return qd::pane_panel_id(qd::ancestor_with_class(tab_of(doc, panel), "plx-dockpane"));
}

TEST(DockTabPreview, OneLinePerChangeOfTarget) {
  Document doc;
  load(doc);
  Trace trace;
  // The workspace: files and outline left (0,0 280x535), the document pane right of it, log along
  // the bottom (0,540 1000x160) with its tab bar 30 px high.
  drag_outline(doc, {{500, 620}, {505, 625}, {500, 581}});
  // Four moves give three lines, since (500,620) and (505,625) hit the same target. Log spans y
  // 540 to 700 with its tab bar down to 570: 620 is well inside the content and means "tab", 581
  // is 11 px below the bar and means "top". Edge previews cover half the pane, 160 / 2 = 80 and
  // 535 / 2 = 267.
  std::vector<std::string> const lines = trace.starting("preview ");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("preview panel=outline at=(85,60) parent=files zone=top preview=(0,0,280x267) hit=")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("preview panel=outline at=(500,620) parent=log zone=tab preview=(0,540,1000x160) hit="))
      << lines[1];
  EXPECT_TRUE(lines[2].starts_with("preview panel=outline at=(500,581) parent=log zone=top preview=(0,540,1000x80) hit="))
      << lines[2];
  EXPECT_EQ(trace.starting("drag-move ").size(), 4u);
  EXPECT_FALSE(by_id(doc, "__dropind")->has_attribute("hidden"));
  // The indicator takes exactly the rectangle reported by the last preview line.
  EXPECT_NE(attr(by_id(doc, "__dropind"), "style").find("left:0px;top:540px;width:1000px;height:80px"), std::string::npos);
  // Over the document pane (another kind) the indicator goes.
  EXPECT_TRUE(move(doc, {600, 300}).redraw_requested);
  EXPECT_TRUE(by_id(doc, "__dropind")->has_attribute("hidden"));
  // A move onto a place that takes no drop is still a change of target and gets a line, with
  // "invalid" in place of parent, zone and rectangle.
  EXPECT_TRUE(trace.starting("preview ").back().starts_with("preview panel=outline at=(600,300) invalid hit="));
  up(doc, {140, 280});  // back onto its own pane: no change
  expect_feedback_gone(doc);
}

// One release point and what must follow from it: the trace line, whether the arrangement changed,
// and where the tab ends up.
struct DropCase {
  char const* name;
  Point release;
  char const* line;     // the outcome's trace line
  bool structure;       // the drop changed the arrangement
  char const* pane_of;  // the outline tab's pane afterwards
};

TEST(DockTabDrop, EachOutcome) {
  // In the edge and tear-off cases the tab leaves "files" and heads a pane named after itself,
  // "outline". The document pane takes no panels tab, which is why (600,300) tears off. (140,280)
  // lies in the middle of the 280x535 files pane and changes nothing.
  DropCase const cases[] = {
      {"tab", {500, 635}, "dock panel=outline target=log", true, "log"},
      {"edge", {500, 581}, "edge-dock panel=outline edge=top target=log", true, "outline"},
      {"window edge", {10, 300}, "edge-dock panel=outline edge=left window-edge target=__document__", true, "outline"},
      {"tear-off", {600, 300}, "tearoff panel=outline", true, "outline"},
      {"own pane", {140, 280}, "dock-noop-self panel=outline", false, "files"},
  };
  for (DropCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    load(doc);
    Trace trace;
    drag_outline(doc, {c.release});
    ASSERT_TRUE(doc.impl().dock.tab_drag.started);
    // Taken while the drag is running, when the ghost already exists. The release only hides the
    // ghost, so its text counts on both sides of the comparison below.
    std::string const html_before = doc.impl().model.dom->body()->text_content();
    DispatchResult const r = up(doc, c.release);
    expect_feedback_gone(doc);
    // A drop reports itself through layout_changed. invalidate_view stays false even when panes
    // were rearranged, unlike the result of a tab switch.
    EXPECT_EQ(r.layout_changed, c.structure);
    EXPECT_TRUE(r.redraw_requested);
    EXPECT_FALSE(r.invalidate_view);
    EXPECT_FALSE(r.event_consumed);
    std::vector<std::string> outcome;
    // The prefixes are searched together so that a second, unwanted outcome would also land in the
    // vector. The trailing space keeps "dock " from matching "dock-noop-self".
    for (char const* prefix : {"dock ", "edge-dock ", "tearoff ", "dock-noop-self ", "tab-drag-cancel "})
      for (std::string const& l : trace.starting(prefix)) outcome.push_back(l);
    EXPECT_EQ(outcome, (std::vector<std::string>{c.line}));
    EXPECT_EQ(trace.starting("state reason=after-dock-surgery").size(), c.structure ? 1u : 0u);
    // Reading the flag also clears it, so the second read is false even after a drop that changed
    // the arrangement.
    EXPECT_EQ(doc.take_dock_structure_changed(), c.structure);
    EXPECT_FALSE(doc.take_dock_structure_changed());
    EXPECT_EQ(pane_of(doc, "outline"), c.pane_of);
    // The release leaves nothing pressed, the dragged tab included.
    EXPECT_EQ(doc.impl().input.active_block, -1);
    EXPECT_TRUE(doc.impl().input.active_chain.empty());
    // The tab panel went with its tab.
    Element* body = by_id(doc, "outline-body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(qd::ancestor_with_class(body, "plx-dockpane"), qd::ancestor_with_class(tab_of(doc, "outline"), "plx-dockpane"));
    if (!c.structure) {
      EXPECT_EQ(doc.impl().model.dom->body()->text_content(), html_before);
    }
  }
}

// The files pane's tab bar lies in the window's top and left bands (the workspace starts at the
// window's corner); the document pane's tab bar too, but it takes no panels tab.
TEST(DockTabDrop, ATabBarInTheWindowEdgeBandsTakesTheTab) {
  // The band yields to a tab bar, but the outermost pixels do not: at (200,15) the tab joins
  // "files", while at (200,3) on the same bar it docks to the window's top edge. Away from a tab
  // bar, x 12 is enough for the left edge.
  struct Case {
    char const* name;
    Point release;
    char const* line;
  } const cases[] = {
      {"files tab bar, top band", {200, 15}, "dock panel=log target=files"},
      {"files tab bar, top and left bands", {12, 15}, "dock panel=log target=files"},
      {"the window's top edge itself", {200, 3}, "edge-dock panel=log edge=top window-edge target=__document__"},
      {"the window's left edge itself", {3, 15}, "edge-dock panel=log edge=left window-edge target=__document__"},
      {"the document pane's tab bar", {600, 15}, "edge-dock panel=log edge=top window-edge target=__document__"},
      {"files content, left band", {12, 300}, "edge-dock panel=log edge=left window-edge target=__document__"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    load(doc);
    // The release points assume that the files pane begins at the top of the window; if it did
    // not, y 15 could miss its tab bar.
    ASSERT_LE(rect_of(doc, qd::ancestor_with_class(tab_of(doc, "files"), "plx-dockpane")).y, 0);
    Trace trace;
    Point const p = centre_of_tab(doc, "log");
    down(doc, p);
    // Log lies along the bottom, so the drag is started upwards; 40 px is well past the threshold.
    move(doc, {p.x, p.y - 40});
    move(doc, c.release);
    up(doc, c.release);
    std::vector<std::string> outcome;
    for (char const* prefix : {"dock ", "edge-dock ", "tearoff ", "dock-noop-self "})
      for (std::string const& l : trace.starting(prefix)) outcome.push_back(l);
    EXPECT_EQ(outcome, (std::vector<std::string>{c.line}));
  }
}

TEST(DockTabDrop, ATearOffBecomesAFloatingPanel) {
  Document doc;
  load(doc);
  drag_outline(doc, {{600, 300}});
  up(doc, {600, 300});
  Element* floating = qd::ancestor_with_class(tab_of(doc, "outline"), "plx-panel--floating");
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(attr(floating, "data-plx-dock-id"), "outline");
  // The floating panel is new to the tree, so it is laid out before it is measured.
  doc.layout(1000, 700);
  Rect const r = rect_of(doc, floating);
  // Each side is the smaller of the source pane's and a cap: min(280, 420) = 280 wide, and
  // min(535, 360) = 360 high.
  EXPECT_EQ(r.w, 280) << "the source pane's width, under the cap of 420";
  EXPECT_EQ(r.h, 360) << "the source pane's height capped at 360";
  EXPECT_EQ(doc.dock_layout().floats.size(), 1u);
}

TEST(DockTabDrop, WithoutAFloatHostATearOffIsCancelled) {
  Document doc;
  load(doc,
       "<body><section class=plx-dockpane data-qvx-name=pane-a style='width:300px;height:200px'>"
       "<div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
       "<button class=plx-dockpane__tab aria-selected=true data-plx-target=#a-body>A</button>"
       "<button class=plx-dockpane__tab aria-selected=false data-plx-target=#b-body>B</button></div></div>"
       "<div class=plx-dockpane__body><div id=a-body data-plx-tabpanel>a</div>"
       "<div id=b-body data-plx-tabpanel hidden>b</div></div></section></body>");
  Trace trace;
  Element* b = tab_of(doc, "b");
  // The strip is remembered so the test can show that the tab was not moved out of it.
  Element* strip = b->parent_element();
  Point const p = centre_of_tab(doc, "b");
  down(doc, p);
  move(doc, {p.x, p.y + 40});
  // Outside the only pane, which is 300x200, so there is no pane to dock to and a tear-off is the
  // outcome left.
  move(doc, {500, 400});
  DispatchResult const r = up(doc, {500, 400});
  EXPECT_EQ(trace.starting("tab-drag-cancel"), (std::vector<std::string>{"tab-drag-cancel (no float host) panel=b"}));
  EXPECT_FALSE(r.layout_changed);
  EXPECT_EQ(b->parent_element(), strip);
  EXPECT_FALSE(doc.take_dock_structure_changed());
  EXPECT_TRUE(by_id(doc, "__dockghost")->has_attribute("hidden"));
  EXPECT_EQ(doc.dock_layout().floats.size(), 0u);
}

TEST(DockTabReload, ATabThatLeavesTheTreeMidDragTakesItsFeedbackAtTheRelease) {
  Document doc;
  load(doc);
  drag_outline(doc, {{500, 635}});
  ASSERT_FALSE(by_id(doc, "__dropind")->has_attribute("hidden"));
  ASSERT_TRUE(tab_of(doc, "outline")->remove());  // a notifying removal, as a rebuild makes
  // Taking the tab out of the tree clears the armed pointer at once. The release that follows
  // therefore finds no dragged tab, yet must still hide the ghost and the indicator.
  EXPECT_EQ(doc.impl().dock.tab_drag.tab, nullptr);
  up(doc, {500, 635});
  Element* ghost = by_id(doc, "__dockghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->has_attribute("hidden"));
  EXPECT_TRUE(by_id(doc, "__dropind")->has_attribute("hidden"));
  EXPECT_FALSE(doc.take_dock_structure_changed());
}

TEST(DockTabReload, APressThatArmsOverAStartedDragTakesItsFeedbackAtTheRelease) {
  Document doc;
  load(doc);
  drag_outline(doc, {{500, 635}});
  Point const f = centre_of_tab(doc, "files");
  down(doc, f);  // no release came for the drag
  // The new press replaces the old drag with an armed but unstarted one. Its release must clear
  // away what the earlier drag was showing, even though by itself it is only a click.
  ASSERT_FALSE(doc.impl().dock.tab_drag.started);
  up(doc, f);
  EXPECT_TRUE(by_id(doc, "__dockghost")->has_attribute("hidden"));
  EXPECT_TRUE(by_id(doc, "__dropind")->has_attribute("hidden"));
  // The interrupted drag does not count as a drop: its last preview was over "log", but the tab is
  // still in "files".
  EXPECT_EQ(pane_of(doc, "outline"), "files");
}

}  // namespace
