// The framework controls' part of the record: whether the controls' script is attached, and the
// menu press, colour-field, tree-row and value drags and the select links in progress. The
// document model creates them, resets them on load and for a removed element; the controls give
// them their meaning.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "dom/dom.hpp"

namespace quorvex::detail {

// A menu item held down.
struct PressedMenuItem {
  dom::Element* item = nullptr;
  bool armed = false;
  std::string data;
  dom::Element* related = nullptr;  // a second reference, cleared on its own
};

// Colour-field and tree-row drags.
struct ColorfieldDrag {
  dom::Element* field = nullptr;
  dom::Element* part = nullptr;
};
struct TreeDrag {
  dom::Element* elements[5] = {};
};

// Slider, knob and similar value drags.
struct LiveControlDrag {
  dom::Element* control = nullptr;
  int32_t block = -1;
  int32_t track_block = -1;
  double scale = 1.0;
  double step = 0.01;
  double start_value = 0;
  int32_t start_x = 0, start_y = 0;
};

struct ControlState {
  bool ui_controls_script = false;
  PressedMenuItem pressed_menu_item;
  ColorfieldDrag colorfield_drag;
  TreeDrag tree_drag;
  LiveControlDrag live_control_drag;
  std::unordered_map<dom::Node const*, dom::Node*> select_links;

  // The drags back to their defaults (a load, and detaching the controls' script).
  void reset_drags();
  // A load: no drags, no select links; a held menu item and the script stay.
  void reset_for_load();
  // The node was removed or destroyed: every record that refers to it goes back to its default.
  void forget_node(dom::Node const* node);
};

}  // namespace quorvex::detail
