/*
 * Carries the input records across loads, element removal and block rebuilds. Block indices are
 * exchanged for elements before a rebuild and looked up again after it, so the two functions at
 * the end work as a pair around it.
 */
#include "framework/document/dispatch_state.hpp"

#include "framework/document/blocks.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

void DispatchState::reset_for_load() {
  pointer_pos = {};
  scrollbar_drag = {};
  text_drag_block = -1;
  text_drag_anchor = 0;
  last_click = {};
  menu_toggled_on_press = false;
  pressed_button = nullptr;
}

void DispatchState::forget_element(dom::Element const* element) {
  // Only this record holds an element pointer; the others hold block indices, which the restore
  // after a rebuild settles.
  if (element && pressed_button == element) pressed_button = nullptr;
}

DispatchBlockElements dispatch_block_elements(DocumentImpl const& doc) {
  DispatchState const& s = doc.dispatch;
  return {element_for_block(doc, s.scrollbar_drag.block), element_for_block(doc, s.text_drag_block),
          s.last_click.valid ? element_for_block(doc, s.last_click.block) : nullptr};
}

void restore_dispatch_blocks(DocumentImpl& doc, DispatchBlockElements const& kept) {
  DispatchState& s = doc.dispatch;
  if (s.scrollbar_drag.block >= 0) {
    s.scrollbar_drag.block = block_index_for_exact_element(doc, kept.scrollbar);
    // The whole record is reset, so no grab offset stays behind without its block.
    if (s.scrollbar_drag.block < 0) s.scrollbar_drag = {};
  }
  // A lookup that finds nothing gives -1, which is already this drag's idle state; the anchor may
  // keep its old value.
  if (s.text_drag_block >= 0) s.text_drag_block = block_index_for_exact_element(doc, kept.text_drag);
  if (s.last_click.valid) {
    s.last_click.block = block_index_for_exact_element(doc, kept.last_click);
    if (s.last_click.block < 0) s.last_click = {};
  }
}

}  // namespace quorvex::detail
