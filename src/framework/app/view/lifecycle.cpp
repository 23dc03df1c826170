// Construction and destruction of a View, its weak references, scopes and nodes.
#include <algorithm>
#include <utility>

#include "framework/app/view/framework.hpp"
#include "framework/app/view/tree_edit.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

// --- WidgetNode ---------------------------------------------------------------------------

// Subtrees are taken apart one level at a time, so destroying a deep tree needs no recursion;
// leaves are destroyed where they stand (their destructors return at once).
WidgetNode::~WidgetNode() {
  auto has_grandchildren = [](WidgetNode const& n) {
    return std::any_of(n.children.begin(), n.children.end(), [](WidgetNode const& c) { return !c.children.empty(); });
  };
  if (!has_grandchildren(*this)) return;
  std::vector<WidgetNode> pending;
  for (WidgetNode& child : children) {
    if (!child.children.empty()) pending.push_back(std::move(child));
  }
  while (!pending.empty()) {
    WidgetNode last = std::move(pending.back());
    pending.pop_back();
    for (WidgetNode& child : last.children) {
      if (!child.children.empty()) pending.push_back(std::move(child));
    }
  }
}

// --- ViewState ----------------------------------------------------------------------------

detail::ViewState::ViewState(ViewTheme view_theme) : theme(view_theme), framework(&framework_for_theme(view_theme)) {
  root.id = kRootStableId;
  root.kind = WidgetKind::Root;
  root.tag = "#root";
  root.element_id = "qvx-root";
  nodes.add(&root);
}

// --- View ---------------------------------------------------------------------------------

View::View(ViewTheme theme)
    : table_(&detail::slot_table()),
      slot_(table_->take(this)),
      registered_(true),
      live_owner_(this),
      state_(std::make_unique<detail::ViewState>(theme)) {}

namespace {

// Releasing an object may run its owner's code, which may hold something new: repeat until empty.
void release_held(detail::ViewState& s) {
  while (!s.held.empty()) {
    auto taken = std::move(s.held);
    s.held.clear();
    taken.clear();
  }
}

}  // namespace

View::~View() {
  // The held objects go while the View is still whole: their release may call back into it.
  if (state_) release_held(*state_);
  // Handles die before the state does, so handlers destroyed below see a dead View.
  live_owner_ = nullptr;
  if (registered_) {
    table_->release(slot_);
    registered_ = false;
  }
  state_.reset();
}

View::View(View&& other) : View(other.state_->theme) { move_state_from(other); }

View& View::operator=(View&& other) {
  if (&other == this) return *this;
  View incoming(std::move(other));
  // A new registration kills every handle made from this View before.
  live_owner_ = nullptr;
  if (registered_) table_->release(slot_);
  slot_ = table_->take(this);
  registered_ = true;
  live_owner_ = this;
  move_state_from(incoming);
  return *this;  // `incoming` now holds this View's old state and destroys it
}

namespace {

void reset_pass_state(detail::ViewState& s) {
  s.stack.clear();
  s.saved_stacks.clear();
  s.in_pass = false;
  s.sink_lent = false;
  s.pass_sink = nullptr;
  s.depth = 0;
  s.patch_sink.detach();
  s.dock_recorder = nullptr;
  s.taken_names.clear();
  s.texts_pending = 0;
}

}  // namespace

void View::move_state_from(View& other) {
  other.live_owner_ = nullptr;
  if (other.registered_) {
    other.table_->release(other.slot_);
    other.registered_ = false;
  }
  reset_pass_state(*state_);
  reset_pass_state(*other.state_);
  std::swap(state_, other.state_);  // everything but the slot registration
}

void View::clear() {
  detail::ViewState& s = *state_;
  detail::drop_all_children_routed(*this, s.root);
  s.root.cursor = 0;
  s.shell = false;
  s.stack.clear();
  s.names.clear();
  s.taken_names.clear();
  s.click_handlers.clear();
  s.change_handlers.clear();
  s.commit_handlers.clear();
}

void View::hold(std::string_view name, std::shared_ptr<void> object) {
  auto& held = state_->held;
  auto const it = std::find_if(held.begin(), held.end(), [&](auto const& entry) { return entry.first == name; });
  std::shared_ptr<void> released;
  if (it == held.end()) {
    if (object) held.emplace_back(std::string(name), std::move(object));
    return;
  }
  released = std::exchange(it->second, std::move(object));
  if (!it->second) held.erase(it);
  released.reset();  // last: the release may reach this View again
}

std::size_t View::held_count() const { return state_->held.size(); }

ViewTheme View::theme() const { return state_->theme; }

void View::set_theme(ViewTheme theme) {
  state_->theme = theme;
  state_->framework = &detail::framework_for_theme(theme);
}

Color View::background_color() const { return state_->framework->default_background(); }
std::string const& View::framework_version() const { return state_->pinned_version; }
void View::set_framework_version(std::string_view version) { state_->pinned_version.assign(version); }

void View::note_component_type_mismatch(std::string_view widget_name) {
  state_->diagnostics.push_back("component<T>(\"" + std::string(widget_name) +
                                "\"): widget exists but is not of the requested type");
}
WidgetNode& View::root() { return state_->root; }
WidgetNode const& View::root() const { return state_->root; }
std::vector<WidgetNode*> const& View::open_nodes() const { return state_->stack.nodes(); }
bool View::in_pass() const { return state_->in_pass; }
int32_t View::depth() const { return state_->depth; }
std::vector<std::string> const& View::diagnostics() const { return state_->diagnostics; }
void View::clear_diagnostics() { state_->diagnostics.clear(); }

// --- WeakViewRef --------------------------------------------------------------------------

detail::WeakViewRef::WeakViewRef(View const* view) {
  if (!view || !view->registered_) return;
  table = view->table_;
  index = view->slot_;
  generation = table->generation_of(index);
}

View* detail::WeakViewRef::get() const {
  void* const object = table ? table->resolve(index, generation) : nullptr;
  return object ? static_cast<View*>(object)->live_owner_ : nullptr;
}

// --- Scope --------------------------------------------------------------------------------

View::Scope::Scope(View* view, WidgetNode* node, std::size_t depth)
    : view_(view), node_id_(node ? node->id : 0), depth_(depth) {}

View::Scope::Scope(Scope&& other) noexcept
    : view_(std::exchange(other.view_, {})), node_id_(std::exchange(other.node_id_, 0)), depth_(other.depth_) {}

View::Scope& View::Scope::operator=(Scope&& other) noexcept {
  if (this == &other) return *this;
  close();
  view_ = std::exchange(other.view_, {});
  node_id_ = std::exchange(other.node_id_, 0);
  depth_ = other.depth_;
  return *this;
}

View::Scope::~Scope() { close(); }

void View::Scope::close() {
  if (View* view = view_.get()) view->close_to(depth_);
}

WidgetNode* View::Scope::resolve_node() const {
  View* const view = view_.get();
  return view ? view->find_id(node_id_) : nullptr;
}

}  // namespace quorvex
