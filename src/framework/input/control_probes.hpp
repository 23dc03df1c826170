// The framework controls as pointer dispatch asks them: one probe per control that walks from
// the hovered block towards the root and tells whether the control is there, and the action
// that the press, drag or release runs on what it found. Dispatch fixes only their order and
// what it does with their answers; the controls' own rules live with the controls.
//
// UI thread only; nothing throws except the allocator; bad indices and null elements find
// nothing and change nothing.
#pragma once

#include <cstdint>

#include "framework/document/controls/choice_controls.hpp"
#include "framework/document/controls/colorfield.hpp"
#include "framework/document/controls/live_controls.hpp"
#include "framework/document/controls/toggle_controls.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/controls/tree_controls.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

// ---- records of drags in progress ----
bool colorfield_drag_active(DocumentImpl const& doc);
bool tree_press_pending(DocumentImpl const& doc);
bool live_control_drag_active(DocumentImpl const& doc);

// ---- colour field drags: colorfield.hpp ----

// ---- live value controls (the probe and the drag step are in live_controls.hpp) ----
bool apply_deferred_text_focus(DocumentImpl& doc, LiveControlDrag const& drag, Point point);

// ---- trees, chevrons and virtual rows: tree_controls.hpp (checkboxes, buttons, button groups
// and collapse headers: toggle_controls.hpp) ----

// ---- dropdowns and selectable rows: choice_controls.hpp ----

// ---- menus, popovers and transient layers: transient_layers.hpp ----

}  // namespace quorvex::detail
