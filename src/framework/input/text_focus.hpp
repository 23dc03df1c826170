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
#include "framework/document/text_edit/text_editing.hpp"
#include "framework/document/text_edit/text_layout.hpp"

namespace quorvex::detail {

// Moves focus to `block` (-1 blurs). False, changing nothing, when it is focused already.
// Otherwise drops a composition and the undo history (so history never spans two controls),
// restarts the caret blink, and moves the focus bit from the old block to the new one, each
// restyled with its subtree and repainted; true.
bool set_focus(DocumentImpl& doc, int32_t block);

}  // namespace quorvex::detail
