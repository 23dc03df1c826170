// Pointer moves and presses. A move goes to the drag in progress (scrollbar thumb, a framework
// control's drag, a text selection) or else moves the hover. A press asks, in order, the
// scrollbar, the colour field, then sets the active chain, focus and caret (with double-click
// word selection) and asks the framework controls; presses with another button than the left
// one stop after focus and caret. A left press on a label, off every control, focuses the
// label's control, as a click on a label does in a browser; a control not shown takes no focus,
// and a press on a disabled one (or its label) leaves the focus where it was. Splitter and
// floating-panel drags take the pointer first (dock_pointer.cpp): a left press on them arms a
// drag, and while one is active every move is its alone. A left press on a dock tab comes last
// (dock_tabs.cpp), and a move drives a dock tab drag before the control drags, without ending
// there.
#include <cstdlib>
#include <utility>

#include "framework/core/ascii.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/live_controls.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/input/control_probes.hpp"
#include "framework/input/dispatch_steps.hpp"
#include "framework/input/text_focus.hpp"

namespace quorvex::detail {

namespace {

constexpr int64_t kDoubleClickNs = 499'999'999;
constexpr int32_t kDoubleClickSlop = 4;

// Control drags of a move, under the gate; true when the move ends here.
bool move_control_drags(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (colorfield_drag_active(doc)) {
    c.result.color_drag = true;
    c.redraw_if(update_plx_colorfield_drag(doc, event, true));
    return true;
  }
  if (tree_press_pending(doc)) {
    c.redraw_if(update_plx_tree_drag(doc, event));
    if (doc.controls.tree_drag.dragging) return true;
  }
  if (live_control_drag_active(doc)) {
    c.redraw_if(update_active_live_control(doc, event));
    return true;
  }
  return false;
}

// A left press on a vertical scrollbar: a drag of its thumb. Off the thumb the block scrolls at
// once so that the thumb centres on the pointer. The scrollbar hovers nothing.
bool press_scrollbar(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t block = -1;
  ScrollbarGeometry geometry;
  if (!find_vertical_scrollbar_at(doc, event.pos, block, geometry)) return false;
  bool const on_thumb = rect_contains(geometry.thumb, event.pos);
  int32_t const grab = on_thumb ? event.pos.y - geometry.thumb.y : geometry.thumb.h / 2;
  doc.input.scrollbar_drag = {block, grab};
  if (!on_thumb) c.redraw_if(scrollbar_scroll_from_thumb_y(doc, block, saturate_i32(int64_t(event.pos.y) - grab)));
  if (doc.input.hovered_block >= 0) {
    doc.input.hovered_block = -1;
    c.redraw_if(refresh_hover_chain(doc, nullptr));
  }
  return true;
}

// Focus, caret and double-click detection of a press that no live field keeps for itself.
bool press_focus_and_caret(DispatchContext& c, Event const& event, int32_t target) {
  DocumentImpl& doc = c.doc;
  InputState& s = doc.input;
  bool changed = set_focus(doc, target);
  if (c.painter) text_caret_rect(doc, target, c.painter);  // lays the control's text out when due
  changed = set_text_caret_from_point(doc, target, event.pos, false, 0) || changed;
  if (!valid_block_index(doc.model.blocks, target) || !doc.model.blocks[size_t(target)].accepts_text) {
    s.text_drag_block = -1;
    return changed;
  }
  Block& block = doc.model.blocks[size_t(target)];
  int64_t const now = dispatch_now(doc);
  LastClick const& last = s.last_click;
  bool const double_click = last.valid && last.block == target && now - last.time <= kDoubleClickNs &&
                            std::abs(int64_t(event.pos.x) - last.pos.x) <= kDoubleClickSlop &&
                            std::abs(int64_t(event.pos.y) - last.pos.y) <= kDoubleClickSlop && !block.value().empty();
  if (double_click) {
    auto const [start, end] = word_bounds_at(block.value(), block.caret());
    set_text_selection(doc, target, block, start, end);
    add_dirty_rect(doc, block_visual_rect(doc, target));
    s.last_click = {};
    c.result.redraw_requested = true;
  } else {
    s.last_click = {true, target, event.pos, now};
    if (event.button == MouseButton::Left) {
      s.text_drag_block = target;
      s.text_drag_anchor = block.caret();
    }
  }
  return changed;
}

// HTML's labelable elements.
bool labelable(dom::Element const* e) {
  std::string_view const tag = e->qualified_name();
  if (tag == "input") return !iequals_ascii(attr_string(e, "type"), "hidden");
  return tag == "button" || tag == "select" || tag == "textarea" || tag == "meter" || tag == "output" ||
         tag == "progress";
}

// A label's control (HTML's labeled control): the labelable element its "for" names, else its
// first labelable descendant.
dom::Element const* control_of_label(DocumentImpl const& doc, dom::Element const* label) {
  if (label->has_attribute("for")) {
    dom::Element const* named = find_dom_element_by_id(doc, attr_string(label, "for"));
    return named && labelable(named) ? named : nullptr;
  }
  for (dom::Node const* n = label->first_child(); n; n = n->next_in_tree(label))
    if (dom::Element const* e = n->as_element(); e && labelable(e)) return e;
  return nullptr;
}

// The block of the control that a press on `block`, off every control, focuses through the
// label it lies in; -1 when it lies in none, in an open menu or popover inside it (a layer of its
// own), or when the control cannot take focus: it has no block or is not shown (display: none on
// it or around it, visibility: hidden, in a closed menu), as a browser focuses none of these. A
// disabled control is its block all the same: the press leaves the focus where it is.
int32_t labelled_control_at(DocumentImpl const& doc, int32_t block) {
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = block, below = INT32_MAX; valid_block_index(blocks, i) && i < below;
       below = i, i = blocks[size_t(i)].parent) {
    dom::Element const* e = element_for_block(doc, i);
    if (!e) continue;
    if (is_open_transient_layer(e)) return -1;
    if (e->qualified_name() != "label") continue;
    dom::Element const* const control = control_of_label(doc, e);
    int32_t const c = control ? block_index_for_exact_element(doc, control) : -1;
    return c >= 0 && focusable_ancestor(doc, c) == c && block_shown(doc, c) ? c : -1;
  }
  return -1;
}

// The framework controls a left press asks once focus is placed.
void press_controls(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t hovered = doc.input.hovered_block;
  dom::Element* const hovered_element = element_for_block(doc, hovered);
  bool toggled = false;
  int32_t index = -1;
  dom::Element* box = nullptr;
  if (find_checkbox_control_at(doc, hovered, index, box) && toggle_checkbox_control(doc, index, box)) {
    c.result.redraw_requested = true;
    toggled = true;
    emit_virtual_row_check(doc, index, attr_string(box, "aria-checked") == "true" || box->has_attribute("checked"));
  }
  bool const chevron = toggle_pellax_collapse_control(doc, hovered) || toggle_plx_tree_chevron_control(doc, hovered) ||
                       toggle_virtual_tree_chevron(doc, hovered);
  c.redraw_if(chevron);
  // Rows a toggle showed rebuild the block list: the probes below look the pressed block up again.
  if ((toggled || chevron) && element_for_block(doc, hovered) != hovered_element)
    hovered = block_index_for_exact_element(doc, hovered_element);
  if (!chevron && !toggled) {
    dom::Element *tree = nullptr, *row = nullptr, *owner = nullptr, *select_row = nullptr;
    if (find_plx_tree_row_at(doc, hovered, tree, row)) {
      bool const selectable = find_plx_select_row_at(doc, hovered, owner, select_row);
      if (plx_tree_row_draggable(row)) {
        TreeDrag& drag = doc.controls.tree_drag;
        drag = {};
        drag.elements[0] = tree;
        drag.elements[1] = row;
        drag.elements[2] = selectable ? owner : nullptr;
        drag.elements[3] = selectable ? select_row : nullptr;
        drag.press = event.pos;
        drag.ctrl = event.ctrl;
        drag.shift = event.shift;
        drag.super = event.super;
      } else if (selectable) {
        c.redraw_if(update_plx_select_control(doc, owner, select_row, event));
      }
    } else if (find_plx_select_row_at(doc, hovered, owner, select_row)) {
      c.redraw_if(update_plx_select_control(doc, owner, select_row, event));
    }
  }
  dom::Element *dropdown = nullptr, *select = nullptr, *option = nullptr;
  if (!find_dropdown_control_at(doc, hovered, dropdown, select, option)) {
    dom::Element *menu = nullptr, *item = nullptr, *trigger = nullptr, *target = nullptr;
    if (find_plx_menu_item_at(doc, hovered, menu, item)) {
      c.redraw_if(press_plx_menu_item(doc, item));
    } else if (find_plx_menu_trigger_at(doc, hovered, trigger, target)) {
      c.redraw_if(toggle_plx_menu(doc, trigger, target));
      doc.input.menu_toggled_on_press = true;
    }
  }
  dom::Element* button = nullptr;
  if (find_button_control_at(doc, hovered, button)) doc.input.pressed_button = button;
}

// The live control a left press found becomes the drag in progress.
void press_live_control(DispatchContext& c, Event const& event, LiveControlDrag live, int32_t focus_target) {
  DocumentImpl& doc = c.doc;
  live.press = event.pos;
  live.last_x = event.pos.x;
  switch (LiveControlKind(live.kind)) {
    case LiveControlKind::Number:
      live.deferred_focus = true;
      live.deferred_focus_target = focus_target;
      live.deferred_focus_point = event.pos;
      doc.controls.live_control_drag = live;
      break;
    case LiveControlKind::Range:
    case LiveControlKind::Slider:
    case LiveControlKind::Fader:
      doc.controls.live_control_drag = live;
      c.redraw_if(update_active_live_control(doc, event));
      break;
    default: doc.controls.live_control_drag = live; break;
  }
}

}  // namespace

void pointer_move(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  InputState& s = doc.input;
  s.pointer_pos = event.pos;
  if (s.scrollbar_drag.block >= 0) {
    int32_t const thumb_y = saturate_i32(int64_t(event.pos.y) - s.scrollbar_drag.grab_offset);
    c.redraw_if(scrollbar_scroll_from_thumb_y(doc, s.scrollbar_drag.block, thumb_y));
    return;
  }
  if (move_dock_gestures(c, event)) return;
  ensure_layout(c);
  move_dock_tab(c, event);
  if (doc.controls.ui_controls_script && move_control_drags(c, event)) return;
  if (s.text_drag_block >= 0) {
    if (c.painter) text_caret_rect(doc, s.text_drag_block, c.painter);
    c.redraw_if(set_text_caret_from_point(doc, s.text_drag_block, event.pos, true, s.text_drag_anchor));
    return;
  }
  int32_t const hit = hover_target_at(doc, event.pos);
  if (doc.input.hovered_block != hit) {
    doc.input.hovered_block = hit;
    c.result.redraw_requested = true;
  }
  refresh_chains(c, false);
  if (doc.controls.ui_controls_script && hover_switch_plx_menubar_menu(doc, doc.input.hovered_block)) {
    ensure_layout(c);
    doc.input.hovered_block = hit_test_blocks(doc, event.pos.x, event.pos.y);
    refresh_chains(c, false);
    c.result.redraw_requested = true;
  }
}

void pointer_press(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  InputState& s = doc.input;
  s.pointer_pos = event.pos;
  ensure_layout(c);
  doc.input.hovered_block = hit_test_blocks(doc, event.pos.x, event.pos.y);

  s.scrollbar_drag = {};
  s.menu_toggled_on_press = false;
  s.text_drag_block = -1;
  s.pressed_button = nullptr;
  doc.dock.splitter_drag = {};
  doc.dock.float_resize = {};
  doc.dock.pending_tab_press = {};

  bool const left = event.button == MouseButton::Left;
  bool const controls = doc.controls.ui_controls_script && left;
  if (left && press_scrollbar(c, event)) return;
  if (controls && press_dock_gestures(c, event)) return;
  if (controls && begin_plx_colorfield_drag(doc, doc.input.hovered_block, event)) {
    c.result.color_drag = true;
    int32_t const part = doc.controls.colorfield_drag.dragged_part;
    if (part == 2 || part == 3) update_plx_colorfield_drag(doc, event, false);
    c.result.redraw_requested = true;
    return;
  }

  doc.input.active_block = doc.input.hovered_block;
  refresh_chains(c, true);
  LiveControlDrag live;
  bool const live_found = controls && find_live_control_at(doc, doc.input.hovered_block, event.pos, live);
  int32_t target = focusable_ancestor(doc, doc.input.hovered_block);
  if (target >= 0 && !block_shown(doc, target)) target = -1;  // hit under visibility: hidden
  int32_t const labelled = target < 0 && left && !live_found ? labelled_control_at(doc, doc.input.hovered_block) : -1;
  int32_t const control = target >= 0 ? target : labelled;
  auto const kind = LiveControlKind(live.kind);
  if (live_found && (kind == LiveControlKind::Number || kind == LiveControlKind::TextAreaResize)) {
    s.text_drag_block = -1;  // the field takes focus on release, the grip never
  } else if (control >= 0 && doc.model.blocks[size_t(control)].disabled) {
    // A disabled control takes no focus: the field the user was in keeps it.
  } else if (labelled >= 0) {
    c.redraw_if(set_focus(doc, labelled));  // the caret stays where the control had it
  } else {
    c.redraw_if(press_focus_and_caret(c, event, target));
  }
  if (!controls) return;

  if (!live_found) press_controls(c, event);
  press_dock_tab(c, event);
  if (live_found) press_live_control(c, event, live, target);
}

}  // namespace quorvex::detail
