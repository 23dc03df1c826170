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
  // A removed element takes its subtree out of the document: a record holding any element of
  // it would act on nodes outside the page, so the test is containment, not identity.
  auto is = [node](dom::Element const* ref) { return ref && node->contains(ref); };
  if (is(pressed_menu_item.item)) {
    pressed_menu_item.item = nullptr;
    pressed_menu_item.armed = false;
    pressed_menu_item.data.clear();
  }
  if (is(pressed_menu_item.related)) pressed_menu_item.related = nullptr;
  if (is(colorfield_drag.field) || is(colorfield_drag.part)) colorfield_drag = {};
  for (int slot = TreeDrag::kTree; slot < TreeDrag::kDropTarget; ++slot)
    if (is(tree_drag.elements[slot])) {
      tree_drag = {};
      break;
    }
  // The drag goes on without a target: a release that finds no row under the pointer cancels.
  if (is(tree_drag.elements[TreeDrag::kDropTarget])) {
    tree_drag.elements[TreeDrag::kDropTarget] = nullptr;
    tree_drag.drop_position = 0;
  }
  if (is(live_control_drag.element)) live_control_drag = {};
}

}  // namespace quorvex::detail
