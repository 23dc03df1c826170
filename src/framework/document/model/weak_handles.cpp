// Weak DOM handles and the DOM lifetime hooks.
#include "framework/document/model/weak_handles.hpp"

#include <algorithm>
#include <functional>
#include <iterator>

#include "framework/core/ascii.hpp"
#include "framework/document/styles/candidate_index.hpp"

namespace quorvex::detail {

namespace {

// The slot index kept in the node's layer slot is stored as index + 1, so that null means none.
void* encode_slot(size_t index) { return reinterpret_cast<void*>(uintptr_t(index) + 1); }

// The node's slot, or null when it has none (or the layer slot names a slot that another node
// took since).
DomWeakSlot* slot_of(DocumentImpl& doc, dom::Node const* node) {
  auto code = reinterpret_cast<uintptr_t>(node->layer_data(dom::Layer::Model));
  if (code == 0 || code > doc.model.weak_slots.size()) return nullptr;
  DomWeakSlot& slot = doc.model.weak_slots[code - 1];
  return slot.node == node ? &slot : nullptr;
}

void push_free_slot(DocumentImpl& doc, size_t index) {
  doc.model.weak_free_slots.push_back(uint32_t(index));
  std::push_heap(doc.model.weak_free_slots.begin(), doc.model.weak_free_slots.end(), std::greater<>());
}

// The first free slot, taken off the heap, or a new one appended; every slot on the heap is
// free, since only this function fills slots.
size_t take_free_slot(DocumentImpl& doc) {
  if (doc.model.weak_free_slots.empty()) {
    doc.model.weak_slots.push_back({});
    return doc.model.weak_slots.size() - 1;
  }
  std::pop_heap(doc.model.weak_free_slots.begin(), doc.model.weak_free_slots.end(), std::greater<>());
  size_t index = doc.model.weak_free_slots.back();
  doc.model.weak_free_slots.pop_back();
  return index;
}

// The layer keeps plain indices, so there is nothing to free.
void release_layer_data(dom::Node*, void*, void*) {}

void on_removed(dom::Node* node, void*) {
  DocumentImpl* doc = document_impl_from_node(node);
  if (!doc) return;
  invalidate_dom_weak_slot(*doc, node);
  if (doc->model.saved_hooks.removed) doc->model.saved_hooks.removed(node, doc->model.saved_hooks.user);
}

void on_destroyed(dom::Node* node, void*) {
  DocumentImpl* doc = document_impl_from_node(node);
  if (!doc) return;
  invalidate_dom_node_on_destroy(*doc, node);
  if (doc->model.saved_hooks.destroyed) doc->model.saved_hooks.destroyed(node, doc->model.saved_hooks.user);
}

void on_inserted(dom::Node* node, void*) {
  DocumentImpl* doc = document_impl_from_node(node);
  if (doc && doc->model.saved_hooks.inserted) doc->model.saved_hooks.inserted(node, doc->model.saved_hooks.user);
}

// Counts the change for the caches that key on the DOM's attributes (the closing rule's "nothing
// open"); it cannot fail, so the change always stands or is undone with a second count.
// A class or id write also reaches the candidate index.
void on_attribute_changed(dom::Element* element, std::string_view name, void*) {
  DocumentImpl* doc = document_impl_from_node(element);
  if (!doc) return;
  ++doc->controls.attribute_changes;
  if (iequals_ascii(name, "class") || iequals_ascii(name, "id")) note_candidate_names_changed(*doc, element);
}

}  // namespace

DocumentImpl* document_impl_from_node(dom::Node const* node) {
  if (!node || !node->owner_document()) return nullptr;
  return static_cast<DocumentImpl*>(node->owner_document()->user_data());
}

void install_dom_event_hooks(DocumentImpl& doc) {
  if (!doc.model.dom) return;
  doc.model.saved_hooks = doc.model.dom->hooks();
  doc.model.dom->set_user_data(&doc);
  dom::Hooks ours;
  ours.inserted = doc.model.saved_hooks.inserted ? &on_inserted : nullptr;
  ours.removed = &on_removed;
  ours.destroyed = &on_destroyed;
  ours.user = &doc;
  doc.model.dom->set_hooks(ours);
  if (!doc.model.dom->layer_registered(dom::Layer::Model)) {
    dom::LayerCallbacks layer;
    layer.on_node_destroy = &release_layer_data;
    layer.on_attribute_changed = &on_attribute_changed;
    doc.model.dom->register_layer(dom::Layer::Model, layer);
  }
}

void invalidate_dom_weak_slot(DocumentImpl& doc, dom::Node const* node) {
  if (!node) return;
  doc.text.forget_node(node);
  doc.controls.forget_node(node);
  doc.dock.forget_node(node);
  doc.input.forget_node(node);
  if (DomWeakSlot* slot = slot_of(doc, node)) {
    slot->node = nullptr;
    advance_generation(*slot);
    push_free_slot(doc, size_t(slot - doc.model.weak_slots.data()));
  }
}

void invalidate_dom_node_on_destroy(DocumentImpl& doc, dom::Node* node) {
  if (!node) return;
  invalidate_dom_weak_slot(doc, node);
  doc.mutations.forget_destroyed(node);
  doc.dock.forget_destroyed(node);
  if (doc.passes) doc.passes->forget_destroyed(node);
  doc.styles.forget_destroyed(node);
}

void invalidate_dom_subtree_on_destroy(DocumentImpl& doc, dom::Node* node) {
  for (dom::Node* n = node; n; n = n->next_in_tree(node)) invalidate_dom_node_on_destroy(doc, n);
}

DomHandle weak_handle_for_element(DocumentImpl& doc, dom::Element* element) {
  return weak_handle_for_node(doc, element);
}

DomHandle weak_handle_for_node(DocumentImpl& doc, dom::Node* node) {
  if (!node) return {};
  if (DomWeakSlot* slot = slot_of(doc, node))
    return {doc.model.document_id, uint32_t(slot - doc.model.weak_slots.data()) + 1, slot->generation};
  size_t index = take_free_slot(doc);
  if (!node->set_layer_data(dom::Layer::Model, encode_slot(index))) {
    if (index + 1 == doc.model.weak_slots.size() && doc.model.weak_slots[index].generation == 0)
      doc.model.weak_slots.pop_back();
    else
      push_free_slot(doc, index);
    return {};
  }
  DomWeakSlot& slot = doc.model.weak_slots[index];
  slot.node = node;
  if (slot.generation == 0) slot.generation = 1;
  return {doc.model.document_id, uint32_t(index) + 1, slot.generation};
}

bool weak_handle_valid(DocumentImpl const& doc, DomHandle handle) {
  if (handle.document_id != doc.model.document_id || handle.node_slot == 0 ||
      handle.node_slot > doc.model.weak_slots.size())
    return false;
  DomWeakSlot const& slot = doc.model.weak_slots[handle.node_slot - 1];
  return slot.generation == handle.generation && slot.node != nullptr;
}

dom::Node* node_for_weak_handle(DocumentImpl const& doc, DomHandle handle) {
  return weak_handle_valid(doc, handle) ? doc.model.weak_slots[handle.node_slot - 1].node : nullptr;
}

}  // namespace quorvex::detail
