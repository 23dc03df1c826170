// Weak DOM handles and the DOM lifetime hooks.
#include "framework/document/weak_handles.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>

#include "framework/document/document_view_sink.hpp"

namespace quorvex::detail {

namespace {

// The slot index kept in the node's layer slot is stored as index + 1, so that null means none.
void* encode_slot(size_t index) { return reinterpret_cast<void*>(uintptr_t(index) + 1); }

// The node's slot, or null when it has none (or the layer slot names a slot that another node
// took since).
DomWeakSlot* slot_of(DocumentImpl& doc, dom::Node const* node) {
  // The layer holds index + 1, so code 1 means weak_slots[0] and a code equal to the slot count is
  // still in range.
  auto code = reinterpret_cast<uintptr_t>(node->layer_data(dom::Layer::Model));
  if (code == 0 || code > doc.weak_slots.size()) return nullptr;
  DomWeakSlot& slot = doc.weak_slots[code - 1];
  // Invalidation leaves the code in the node's layer, so the slot's own node pointer decides. If A
  // had slot 0 and B fills it later, A still reads code 1 but finds B there and gets null.
  return slot.node == node ? &slot : nullptr;
}

// std::greater makes this a min-heap, so the lowest free index is reused first. Push and pop must
// use the same comparison, and an index may be on the heap only once, or two nodes would share a
// slot.
void push_free_slot(DocumentImpl& doc, size_t index) {
  doc.weak_free_slots.push_back(uint32_t(index));
  std::push_heap(doc.weak_free_slots.begin(), doc.weak_free_slots.end(), std::greater<>());
}

// The first free slot, taken off the heap, or a new one appended; every slot on the heap is
// free, since only this function fills slots.
size_t take_free_slot(DocumentImpl& doc) {
  if (doc.weak_free_slots.empty()) {
    doc.weak_slots.push_back({});
    return doc.weak_slots.size() - 1;
  }
  std::pop_heap(doc.weak_free_slots.begin(), doc.weak_free_slots.end(), std::greater<>());
  size_t index = doc.weak_free_slots.back();
  doc.weak_free_slots.pop_back();
  return index;
}

// The layer keeps plain indices, so there is nothing to free.
void release_layer_data(dom::Node*, void*, void*) {}

// The DOM's user data leads to the document; the hook's own user argument is unused. Handles die
// before the saved hook runs, and that hook gets its own user pointer back.
void on_removed(dom::Node* node, void*) {
  DocumentImpl* doc = document_impl_from_node(node);
  if (!doc) return;
  invalidate_dom_weak_slot(*doc, node);
  if (doc->saved_hooks.removed) doc->saved_hooks.removed(node, doc->saved_hooks.user);
}

void on_destroyed(dom::Node* node, void*) {
  DocumentImpl* doc = document_impl_from_node(node);
  if (!doc) return;
  invalidate_dom_node_on_destroy(*doc, node);
  if (doc->saved_hooks.destroyed) doc->saved_hooks.destroyed(node, doc->saved_hooks.user);
}

void on_inserted(dom::Node* node, void*) {
  DocumentImpl* doc = document_impl_from_node(node);
  if (doc && doc->saved_hooks.inserted) doc->saved_hooks.inserted(node, doc->saved_hooks.user);
}

template <class Map>
void erase_node(Map& map, dom::Node const* node) {
  if (!map.empty()) map.erase(node);
}

// Text state is keyed by node address, so an entry left behind could be picked up by a later node
// at the same address. select_links can name the node as key or as value, hence the scan after the
// erase.
void drop_text_control_state(DocumentImpl& doc, dom::Node const* node) {
  erase_node(doc.text_values, node);
  erase_node(doc.text_selections, node);
  erase_node(doc.text_carets, node);
  erase_node(doc.text_scroll_offsets, node);
  erase_node(doc.user_textarea_sizes, node);
  if (!doc.select_links.empty()) {
    doc.select_links.erase(node);
    std::erase_if(doc.select_links, [node](auto const& link) { return link.second == node; });
  }
}

// Every interaction record that refers to the element goes back to its default; each is checked
// on its own.
void reset_records_of(DocumentImpl& doc, dom::Element const* e) {
  auto is = [e](dom::Element const* ref) { return ref && ref == e; };
  if (is(doc.splitter_drag.splitter) || is(doc.splitter_drag.target)) doc.splitter_drag = {};
  if (is(doc.float_drag.panel)) doc.float_drag = {};
  if (is(doc.float_resize.panel)) doc.float_resize = {};
  if (is(doc.tab_drag.tab) || is(doc.tab_drag.source_pane)) doc.tab_drag = {};
  // Only the element and its block index are cleared here; the record's other fields stay.
  if (is(doc.tab_drag_ghost.ghost)) {
    doc.tab_drag_ghost.ghost = nullptr;
    doc.tab_drag_ghost.block = -1;
  }
  if (is(doc.pressed_menu_item.item)) {
    doc.pressed_menu_item.item = nullptr;
    doc.pressed_menu_item.armed = false;
    doc.pressed_menu_item.data.clear();
  }
  // Losing the related element alone keeps the pressed item and its armed state.
  if (is(doc.pressed_menu_item.related)) doc.pressed_menu_item.related = nullptr;
  if (is(doc.colorfield_drag.field) || is(doc.colorfield_drag.part)) doc.colorfield_drag = {};
  // One match resets the whole record, so the loop stops there.
  for (dom::Element const* ref : doc.tree_drag.elements)
    if (is(ref)) {
      doc.tree_drag = {};
      break;
    }
  if (is(doc.live_control_drag.control)) doc.live_control_drag = {};
  doc.dispatch.forget_element(e);
  // A composition on a freed element must not match a new element at the same address.
  if (is(doc.composition.element)) doc.composition = {};
}

}  // namespace

// Generation 0 marks a slot that has never been filled, so a counter that wraps goes on at 1.
void advance_generation(DomWeakSlot& slot) {
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
}

// The cast relies on the DOM's user data being either null or the DocumentImpl that
// install_dom_event_hooks stored.
DocumentImpl* document_impl_from_node(dom::Node const* node) {
  if (!node || !node->owner_document()) return nullptr;
  return static_cast<DocumentImpl*>(node->owner_document()->user_data());
}

// Run once per DOM: the present hooks are saved before ours replace them, and a second run would
// save ours, making on_removed forward to itself.
void install_dom_event_hooks(DocumentImpl& doc) {
  if (!doc.dom) return;
  doc.saved_hooks = doc.dom->hooks();
  doc.dom->set_user_data(&doc);
  dom::Hooks ours;
  ours.inserted = doc.saved_hooks.inserted ? &on_inserted : nullptr;
  ours.removed = &on_removed;
  ours.destroyed = &on_destroyed;
  ours.user = &doc;
  doc.dom->set_hooks(ours);
  if (!doc.dom->layer_registered(dom::Layer::Model)) {
    dom::LayerCallbacks layer;
    layer.on_node_destroy = &release_layer_data;
    doc.dom->register_layer(dom::Layer::Model, layer);
  }
}

// Safe to repeat for a node: once the slot is emptied slot_of no longer finds it, so the index
// isn't pushed twice. Advancing the generation kills handles already given out: one made with
// generation 1 fails against 2, even after the slot is filled again.
void invalidate_dom_weak_slot(DocumentImpl& doc, dom::Node const* node) {
  if (!node) return;
  drop_text_control_state(doc, node);
  if (dom::Element const* e = node->as_element()) reset_records_of(doc, e);
  if (DomWeakSlot* slot = slot_of(doc, node)) {
    slot->node = nullptr;
    advance_generation(*slot);
    push_free_slot(doc, size_t(slot - doc.weak_slots.data()));
  }
}

void invalidate_dom_node_on_destroy(DocumentImpl& doc, dom::Node* node) {
  if (!node) return;
  invalidate_dom_weak_slot(doc, node);
  if (doc.view_sink) doc.view_sink->forget_node(node);
  if (dom::Element const* element = node->as_element()) doc.svg_path_cache.erase(element);
  if (dom::Element* e = node->as_element()) doc.style_store.release(e);
}

// The nodes must still be linked, since the walk reads each node's successor after its records are
// dropped.
void invalidate_dom_subtree_on_destroy(DocumentImpl& doc, dom::Node* node) {
  for (dom::Node* n = node; n; n = n->next_in_tree(node)) invalidate_dom_node_on_destroy(doc, n);
}

DomHandle weak_handle_for_element(DocumentImpl& doc, dom::Element* element) {
  return weak_handle_for_node(doc, element);
}

// A node that holds a slot gets the same handle each time; after a removal it gets a new slot or
// generation.
DomHandle weak_handle_for_node(DocumentImpl& doc, dom::Node* node) {
  if (!node) return {};
  if (DomWeakSlot* slot = slot_of(doc, node))
    return {doc.document_id, uint32_t(slot - doc.weak_slots.data()) + 1, slot->generation};
  // May grow weak_slots, so a slot reference is taken only after this call.
  size_t index = take_free_slot(doc);
  if (!node->set_layer_data(dom::Layer::Model, encode_slot(index))) {
    // Without the layer code the slot could not be found again, so it is given back. A slot just
    // appended is last with generation 0 and is dropped; a reused one returns to the heap.
    if (index + 1 == doc.weak_slots.size() && doc.weak_slots[index].generation == 0)
      doc.weak_slots.pop_back();
    else
      push_free_slot(doc, index);
    return {};
  }
  DomWeakSlot& slot = doc.weak_slots[index];
  slot.node = node;
  if (slot.generation == 0) slot.generation = 1;
  return {doc.document_id, uint32_t(index) + 1, slot.generation};
}

// node_slot counts from 1, so 0 is refused before the subtraction. The null check also refuses a
// matching generation on a slot that is free.
bool weak_handle_valid(DocumentImpl const& doc, DomHandle handle) {
  if (handle.document_id != doc.document_id || handle.node_slot == 0 || handle.node_slot > doc.weak_slots.size())
    return false;
  DomWeakSlot const& slot = doc.weak_slots[handle.node_slot - 1];
  return slot.generation == handle.generation && slot.node != nullptr;
}

// Slots that were already free are advanced too, and the heap is rebuilt rather than added to, so
// no index appears twice: three slots give 0, 1, 2.
void invalidate_all_weak_slots(DocumentImpl& doc) {
  for (DomWeakSlot& slot : doc.weak_slots) {
    slot.node = nullptr;
    advance_generation(slot);
  }
  // Ascending indices already form a min-heap.
  doc.weak_free_slots.resize(doc.weak_slots.size());
  std::iota(doc.weak_free_slots.begin(), doc.weak_free_slots.end(), uint32_t(0));
}

// The pointer holds only until the node is removed or destroyed; keep the handle and resolve it
// again for each use.
dom::Node* node_for_weak_handle(DocumentImpl const& doc, DomHandle handle) {
  return weak_handle_valid(doc, handle) ? doc.weak_slots[handle.node_slot - 1].node : nullptr;
}

}  // namespace quorvex::detail
