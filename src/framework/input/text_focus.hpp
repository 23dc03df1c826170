// Focus and the text-control operations that pointer presses need: moving focus, the word a
// double click selects, setting a control's selection, and placing the caret from a point.
//
// Focus lives in the document's focused index and the focus state bit of the element in the
// style store (which :focus rules read); it is never stored in the DOM. Text offsets are byte
// offsets on character boundaries. UI thread only; bad indices change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Moves focus to `block` (-1 blurs). False, changing nothing, when it is focused already.
// Otherwise drops a composition and the undo history (so history never spans two controls),
// restarts the caret blink, and moves the focus bit from the old block to the new one, each
// restyled with its subtree and repainted; true.
bool set_focus(DocumentImpl& doc, int32_t block);

// The double-click selection at `pos`: the run of word bytes (ASCII letters, digits, '_')
// around it; at or past the end the last character is included; a separator with no word
// before it gives that one character.
std::pair<size_t, size_t> word_bounds_at(std::string_view text, size_t pos);

// Sets the control's selection (clamped to its value): anchor, focus, caret at the focus; the
// element's live caret and selection follow. Repaints nothing itself.
void set_text_selection(DocumentImpl& doc, int32_t index, Block& block, size_t anchor, size_t focus);

// Places the caret (extend: the selection from `anchor`) where the point falls in the control's
// laid-out text; true when the text state changed. Needs the text controls' line geometry:
// until that is built it places nothing and answers false.
bool set_text_caret_from_point(DocumentImpl& doc, int32_t block, Point point, bool extend, size_t anchor);

}  // namespace quorvex::detail
