// Editing the text of `input` and `textarea` controls: the UTF-8 and word primitives, the
// control's value, caret and selection, the edits themselves with their undo history, the
// input-method composition, the clipboard and the caret blink.
//
// Every edit lives in the live text state of the record (keyed by element), never in the DOM;
// block collection restores it. Every offset is a byte offset into a UTF-8 value, kept on a
// character boundary; offsets past a value are clamped, never rejected. UI thread only; bad
// block indices change nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- UTF-8 and words ----
// At or past the end: the length; otherwise the nearest character start at or before pos.
size_t snap_utf8_boundary(std::string_view text, size_t pos);
// The start of the character that ends at min(pos, length); 0 for 0 or 1.
size_t previous_utf8_boundary(std::string_view text, size_t pos);
// The end of the character at pos (the length at or past the end).
size_t next_utf8_boundary(std::string_view text, size_t pos);
// The start of the word before pos / the start of the word after the one at pos. Word bytes
// are ASCII letters, digits, '_' and every byte of a non-ASCII character.
size_t previous_word_boundary(std::string_view text, size_t pos);
size_t next_word_boundary(std::string_view text, size_t pos);
// The double-click selection at pos: the run of ASCII word bytes around it; at or past the end
// the last character is included; a separator with no word before it gives that one character.
std::pair<size_t, size_t> word_bounds_at(std::string_view text, size_t pos);
// The code point at pos: 0 at or past the end or for a stray byte; a sequence cut short by the
// end decodes from the bytes present.
uint32_t decode_utf8_at(std::string_view text, size_t pos);
// Valid UTF-8: every malformed byte becomes U+FFFD.
std::string repair_utf8(std::string_view text);

// ---- the control ----
bool command_modifier(bool ctrl, bool super);
// Empty while the placeholder is shown, else the value: what changes, undo, copy and cut see.
std::string emitted_text_control_value(Block const& block);
std::pair<size_t, size_t> normalized_selection(Block const& block);
bool has_text_selection(Block const& block);
std::string selected_text(Block const& block);
// A "readonly" attribute: the text may be selected and copied but never changed.
bool text_control_read_only(DocumentImpl const& doc, int32_t index, Block const& block);

// ---- the text state ----
// Anchor, focus and caret (at the focus), clamped; breaks undo coalescing, restarts the blink;
// the element's live caret and selection follow. Dirties nothing.
void set_text_selection(DocumentImpl& doc, int32_t index, Block& block, size_t anchor, size_t focus);
// A new value with a collapsed caret (clamped); drops a composition on the element. State only:
// no undo step, nothing dirty, no widget change.
void set_live_text_state(DocumentImpl& doc, int32_t index, Block& block, std::string value, size_t caret);
// Moves the caret (extend: keeping the anchor, or the old caret as anchor); true when the text
// state changed.
bool move_text_caret(DocumentImpl& doc, int32_t index, Block& block, size_t offset, bool extend);

// ---- edits (each records undo, dirties the control, restarts the blink, reports the value) ----
// Deletes [from, to) (either order, clamped); true when the value or caret changed.
bool delete_text_range(DocumentImpl& doc, int32_t index, Block& block, size_t from, size_t to, TextEditKind kind);
// Replaces the selection with the text or inserts it at the caret; false for an empty text.
bool replace_text_selection_or_insert(DocumentImpl& doc, int32_t index, Block& block, std::string_view text,
                                      TextEditKind kind);
// The control's value to the application: to its colour field for a colour field's text input,
// else as a widget change of its named widget.
void notify_text_control_change(DocumentImpl& doc, int32_t index, Block const& block);
// Clipboard text made fit for the control: valid UTF-8, control characters dropped, line breaks
// dropped for an input and made line feeds for a text area.
std::string clean_pasted_text(Block const& block, std::string_view text);

// ---- clipboard ----
// The installed getter's text, or the document's own clipboard when there is none or it throws.
std::string clipboard_get_text(DocumentImpl& doc);
// Keeps the text as the document's own clipboard and hands it to the setter, if any. False when
// the setter refused it by throwing (reported on standard error once).
bool clipboard_set_text(DocumentImpl& doc, std::string_view text);

// ---- undo ----
// Pushes, then drops the oldest snapshots while the stack holds more than 128 or costs more than
// 65,536 bytes; the newest always stays, whatever its cost.
void push_text_edit_snapshot(std::vector<TextEditSnapshot>& stack, size_t& cost, TextEditSnapshot&& snapshot);
void sync_text_edit_owner(DocumentImpl& doc, int32_t index, Block const& block);
// Called before an edit changes the value.
void record_text_edit(DocumentImpl& doc, int32_t index, Block const& block, TextEditKind kind);
void break_text_edit_coalescing(DocumentImpl& doc);
void clear_text_edit_history(DocumentImpl& doc);
bool undo_text_edit(DocumentImpl& doc, int32_t index, Block& block);
bool redo_text_edit(DocumentImpl& doc, int32_t index, Block& block);
bool apply_text_edit_snapshot(DocumentImpl& doc, int32_t index, Block& block, TextEditSnapshot const& snapshot);

// ---- composition ----
bool text_composition_active(DocumentImpl const& doc, int32_t index, Block const& block);
// The composed value while composing, else the value; the line layout reads text through this.
std::string const& composed_text_value(DocumentImpl const& doc, int32_t index, Block const& block);
size_t composed_caret_offset(DocumentImpl const& doc, int32_t index, Block const& block);
std::pair<size_t, size_t> composition_display_range(DocumentImpl const& doc, int32_t index, Block const& block);
// A new pre-edit (offsets snapped into it); an empty text ends the composition. True when
// something changed.
bool update_text_composition(DocumentImpl& doc, int32_t index, Block& block, std::string_view text, size_t cursor,
                             size_t clause_begin, size_t clause_end);
// Ends any composition; false when none was active.
bool clear_text_composition(DocumentImpl& doc);
// Hangul occurs and no kana or ideograph does.
bool is_hangul_composition(std::string_view text);

// ---- caret blink ----
// The steady clock, or the dispatch state's injected clock.
std::chrono::steady_clock::time_point text_clock_now(DocumentImpl const& doc);
void reset_caret_blink(DocumentImpl& doc, int32_t index);
// True when the caret's visibility changed and the control must be repainted.
bool tick_caret_blink(DocumentImpl& doc);

}  // namespace quorvex::detail
