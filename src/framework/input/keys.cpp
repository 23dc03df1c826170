// The wheel, keys, typed text and input-method composition: scrolling by wheel and keys, and
// the keyboard of a focused text control.
//
// A disabled control takes no edit at all; a read-only one may be selected and copied from but
// neither changed nor undone. A password control refuses copy and cut, so its value never
// reaches the clipboard.
#include <cmath>

#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/text_edit/text_editing.hpp"
#include "framework/document/text_edit/text_layout.hpp"
#include "framework/input/control_probes.hpp"
#include "framework/input/dispatch_steps.hpp"
#include "framework/input/text_focus.hpp"

namespace quorvex::detail {

namespace {

// Scroll distance for one unit of wheel_dy, in the units of scroll_y: a wheel_dy of -2 scrolls
// down by 48.
constexpr double kWheelStep = 24.0;
constexpr int32_t kKeyScrollStep = 48;

// The largest scroll_y of a block: content 500 high in a box of 200 gives 300. Content shorter
// than its box gives 0, so the range from 0 to this value is never inverted, which std::clamp in
// wheel requires.
int32_t scroll_extent(DocumentImpl const& doc, int32_t block) {
  Block const& b = doc.model.blocks[size_t(block)];
  return std::max(0, b.content_h - b.rect.h);
}

bool password(Block const& block) { return block.tag == "input" && block.type() == "password"; }

// A control whose value may change: neither disabled nor read-only.
bool editable(DocumentImpl const& doc, int32_t index, Block const& block) {
  return !block.disabled && !text_control_read_only(doc, index, block);
}

// Reached only when no text control has the focus. The block that scrolls is found from the
// hovered block, not from the focus, and the key is not marked consumed.
void scroll_by_key(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  if (command_modifier(event.ctrl, event.super)) return;
  int32_t const block = find_scrollable_y_ancestor(doc, doc.input.hovered_block);
  if (block < 0) return;
  int32_t const max = scroll_extent(doc, block);
  int32_t const offset = doc.model.blocks[size_t(block)].scroll_y;
  int32_t target = offset;
  switch (event.key) {
    // Steps stop at the ends: from offset 30 this gives 0, not -18, and with a maximum of 300
    // ArrowDown from 280 gives 300.
    case Key::ArrowUp: target = std::max(0, offset - kKeyScrollStep); break;
    case Key::ArrowDown: target = std::min(max, offset + kKeyScrollStep); break;
    case Key::Home: target = 0; break;
    case Key::End: target = max; break;
    default: return;
  }
  c.redraw_if(set_block_scroll_y(doc, block, target));
}

// The whole value, wherever the caret or an earlier selection was; the caret ends at the end.
void select_all(DispatchContext& c, int32_t focused, Block& block, size_t length) {
  // Compares the raw ends, so a selection that already runs forward over the whole value costs no
  // repaint.
  if (block.selection_start() == 0 && block.selection_end() == length) return;
  set_text_selection(c.doc, focused, block, 0, length);
  add_dirty_rect(c.doc, block_visual_rect(c.doc, focused));
  c.redraw_if(true);
}

// True when the selection reached the clipboard.
bool copy_selection(DocumentImpl& doc, Block const& block) {
  // The order matters: the clipboard is written only after both checks pass. Key::X relies on the
  // result to decide whether it may delete.
  return has_text_selection(block) && !password(block) && clipboard_set_text(doc, selected_text(block));
}

// The keys of a focused text control: true when the key was consumed.
bool text_control_key(DispatchContext& c, Event const& event, int32_t focused, Block& block) {
  DocumentImpl& doc = c.doc;
  std::string const value = emitted_text_control_value(block);
  // Offsets are bytes into the value; the clamp keeps a caret beyond its end from reaching the
  // boundary searches below.
  size_t const caret = std::min<size_t>(block.caret(), value.size());
  bool const cmd = command_modifier(event.ctrl, event.super);
  bool const can_edit = editable(doc, focused, block);
  if (cmd) {
    switch (event.key) {
      case Key::Z:
        // The shortcut is consumed even when the control cannot be edited; only the edit is
        // skipped. The cases below do the same.
        if (can_edit)
          c.redraw_if(event.shift ? redo_text_edit(doc, focused, block) : undo_text_edit(doc, focused, block));
        return true;
      case Key::Y:
        if (can_edit) c.redraw_if(redo_text_edit(doc, focused, block));
        return true;
      case Key::A:
        // Tests disabled rather than can_edit, so a read-only control can still be selected;
        // copying below follows the same rule.
        if (!block.disabled) select_all(c, focused, block, value.size());
        return true;
      case Key::C:
        if (!block.disabled) copy_selection(doc, block);
        return true;
      case Key::X:
        // A cut the clipboard refused deletes nothing: the text would be gone from everywhere.
        if (can_edit && copy_selection(doc, block)) {
          auto const [start, end] = normalized_selection(block);
          c.redraw_if(delete_text_range(doc, focused, block, start, end, TextEditKind::Cut));
        }
        return true;
      case Key::V:
        if (can_edit) {
          std::string const text = clean_pasted_text(block, clipboard_get_text(doc));
          c.redraw_if(replace_text_selection_or_insert(doc, focused, block, text, TextEditKind::Paste));
        }
        return true;
      // Other command keys go on to the second switch, where the modifier turns character steps
      // into word steps for Backspace, Delete and the left and right arrows.
      default: break;
    }
  }
  switch (event.key) {
    case Key::Backspace:
    case Key::Delete: {
      if (!can_edit) return true;
      bool const back = event.key == Key::Backspace;
      // A selection is deleted as a whole, and the command modifier then makes no difference.
      if (has_text_selection(block)) {
        auto const [start, end] = normalized_selection(block);
        c.redraw_if(delete_text_range(doc, focused, block, start, end, TextEditKind::DeleteSelection));
      } else if (back) {
        // Steps back over a whole character so that no UTF-8 sequence is split: in "aé" with the
        // caret at byte 3, bytes 1 to 3 go.
        size_t const start = cmd ? previous_word_boundary(value, caret) : previous_utf8_boundary(value, caret);
        c.redraw_if(delete_text_range(doc, focused, block, start, caret, TextEditKind::Backspace));
      } else {
        size_t const end = cmd ? next_word_boundary(value, caret) : next_utf8_boundary(value, caret);
        c.redraw_if(delete_text_range(doc, focused, block, caret, end, TextEditKind::ForwardDelete));
      }
      return true;
    }
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::Home:
    case Key::End: {
      if (block.disabled) return true;
      size_t target = 0;
      bool extend = event.shift;
      // Without shift, a selection collapses instead of the caret moving one step: with bytes 1 to
      // 4 of "hello" selected, ArrowLeft goes to 1, ArrowRight to 4, Home to 0 and End to 5.
      if (!event.shift && has_text_selection(block)) {
        auto const [start, end] = normalized_selection(block);
        target = event.key == Key::ArrowLeft ? start : event.key == Key::ArrowRight ? end
                                                   : event.key == Key::Home        ? 0
                                                                                   : value.size();
        extend = false;
      } else if (event.key == Key::ArrowLeft) {
        target = cmd ? previous_word_boundary(value, caret) : previous_utf8_boundary(value, caret);
      } else if (event.key == Key::ArrowRight) {
        target = cmd ? next_word_boundary(value, caret) : next_utf8_boundary(value, caret);
      } else {
        // Home and End mean the whole value, not the current line, in a textarea too.
        target = event.key == Key::Home ? 0 : value.size();
      }
      c.redraw_if(move_text_caret(doc, focused, block, target, extend));
      return true;
    }
    case Key::Enter:
      // Only an editable textarea gets the line break; in any other text control Enter is consumed
      // without effect.
      if (block.tag == "textarea" && can_edit)
        c.redraw_if(replace_text_selection_or_insert(doc, focused, block, "\n", TextEditKind::Typing));
      return true;
    default: break;
  }
  // Command combinations not handled above stay unconsumed.
  if (cmd) return false;
  uint16_t const code = uint16_t(event.key);
  // The test depends on the order of the Key enumerators: a key placed between A and BracketRight
  // is consumed here too.
  return code >= uint16_t(Key::A) && code <= uint16_t(Key::BracketRight);  // the text arrives as TextInput
}

}  // namespace

void wheel(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t hit = hit_test_blocks(doc, event.pos.x, event.pos.y);
  // With no block under the pointer, the wheel acts on the block that was last hovered.
  if (hit < 0) hit = doc.input.hovered_block;
  int32_t const block = find_scrollable_y_ancestor(doc, hit);
  if (block < 0) return;
  double const delta = std::trunc(-double(event.wheel_dy) * kWheelStep);
  // NaN or infinity must stop here, because converting it to int32_t below would be undefined.
  if (!std::isfinite(delta)) return;
  // The sum is clamped as a double, so a huge delta cannot overflow: the result lies between 0 and
  // the extent and fits int32_t.
  double const target = std::clamp(double(doc.model.blocks[size_t(block)].scroll_y) + delta, 0.0,
                                   double(scroll_extent(doc, block)));
  c.redraw_if(set_block_scroll_y(doc, block, int32_t(target)));
}

void key_down(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t const focused = doc.input.focused_block;
  Block* block = nullptr;
  focused_text_control(doc, block);
  // Checked before Escape, so that Escape during a composition neither closes layers nor drops the
  // focus.
  if (block && text_composition_active(doc, focused, *block)) {
    c.result.event_consumed = true;  // keys go to the input method
    return;
  }
  // Consumed whether or not anything was focused. One press both closes the open layers, when the
  // framework controls are on, and clears the focus.
  if (event.key == Key::Escape) {
    c.result.event_consumed = true;
    if (doc.controls.ui_controls_script) c.redraw_if(close_transient_layers(doc, nullptr));
    c.redraw_if(set_focus(doc, -1));
    return;
  }
  if (!block) {
    scroll_by_key(c, event);
    return;
  }
  if (text_control_key(c, event, focused, *block)) c.result.event_consumed = true;
}

void text_input(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t const focused = doc.input.focused_block;
  Block* block = nullptr;
  focused_text_control(doc, block);
  if (!block) return;
  // Set before the checks below, so text that is filtered out or refused by a disabled or
  // read-only control still counts as consumed.
  c.result.event_consumed = true;
  std::string kept;
  // Drops control bytes, so "a\tb" becomes "ab"; a line break comes through Key::Enter instead.
  // The cast to uint8_t keeps the bytes of multi-byte characters, which a signed char would make
  // negative.
  for (char ch : event.text)
    if (uint8_t(ch) >= 0x20 && ch != 0x7f) kept += ch;
  if (kept.empty()) return;
  if (!editable(doc, focused, *block)) return;
  kept = repair_utf8(kept);
  // Must be read before the composition is cleared on the next line, or committed text would be
  // recorded as Typing.
  bool const composing = text_composition_active(doc, focused, *block);
  c.redraw_if(clear_text_composition(doc));
  c.redraw_if(replace_text_selection_or_insert(doc, focused, *block, kept,
                                               composing ? TextEditKind::Composition : TextEditKind::Typing));
}

void composition(DispatchContext& c, Event const& event) {
  DocumentImpl& doc = c.doc;
  int32_t const focused = doc.input.focused_block;
  Block* block = nullptr;
  focused_text_control(doc, block);
  if (!block) return;
  c.result.event_consumed = true;
  if (!editable(doc, focused, *block)) return;
  int64_t const n = int64_t(event.text.size());
  // A negative offset or one past the end becomes the end of the text: for 6 bytes, -1 and 9 both
  // give 6, while 4 stays 4.
  auto clamp = [n](int32_t v) { return size_t(v < 0 || v > n ? n : v); };
  c.redraw_if(update_text_composition(doc, focused, *block, event.text, clamp(event.composition_cursor),
                                      clamp(event.composition_clause_begin), clamp(event.composition_clause_end)));
}

}  // namespace quorvex::detail
