// The style engine's own rules as the document applies them to its elements: the pseudo-class
// overlay and the rule fills. Matching is the CSS library's, with the interaction states of the
// style store (element_state_of).
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Lays the :hover, :active and :focus rules that match the block's element in its current state
// (and that of its ancestors) over `style`. `block` is a block of the list or one about to be
// appended. Nothing without a resolver or for a block without an element.
void apply_pseudo_overlay(DocumentImpl& doc, Block const& block, ResolvedStyle& style);

// The interaction state bits of an element as the style store keeps them (0 for an element
// without a current slot): the reader the document's cascade hands the CSS matcher, with the
// document record as `document`.
uint8_t element_state_of(dom::Element const& element, void* document);

// Applies the rule fills that match the element in the state `state_bits` (0 leaves out every
// fill with a pseudo-class), in list order; tracks are written only when both outputs are given.
// The fills without a pseudo-class are those its last matching recorded (matched_rules()). A
// family that the element's "style" attribute names (font-family or the font shorthand) is
// applied last, over theirs.
void apply_font_family_fills(DocumentImpl& doc, dom::Element const& element, uint8_t state_bits, ResolvedStyle& style,
                             GridTrackHints* tracks, uint8_t* track_count);

// The hints the program reads from an element's "style" attribute itself, beside the cascade:
// the cursor, resize and background-clip keywords (written over `computed`) and the column tracks of an inline
// grid-template-columns (replacing `tracks` and `count` when the declaration is there).
void apply_inline_cursor_and_resize(dom::Element const* element, ComputedStyle& computed);
void apply_inline_grid_tracks(dom::Element const* element, GridTrackHints& tracks, uint8_t& count);

}  // namespace quorvex::detail
