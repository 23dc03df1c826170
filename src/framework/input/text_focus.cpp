#include "framework/input/text_focus.hpp"

#include <algorithm>
#include <chrono>

#include "framework/document/model/blocks.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/styles/restyle.hpp"
#include "framework/input/control_probes.hpp"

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

bool apply_deferred_text_focus(DocumentImpl& doc, LiveControlDrag const& drag, Point point) {
  int32_t const target = drag.deferred_focus_target;
  if (!drag.deferred_focus || !valid_block_index(doc.model.blocks, target)) return false;
  int32_t const old = doc.input.focused_block;
  bool const changed = set_focus(doc, target);
  Block& block = doc.model.blocks[size_t(target)];
  if (old != target && block.accepts_text) {
    // The first click into a field (a combo's number) selects all of it, later ones place the caret.
    set_text_selection(doc, target, block, 0, block.value().size());
    add_dirty_rect(doc, block_visual_rect(doc, target));
    return true;
  }
  return set_text_caret_from_point(doc, target, point, false, 0) || changed;
}

}  // namespace quorvex::detail
