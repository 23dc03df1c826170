// Finding nodes by id and by widget name: pre-order walks from the root, first match wins.
#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

WidgetNode* View::find_id(StableId id) {
  return detail::find_preorder(state_->root, [id](WidgetNode const& n) { return n.id == id; });
}

WidgetNode const* View::find_id(StableId id) const {
  return detail::find_preorder(state_->root, [id](WidgetNode const& n) { return n.id == id; });
}

WidgetNode* View::find_widget_node_under(StableId scope, std::string_view widget_name) {
  WidgetNode* const scope_node = find_id(scope);
  if (!scope_node) return nullptr;
  return detail::find_preorder(*scope_node, [widget_name](WidgetNode const& n) { return n.name == widget_name; });
}

WidgetNode* View::resolve_widget_ref(WidgetRef const& ref) {
  if (WidgetNode* node = find_id(ref.id_)) return node;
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

}  // namespace quorvex
