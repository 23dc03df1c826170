// Weak DOM handles and the DOM lifetime hooks that keep the document's node references honest.
//
// A DomHandle names (document id, slot, generation) in the document's weak-slot table. The DOM's
// removed and destroyed hooks ask every part of the record to drop what refers to the node
// (weak slots, per-node text-control state, drag and press records; on destroy also the view
// sink's id entries, the passes' caches and the element's style slot), then call the hooks that
// were installed before them.
//
// An element's slot index is kept in the node's document-model layer slot, so finding and
// invalidating it needs no scan of the table. The table only grows; freed slots are reused with
// their advanced generation, so a handle once invalid stays invalid. Free slots are kept in a
// min-heap, so the first free slot is found without a scan either.
//
// Threading: UI thread; the hooks run synchronously inside DOM calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// The record of the document that owns the node (the DOM document's user pointer); null for a
// null node or one without an owner document.
DocumentImpl* document_impl_from_node(dom::Node const* node);

// Installs the document's removed and destroyed hooks (chaining to the hooks installed before)
// and its layer record, and stores the record as the DOM document's user pointer. Nothing
// without a DOM.
void install_dom_event_hooks(DocumentImpl& doc);

// Drops the weak slot of the node and asks the text, controls and docking parts to drop what
// refers to it.
void invalidate_dom_weak_slot(DocumentImpl& doc, dom::Node const* node);
// invalidate_dom_weak_slot, then the mutations part (the sink's entries), the passes' caches and
// the style part (the element's style slot) forget the node.
void invalidate_dom_node_on_destroy(DocumentImpl& doc, dom::Node* node);
// The same for the node and every descendant, in pre-order; null does nothing.
void invalidate_dom_subtree_on_destroy(DocumentImpl& doc, dom::Node* node);

// A handle for the element, creating its slot when it has none; invalid when memory ran out.
DomHandle weak_handle_for_element(DocumentImpl& doc, dom::Element* element);
// The same for a node of any kind (text nodes and the document node included); invalid for null.
// A new slot is the first free one (keeping its generation) or a new one with generation 1.
DomHandle weak_handle_for_node(DocumentImpl& doc, dom::Node* node);
bool weak_handle_valid(DocumentImpl const& doc, DomHandle handle);
// The node a valid handle names; null for any other handle.
dom::Node* node_for_weak_handle(DocumentImpl const& doc, DomHandle handle);

}  // namespace quorvex::detail
