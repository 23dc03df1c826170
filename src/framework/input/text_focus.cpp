#include "framework/input/text_focus.hpp"

#include <algorithm>
#include <chrono>

#include "framework/document/model/blocks.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/styles/restyle.hpp"
#include "framework/input/control_probes.hpp"

namespace quorvex::detail {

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
