// The docking workspace's splitter and floating-panel gestures in the pointer flow: a left press
// under the framework controls asks the splitter, then the floating-panel resize, then the move;
// a move or release with one of them active belongs to it alone. A floating release records the
// panel's placement for later rebuilds and writes its trace and state lines.
#include <algorithm>
#include <utility>

#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/docking/dock_drop.hpp"
#include "framework/document/docking/dock_gestures.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/input/dispatch_steps.hpp"

namespace quorvex::detail {

namespace {

std::string num(int32_t v) { return std::to_string(v); }

// Records the floating placement of a released panel and writes its trace and state lines.
void record_float_placement(DispatchContext& c, std::string const& panel_id, Rect placed, std::string_view event,
                            std::string_view reason) {
  Document::DockPlacement placement;
  placement.present = true;
  placement.floating = true;
  placement.x = placed.x;
  placement.y = placed.y;
  placement.w = placed.w;
  placement.h = placed.h;
  c.doc.dock.dock_overrides[panel_id] = placement;
  if (dock_trace_enabled())
    dock_trace(std::string(event) + " panel=" + panel_id + " rect=(" + num(placed.x) + "," + num(placed.y) + "," +
               num(placed.w) + "x" + num(placed.h) + ")");
  dock_trace_state(c.doc, reason);
  c.result.redraw_requested = true;
  c.result.layout_changed = true;
}

// One axis of a released move, clamped into the bounds' range when that range has a length (the
// lower bound wins when the panel is larger).
int32_t clamp_axis(int32_t v, int32_t lo, int32_t length, int32_t size) {
  if (length <= 0) return v;
  return std::max(lo, std::min(v, std::max(lo, saturate_i32(int64_t(lo) + length - size))));
}

void release_float_resize(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (update_float_resize(doc, event)) {
    doc.frame.content_size = {};
    c.result.redraw_requested = true;
  }
  Rect const r = float_resize_rect(doc.dock.float_resize, event);
  FloatResize const resize = std::exchange(doc.dock.float_resize, {});
  c.result.redraw_requested = true;
  if (resize.panel_id.empty()) return;
  Rect const placed{saturate_i32(int64_t(r.x) - resize.origin_x), saturate_i32(int64_t(r.y) - resize.origin_y), r.w,
                    r.h};
  record_float_placement(c, resize.panel_id, placed, "float-resize", "after-float-resize");
}

void release_float_drag(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  c.redraw_if(commit_float_drag(doc, event));
  FloatDrag const drag = std::exchange(doc.dock.float_drag, {});
  c.redraw_if(set_drop_indicator(doc, nullptr));
  c.result.redraw_requested = true;  // the paint offset is gone
  if (drag.panel_id.empty()) return;
  // The committed style was clamped only with bounds on both axes; the recorded placement is
  // clamped on each axis that has bounds.
  Rect const& b = drag.bounds;
  int32_t const x = clamp_axis(saturate_i32(int64_t(event.pos.x) - drag.grab_x + drag.start_x), b.x, b.w, drag.w);
  int32_t const y = clamp_axis(saturate_i32(int64_t(event.pos.y) - drag.grab_y + drag.start_y), b.y, b.h, drag.h);
  Rect const placed{saturate_i32(int64_t(x) - drag.origin_x), saturate_i32(int64_t(y) - drag.origin_y), drag.w, drag.h};
  record_float_placement(c, drag.panel_id, placed, "float-move", "after-float-move");
}

}  // namespace

bool press_dock_gestures(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t const hit = doc.input.hovered_block;
  SplitterDrag splitter;
  if (find_splitter_at(doc, hit, event.pos, splitter)) {
    splitter.start = splitter.vertical ? event.pos.y : event.pos.x;
    dom::Element* const element = splitter.splitter_element;
    doc.dock.splitter_drag = std::move(splitter);
    c.redraw_if(set_element_class(doc, element, "plx-splitter--active", true));
    return true;
  }
  FloatResize resize;
  if (find_float_resize_at(doc, hit, event.pos, resize)) {
    doc.dock.float_resize = std::move(resize);
    c.result.redraw_requested = true;
    return true;
  }
  FloatDrag drag;
  if (find_float_drag_at(doc, hit, event.pos, drag)) {
    doc.dock.float_drag = std::move(drag);
    c.result.redraw_requested = true;
    return true;
  }
  return false;
}

bool move_dock_gestures(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (doc.dock.splitter_drag.splitter >= 0) {
    bool const changed = update_splitter_drag(doc, event);
    doc.dock.splitter_drag.changed = doc.dock.splitter_drag.changed || changed;
    c.redraw_if(changed);
    return true;
  }
  if (doc.dock.float_resize.element) {
    if (update_float_resize(doc, event)) {
      doc.frame.content_size = {};
      c.result.redraw_requested = true;
    }
    return true;
  }
  if (doc.dock.float_drag.element) {
    c.redraw_if(update_float_drag(doc, event));
    return true;
  }
  return false;
}

bool release_dock_gestures(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (doc.dock.splitter_drag.splitter >= 0) {
    bool const changed = update_splitter_drag(doc, event);
    c.redraw_if(changed);
    SplitterDrag const drag = std::exchange(doc.dock.splitter_drag, {});
    c.redraw_if(set_element_class(doc, drag.splitter_element, "plx-splitter--active", false));
    // A release reports a layout change when the drag wrote a different size at any point.
    c.result.layout_changed = c.result.layout_changed || drag.changed || changed;
    return true;
  }
  if (doc.dock.float_resize.element) {
    release_float_resize(c, event);
    return true;
  }
  if (doc.dock.float_drag.element) {
    release_float_drag(c, event);
    return true;
  }
  return false;
}

}  // namespace quorvex::detail
