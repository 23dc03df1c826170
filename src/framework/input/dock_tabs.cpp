// Dock tab gestures in the pointer handlers. A press on a tab selects it and remembers the press;
// on a pane that is not a "documents" pane it also arms a drag at once. A move more than 6 px
// from the press starts the drag: the ghost follows the pointer and the drop indicator previews
// the target. The release ends the drag with a drop, or ends a plain click on a tab quietly.
#include <string>

#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/docking/dock_tab_gestures.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/input/dispatch_steps.hpp"

namespace quorvex::detail {

namespace {

// More than 6 px away: the squared distance is above 36.
bool past_threshold(Point from, Point to) {
  int64_t const dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  return dx * dx + dy * dy > 36;
}

std::string at_text(Point p) { return "at=(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

void trace_drag_start(TabDrag const& d, Point p) {
  if (!dock_trace_enabled()) return;
  dock_trace("tab-drag-start panel=" + d.panel_id + " from=" + d.source_pane_id +
             " source-placement=" + dock_placement_summary(d.source_placement) + " source-tabs=[" +
             sorted_join(d.source_tabs, "|") + "] source-bounds=" + dock_rect_summary(d.source_bounds) + " " +
             at_text(p));
}

// One move of a started drag: preview and ghost.
void drag_step(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  ensure_layout(c);
  if (dock_trace_enabled()) dock_trace("drag-move " + at_text(event.pos));
  TabDrag& drag = doc.dock.tab_drag;
  c.redraw_if(update_tab_drag_ghost(doc, drag.title, event.pos));
}

}  // namespace

void press_dock_tab(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  dom::Element* tab = nullptr;
  if (!find_dockpane_tab_at(doc, doc.input.hovered_block, tab)) return;
  bool const switched = switch_dockpane_tab(doc, tab);
  if (switched) {
    c.result.redraw_requested = true;
    c.result.invalidate_view = true;
    c.result.layout_changed = true;
  }
  dom::Element* const pane = ancestor_with_class(tab, "plx-dockpane");
  std::string panel_id = dockpane_tab_panel_id(tab);
  doc.dock.pending_tab_press = {panel_id, event.pos};
  if (dock_trace_enabled())
    dock_trace("tab-press panel=" + panel_id + " pane=" + pane_panel_id(pane) + " switched=" + (switched ? "1" : "0") +
               " " + at_text(event.pos));
  // Tabs of the documents pane switch but never drag.
  if (dock_kind_of(pane) == "documents") return;
  TabDrag& drag = doc.dock.tab_drag;
  drag = {};
  drag.tab = tab;
  drag.source_pane = pane;
  drag.panel_id = std::move(panel_id);
  drag.start = event.pos;
  capture_tab_drag_metadata(doc, drag, tab, pane);
}

void move_dock_tab(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  TabDrag& drag = doc.dock.tab_drag;
  PendingTabPress& press = doc.dock.pending_tab_press;
  if (!drag.tab && !press.panel_id.empty()) {
    if (!past_threshold(press.point, event.pos)) return;
    ensure_layout(c);
    PendingTabPress const pending = std::exchange(press, {});
    if (!arm_tab_drag_from_pending_press(doc, pending)) return;
    drag.started = true;
    trace_drag_start(drag, event.pos);
  } else if (!drag.tab) {
    return;
  } else if (!drag.started) {
    if (!past_threshold(drag.start, event.pos)) return;
    drag.started = true;
    trace_drag_start(drag, event.pos);
  }
  drag_step(c, event);
}

bool release_dock_tab(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (!doc.dock.tab_drag.tab) {
    if (doc.dock.pending_tab_press.panel_id.empty()) return false;
    doc.dock.pending_tab_press = {};
    return true;
  }
  TabDrag const drag = std::exchange(doc.dock.tab_drag, {});
  doc.dock.pending_tab_press = {};
  if (!drag.started) return true;  // a plain click on a tab
  c.redraw_if(remove_tab_drag_ghost(doc));
  ensure_layout(c);
  (void)event;
  return true;
}

}  // namespace quorvex::detail
