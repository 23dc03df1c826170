#include "framework/input/text_focus.hpp"

#include <algorithm>
#include <chrono>

#include "framework/document/model/blocks.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

namespace {

void set_focus_bit(DocumentImpl& doc, int32_t block, bool on) {
  if (!valid_block_index(doc.model.blocks, block)) return;
  Rect const before = subtree_visual_rect(doc, block);
  uint8_t& bits = doc.styles.style_store.state_bits(doc.model.blocks[size_t(block)].element);
  bits = on ? uint8_t(bits | kStateFocus) : uint8_t(bits & ~kStateFocus);
  bool const layout = restyle_subtree(doc, block);
  mark_live_mutation_dirty(doc, block, before, layout);
}

}  // namespace

bool set_focus(DocumentImpl& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) block = -1;
  if (block == doc.input.focused_block) return false;
  clear_text_composition(doc);
  clear_text_edit_history(doc);
  int32_t const old = doc.input.focused_block;
  doc.input.focused_block = block;
  reset_caret_blink(doc, block);
  set_focus_bit(doc, old, false);
  set_focus_bit(doc, block, true);
  return true;
}

}  // namespace quorvex::detail
