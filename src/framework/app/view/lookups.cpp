// Finding nodes by id through the View's node index, and by widget name or element id with
// pre-order walks (first match wins).
#include <utility>
#include <vector>

#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

// --- NodeIndex ----------------------------------------------------------------------------

namespace detail {

// Linear probing from the id's home slot, wrapping round by the mask. The walk ends because add
// keeps at least half of the slots empty. The size check comes first: before the first grow there
// are no slots, and the mask would underflow.
NodeIndex::Slot const* NodeIndex::find_slot(StableId id) const {
  if (size_ == 0) return nullptr;
  size_t const mask = slots_.size() - 1;
  for (size_t i = home(id);; i = (i + 1) & mask) {
    Slot const& slot = slots_[i];
    if (!slot.node) return nullptr;
    if (slot.id == id) return &slot;
  }
}

// A second node under an id already present does not replace the first: the id is marked shared,
// and find_by_id then walks the tree for it. The edit count rises even when nothing is stored,
// which retires the lookup hint.
void NodeIndex::add(WidgetNode* node) {
  ++edits_;
  if (Slot* slot = find_slot(node->id)) {
    if (slot->node != node) shared_.insert(node->id, 0);
    return;
  }
  // Keeps the table at most half full: with 64 slots the 33rd node gives 66 > 64 and grows it. The
  // mask and home slot are taken afterwards, since growing changes both.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  size_t const mask = slots_.size() - 1;
  size_t i = home(node->id);
  while (slots_[i].node) i = (i + 1) & mask;
  slots_[i] = {node->id, node};
  ++size_;
}

// For a node whose address changed while its id stayed. An id that has no slot is ignored.
void NodeIndex::moved(WidgetNode* node) {
  ++edits_;
  if (shared(node->id)) return;
  if (Slot* slot = find_slot(node->id)) slot->node = node;
}

void NodeIndex::remove(WidgetNode const& node) {
  ++edits_;
  // A shared id keeps its slot, because another node may still carry the id; find_by_id asks
  // shared() before it would read that slot.
  if (shared(node.id)) return;
  Slot* const found = find_slot(node.id);
  if (!found || found->node != &node) return;
  size_t const mask = slots_.size() - 1;
  size_t hole = size_t(found - slots_.data());
  // Later entries of the run whose home is not between the hole and themselves move into it.
  for (size_t i = (hole + 1) & mask; slots_[i].node; i = (i + 1) & mask) {
    size_t const want = home(slots_[i].id);
    // An entry stays if its home lies cyclically after the hole, up to its own position. With the
    // hole at 10, an entry at 11 with home 9 moves, as a probe from 9 would stop at the emptied
    // slot; one with home 11 stays. The second form covers a run that wrapped past the end.
    bool const stays = hole <= i ? (hole < want && want <= i) : (hole < want || want <= i);
    if (stays) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = {};
  --size_;
}

void NodeIndex::grow() {
  // Doubling from 64 keeps the capacity a power of two, which the masks rely on.
  size_t const capacity = slots_.empty() ? 64 : slots_.size() * 2;
  std::vector<Slot> const old = std::exchange(slots_, std::vector<Slot>(capacity));
  shift_ = 64;
  // Ends at 64 minus log2 of the capacity: 58 for 64 slots, 57 for 128.
  for (size_t c = slots_.size(); c > 1; c >>= 1) --shift_;
  size_t const mask = slots_.size() - 1;
  for (Slot const& slot : old) {
    if (!slot.node) continue;
    size_t i = home(slot.id);
    while (slots_[i].node) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace detail

// --- Lookups ------------------------------------------------------------------------------

namespace {

// A pre-order search that counts the nodes it visits.
template <class Pred>
WidgetNode* counted_search(detail::ViewState& s, WidgetNode& start, Pred const& pred) {
  return detail::find_preorder(start, [&](WidgetNode const& n) {
    ++s.lookup_steps;
    return pred(n);
  });
}

WidgetNode* find_by_id(detail::ViewState& s, StableId id) {
  // The hint holds only while the edit count is unchanged, since any add, move or removal may have
  // made its pointer stale.
  if (id == s.ref_hint.id && s.ref_hint.node && s.nodes.edits() == s.ref_hint.edits) {
    ++s.lookup_steps;
    return s.ref_hint.node;
  }
  if (s.nodes.shared(id)) return counted_search(s, s.root, [id](WidgetNode const& n) { return n.id == id; });
  ++s.lookup_steps;
  return s.nodes.find(id);
}

}  // namespace

WidgetNode* View::find_id(StableId id) { return find_by_id(*state_, id); }

WidgetNode const* View::find_id(StableId id) const { return find_by_id(*state_, id); }

WidgetNode* View::find_widget_node_under(StableId scope, std::string_view widget_name) {
  WidgetNode* const scope_node = find_id(scope);
  if (!scope_node) return nullptr;
  return counted_search(*state_, *scope_node, [widget_name](WidgetNode const& n) { return n.name == widget_name; });
}

// Tries the id, then the name under the reference's scope, then the name in the whole tree, which
// also covers a scope that is gone. A match by name is stored in the reference, so the next call
// succeeds by id; a failure leaves the reference as it was.
WidgetNode* View::resolve_widget_ref(WidgetRef const& ref) {
  if (WidgetNode* node = find_id(ref.id_)) return node;
  // An empty name would match the first unnamed node.
  if (ref.name_.empty()) return nullptr;
  WidgetNode* node = find_widget_node_under(ref.scope_, ref.name_);
  if (!node) node = find_widget_node_under(kRootStableId, ref.name_);
  if (!node) return nullptr;
  ref.id_ = node->id;
  return node;
}

WidgetRef View::ref_for_node(WidgetNode const& node, StableId scope, std::string_view widget_name) {
  return WidgetRef(detail::WeakViewRef(this), scope, node.id, widget_name.empty() ? node.name : widget_name);
}

WidgetNode const* View::find_remote(std::string_view element_id) const {
  return counted_search(*state_, state_->root,
                        [element_id](WidgetNode const& n) { return detail::same_text(n.element_id, element_id); });
}

WidgetRef View::find_widget(std::string_view widget_name) {
  detail::WeakViewRef const self(this);
  if (widget_name.empty()) return WidgetRef(self, kRootStableId, 0, {});
  // The name table holds the newest holder of each name.
  auto const entry = state_->names.find(widget_name);
  if (entry != state_->names.end()) {
    // The entry may outlive its node; the walk below then finds the first remaining holder in tree
    // order.
    if (WidgetNode* node = find_id(entry->second)) return ref_for_node(*node, kRootStableId, widget_name);
  }
  if (WidgetNode* node = find_widget_node_under(kRootStableId, widget_name)) {
    return ref_for_node(*node, kRootStableId, widget_name);
  }
  // Id 0 with the name kept: resolve_widget_ref can still find a widget added later.
  return WidgetRef(self, kRootStableId, 0, widget_name);
}

// Searches under the scope's node only, but an unmatched reference returned from here may later
// resolve anywhere in the tree, through resolve_widget_ref's last step.
WidgetRef View::Scope::find_widget(std::string_view widget_name) const {
  View* const view = resolve_owner();
  WidgetNode* const node = view ? view->find_id(node_id_) : nullptr;
  if (!node) return {};
  if (WidgetNode* found = view->find_widget_node_under(node->id, widget_name)) {
    return view->ref_for_node(*found, node->id, widget_name);
  }
  return WidgetRef(view_, node->id, 0, widget_name);
}

WidgetRef View::Scope::ref() const {
  View* const view = resolve_owner();
  WidgetNode* const node = view ? view->find_id(node_id_) : nullptr;
  return node ? view->ref_for_node(*node, node->id, {}) : WidgetRef();
}

WidgetRef WidgetRef::find_widget(std::string_view widget_name) const {
  View* const view = view_.get();
  if (!view) return {};
  if (WidgetNode* node = view->resolve_widget_ref(*this)) {
    if (WidgetNode* found = view->find_widget_node_under(node->id, widget_name)) {
      return view->ref_for_node(*found, node->id, widget_name);
    }
    return WidgetRef(view_, node->id, 0, widget_name);
  }
  // This reference does not resolve now, so its last id serves as the scope and the search is left
  // to a later resolve.
  return WidgetRef(view_, id_, 0, widget_name);
}

WidgetRef::operator bool() const { return node() != nullptr; }

// When nothing resolves, this is the last id held, which may belong to a node that is gone.
StableId WidgetRef::id() const {
  (void)node();  // refreshes the cached id when the reference resolves by name
  return id_;
}

WidgetNode* WidgetRef::node() const {
  View* view = nullptr;
  return resolve(&view);
}

// The view points into the node or, without one, into this reference, so it must not outlive them.
std::string_view WidgetRef::name() const {
  WidgetNode const* const n = node();
  return n ? std::string_view(n->name) : std::string_view(name_);
}

// The fallback stands for a missing node and a missing attribute alike; an attribute with an empty
// value yields the empty value.
std::string_view WidgetRef::attr_value(std::string_view attr_name, std::string_view fallback) const {
  WidgetNode const* const n = node();
  WidgetAttribute const* const a = n ? n->find_attr(attr_name) : nullptr;
  return a ? std::string_view(a->value) : fallback;
}

std::string_view WidgetRef::text_value() const {
  WidgetNode const* const n = node();
  return n ? std::string_view(n->text) : std::string_view();
}

bool WidgetRef::has_attr(std::string_view attr_name) const {
  WidgetNode const* const n = node();
  return n && n->find_attr(attr_name);
}

}  // namespace quorvex
