// Restyle: bringing the style of blocks up to date in place after an attribute, a text or an
// interaction state changed, without touching the block list.
//
// A block is restyled the way collection first styled it: the resolver's cascade over the style
// its parent block holds now, the pseudo-class overlay, the rule fills, and the inline grid,
// cursor and resize hints and the user's text-area size. The result goes into the style store
// and the block's own copies; a changed animation restarts. Restyle answers whether layout is
// affected and marks nothing dirty: callers take the area before the change and mark it.
// An absolutely or fixed positioned block whose change only moves or resizes it is moved in
// place (with its subtree) and reports no layout change.
//
// The resolver's cache is the caller's business: whoever changed what the cascade or the
// inherited values depend on clears it before restyling.
//
// Subtrees are contiguous runs of the pre-order block list, so the subtree walks stop at the
// first block that is not a descendant. Threading: UI thread. Nothing throws except the
// allocator; bad indices answer false.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- restyling ----
// One block; true when layout-affecting fields (or the grid tracks) changed. False for an index
// outside the list and without a resolver.
bool restyle_block(DocumentImpl& doc, int32_t block);
// The block and its descendants, every one of them; true when any reported true. False for a
// negative index or one beyond the list.
bool restyle_subtree(DocumentImpl& doc, int32_t block);
// Every block in list order; true when any reported true.
bool restyle_all_blocks(DocumentImpl& doc);

// Blocks whose own matches changed, and below them only what their new styles reach: each
// marked block is restyled, and a block below one that was restyled is restyled when its
// parent's style changed in what descendants read from it (the inherited members, the text
// settings anonymous text copies, the colours "inherit" takes, custom properties) or its mark is
// `whole` (a change below it that collection flattened into its blocks). `marks` sorted by block,
// one per block. Answers, for each marked block not inside another's subtree, whether layout is
// affected below it; `restyled` (when given) receives every block restyled, in list order.
struct RestyleMark {
  int32_t block = -1;
  bool whole = false;
};
struct RestyledRoot {
  int32_t block = -1;
  bool layout = false;
};
struct RestyledBlock {
  int32_t block = -1;
  bool marked = false;
  bool reaches_below = false;  // its children were restyled too, or it has no block below it
};
std::vector<RestyledRoot> restyle_marked_blocks(DocumentImpl& doc, std::vector<RestyleMark> const& marks,
                                                std::vector<RestyledBlock>* restyled);
// Sorts marks by block and keeps one per block, a `whole` one when there is one.
void sort_restyle_marks(std::vector<RestyleMark>& marks);

// The style a block inherits from: that of the nearest ancestor block with an element (stored
// computed and animated styles, its custom properties, default animation, no other payloads),
// else the document's root style.
ResolvedStyle build_parent_style(DocumentImpl const& doc, int32_t block);
// The style the block's children inherit from: its stored records and custom properties.
ResolvedStyle stored_style_of(DocumentImpl const& doc, Block const& block);

// True when a field that layout reads differs (box sizes and edges, insets, fonts and text
// layout, display, position, float, flex and gaps); paint-only fields (colours, radii,
// visibility, overflow, cursor, resize, z-index, text decoration, background-clip) do not count.
bool layout_affecting_change(ComputedStyle const& old_style, ComputedStyle const& new_style);
// The border-box size of a positioned block along one axis: the length, or `percent`
// (hundredths, >= 0) of `containing`, plus paddings and styled borders unless border-box sizing;
// an auto length (negative, no percent) gives the fallback, at least 0. Never negative.
int32_t resolve_box_size(int32_t length, int16_t percent, int32_t containing, int32_t fallback,
                         ComputedStyle const& style, bool horizontal);

// ---- the block list ----
// True when `ancestor` is `block` or on its parent chain; false for a negative block.
bool is_descendant_of_or_self(BlockList const& blocks, int32_t block, int32_t ancestor);
// The index just past the subtree of `block` (a valid index): the first later block whose parent
// lies before `block`.
int32_t subtree_end(BlockList const& blocks, int32_t block);

// ---- matching and hidden content ----
// An HTML element other than "svg" without a block: collection left it out (it was hidden).
bool is_hidden_html_child(DocumentImpl const& doc, dom::Node const* node);
// Re-runs the cascade's matching on the block's element and every HTML element below it
// (elements of other namespaces are passed over, their descendants are not); for an index
// outside the list or a block without element, on every element of the document, the root
// element and the head included. False without a DOM or a cascade.
bool rematch_stylesheet_matches_for_subtree(DocumentImpl& doc, int32_t block);
// The same from a DOM node of the document (an element or the document itself). False without a
// DOM, a cascade or a node.
bool rematch_stylesheet_matches_below(DocumentImpl& doc, dom::Node* start);

}  // namespace quorvex::detail
