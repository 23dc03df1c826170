// Input dispatch's part of the record: what a load resets, what a removed element drops, and
// the blocks found again after a rebuild.
#include "framework/document/input/input_state.hpp"

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

void InputState::reset_for_load() {
  hover_chain.clear();
  active_chain.clear();
  hovered_block = active_block = focused_block = -1;
  pointer_pos = {};
  scrollbar_drag = {};
  text_drag_block = -1;
  text_drag_anchor = 0;
  last_click = {};
  menu_toggled_on_press = false;
  pressed_button = nullptr;
}

void InputState::forget_node(dom::Node const* node) {
  if (node && pressed_button == node) pressed_button = nullptr;
}

InputBlockElements input_block_elements(DocumentImpl const& doc) {
  InputState const& s = doc.input;
  return {element_for_block(doc, s.scrollbar_drag.block), element_for_block(doc, s.text_drag_block),
          s.last_click.valid ? element_for_block(doc, s.last_click.block) : nullptr};
}

void restore_input_blocks(DocumentImpl& doc, InputBlockElements const& kept) {
  InputState& s = doc.input;
  if (s.scrollbar_drag.block >= 0) {
    s.scrollbar_drag.block = block_index_for_exact_element(doc, kept.scrollbar);
    if (s.scrollbar_drag.block < 0) s.scrollbar_drag = {};
  }
  if (s.text_drag_block >= 0) s.text_drag_block = block_index_for_exact_element(doc, kept.text_drag);
  if (s.last_click.valid) {
    s.last_click.block = block_index_for_exact_element(doc, kept.last_click);
    if (s.last_click.block < 0) s.last_click = {};
  }
}

}  // namespace quorvex::detail
