// What the application shell asks of the document besides dispatch (src/framework/input): the
// cursor, whether text input is active, and the caret blink, all from the interaction state of
// the record.
#include <cmath>

#include "framework/document/document_impl.hpp"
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

}  // namespace

int32_t Document::hovered_cursor() const { return 0; }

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
