// Text editing's part of the record: what a load and a removed node take from it.
#include "framework/document/text_edit/text_edit_state.hpp"

namespace quorvex::detail {

namespace {
template <class Map>
void erase_node(Map& map, dom::Node const* node) {
  if (!map.empty()) map.erase(node);
}
}  // namespace

void TextEditState::reset_for_load() {
  text_values.clear();
  text_selections.clear();
  text_carets.clear();
  text_layouts.clear();
  text_layout_keys.clear();
  text_layout_previous_keys.clear();
  text_history = {};
  composition = {};
  text_scroll_offsets.clear();
}

void TextEditState::forget_node(dom::Node const* node) {
  erase_node(text_values, node);
  erase_node(text_selections, node);
  erase_node(text_carets, node);
  erase_node(text_scroll_offsets, node);
  erase_node(user_textarea_sizes, node);
  erase_node(text_layout_keys, node);
  erase_node(text_layout_previous_keys, node);
  dom::Element const* e = node->as_element();
  if (e && composition.element == e) composition = {};
  // The history holds whole values of its owner: they go with it, and a new element at the
  // same address never inherits them.
  if (e && text_history.owner == e) text_history = {};
}

}  // namespace quorvex::detail
