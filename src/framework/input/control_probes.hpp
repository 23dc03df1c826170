// The framework controls as pointer dispatch asks them: one probe per control that walks from
// the hovered block towards the root and tells whether the control is there, and the action
// that the press, drag or release runs on what it found. Dispatch fixes only their order and
// what it does with their answers; the controls' own rules live with the controls.
//
// Controls that are not built yet answer "nothing here" (false, null, no drag), so dispatch
// falls through to the next probe exactly as it does over plain content.
//
// UI thread only; nothing throws except the allocator; bad indices and null elements find
// nothing and change nothing.
#pragma once

#include <cstdint>

#include "framework/document/controls/choice_controls.hpp"
#include "framework/document/controls/live_controls.hpp"
#include "framework/document/controls/toggle_controls.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

// ---- records of drags in progress ----
bool colorfield_drag_active(DocumentImpl const& doc);
bool tree_press_pending(DocumentImpl const& doc);
bool live_control_drag_active(DocumentImpl const& doc);

// ---- colour field ----
bool begin_plx_colorfield_drag(DocumentImpl& doc, int32_t hovered, Event const& event);
bool update_plx_colorfield_drag(DocumentImpl& doc, Event const& event, bool live);
bool finish_plx_colorfield_drag(DocumentImpl& doc, Event const& event);

// ---- live value controls (the probe and the drag step are in live_controls.hpp) ----
bool apply_deferred_text_focus(DocumentImpl& doc, LiveControlDrag const& drag, Point point);

// ---- chevrons, trees and selectable rows (checkboxes, buttons, button groups and collapse
// headers are in toggle_controls.hpp) ----
void emit_virtual_row_check(DocumentImpl& doc, int32_t index, bool checked);
bool toggle_plx_tree_chevron_control(DocumentImpl& doc, int32_t hovered);
bool toggle_virtual_tree_chevron(DocumentImpl& doc, int32_t hovered);
bool find_plx_tree_row_at(DocumentImpl& doc, int32_t hovered, dom::Element*& tree, dom::Element*& row);
bool plx_tree_row_draggable(dom::Element const* row);
bool update_plx_tree_drag(DocumentImpl& doc, Event const& event);
bool finish_plx_tree_drag(DocumentImpl& doc, Event const& event);
bool cancel_plx_tree_drag(DocumentImpl& doc);

// ---- dropdowns and selectable rows: choice_controls.hpp ----

// ---- menus, popovers and transient layers: transient_layers.hpp ----

}  // namespace quorvex::detail
