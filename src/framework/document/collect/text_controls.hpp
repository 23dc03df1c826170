// Text controls as block collection sees them: which inputs take text, the displayed form of a
// value (password bullets), the input-method composition spliced into the displayed text, and
// the value, caret and selection a control's block gets from the live state input dispatch
// keeps. Byte offsets recorded beyond a value are clamped to its length.
#pragma once

#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Empty, "text", "search", "email", "url", "tel", "password" and "number" (exact).
bool input_type_accepts_text(std::string_view type);
// One bullet (U+2022) per UTF-8 character for a non-empty password value; otherwise the value.
std::string text_control_display_value(Block const& block, std::string_view value);
// While a composition with a non-empty pre-edit text runs on the element: the block's value
// with the pre-edit text inserted at the caret (kept in the composition state), displayed as the
// block's text, with the placeholder off. Otherwise nothing.
void splice_composition_display(DocumentImpl& doc, dom::Element const* element, Block& block);

// Sets the block's value, caret and selection: the live value recorded for the element when
// there is one, else `fallback_value`; caret and selection from the recorded state, clamped.
void fill_text_control_state(DocumentImpl const& doc, dom::Element const* element, Block& block,
                             std::string_view fallback_value);
// The placeholder stands in for an empty text.
void apply_placeholder(Block& block);
// A text area's text state from its element: the live state when one was recorded, else its raw
// text content (line breaks and runs of spaces kept); then the placeholder and a composition.
void fill_textarea_state(DocumentImpl& doc, dom::Element const* element, Block& block);

// Replaces the live value of a text control, as values set by the program or by other controls
// do: the block's value and displayed text (or placeholder), a collapsed caret at the end, and
// the element's live value, caret and selection; a composition on the element is dropped. Writes
// state only: no undo step, nothing dirty, no widget change.
void set_live_text_value(DocumentImpl& doc, int32_t block, Block& b, std::string value);

// The width and height the user gave a text area by dragging its handle, written over the
// resolved style (positive values only).
void apply_user_textarea_size(DocumentImpl const& doc, dom::Element const* element, ResolvedStyle& style);

}  // namespace quorvex::detail
