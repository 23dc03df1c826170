// The chaining operations of WidgetRef and View::Scope: resolve, then change the node.
#include <string>

#include "framework/app/view/view_state.hpp"

namespace quorvex {

// Holds a weak view reference and ids rather than a node pointer, so a reference can outlive its
// View or its node; the operations below look the node up afresh.
WidgetRef::WidgetRef(detail::WeakViewRef view, StableId scope, StableId id, std::string_view name)
    : view_(view), scope_(scope), id_(id), name_(name) {}

// `*view` is set as soon as the View is found alive, even if the node is then not found, so
// callers test the returned node and not `view`.
WidgetNode* WidgetRef::resolve(View** view) const {
  View* const owner = view_.get();
  if (!owner) return nullptr;
  *view = owner;
  return owner->resolve_widget_ref(*this);
}

// With no node to change, the call does nothing and still returns the reference, so a chain can go
// on.
WidgetRef& WidgetRef::attr(std::string_view attr_name, std::string_view value) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->set_attr(*node, attr_name, value);
  return *this;
}

WidgetRef& WidgetRef::cls(std::string_view value) { return attr("class", value); }

// Adds the token once, after the existing ones: "btn" plus "wide" gives "btn wide", and a second
// call changes nothing. An empty token returns before the node is looked up.
WidgetRef& WidgetRef::add_class(std::string_view token) {
  View* view = nullptr;
  WidgetNode* const node = token.empty() ? nullptr : resolve(&view);
  if (!node) return *this;
  WidgetAttribute const* const current = node->find_attr("class");
  std::string_view const classes = current ? std::string_view(current->value) : std::string_view();
  // Only the space character separates tokens here.
  for (size_t start = 0; start < classes.size();) {
    size_t const end = std::min(classes.find(' ', start), classes.size());
    // Compares whole pieces, so "btn" is not found in "btn-lg"; in "btn wide" the pieces are [0,
    // 3) and [4, 8).
    if (classes.substr(start, end - start) == token) return *this;
    start = end + 1;
  }
  // Copied first because `classes` views the attribute value that set_attr is about to replace.
  std::string updated(classes);
  if (!updated.empty()) updated += ' ';
  updated += token;
  view->set_attr(*node, "class", updated);
  return *this;
}

WidgetRef& WidgetRef::remove_attr(std::string_view attr_name) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->remove_attr(*node, attr_name);
  return *this;
}

WidgetRef& WidgetRef::text(std::string_view value) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->set_text(*node, value);
  return *this;
}

WidgetRef& WidgetRef::named(std::string_view widget_name) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) {
    view->set_widget_name(*node, widget_name);
    // Takes the name from the node, so the reference follows what set_widget_name left there.
    name_ = node->name;
  }
  return *this;
}

WidgetRef& WidgetRef::selector(std::string_view selector_name, std::string_view value) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->set_selector(*node, selector_name, value);
  return *this;
}

namespace {

// The scope's View and node, both alive, or nulls.
template <class Fn>
void with_scope_node(View::Scope const& scope, Fn&& fn) {
  View* const view = scope.resolve_owner();
  // Looked up by id on each call, so once the node is gone the operation does nothing.
  WidgetNode* const node = view ? view->find_id(scope.node_id()) : nullptr;
  if (node) fn(*view, *node);
}

}  // namespace

View::Scope& View::Scope::attr(std::string_view attr_name, std::string_view value) {
  with_scope_node(*this, [&](View& view, WidgetNode& node) { view.set_attr(node, attr_name, value); });
  return *this;
}

View::Scope& View::Scope::cls(std::string_view value) { return attr("class", value); }

View::Scope& View::Scope::text(std::string_view value) {
  with_scope_node(*this, [&](View& view, WidgetNode& node) { view.set_text(node, value); });
  return *this;
}

View::Scope& View::Scope::named(std::string_view widget_name) {
  with_scope_node(*this, [&](View& view, WidgetNode& node) { view.set_widget_name(node, widget_name); });
  return *this;
}

View::Scope& View::Scope::selector(std::string_view selector_name, std::string_view value) {
  with_scope_node(*this, [&](View& view, WidgetNode& node) { view.set_selector(node, selector_name, value); });
  return *this;
}

}  // namespace quorvex
