// Click, change and commit handlers by node id, the binding lists (each handler with its node's
// id and widget name), and children built between passes.
#include <string>

#include "framework/app/view/handler_lookup.hpp"
#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

using detail::ViewState;

namespace {

// The bindings of a table: each entry's node (the first in pre-order with its id), skipped when
// gone or without a function. The node index answers every id held by one node, so the cost is
// that of the table, not of the tree; only ids held by more than one node take a walk.
template <class Binding, class Fn>
std::vector<Binding> collect_bindings(ViewState const& s, detail::HandlerTable<Fn> const& table) {
  std::vector<Binding> bindings;
  if (table.empty()) return bindings;
  auto const& entries = table.entries();
  std::vector<WidgetNode const*> node_of(entries.size(), nullptr);
  size_t shared = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (s.nodes.shared(entries[i].id))
      ++shared;
    else
      node_of[i] = s.nodes.find(entries[i].id);
  }
  if (shared > 0) {
    size_t found = 0;
    detail::find_preorder(s.root, [&](WidgetNode const& n) {
      uint32_t const* at = s.nodes.shared(n.id) ? table.position(n.id) : nullptr;
      if (at && !node_of[*at]) {
        node_of[*at] = &n;
        ++found;
      }
      return found == shared;  // every shared entry has its node: stop early
    });
  }
  bindings.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    WidgetNode const* const node = node_of[i];
    if (!node || !entries[i].handler) continue;
    bindings.push_back(Binding{node->name, entries[i].handler, node->id});
  }
  return bindings;
}

// The pass that gives a handler now; 0 between passes, so that the next pass keeps the handler
// only when it gives it again.
uint64_t giving_pass(ViewState const& s) { return s.in_pass ? s.pass_serial : 0; }

}  // namespace

void View::set_click_handler(WidgetNode& node, std::function<void()> handler) {
  state_->click_handlers.set(node.id, std::move(handler), giving_pass(*state_));
  set_attr(node, "data-qvx-clickable", "1");
  notify_bindings_changed();
}

void View::set_change_handler(WidgetNode& node, std::function<void(std::string_view)> handler) {
  state_->change_handlers.set(node.id, std::move(handler), giving_pass(*state_));
  notify_bindings_changed();
}

void View::set_commit_handler(WidgetNode& node, std::function<void(std::string_view)> handler) {
  state_->commit_handlers.set(node.id, std::move(handler), giving_pass(*state_));
  notify_bindings_changed();
}

std::vector<WidgetClickBinding> View::click_bindings() const {
  return collect_bindings<WidgetClickBinding>(*state_, state_->click_handlers);
}

std::vector<WidgetChangeBinding> View::change_bindings() const {
  return collect_bindings<WidgetChangeBinding>(*state_, state_->change_handlers);
}

std::vector<WidgetChangeBinding> View::commit_bindings() const {
  return collect_bindings<WidgetChangeBinding>(*state_, state_->commit_handlers);
}

void View::set_binding_dispatch(std::function<void()> dispatch) { state_->binding_dispatch = std::move(dispatch); }

void View::set_scroll_provider(ScrollProvider provider) { state_->scroll_provider = std::move(provider); }

View::ScrollGeometry View::scroll_geometry(std::string_view widget_name, Axis axis) const {
  ScrollProvider const provider = state_->scroll_provider;  // it may replace itself
  return provider ? provider(widget_name, axis) : ScrollGeometry{};
}

void View::notify_bindings_changed() {
  ViewState const& s = *state_;
  if (s.in_pass || s.sink_lent || !s.binding_dispatch) return;
  std::function<void()> const dispatch = s.binding_dispatch;  // it may replace itself
  dispatch();
}

bool View::can_mutate_children(std::string_view operation) {
  if (!state_->in_pass) return true;
  state_->diagnostics.push_back("Illegal WidgetRef::" + std::string(operation) + " during view generation");
  return false;
}

void View::build_children(WidgetNode& node, Builder const& builder, bool replace) {
  if (!builder) return;
  with_mutation_sink([&](ViewSink* sink) {
    ViewState& s = *state_;
    // The running pass (if any) is set aside; erasing nodes still cuts its saved stack.
    std::vector<WidgetNode*> saved_stack = s.stack.take();
    bool const saved_in_pass = s.in_pass;
    bool const saved_lent = s.sink_lent;
    ViewSink* const saved_sink = s.pass_sink;
    int32_t const saved_depth = s.depth;  // a pass the builder starts implicitly ends with it
    s.saved_stacks.push_back(&saved_stack);
    auto restore = [&] {
      s.saved_stacks.pop_back();
      s.stack.restore(std::move(saved_stack));
      s.in_pass = saved_in_pass;
      s.sink_lent = saved_lent;
      s.pass_sink = saved_sink;
      s.depth = saved_depth;
    };
    // A builder that moves this View away ends every pass of both sides; the state it leaves
    // behind is then another View's (or gone) and is not touched again.
    auto const still_ours = [&] { return state_.get() == &s; };
    s.in_pass = false;
    s.sink_lent = true;
    s.pass_sink = sink;
    try {
      if (replace) clear_children(node);
      node.cursor = node.children.size();  // new children are appended, none reused
      s.stack.push(&s.root);
      s.stack.push(&node);
      builder(*this);
      if (!still_ours()) return;
      while (s.stack.size() > 2) close_node();
    } catch (...) {
      if (still_ours()) restore();
      throw;
    }
    restore();
  });
}

// --- WidgetRef ----------------------------------------------------------------------------

WidgetRef& WidgetRef::on_click(std::function<void()> handler) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->set_click_handler(*node, std::move(handler));
  return *this;
}

WidgetRef& WidgetRef::on_change(std::function<void(std::string_view)> handler) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->set_change_handler(*node, std::move(handler));
  return *this;
}

WidgetRef& WidgetRef::on_commit(std::function<void(std::string_view)> handler) {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->set_commit_handler(*node, std::move(handler));
  return *this;
}

namespace {

WidgetRef& build_under(WidgetRef& ref, std::string_view operation, View::Builder const& builder, bool replace) {
  View* const view = ref.view_ref().get();
  if (!view || !view->can_mutate_children(operation)) return ref;
  if (WidgetNode* node = view->resolve_widget_ref(ref)) view->build_children(*node, builder, replace);
  return ref;
}

}  // namespace

WidgetRef& WidgetRef::append(std::function<void(View&)> const& builder) {
  return build_under(*this, "append", builder, false);
}

WidgetRef& WidgetRef::replace(std::function<void(View&)> const& builder) {
  return build_under(*this, "replace", builder, true);
}

WidgetRef& WidgetRef::clear() {
  View* view = nullptr;
  if (WidgetNode* node = resolve(&view)) view->clear_children(*node);
  return *this;
}

}  // namespace quorvex

namespace quorvex::detail {

namespace {

template <class Fn>
Fn const* handler_in(HandlerTable<Fn> const& table, StableId id) {
  uint32_t const* const at = table.position(id);
  if (!at) return nullptr;
  Fn const& handler = table.entries()[*at].handler;
  return handler ? &handler : nullptr;
}

}  // namespace

NodeValueHandlers value_handlers_of(View const& view, StableId id) {
  ViewState const& s = ViewAccess::state(view);
  NodeValueHandlers found;
  if (s.nodes.shared(id)) return found;
  found.known = true;
  if (!s.nodes.find(id)) return found;
  found.change = handler_in(s.change_handlers, id);
  found.commit = handler_in(s.commit_handlers, id);
  return found;
}

}  // namespace quorvex::detail
