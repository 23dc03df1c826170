// Moving a run of sibling blocks in place (and making one block's subtree anew), for a DOM edit that moved element siblings within
// their parent (a tree row drop): the blocks [first, end) go before block `to`, the list stays in
// pre-order, and every index that refers into the moved span is renumbered (parents, the slot
// index, the pointer's chains and blocks, the queued relayout roots). Styles, layout and paint
// are the caller's: it restyles what the move changed and marks the area dirty.
//
// A move is only planned when it is safe to keep every block as it is (plan_sibling_move):
// no selector of the attached sheets reads an element's position among its siblings (sibling
// combinators, :first-child, :nth-child() and the like), and the moved elements and the blocks
// around the destination are element blocks directly under the parent's block (no inline runs,
// text or generated content between them). Otherwise the caller rebuilds the list.
// Threading: UI thread. Nothing throws except the allocator.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

struct SiblingMove {
  int32_t first = 0, end = 0;  // the moved blocks; empty when none of the moved elements has one
  int32_t to = 0;              // the block they go before (may be the end of the parent's subtree)
};

// Whether some selector of the attached sheets reads sibling positions; such a move re-matches.
bool selectors_read_sibling_positions(DocumentImpl const& doc);

// Plans moving `moving` (consecutive element siblings, in order) before `reference` (a sibling
// after them or before them, null for the end), asked before the DOM is changed. False when the
// block list cannot follow the move in place.
bool plan_sibling_move(DocumentImpl const& doc, std::span<dom::Element* const> moving, dom::Node const* reference,
                       SiblingMove& out);

// Applies a planned move to the block list (after the DOM moved).
void apply_sibling_move(DocumentImpl& doc, SiblingMove const& move);

// Makes the blocks below each of `roots` anew from its element, as a collection of the whole
// document would make them (for an element whose children were collected under another display,
// such as a row shown after it was collected hidden), renumbering the list in one pass and the
// indices into it as apply_sibling_move does; records below that lost their element's block go
// idle. The roots keep their styles. Roots without element, or inside another root's subtree,
// are passed over; nothing without a resolver.
void rebuild_blocks_below(DocumentImpl& doc, std::vector<int32_t> roots);

}  // namespace quorvex::detail
