// Focus and the deferred focus of a text field pressed as a live value control; with them this
// header hands dispatch the text-control operations (text editing and its line layout).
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
#include "framework/document/input/hover.hpp"
#include "framework/document/text_edit/text_editing.hpp"
#include "framework/document/text_edit/text_layout.hpp"

namespace quorvex::detail {

// set_focus (document/input/hover.hpp) moves the focus.

// On release after a live value control's press on a text field that did not drag: focuses it;
// the first focus selects the whole value, a field already focused gets the caret at `point`.
// False when no focus was pending or nothing changed.
struct LiveControlDrag;
bool apply_deferred_text_focus(DocumentImpl& doc, LiveControlDrag const& drag, Point point);

}  // namespace quorvex::detail
