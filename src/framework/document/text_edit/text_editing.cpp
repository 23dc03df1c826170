// Editing the text of text controls.
#include "framework/document/text_edit/text_editing.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/colorfield.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/text_edit/text_layout.hpp"

namespace quorvex::detail {

namespace {

// Changes the value, caret and selection of text controls, and keeps the undo history, the
// input-method composition and the caret blink in step with them. An edit builds the new value in
// a copy, records the old state, writes the new one to the block and the document's node-keyed
// maps, then marks the area dirty and reports the change. Undo and redo move snapshots between two
// stacks and write through the same function. A composition is laid over the value for display and
// does not change it until it is committed as an edit. Offsets are byte positions in UTF-8 text.
constexpr size_t kSnapshotOverhead = 56;
// Limits for each of the two stacks, whichever is reached first. A value of 456 bytes costs 512
// with the overhead, so 128 steps fill the budget exactly; longer values lose steps to the budget,
// shorter ones to the step count.
constexpr size_t kHistoryBudget = 65536;
constexpr size_t kHistorySteps = 128;

bool is_continuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// Word bytes of the caret moves: every non-ASCII byte belongs to a word.
bool is_move_word_byte(char c) {
  uint8_t const b = uint8_t(c);
  return b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
}
// Word bytes of the double-click selection: ASCII only.
bool is_click_word_byte(char c) { return uint8_t(c) < 0x80 && is_move_word_byte(c); }

void dirty_control(DocumentImpl& doc, int32_t index) {
  if (valid_block_index(doc.model.blocks, index)) add_dirty_rect(doc, block_visual_rect(doc, index));
}

// The text shown can differ from the value passed in, so the value itself has to be stored
// separately by the caller.
void set_displayed_text(Block& block, std::string_view value) {
  block.text = text_control_display_value(block, value);
  block.showing_placeholder = false;
  apply_placeholder(block);
}

// The selection ends are stored as anchor and focus, not sorted, so that undo also restores the
// direction of the selection.
TextEditSnapshot snapshot_of(Block const& block) {
  return {emitted_text_control_value(block), block.caret(), block.selection_start(), block.selection_end()};
}

size_t snapshot_cost(TextEditSnapshot const& s) { return s.value.size() + kSnapshotOverhead; }

// The value, caret and selection after an edit, reported and remembered by the history.
void finish_edit(DocumentImpl& doc, int32_t index, Block& block, Rect before) {
  doc.text.text_history.owner_value = emitted_text_control_value(block);
  reset_caret_blink(doc, index);
  mark_live_mutation_dirty(doc, index, before, true);
  notify_text_control_change(doc, index, block);
}

void report(char const* what, std::exception const* e) {
  if (e)
    std::fprintf(stderr, "Quorvex clipboard %s failed: %s\n", what, e->what());
  else
    std::fprintf(stderr, "Quorvex clipboard %s failed\n", what);
}

}  // namespace

// ---- UTF-8 and words ----

size_t snap_utf8_boundary(std::string_view text, size_t pos) {
  // Moves a position inside a character back to its first byte: in the two bytes C3 A9, position 1
  // becomes 0. Positions past the end become the length.
  if (pos >= text.size()) return text.size();
  while (pos > 0 && is_continuation(text[pos])) --pos;
  return pos;
}

size_t previous_utf8_boundary(std::string_view text, size_t pos) {
  size_t p = std::min(pos, text.size());
  // Covers an empty text as well, where the decrement below would wrap around.
  if (p <= 1) return 0;
  --p;
  while (p > 0 && is_continuation(text[p])) --p;
  return p;
}

size_t next_utf8_boundary(std::string_view text, size_t pos) {
  if (pos >= text.size()) return text.size();
  ++pos;
  while (pos < text.size() && is_continuation(text[pos])) ++pos;
  return pos;
}

// Walks back over the non-word characters, then over the word before them, and stops at its start.
// In "foo bar  " position 9 first goes to 7, then to 4. A text with no word before the position
// gives 0.
size_t previous_word_boundary(std::string_view text, size_t pos) {
  size_t p = std::min(pos, text.size());
  if (p == 0) return 0;
  while (true) {
    size_t const b = previous_utf8_boundary(text, p);
    if (is_move_word_byte(text[b])) break;
    p = b;
    if (p == 0) return 0;
  }
  while (p > 0) {
    size_t const b = previous_utf8_boundary(text, p);
    if (!is_move_word_byte(text[b])) break;
    p = b;
  }
  return p;
}

// Runs in the opposite order to the backward move: first the rest of the current word, then what
// separates it from the next. It therefore stops at the start of a word, not at an end: in "foo,
// bar" 0 goes to 3 and then to 5.
size_t next_word_boundary(std::string_view text, size_t pos) {
  size_t p = std::min(pos, text.size());
  while (p < text.size() && is_move_word_byte(text[p])) p = next_utf8_boundary(text, p);
  while (p < text.size() && !is_move_word_byte(text[p])) p = next_utf8_boundary(text, p);
  return p;
}

// Grows the range to both sides while the neighbours are ASCII word bytes. In "foo bar" position 5
// gives {4, 7}, and the space at 3 gives {0, 3} because the word before it touches the position.
std::pair<size_t, size_t> word_bounds_at(std::string_view text, size_t pos) {
  size_t const length = text.size();
  size_t start = 0, end = 0;
  if (pos < length) {
    start = end = pos;
  } else {
    if (length == 0) return {0, 0};
    end = length;
    // There is no character at the end of the text, so the search starts from the last one.
    start = previous_utf8_boundary(text, length);
  }
  while (start > 0) {
    size_t const before = previous_utf8_boundary(text, start);
    if (!is_click_word_byte(text[before])) break;
    start = before;
  }
  while (end < length && is_click_word_byte(text[end])) end = next_utf8_boundary(text, end);
  // No word on either side: the single character at the position is selected, such as one
  // punctuation mark or one non-ASCII letter.
  if (start == end) return {pos, next_utf8_boundary(text, pos)};
  return {start, end};
}

// Reads the payload bits of the lead byte, then six from each trailing byte: E2 82 AC goes through
// 0x02 and 0x82 to 0x20AC. It gives 0 at the end of the text and for a byte that cannot lead.
// Trailing bytes are not checked, so text from outside needs repair_utf8 first if the result must
// be a valid character.
uint32_t decode_utf8_at(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  uint8_t const lead = uint8_t(text[pos]);
  if (lead < 0x80) return lead;
  size_t extra = 0;
  uint32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i <= extra; ++i) {
    if (pos + i >= text.size()) break;  // missing trailing bytes contribute nothing
    cp = (cp << 6) | (uint8_t(text[pos + i]) & 0x3F);
  }
  return cp;
}

// Copies well-formed sequences and puts U+FFFD in place of each byte that does not start one.
// After a bad byte the scan moves on by one byte only, so a valid character right behind it
// survives; a text ending in the cut-off pair E2 82 yields two replacement characters.
std::string repair_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t const b = uint8_t(text[i]);
    size_t n = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
      min = 0x10000;
    }
    // The last byte of the sequence sits at i + n, so that index must exist before the loop reads
    // it. Stray continuation bytes and the leads C0, C1 and F5 upwards still have n at 0 and fail
    // here.
    bool ok = n > 0 && i + n < text.size();
    uint32_t cp = n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; ok && k <= n; ++k) {
      if (!is_continuation(text[i + k])) ok = false;
      else cp = (cp << 6) | (uint8_t(text[i + k]) & 0x3F);
    }
    // Well-formed bits can still be no character: E0 80 80 decodes to 0, below the minimum for
    // three bytes, and ED A0 80 decodes to the surrogate D800.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(text.substr(i, n + 1));
      i += n + 1;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// ---- the control ----

bool command_modifier(bool ctrl, bool super) { return ctrl || super; }

std::string emitted_text_control_value(Block const& block) {
  return block.showing_placeholder ? std::string() : block.value();
}

// Sorts anchor and focus and clamps both to the value, so a selection dragged backwards from 7 to
// 2 gives {2, 7}.
std::pair<size_t, size_t> normalized_selection(Block const& block) {
  size_t const n = block.value().size();
  size_t const a = std::min<size_t>(block.selection_start(), n), f = std::min<size_t>(block.selection_end(), n);
  return {std::min(a, f), std::max(a, f)};
}

bool has_text_selection(Block const& block) {
  auto const [start, end] = normalized_selection(block);
  return start != end;
}

std::string selected_text(Block const& block) {
  auto const [start, end] = normalized_selection(block);
  if (start == end) return {};
  std::string const value = emitted_text_control_value(block);
  // The range was clamped to the block's value, but the emitted value is empty while a placeholder
  // shows; substr would throw for a start past its end.
  if (start >= value.size()) return {};
  return value.substr(start, std::min(end, value.size()) - start);
}

// Controls with other tags count as editable here even when they carry the attribute.
bool text_control_read_only(DocumentImpl const& doc, int32_t index, Block const& block) {
  if (block.tag != "input" && block.tag != "textarea") return false;
  return has_attr(element_for_block(doc, index), "readonly");
}

// ---- the text state ----

void set_text_selection(DocumentImpl& doc, int32_t index, Block& block, size_t anchor, size_t focus) {
  // The ends keep their roles: selection_start is the anchor and may lie behind selection_end, the
  // focus, where the caret sits. Code that needs an ordered range goes through
  // normalized_selection.
  size_t const length = block.value().size();
  anchor = std::min(anchor, length);
  focus = std::min(focus, length);
  block.edit_control().selection_start = anchor;
  block.edit_control().selection_end = focus;
  block.edit_control().caret = focus;
  // A caret move ends the current run, so typing after it becomes an undo step of its own.
  break_text_edit_coalescing(doc);
  reset_caret_blink(doc, index);
  if (dom::Element* element = element_for_block(doc, index)) {
    doc.text.text_carets[element] = focus;
    doc.text.text_selections[element] = {anchor, focus};
  }
}

// Writes a new value with a collapsed selection to the block and, when it has an element, to the
// maps. It records no undo step and reports nothing; callers do both around it. The caret is
// clamped to the value but not moved to a character boundary.
void set_live_text_state(DocumentImpl& doc, int32_t index, Block& block, std::string value, size_t caret) {
  dom::Element const* element = element_for_block(doc, index);
  // The composed text was spliced from the old value, so it would be wrong once the value changes.
  if (element && doc.text.composition.element == element) doc.text.composition = {};
  BlockControl& control = block.edit_control();
  control.value = std::move(value);
  block.showing_placeholder = false;
  control.caret = control.selection_start = control.selection_end = std::min(caret, control.value.size());
  set_displayed_text(block, block.value());
  if (!element) return;
  // The last layout was made for the old text, and its caret stops are offsets into that text.
  forget_text_layout_link(doc, element);
  doc.text.text_values[element] = block.value();
  doc.text.text_carets[element] = block.caret();
  doc.text.text_selections[element] = {block.caret(), block.caret()};
}

bool move_text_caret(DocumentImpl& doc, int32_t index, Block& block, size_t offset, bool extend) {
  size_t const target = std::min(offset, block.value().size());
  size_t anchor = target;
  // Extending keeps the fixed end: with a selection from 2 to 5, a move to 7 gives 2 to 7. Without
  // a selection the old caret becomes the anchor.
  if (extend) anchor = has_text_selection(block) ? size_t(block.selection_start()) : size_t(block.caret());
  // Returning early also leaves the undo run unbroken when a key press moves nothing.
  if (block.caret() == target && block.selection_start() == anchor && block.selection_end() == target) return false;
  set_text_selection(doc, index, block, anchor, target);
  dirty_control(doc, index);
  return true;
}

// ---- edits ----

bool delete_text_range(DocumentImpl& doc, int32_t index, Block& block, size_t from, size_t to, TextEditKind kind) {
  std::string after = emitted_text_control_value(block);
  size_t const n = after.size();
  size_t const a = std::min(from, n), b = std::min(to, n);
  size_t const start = std::min(a, b), end = std::max(a, b);
  if (start == end && start == block.caret()) return false;
  // Recorded before the value is written, because the snapshot is read from the block.
  record_text_edit(doc, index, block, kind);
  Rect const before = subtree_visual_rect(doc, index);
  after.erase(start, end - start);
  set_live_text_state(doc, index, block, std::move(after), start);
  finish_edit(doc, index, block, before);
  return true;
}

// Replaces the selection or inserts at the caret, and leaves the caret behind the new text: with
// bytes 1 to 3 of "hello" selected, "XY" gives "hXYlo" and caret 3. Empty text is refused, so it
// does not delete a selection; that is the job of delete_text_range.
bool replace_text_selection_or_insert(DocumentImpl& doc, int32_t index, Block& block, std::string_view text,
                                      TextEditKind kind) {
  if (text.empty()) return false;
  Rect const before = subtree_visual_rect(doc, index);
  std::string after = emitted_text_control_value(block);
  size_t caret = 0;
  if (has_text_selection(block)) {
    auto const [start, end] = normalized_selection(block);
    size_t const s = std::min(start, after.size()), e = std::min(end, after.size());
    after.replace(s, e - s, text);
    caret = s + text.size();
  } else {
    size_t const pos = std::min<size_t>(block.caret(), after.size());
    after.insert(pos, text);
    caret = pos + text.size();
  }
  record_text_edit(doc, index, block, kind);
  set_live_text_state(doc, index, block, std::move(after), caret);
  finish_edit(doc, index, block, before);
  return true;
}

// The text inputs inside a colour field do not report a change of their own: their value is passed
// to the field, which is synchronised from it. Other controls emit a widget change with the
// emitted value.
void notify_text_control_change(DocumentImpl& doc, int32_t index, Block const& block) {
  dom::Element* element = element_for_block(doc, index);
  if (!element) return;
  std::string const value = emitted_text_control_value(block);
  std::string_view const classes = element->get_attribute("class");
  if (class_tokens_contain(classes, "plx-colorfield__hex") ||
      class_tokens_contain(classes, "plx-colorfield__picker-input")) {
    if (dom::Element* field = nearest_ancestor_with_class(element, "plx-colorfield"))
      sync_plx_colorfield(doc, field, std::string_view(value), true, false);
    return;
  }
  emit_widget_change(doc, element, value, false);
}

// Repairs the encoding first, then drops control characters, tabs included. Line breaks stay only
// in a textarea, where CR LF and a lone CR both end up as one line feed; in a single-line control
// "a\r\nb" becomes "ab", with no space in between.
std::string clean_pasted_text(Block const& block, std::string_view text) {
  bool const multi_line = block.tag == "textarea";
  std::string const valid = repair_utf8(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) {
    char const c = valid[i];
    if (c == '\r' || c == '\n') {
      if (!multi_line) continue;
      if (c == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n') continue;  // CR LF: one line feed
      out += '\n';
    } else if (uint8_t(c) >= 0x20 && c != 0x7f) {
      out += c;
    }
  }
  return out;
}

// ---- clipboard ----

std::string clipboard_get_text(DocumentImpl& doc) {
  // The document's own copy is the fallback both without a getter and when the getter throws. An
  // empty result from the getter is returned as it is.
  if (doc.input.clipboard_get) {
    try {
      return doc.input.clipboard_get();
    } catch (std::exception const& e) {
      report("get", &e);
    } catch (...) {
      report("get", nullptr);
    }
  }
  return doc.input.clipboard_text;
}

bool clipboard_set_text(DocumentImpl& doc, std::string_view text) {
  // Stored before the platform call, so that the fallback of clipboard_get_text has the text even
  // if that call fails.
  doc.input.clipboard_text = std::string(text);
  if (!doc.input.clipboard_set) return true;
  try {
    doc.input.clipboard_set(text);
    return true;
  } catch (std::exception const& e) {
    report("set", &e);
  } catch (...) {
    report("set", nullptr);
  }
  return false;
}

// ---- undo ----

void push_text_edit_snapshot(std::vector<TextEditSnapshot>& stack, size_t& cost, TextEditSnapshot&& snapshot) {
  // `cost` must be the running total of this same stack, since the evictions below subtract from
  // it. With values of 1000 bytes each step costs 1056: 62 steps make 65472 and fit, and the 63rd
  // pushes out the oldest.
  cost += snapshot_cost(snapshot);
  stack.push_back(std::move(snapshot));
  // The oldest steps make room; the newest is kept whatever its size, so that the last edit of
  // a long value can always be undone.
  size_t drop = 0;
  while (stack.size() - drop > kHistorySteps || (cost > kHistoryBudget && stack.size() - drop > 1))
    cost -= snapshot_cost(stack[drop++]);
  stack.erase(stack.begin(), stack.begin() + std::ptrdiff_t(drop));
}

void clear_text_edit_history(DocumentImpl& doc) { doc.text.text_history = {}; }

void break_text_edit_coalescing(DocumentImpl& doc) { doc.text.text_history.last_kind = TextEditKind::None; }

// Binds the history to this control before it is used. A different element, or a value that is not
// the one left by the last recorded edit, means the stored steps no longer lead to the present
// text, so they are all dropped.
void sync_text_edit_owner(DocumentImpl& doc, int32_t index, Block const& block) {
  TextEditHistory& h = doc.text.text_history;
  dom::Element const* element = element_for_block(doc, index);
  std::string current = emitted_text_control_value(block);
  if (element != h.owner || (element && current != h.owner_value)) {
    clear_text_edit_history(doc);
    h.owner = element;
  }
  h.owner_value = std::move(current);
}

// Must run while the block still holds the old state. Typing "abc" stores one snapshot, taken
// before the "a", so one undo removes all three letters. A change of kind, a selection or a caret
// move starts a new step; cuts, pastes and selection deletes each get one.
void record_text_edit(DocumentImpl& doc, int32_t index, Block const& block, TextEditKind kind) {
  sync_text_edit_owner(doc, index, block);
  TextEditHistory& h = doc.text.text_history;
  bool const runs = kind == TextEditKind::Typing || kind == TextEditKind::Backspace ||
                    kind == TextEditKind::ForwardDelete || kind == TextEditKind::Composition;
  if (!(runs && kind == h.last_kind && !has_text_selection(block)))
    push_text_edit_snapshot(h.undo, h.undo_cost, snapshot_of(block));
  // After a new edit the redo steps would restore text from a branch that was left.
  h.redo.clear();
  h.redo_cost = 0;
  h.last_kind = kind;
}

bool undo_text_edit(DocumentImpl& doc, int32_t index, Block& block) {
  sync_text_edit_owner(doc, index, block);
  TextEditHistory& h = doc.text.text_history;
  if (h.undo.empty()) return false;
  // The present state goes on the other stack before it is overwritten; this is what redo will
  // return to.
  push_text_edit_snapshot(h.redo, h.redo_cost, snapshot_of(block));
  TextEditSnapshot snapshot = std::move(h.undo.back());
  h.undo.pop_back();
  // The total is unsigned, so the subtraction is bounded to keep it from wrapping around.
  h.undo_cost -= std::min(h.undo_cost, snapshot_cost(snapshot));
  return apply_text_edit_snapshot(doc, index, block, snapshot);
}

bool redo_text_edit(DocumentImpl& doc, int32_t index, Block& block) {
  sync_text_edit_owner(doc, index, block);
  TextEditHistory& h = doc.text.text_history;
  if (h.redo.empty()) return false;
  push_text_edit_snapshot(h.undo, h.undo_cost, snapshot_of(block));
  TextEditSnapshot snapshot = std::move(h.redo.back());
  h.redo.pop_back();
  h.redo_cost -= std::min(h.redo_cost, snapshot_cost(snapshot));
  return apply_text_edit_snapshot(doc, index, block, snapshot);
}

bool apply_text_edit_snapshot(DocumentImpl& doc, int32_t index, Block& block, TextEditSnapshot const& snapshot) {
  Rect const before = subtree_visual_rect(doc, index);
  set_live_text_state(doc, index, block, snapshot.value, snapshot.caret);
  // Writing the value has collapsed the selection, so the stored one is put back afterwards. The
  // caret ends up at the focus.
  set_text_selection(doc, index, block, snapshot.anchor, snapshot.focus);
  mark_live_mutation_dirty(doc, index, before, true);
  notify_text_control_change(doc, index, block);
  // Without this the next undo or redo would see an unknown value and clear both stacks.
  doc.text.text_history.owner_value = emitted_text_control_value(block);
  doc.text.text_history.last_kind = TextEditKind::None;
  return true;
}

// ---- composition ----

bool text_composition_active(DocumentImpl const& doc, int32_t index, Block const& block) {
  CompositionState const& c = doc.text.composition;
  if (!c.element || c.preedit.empty() || !block.accepts_text) return false;
  return element_for_block(doc, index) == c.element;
}

std::string const& composed_text_value(DocumentImpl const& doc, int32_t index, Block const& block) {
  return text_composition_active(doc, index, block) ? doc.text.composition.composed : block.value();
}

size_t composed_caret_offset(DocumentImpl const& doc, int32_t index, Block const& block) {
  size_t const c = std::min<size_t>(block.caret(), block.value().size());
  // The pre-edit text sits at the caret, so its cursor counts from there: value "ab", caret 1,
  // pre-edit "xyz" and cursor 2 give 3 in "axyzb". The display range of the same composition is
  // {1, 4}.
  return text_composition_active(doc, index, block) ? c + doc.text.composition.cursor : c;
}

std::pair<size_t, size_t> composition_display_range(DocumentImpl const& doc, int32_t index, Block const& block) {
  if (!text_composition_active(doc, index, block)) return {0, 0};
  size_t const c = std::min<size_t>(block.caret(), block.value().size());
  return {c, c + doc.text.composition.preedit.size()};
}

// Shows the pre-edit text at the caret while the control's value stays as it is. Empty text ends
// the composition. The result tells whether anything changed, which includes a selection deleted
// at the start.
bool update_text_composition(DocumentImpl& doc, int32_t index, Block& block, std::string_view text, size_t cursor,
                             size_t clause_begin, size_t clause_end) {
  dom::Element const* element = element_for_block(doc, index);
  if (!block.accepts_text || !element) return false;
  if (text.empty()) return clear_text_composition(doc);
  CompositionState& c = doc.text.composition;
  bool changed = false;
  // The first pre-edit text replaces the selection, as typing would. This is a real edit with its
  // own undo record; a commit recorded next with the same kind joins that step.
  if (!text_composition_active(doc, index, block) && has_text_selection(block)) {
    auto const [start, end] = normalized_selection(block);
    changed = delete_text_range(doc, index, block, start, end, TextEditKind::Composition);
  }
  // The offsets come from the caller and could fall inside a character, which would split it when
  // the clause or caret is drawn.
  cursor = snap_utf8_boundary(text, cursor);
  clause_begin = snap_utf8_boundary(text, clause_begin);
  clause_end = snap_utf8_boundary(text, clause_end);
  if (clause_begin > clause_end) std::swap(clause_begin, clause_end);
  if (c.element == element && c.preedit == text && c.cursor == cursor && c.clause_begin == clause_begin &&
      c.clause_end == clause_end)
    return changed;
  c.element = element;
  c.preedit = std::string(text);
  c.cursor = cursor;
  c.clause_begin = clause_begin;
  c.clause_end = clause_end;
  // Read after the deletion above, which may have moved the caret and shortened the value.
  size_t const at = std::min<size_t>(block.caret(), block.value().size());
  c.composed = block.value();
  c.composed.insert(at, c.preedit);
  block.text = text_control_display_value(block, c.composed);
  block.showing_placeholder = false;
  forget_text_layout_link(doc, element);
  reset_caret_blink(doc, index);
  dirty_control(doc, index);
  return true;
}

// Drops the composition whichever control owns it. The display is restored from the value only
// when the owner is the focused control; otherwise the state alone is cleared. False means there
// was nothing to drop.
bool clear_text_composition(DocumentImpl& doc) {
  CompositionState& c = doc.text.composition;
  if (!c.element) return false;
  int32_t const focused = doc.input.focused_block;
  Block* block = nullptr;
  if (focused_text_control(doc, block) && element_for_block(doc, focused) == c.element) {
    // Copied because the reset on the next line clears c.element.
    dom::Element const* element = c.element;
    c = {};
    set_displayed_text(*block, block->value());
    forget_text_layout_link(doc, element);
    reset_caret_blink(doc, focused);
    dirty_control(doc, focused);
    return true;
  }
  c = {};
  return true;
}

// True when the text has at least one Hangul character or jamo and no kana or Chinese character.
// Other characters do not count either way, so Latin letters alone give false.
bool is_hangul_composition(std::string_view text) {
  bool hangul = false;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t const b = uint8_t(text[i]);
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0) {  // a stray continuation byte or 0xF8 and above
      ++i;
      continue;
    }
    if (i + n > text.size()) {
      if (n == 2) break;
      ++i;
      continue;
    }
    uint32_t const cp = decode_utf8_at(text, i);
    i += n;
    if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF))
      return false;
    if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) ||
        (cp >= 0xA960 && cp <= 0xA97F) || (cp >= 0xD7B0 && cp <= 0xD7FF))
      hangul = true;
  }
  return hangul;
}

// ---- caret blink ----

std::chrono::steady_clock::time_point text_clock_now(DocumentImpl const& doc) {
  // The document's own clock counts in nanoseconds and replaces the steady clock when it is set.
  if (doc.input.clock)
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(doc.input.clock())));
  return std::chrono::steady_clock::now();
}

void reset_caret_blink(DocumentImpl& doc, int32_t index) {
  bool const was_visible = doc.text.caret_visible;
  doc.text.caret_visible = true;
  doc.text.caret_blink_epoch = text_clock_now(doc);
  // A caret that was already showing looks the same, so a repaint is needed only if it was hidden.
  if (!was_visible) mark_block_paint_changed(doc, index);
}

// Returns true when the caret has to be painted again. It blinks only in a focused control with no
// selection, no composition and a positive interval.
bool tick_caret_blink(DocumentImpl& doc) {
  int32_t const focused = doc.input.focused_block;
  Block* block = nullptr;
  focused_text_control(doc, block);
  auto const now = text_clock_now(doc);
  if (block && !has_text_selection(*block) && !text_composition_active(doc, focused, *block) &&
      doc.text.caret_blink_interval_ms > 0) {
    double const ms = std::chrono::duration<double, std::milli>(now - doc.text.caret_blink_epoch).count();
    // Even intervals since the epoch show the caret, odd ones hide it: at 500 ms it is visible up
    // to 499, hidden from 500 to 999 and visible again at 1000. A time before the epoch counts as
    // 0, since the first epoch comes from the steady clock while `now` may not.
    bool const visible = uint64_t(ms > 0 ? ms / doc.text.caret_blink_interval_ms : 0) % 2 == 0;
    if (visible == doc.text.caret_visible) return false;
    doc.text.caret_visible = visible;
    mark_block_paint_changed(doc, focused);
    return true;
  }
  // When blinking stops during a hidden phase, the caret is shown once more and stays on; the new
  // epoch gives it a full visible interval when blinking resumes soon after.
  if (doc.text.caret_visible || !block) return false;
  doc.text.caret_visible = true;
  doc.text.caret_blink_epoch = now;
  mark_block_paint_changed(doc, focused);
  return true;
}

}  // namespace quorvex::detail
