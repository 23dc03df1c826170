// Layer slots and layer callback records: registration, per-node data and its release,
// attribute-change notification, and the report of a client callback that threw.
#include <cstdio>

#include "dom/internal.hpp"
#include "quorvex/log.hpp"

namespace quorvex::dom {

// A layer keeps its record until unregister_layer(); a second registration before then returns
// false and leaves the first callbacks in place.
bool Document::register_layer(Layer layer, LayerCallbacks const& callbacks) noexcept {
  size_t i = size_t(layer);
  if (i >= kLayerCount || layer_registered_[i]) return false;
  layer_records_[i] = callbacks;
  layer_registered_[i] = true;
  return true;
}

void Document::unregister_layer(Layer layer) noexcept {
  size_t i = size_t(layer);
  if (i >= kLayerCount || !layer_registered_[i]) return;
  auto release_in = [&](Node* root) {
    for (Node* n = root; n; n = n->next_in_tree(root))
      if (n != this) TreeAccess::release_layer(n, layer);
  };
  release_in(this);
  for (Node* root : impl_->detached) release_in(root);
  // The document comes last, after the nodes in its tree and in the detached subtrees; the walk
  // above skips it for this reason.
  TreeAccess::release_layer(this, layer);
  // Cleared only now, because release_layer() reads the callback and its user pointer from this
  // record.
  layer_records_[i] = LayerCallbacks{};
  layer_registered_[i] = false;
}

bool Node::set_layer_data(Layer layer, void* data) noexcept {
  size_t i = size_t(layer);
  if (i >= kLayerCount) return false;
  // Data is refused, even null, for a layer without a destroy callback, since nothing could
  // release it later.
  if (!owner_->layer_records_[i].on_node_destroy) return false;
  if (!layers_) {
    if (!data) return true;
    try {
      layers_ = ::new (owner_->impl_->pool.allocate(sizeof(detail::LayerSlots))) detail::LayerSlots();
    } catch (std::bad_alloc const&) {
      return false;
    }
  }
  // Replacing or clearing a pointer does not call on_node_destroy for the old one; that stays with
  // the caller.
  layers_->data[i] = data;
  return true;
}

void TreeAccess::release_layer(Node* node, Layer layer) {
  if (!node->layers_) return;
  void*& slot = node->layers_->data[size_t(layer)];
  void* data = slot;
  if (!data) return;
  slot = nullptr;  // unreachable through the node while its layer lets go of it
  LayerCallbacks const& x = node->owner_->layer_records_[size_t(layer)];
  call_client(x.on_node_destroy, node, data, x.user);  // the node goes whatever the layer does
}

void TreeAccess::release_layers(Node* node) {
  if (!node->layers_) return;
  for (size_t i = 0; i < kLayerCount; ++i) release_layer(node, Layer(i));
}

// Returns only the slot storage to the pool. release_layers() has to run first, as
// fire_destroyed() does, or data still in the slots is dropped without its callback.
void TreeAccess::free_layer_slots(Node* node) {
  if (!node->layers_ || node->is_document()) return;  // a document's slots are its own
  node->owner_->impl_->pool.release(node->layers_, sizeof(detail::LayerSlots));
  node->layers_ = nullptr;
}

// A layer without this callback counts as told. If layer 1 throws, layer 0 has already been
// notified and layer 2 onwards is not.
bool TreeAccess::notify_attribute_changed(Element* element, std::string_view name) {
  Document* doc = element->owner_;
  for (size_t i = 0; i < kLayerCount; ++i) {
    LayerCallbacks const& x = doc->layer_records_[i];
    if (!call_client(x.on_attribute_changed, element, name, x.user)) return false;
  }
  return true;
}

void report_client_failure(char const* what) noexcept {
  // A fixed buffer needs no allocation inside the catch handler; snprintf cuts longer messages to
  // 255 characters.
  char text[256];
  std::snprintf(text, sizeof text, "DOM callback failed: %s", what ? what : "unknown exception");
  quorvex::detail::log_msg(LogLevel::Warn, text);
}

}  // namespace quorvex::dom
