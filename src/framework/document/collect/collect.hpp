// Block collection: one walk over a DOM subtree in document order that resolves each element's
// style into the style store and appends Block records in pre-order. It decides which elements
// get a block, which are skipped, which inline elements are flattened into text, where
// anonymous inline runs and text go, where generated ::before and ::after blocks go, and how
// form controls get their text, value, caret and selection.
//
// The walk keeps its own stack of open containers instead of recursing, so a DOM of any depth
// (mutations can build deeper trees than the parser) is collected in bounded stack space.
// Collection only appends: its callers clear the list and reset the store first, and must have
// a resolver.
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// The open inline run of a container (-1: none), whether a collapsed space is owed before its
// next inline item, and whether the run ends in a space followed only by absolutely positioned
// boxes (white space collapses across those: a space after them is no new one).
struct InlineWalk {
  int32_t run = -1;
  bool pending_space = false;
  bool space_before_out_of_flow = false;
};

// Appends the blocks of the node's children (and, for an element, its generated content) with
// `parent_style` as the style they inherit from and `parent_index` as the block they hang under.
// Nothing without a resolver.
void collect_blocks(DocumentImpl& doc, dom::Node* node, ResolvedStyle const& parent_style, int32_t parent_index);

// The same for the blocks below one element of a list already collected (a subtree made anew;
// `parent_style` is the element's own, `parent_index` its block), without sizing the list and the
// store for the whole document again; generated content and a leaf's text as collection gives.
void collect_blocks_in_place(DocumentImpl& doc, dom::Element* element, ResolvedStyle const& parent_style,
                             int32_t parent_index);

// Elements that never get a block, nor do their descendants ("head", "script", "style", "svg",
// "option", ...).
bool is_skipped_tag(std::string_view tag);

}  // namespace quorvex::detail
