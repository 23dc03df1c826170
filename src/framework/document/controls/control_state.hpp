// The framework controls' part of the record: whether the controls' script is attached, and the
// menu press, colour-field, tree-row and value drags and the select links in progress. The
// document model creates them, resets them on load and for a removed element; the controls give
// them their meaning.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "dom/dom.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// A menu item held down.
struct PressedMenuItem {
  dom::Element* item = nullptr;
  Rect rect;  // the item's rectangle at the press: a release inside it activates the item
  bool armed = false;
  bool had_active_class = false;  // the item had the pressed class before the press
  std::string data;
  dom::Element* related = nullptr;  // a second reference, cleared on its own
};

// A drag on a colour field's chip, saturation/value square or hue bar.
struct ColorfieldDrag {
  dom::Element* field = nullptr;
  dom::Element* part = nullptr;
  int32_t dragged_part = 0;  // 0 idle, 1 chip, 2 colour square, 3 hue bar
  Rect rect;                 // the part's border box at the press
  Point press;
  double start_h = 0, start_s = 0, start_v = 0;  // the field's colour at the press
};
// A press on a tree row: tree, row (set while a press is pending or dragging), the container of
// the selectable rows, the selectable row, and the row marked as drop target.
struct TreeDrag {
  enum Slot { kTree = 0, kRow = 1, kSelectOwner = 2, kSelectRow = 3, kDropTarget = 4 };
  dom::Element* elements[5] = {};
  int32_t drop_position = 0;  // TreeDropPosition: 0 none, 1 before, 2 after, 3 into
  Point press;
  bool ctrl = false, shift = false, super = false;  // as they were at the press
  bool dragging = false;
};

// The value control (or text-area grip) under a drag; one at a time. Kind 0 is idle.
struct LiveControlDrag {
  uint8_t kind = 0;  // LiveControlKind
  dom::Element* element = nullptr;
  int32_t block = -1;
  Rect rect;  // the control's (a combo's) on-screen border box at the press
  double min = 0;
  double max = 1.0;
  double start_value = 0;
  double step = 0.01;  // a number field's drag step
  Point press;
  int32_t start_w = 0, start_h = 0;  // a text area's size at the press
  int32_t last_x = 0;                // pointer x of the previous relative number step
  bool bipolar = false;
  bool explicit_range = false;  // a combo with a declared range drags absolutely
  bool linear = false;          // relative steps move by the step alone
  bool moved = false;           // the pointer left the 2 px threshold
  bool resize_w = false, resize_h = false;
  // A number or combo field takes focus on a release that did not drag.
  bool deferred_focus = false;
  int32_t deferred_focus_target = -1;
  Point deferred_focus_point;
};

struct ControlState {
  bool ui_controls_script = false;
  PressedMenuItem pressed_menu_item;
  ColorfieldDrag colorfield_drag;
  TreeDrag tree_drag;
  LiveControlDrag live_control_drag;
  std::unordered_map<dom::Node const*, dom::Node*> select_links;
  // Every attribute change of the document's DOM (added, changed or removed), counted by the
  // model layer's hook: with the DOM's tree version it tells whether anything a layer's open
  // state reads could have changed.
  uint64_t attribute_changes = 0;
  // The DOM as it stood when the closing rule last found no layer open and no trigger expanded:
  // while it stands so, a release need not walk the document again.
  struct ClosedLayers {
    dom::Document const* dom = nullptr;
    uint64_t generation = 0, tree = 0, attributes = 0;
  } closed_layers;

  // The drags back to their defaults (a load, and detaching the controls' script).
  void reset_drags();
  // A load: no drags, no select links; a held menu item and the script stay.
  void reset_for_load();
  // The node was removed or destroyed: every record that refers to it or into its subtree goes
  // back to its default, except that a lost drop target only stops being the drop target.
  void forget_node(dom::Node const* node);
};

}  // namespace quorvex::detail
