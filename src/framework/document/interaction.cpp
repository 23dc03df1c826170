// What the application shell asks of the document besides dispatch (src/framework/input): the
// cursor, whether text input is active, and the caret blink, all from the interaction state of
// the record.
#include <cmath>

#include "framework/core/framework_names.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/live_controls.hpp"
#include "framework/document/docking/dock_gestures.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/text_edit/text_editing.hpp"
#include "framework/document/text_edit/text_layout.hpp"

namespace quorvex {

namespace {

Block const* enabled_text_control(detail::DocumentImpl const& doc) {
  int32_t const i = doc.input.focused_block;
  if (i < 0 || size_t(i) >= doc.model.blocks.size()) return nullptr;
  Block const& block = doc.model.blocks[size_t(i)];
  return block.accepts_text && !block.disabled ? &block : nullptr;
}

// The cursor codes the shell maps to the window system's cursors.
constexpr int32_t kCursorDefault = 0, kCursorPointer = 1, kCursorText = 2, kCursorMove = 4, kCursorEastWest = 6,
                  kCursorNorthSouth = 7;

bool is_inside(detail::DocumentImpl const& doc, int32_t block, int32_t root) {
  for (int32_t i = block; detail::valid_block_index(doc.model.blocks, i); i = doc.model.blocks[size_t(i)].parent) {
    if (i == root) return true;
    if (doc.model.blocks[size_t(i)].parent >= i) break;
  }
  return false;
}

// A number field or combo: text while the combo has focus, sideways drag while it shows a fill,
// else a pointer.
int32_t combo_cursor(detail::DocumentImpl const& doc, int32_t field) {
  BlockList const& blocks = doc.model.blocks;
  int32_t root = field;
  for (int32_t i = field; detail::valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    if (detail::block_has_class(doc, blocks[size_t(i)], names::kCombo)) {
      root = i;
      break;
    }
    if (blocks[size_t(i)].parent >= i) break;
  }
  if (doc.input.focused_block >= 0 && is_inside(doc, doc.input.focused_block, root)) return kCursorText;
  // Blocks inside the root follow it in the pre-order list.
  for (size_t i = size_t(root); i < blocks.size(); ++i) {
    if (int32_t(i) != root && !is_inside(doc, int32_t(i), root)) break;
    if (!detail::block_has_class(doc, blocks[i], "plx-combo__fill")) continue;
    if (doc.styles.style_store.computed(blocks[i].element).display != detail::ComputedStyle::Display::None)
      return kCursorEastWest;
  }
  return kCursorPointer;
}

// The block contains `hovered` (its chain of containing blocks reaches it): a fixed box written
// inside a scroller but not contained by it paints over the scroller's bar.
bool contains_block(detail::DocumentImpl const& doc, int32_t block, int32_t hovered) {
  int32_t i = hovered;
  while (i > block) i = detail::containing_block_in(doc.model.blocks, doc.styles.style_store, i);
  return i == block;
}

// The cursor a block's own control shows at the pointer (a number field or combo, a text area's
// grip, a scrollbar over what it contains), or -1 when it shows none there.
int32_t control_cursor(detail::DocumentImpl const& doc, int32_t block, int32_t hovered, Point p) {
  if (detail::live_control_kind_for_block(doc, doc.model.blocks[size_t(block)]) == detail::LiveControlKind::Number)
    return combo_cursor(doc, block);
  bool horizontal = false, vertical = false;
  if (detail::point_in_textarea_resize_grip(doc, block, p, horizontal, vertical))
    return horizontal == vertical ? kCursorMove : horizontal ? kCursorEastWest : kCursorNorthSouth;
  // Over a scrollbar, and a little left of it, the default arrow: the bar is grabbed there.
  ScrollbarGeometry bar;
  if (detail::vertical_scrollbar_geometry(doc, block, bar) && contains_block(doc, block, hovered)) {
    Rect const box = detail::block_border_visual_rect(doc, block);
    if (p.x >= int64_t(bar.track.x) - 2 && p.x < detail::rect_right(box) && p.y >= box.y &&
        p.y < detail::rect_bottom(box))
      return kCursorDefault;
  }
  return -1;
}

}  // namespace

int32_t Document::hovered_cursor() const {
  detail::DocumentImpl const& doc = *impl_;
  detail::LiveControlDrag const& drag = doc.controls.live_control_drag;
  if (detail::LiveControlKind(drag.kind) == detail::LiveControlKind::Number && drag.moved) return kCursorEastWest;
  BlockList const& blocks = doc.model.blocks;
  int32_t const hovered = doc.input.hovered_block;
  if (!detail::valid_block_index(blocks, hovered)) return kCursorDefault;
  Point const p = doc.input.pointer_pos;
  for (int32_t i = hovered; detail::valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    if (int32_t const cursor = control_cursor(doc, i, hovered, p); cursor >= 0) return cursor;
    // The resize area of a floating panel (its zones, corner squares and edge bands), asked from
    // the hovered block as a press asks it and before any ancestor's scrollbar or field: the
    // cursor shown is the gesture a press there starts. Asked from an ancestor it would also
    // answer over a title or tab at the edge, where a press moves the panel or picks the tab.
    detail::FloatResize zone;
    if (i == hovered && detail::find_float_resize_at(doc, hovered, p, zone))
      return detail::cursor_for_float_resize_dir(zone.dir);
    if (blocks[size_t(i)].parent >= i) break;
  }
  for (int32_t i = hovered; detail::valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    auto const cursor = doc.styles.style_store.computed(blocks[size_t(i)].element).cursor;
    if (cursor != detail::ComputedStyle::Cursor::Default) return int32_t(cursor);
    if (blocks[size_t(i)].parent >= i) break;
  }
  return kCursorDefault;
}

bool Document::text_input_active() const { return enabled_text_control(*impl_) != nullptr; }

bool Document::tick_caret_blink() { return detail::tick_caret_blink(*impl_); }

void Document::set_caret_blink_interval(double ms) {
  impl_->text.caret_blink_interval_ms = std::isfinite(ms) && ms > 0 ? ms : 0.0;
  detail::reset_caret_blink(*impl_, impl_->input.focused_block);
}

double Document::caret_blink_interval() const { return impl_->text.caret_blink_interval_ms; }

// text_caret_rect answers an empty rectangle unless the focused block is a text control.
Rect Document::caret_rect() const { return detail::text_caret_rect(*impl_, impl_->input.focused_block, nullptr); }

Rect Document::caret_rect(Painter& painter) const {
  return detail::text_caret_rect(*impl_, impl_->input.focused_block, &painter);
}

}  // namespace quorvex
