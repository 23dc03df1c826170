// Dock tab gestures in the pointer handlers. A press on a tab selects it and remembers the press;
// on a pane that is not a "documents" pane it also arms a drag at once. A move more than 6 px
// from the press starts the drag: the ghost follows the pointer and the drop indicator previews
// the target. The release ends the drag with a drop, or ends a plain click on a tab quietly.
#include <string>
#include <string_view>
#include <utility>

#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/docking/dock_drop.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_surgery.hpp"
#include "framework/document/docking/dock_tab_gestures.hpp"
#include "framework/document/docking/dock_trace.hpp"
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

// One move of a started drag: the target under the pointer previewed (one trace line per change
// of target), then the ghost.
void drag_step(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  ensure_layout(c);
  bool const tracing = dock_trace_enabled();
  if (tracing) dock_trace("drag-move " + at_text(event.pos));
  TabDrag& drag = doc.dock.tab_drag;
  dom::Element* const tab = find_dockpane_tab_for_panel_id(doc, drag.panel_id);
  dom::Element* const pane = tab ? ancestor_with_class(tab, "plx-dockpane") : nullptr;
  DropTarget const target = compute_drop_target(doc, event.pos, drag.source_kind, pane);
  std::string_view const parent = target.valid ? std::string_view(target.parent) : std::string_view();
  int32_t const zone = target.valid ? int32_t(target.zone) : 0;
  bool const same = drag.last_preview_valid == target.valid && drag.last_preview_parent == parent &&
                    drag.last_preview_zone == zone && drag.last_preview_rect == target.preview;
  if (!same && tracing)
    dock_trace("preview panel=" + drag.panel_id + " " + at_text(event.pos) + " " + drop_target_summary(target) +
               " hit=" + hit_chain_summary(doc, hit_test_blocks(doc, event.pos.x, event.pos.y)));
  if (!same) {
    drag.last_preview_valid = target.valid;
    drag.last_preview_parent = parent;
    drag.last_preview_zone = zone;
    drag.last_preview_rect = target.preview;
  }
  bool const was_shown = std::exchange(drag.indicator_shown, target.valid);
  c.redraw_if(set_drop_indicator(doc, target.valid ? &target : nullptr) || was_shown != target.valid);
  c.redraw_if(update_tab_drag_ghost(doc, drag.title, event.pos));
}

// A started drag that ended without its release (its tab or pane left the tree, or a new press
// armed another drag over it) left its ghost and indicator up: they go with this release.
void hide_stray_feedback(DispatchContext& c) {
  TabDragGhost const& g = c.doc.dock.tab_drag_ghost;
  if (!g.ghost || g.ghost->has_attribute("hidden")) return;
  c.redraw_if(remove_tab_drag_ghost(c.doc));
  c.redraw_if(set_drop_indicator(c.doc, nullptr));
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
    hide_stray_feedback(c);
    if (doc.dock.pending_tab_press.panel_id.empty()) return false;
    doc.dock.pending_tab_press = {};
    return true;
  }
  TabDrag const drag = std::exchange(doc.dock.tab_drag, {});
  doc.dock.pending_tab_press = {};
  if (!drag.started) {  // a plain click on a tab
    hide_stray_feedback(c);
    return true;
  }
  c.redraw_if(remove_tab_drag_ghost(doc));
  c.redraw_if(set_drop_indicator(doc, nullptr));
  ensure_layout(c);
  // The tab as it is now: a rebuild during the drag may have moved it.
  dom::Element* const tab = find_dockpane_tab_for_panel_id(doc, drag.panel_id);
  if (!tab) return true;
  dom::Element* panel = plx_target_for_trigger(doc, tab);
  if (!panel) panel = find_dom_element_by_id(doc, drag.panel_id + "-body");
  DockDropResult const drop = dock_drop_tab(doc, tab, panel, drag.panel_id, drag.source_kind, event.pos);
  switch (drop.outcome) {
    case DockDropOutcome::TearOff:
    case DockDropOutcome::Tab:
    case DockDropOutcome::Edge:
      c.result.layout_changed = true;
      c.result.redraw_requested = true;
      break;
    default: c.redraw_if(drop.dom_changed); break;
  }
  return true;
}

}  // namespace quorvex::detail
