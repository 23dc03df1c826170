// What the application shell asks of the document besides dispatch (src/framework/input): the
// cursor, whether text input is active, and the caret blink, all from the interaction state of
// the record.
#include <chrono>

#include "framework/document/document_impl.hpp"

namespace quorvex {

namespace {

Block const* focused_text_control(detail::DocumentImpl const& doc) {
  int32_t const i = doc.input.focused_block;
  if (i < 0 || size_t(i) >= doc.model.blocks.size()) return nullptr;
  Block const& block = doc.model.blocks[size_t(i)];
  return block.accepts_text && !block.disabled ? &block : nullptr;
}

void dirty_block(detail::DocumentImpl& doc, Block const& block) {
  if (block.rect.w >= 1 && block.rect.h >= 1) doc.frame.dirty_rects.push_back(block.rect);
}

}  // namespace

int32_t Document::hovered_cursor() const { return 0; }

bool Document::text_input_active() const { return focused_text_control(*impl_) != nullptr; }

// The caret blinks in a focused text control without a selection or a composition; it shows
// during even intervals since the blink started, and stays shown otherwise.
bool Document::tick_caret_blink() {
  detail::DocumentImpl& doc = *impl_;
  Block const* block = focused_text_control(doc);
  bool const blinking = block && block->selection_start == block->selection_end && !doc.text.composition.element &&
                        doc.text.caret_blink_interval_ms > 0;
  auto const now = std::chrono::steady_clock::now();
  if (blinking) {
    double const ms = std::chrono::duration<double, std::milli>(now - doc.text.caret_blink_epoch).count();
    bool const visible = uint64_t(ms > 0 ? ms / doc.text.caret_blink_interval_ms : 0) % 2 == 0;
    if (visible == doc.text.caret_visible) return false;
    doc.text.caret_visible = visible;
    dirty_block(doc, *block);
    return true;
  }
  if (doc.text.caret_visible || !block) return false;
  doc.text.caret_visible = true;
  doc.text.caret_blink_epoch = now;
  dirty_block(doc, *block);
  return true;
}

}  // namespace quorvex
