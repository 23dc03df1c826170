// The framework controls' part of the record: what a load and a removed node take from it.
#include "framework/document/controls/control_state.hpp"

#include <algorithm>

namespace quorvex::detail {

void ControlState::reset_drags() {
  colorfield_drag = {};
  tree_drag = {};
  live_control_drag = {};
}

void ControlState::reset_for_load() {
  reset_drags();
  select_links.clear();
  closed_layers = {};
}

void ControlState::forget_node(dom::Node const* node) {
  if (!select_links.empty()) {
    select_links.erase(node);
    std::erase_if(select_links, [node](auto const& link) { return link.second == node; });
  }
  dom::Element const* e = node->as_element();
  if (!e) return;
  // Each record is checked on its own.
  auto is = [e](dom::Element const* ref) { return ref && ref == e; };
  if (is(pressed_menu_item.item)) {
    pressed_menu_item.item = nullptr;
    pressed_menu_item.armed = false;
    pressed_menu_item.data.clear();
  }
  if (is(pressed_menu_item.related)) pressed_menu_item.related = nullptr;
  if (is(colorfield_drag.field) || is(colorfield_drag.part)) colorfield_drag = {};
  for (dom::Element const* ref : tree_drag.elements)
    if (is(ref)) {
      tree_drag = {};
      break;
    }
  if (is(live_control_drag.element)) live_control_drag = {};
}

}  // namespace quorvex::detail
