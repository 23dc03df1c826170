// Pointer releases: the drag in progress ends (scrollbar thumb, then a framework control's
// drag), then every release refreshes hover and active state and settles the pressed menu
// item; a left release under the framework controls then completes a click, asking the controls
// in order: transient layers close, checkboxes (toggled on the press), dropdowns, button
// groups, menu items, menu and popover triggers, buttons (only the one pressed). A splitter or
// floating-panel drag ends before the controls' drags and takes the release alone; a dock tab
// drag or pending tab press after them (dock_tabs.cpp) takes it too, but for the hover and active
// refresh.
#include <utility>

#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/live_controls.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/input/control_probes.hpp"
#include "framework/input/dispatch_steps.hpp"

namespace quorvex::detail {

namespace {

// The final change of a drag: the value as the control shows it. Printing it again with two
// decimals would commit another value than the last live one for a finer step (0.123 as 0.12).
void commit_live_value(DocumentImpl& doc, dom::Element const* element) {
  if (!element) return;
  for (std::string_view name : {"value", "data-value"}) {
    std::string_view const text = element->get_attribute(name);
    if (!text.empty() && read_leading_number(text).length > 0) {
      emit_widget_change(doc, element, text, false);
      return;
    }
  }
  emit_widget_change(doc, element, "0", false);
}

enum class ControlRelease { None, Done, LiveReleased };

// The framework controls' drags end, under the gate.
ControlRelease release_control_drags(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (colorfield_drag_active(doc)) {
    finish_plx_colorfield_drag(doc, event);
    doc.controls.colorfield_drag = {};
    c.result.redraw_requested = true;
    return ControlRelease::Done;
  }
  if (tree_press_pending(doc)) {
    if (doc.controls.tree_drag.dragging) {
      if (finish_plx_tree_drag(doc, event)) {
        doc.controls.tree_drag = {};
        c.result.redraw_requested = true;
      } else {
        c.redraw_if(cancel_plx_tree_drag(doc));
      }
      return ControlRelease::Done;
    }
    TreeDrag const press = std::exchange(doc.controls.tree_drag, {});
    if (press.elements[2] && press.elements[3]) {
      Event modified = event;
      modified.shift = press.shift;
      modified.ctrl = press.ctrl;
      modified.super = press.super;
      c.redraw_if(update_plx_select_control(doc, press.elements[2], press.elements[3], modified));
    }
    return ControlRelease::Done;
  }
  if (live_control_drag_active(doc)) {
    LiveControlDrag const drag = doc.controls.live_control_drag;
    c.redraw_if(update_active_live_control(doc, event));
    if (LiveControlKind(drag.kind) == LiveControlKind::Number) {
      if (drag.moved)
        commit_live_value(doc, drag.element);
      else
        c.redraw_if(apply_deferred_text_focus(doc, drag, event.pos));
    } else if (drag.moved && LiveControlKind(drag.kind) != LiveControlKind::TextAreaResize) {
      commit_live_value(doc, drag.element);
    }
    doc.controls.live_control_drag = {};
    return ControlRelease::LiveReleased;
  }
  return ControlRelease::None;
}

// Every release: the block under the pointer is hovered, nothing is pressed any more.
void release_chains(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  doc.input.hovered_block = hit_test_blocks(doc, event.pos.x, event.pos.y);
  doc.input.text_drag_block = -1;
  doc.input.active_block = -1;
  refresh_chains(c, true);
}

// The click a left release completes under the gate.
void release_click(DispatchContext& c, Event const& event, dom::Element* pressed_item, dom::Element* pressed_button) {
  DocumentImpl& doc = c.doc;
  if (!click_preserves_transient_layers(doc, doc.input.hovered_block, event.pos) && close_transient_layers(doc, nullptr)) {
    c.result.redraw_requested = true;
    ensure_layout(c);
    doc.input.hovered_block = hit_test_blocks(doc, event.pos.x, event.pos.y);
    c.redraw_if(refresh_hover_chain(doc, nullptr));
  }
  int32_t const hovered = doc.input.hovered_block;
  int32_t index = -1;
  dom::Element* box = nullptr;
  if (find_checkbox_control_at(doc, hovered, index, box)) return;
  dom::Element *dropdown = nullptr, *select = nullptr, *option = nullptr;
  if (find_dropdown_control_at(doc, hovered, dropdown, select, option)) {
    if (option && update_dropdown_control(doc, dropdown, option)) {
      c.result.redraw_requested = true;
      return;
    }
    if (!option && select && toggle_dropdown_menu(doc, dropdown)) {
      c.result.redraw_requested = true;
      return;
    }
  }
  dom::Element *group = nullptr, *group_option = nullptr;
  if (find_button_group_option_at(doc, hovered, group, group_option) &&
      update_button_group_control(doc, group, group_option)) {
    c.result.redraw_requested = true;
    return;
  }
  dom::Element *menu = nullptr, *item = nullptr;
  if (find_plx_menu_item_at(doc, hovered, menu, item)) {
    if (item == pressed_item) c.redraw_if(activate_plx_menu_item(doc, menu, item));
    return;
  }
  dom::Element *trigger = nullptr, *target = nullptr;
  if (find_plx_menu_trigger_at(doc, hovered, trigger, target)) {
    c.redraw_if(toggle_plx_menu(doc, trigger, target));
    return;
  }
  if (find_plx_popover_trigger_at(doc, hovered, trigger, target)) {
    c.redraw_if(toggle_plx_popover(doc, trigger, target));
    return;
  }
  dom::Element* button = nullptr;
  if (find_button_control_at(doc, hovered, button) && button == pressed_button)
    c.redraw_if(activate_button_control(doc, button));
}

}  // namespace

void pointer_release(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  InputState& s = doc.input;
  s.pointer_pos = event.pos;
  ensure_layout(c);
  if (s.scrollbar_drag.block >= 0) {
    int32_t const thumb_y = saturate_i32(int64_t(event.pos.y) - s.scrollbar_drag.grab_offset);
    c.redraw_if(scrollbar_scroll_from_thumb_y(doc, s.scrollbar_drag.block, thumb_y));
    s.scrollbar_drag = {};
    return;
  }
  if (release_dock_gestures(c, event)) return;
  if (release_dock_tab(c, event)) {
    // The tab was pressed into the :active chain like any other element; a drop may also have
    // moved blocks, so the geometry is brought up to date first.
    ensure_layout(c);
    release_chains(c, event);
    return;
  }
  ControlRelease const control = doc.controls.ui_controls_script ? release_control_drags(c, event) : ControlRelease::None;
  if (control == ControlRelease::Done) return;

  release_chains(c, event);

  // The pressed menu item: a release inside it activates it; anywhere else it only unpresses.
  dom::Element* const pressed_item = doc.controls.pressed_menu_item.item;
  bool const in_item = pressed_item && rect_contains(doc.controls.pressed_menu_item.rect, event.pos);
  c.redraw_if(clear_pressed_plx_menu_item(doc));
  dom::Element* const pressed_button = std::exchange(s.pressed_button, nullptr);
  if (in_item) {
    if (dom::Element* menu = nearest_ancestor_with_class(pressed_item, "plx-menu")) {
      c.redraw_if(activate_plx_menu_item(doc, menu, pressed_item));
      s.menu_toggled_on_press = false;
      return;
    }
  }
  if (std::exchange(s.menu_toggled_on_press, false)) return;
  if (!doc.controls.ui_controls_script || event.button != MouseButton::Left || control == ControlRelease::LiveReleased) return;
  release_click(c, event, pressed_item, pressed_button);
}

}  // namespace quorvex::detail
