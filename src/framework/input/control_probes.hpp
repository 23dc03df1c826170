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

#include "framework/document/controls/live_controls.hpp"
#include "framework/document/controls/toggle_controls.hpp"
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
bool find_plx_select_row_at(DocumentImpl& doc, int32_t hovered, dom::Element*& owner, dom::Element*& row);
bool update_plx_select_control(DocumentImpl& doc, dom::Element* owner, dom::Element* row, Event const& event);
bool update_plx_tree_drag(DocumentImpl& doc, Event const& event);
bool finish_plx_tree_drag(DocumentImpl& doc, Event const& event);
bool cancel_plx_tree_drag(DocumentImpl& doc);

// ---- dropdowns, button groups ----
bool find_dropdown_control_at(DocumentImpl& doc, int32_t hovered, dom::Element*& dropdown, dom::Element*& select,
                              dom::Element*& option);
bool update_dropdown_control(DocumentImpl& doc, dom::Element* dropdown, dom::Element* option);
bool toggle_dropdown_menu(DocumentImpl& doc, dom::Element* dropdown);

// ---- menus, popovers and transient layers ----
bool find_plx_menu_item_at(DocumentImpl& doc, int32_t hovered, dom::Element*& menu, dom::Element*& item);
bool press_plx_menu_item(DocumentImpl& doc, dom::Element* item);
bool clear_pressed_plx_menu_item(DocumentImpl& doc);
bool activate_plx_menu_item(DocumentImpl& doc, dom::Element* menu, dom::Element* item);
bool find_plx_menu_trigger_at(DocumentImpl& doc, int32_t hovered, dom::Element*& trigger, dom::Element*& target);
bool toggle_plx_menu(DocumentImpl& doc, dom::Element* trigger, dom::Element* target);
bool find_plx_popover_trigger_at(DocumentImpl& doc, int32_t hovered, dom::Element*& trigger, dom::Element*& target);
bool toggle_plx_popover(DocumentImpl& doc, dom::Element* trigger, dom::Element* target);
bool hover_switch_plx_menubar_menu(DocumentImpl& doc, int32_t hovered);
bool click_preserves_transient_layers(DocumentImpl& doc, int32_t hovered, Point point);
// Closes every open menu, popover and dropdown menu except `keep` (may be null); true when any
// closed.
bool close_transient_layers(DocumentImpl& doc, dom::Element* keep);

}  // namespace quorvex::detail
