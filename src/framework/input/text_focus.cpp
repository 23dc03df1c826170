#include "framework/input/text_focus.hpp"

#include <algorithm>
#include <chrono>

#include "framework/document/model/blocks.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

namespace {

bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t next_boundary(std::string_view text, size_t pos) {
  if (pos >= text.size()) return text.size();
  ++pos;
  while (pos < text.size() && is_continuation(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

size_t previous_boundary(std::string_view text, size_t pos) {
  if (pos == 0) return 0;
  pos = std::min(pos, text.size()) - 1;
  while (pos > 0 && is_continuation(static_cast<unsigned char>(text[pos]))) --pos;
  return pos;
}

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
  doc.text.composition = {};
  doc.text.text_history = {};
  int32_t const old = doc.input.focused_block;
  doc.input.focused_block = block;
  doc.text.caret_blink_epoch = std::chrono::steady_clock::now();
  doc.text.caret_visible = true;
  set_focus_bit(doc, old, false);
  set_focus_bit(doc, block, true);
  return true;
}

std::pair<size_t, size_t> word_bounds_at(std::string_view text, size_t pos) {
  size_t const length = text.size();
  size_t start = 0, end = 0;
  if (pos < length) {
    start = end = pos;
  } else {
    if (length == 0) return {0, 0};
    end = length;
    start = previous_boundary(text, length);
  }
  while (start > 0) {
    size_t const before = previous_boundary(text, start);
    if (!is_word_byte(static_cast<unsigned char>(text[before]))) break;
    start = before;
  }
  while (end < length && is_word_byte(static_cast<unsigned char>(text[end]))) end = next_boundary(text, end);
  if (start == end) return {pos, next_boundary(text, pos)};
  return {start, end};
}

void set_text_selection(DocumentImpl& doc, int32_t index, Block& block, size_t anchor, size_t focus) {
  size_t const length = block.value.size();
  anchor = std::min(anchor, length);
  focus = std::min(focus, length);
  block.selection_start = anchor;
  block.selection_end = focus;
  block.caret = focus;
  doc.text.text_history.coalescing = false;
  doc.text.caret_blink_epoch = std::chrono::steady_clock::now();
  doc.text.caret_visible = true;
  if (dom::Element* element = element_for_block(doc, index)) {
    doc.text.text_carets[element] = focus;
    doc.text.text_selections[element] = {anchor, focus};
  }
}

bool set_text_caret_from_point(DocumentImpl&, int32_t, Point, bool, size_t) { return false; }

}  // namespace quorvex::detail
