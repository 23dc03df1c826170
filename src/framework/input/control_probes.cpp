// The probes of controls not built yet answer "nothing here"; see the header.
#include "framework/input/control_probes.hpp"

#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

bool colorfield_drag_active(DocumentImpl const& doc) { return doc.controls.colorfield_drag.dragged_part != 0; }
bool tree_press_pending(DocumentImpl const& doc) { return doc.controls.tree_drag.elements[1] != nullptr; }
bool live_control_drag_active(DocumentImpl const& doc) { return doc.controls.live_control_drag.kind != 0; }

bool begin_plx_colorfield_drag(DocumentImpl&, int32_t, Event const&) { return false; }
bool update_plx_colorfield_drag(DocumentImpl&, Event const&, bool) { return false; }
bool finish_plx_colorfield_drag(DocumentImpl&, Event const&) { return false; }

void emit_virtual_row_check(DocumentImpl&, int32_t, bool) {}
bool toggle_plx_tree_chevron_control(DocumentImpl&, int32_t) { return false; }
bool toggle_virtual_tree_chevron(DocumentImpl&, int32_t) { return false; }
bool find_plx_tree_row_at(DocumentImpl&, int32_t, dom::Element*&, dom::Element*&) { return false; }
bool plx_tree_row_draggable(dom::Element const*) { return false; }
bool find_plx_select_row_at(DocumentImpl&, int32_t, dom::Element*&, dom::Element*&) { return false; }
bool update_plx_select_control(DocumentImpl&, dom::Element*, dom::Element*, Event const&) { return false; }
bool update_plx_tree_drag(DocumentImpl&, Event const&) { return false; }
bool finish_plx_tree_drag(DocumentImpl&, Event const&) { return false; }
bool cancel_plx_tree_drag(DocumentImpl&) { return false; }

bool find_dropdown_control_at(DocumentImpl&, int32_t, dom::Element*&, dom::Element*&, dom::Element*&) { return false; }
bool update_dropdown_control(DocumentImpl&, dom::Element*, dom::Element*) { return false; }
bool toggle_dropdown_menu(DocumentImpl&, dom::Element*) { return false; }

bool find_plx_menu_item_at(DocumentImpl&, int32_t, dom::Element*&, dom::Element*&) { return false; }
bool press_plx_menu_item(DocumentImpl&, dom::Element*) { return false; }
bool clear_pressed_plx_menu_item(DocumentImpl& doc) {
  if (!doc.controls.pressed_menu_item.item) return false;
  doc.controls.pressed_menu_item = {};
  return true;
}
bool activate_plx_menu_item(DocumentImpl&, dom::Element*, dom::Element*) { return false; }
bool find_plx_menu_trigger_at(DocumentImpl&, int32_t, dom::Element*&, dom::Element*&) { return false; }
bool toggle_plx_menu(DocumentImpl&, dom::Element*, dom::Element*) { return false; }
bool find_plx_popover_trigger_at(DocumentImpl&, int32_t, dom::Element*&, dom::Element*&) { return false; }
bool toggle_plx_popover(DocumentImpl&, dom::Element*, dom::Element*) { return false; }
bool hover_switch_plx_menubar_menu(DocumentImpl&, int32_t) { return false; }
bool click_preserves_transient_layers(DocumentImpl&, int32_t, Point) { return false; }
bool close_transient_layers(DocumentImpl&, dom::Element*) { return false; }

}  // namespace quorvex::detail
