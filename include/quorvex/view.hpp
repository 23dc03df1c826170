// The immediate-mode View: application code describes its interface on every rebuild, and the
// View reconciles that description with the widget tree it kept from the last one, reporting only
// the differences to a ViewSink (the live document, or a RemotePatchQueue).
//
// Rules:
//  - Identity: every node has a StableId, a 64-bit FNV-1a hash over its parent's id, its kind and
//    its key (or, without a key, the builder's source position). Siblings that would hash alike
//    (a repeated key, or keyless nodes made in a loop) get their position mixed in, so no two
//    siblings share an id. A node whose id, kind and tag match the child at the same place last
//    time is reused; anything else is replaced from that place on.
//  - Timing: inside a build pass (View::begin .. View::end), structural and text changes reach the
//    sink as they happen and attribute changes reach it as a net difference at the end; outside a
//    pass every change reaches the current sink, or is routed (View::emit_mutation).
//  - Ownership: the View owns its node tree, handler tables and diagnostics. WidgetRef and
//    View::Scope hold only a slot of the process-wide slot table (trackable.hpp) and ids; they
//    stop resolving when the View is destroyed and never dangle.
//  - Errors: misuse is recorded as text in View::diagnostics(); nothing is thrown by the View
//    itself. Exceptions of builders and sinks pass through; View::rebuild leaves the View idle
//    and its sink consistent when a builder throws.
//  - Depth: no walk recurses on the depth of the tree; a hostile nesting depth costs memory, not
//    stack.
//  - Threading: a View and its handles belong to the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/scroll_geometry.hpp"
#include "quorvex/source_location.hpp"
#include "quorvex/trackable.hpp"
#include "quorvex/types.hpp"
#include "quorvex/view_sink.hpp"
#include "quorvex/widget_node.hpp"

namespace quorvex {

// The direction a scrolling widget scrolls in.
enum class Axis : int32_t { Vertical = 0, Horizontal = 1 };

class View;
class WidgetRef;

namespace detail {
struct ViewState;
struct ViewAccess;

// Weak reference to a View through its slot; resolves to null once the View is destroyed, moved
// from or move-assigned to.
struct WeakViewRef {
  SlotTable* table = nullptr;
  uint32_t index = 0;
  uint32_t generation = 0;

  WeakViewRef() = default;
  WeakViewRef(SlotTable* slot_table, uint32_t slot_index, uint32_t slot_generation)
      : table(slot_table), index(slot_index), generation(slot_generation) {}
  explicit WeakViewRef(View const* view);
  View* get() const;
  friend bool operator==(WeakViewRef const&, WeakViewRef const&) = default;
};
}  // namespace detail

// A weak reference to a built widget: its View's slot, the id of the scope under which its name
// is looked up, the node's id (a cache refreshed by lookups by name) and its widget name.
class WidgetRef {
 public:
  WidgetRef() = default;
  WidgetRef(detail::WeakViewRef view, StableId scope, StableId id, std::string_view name);

  // Changes to the referenced node; each does nothing when the View is gone or the reference
  // does not resolve, and returns the reference for chaining.
  WidgetRef& attr(std::string_view attr_name, std::string_view value);
  WidgetRef& cls(std::string_view value);  // replaces the whole class attribute
  WidgetRef& add_class(std::string_view token);
  WidgetRef& remove_attr(std::string_view attr_name);
  WidgetRef& text(std::string_view value);
  WidgetRef& named(std::string_view widget_name);
  WidgetRef& selector(std::string_view selector_name, std::string_view value);

  // Handlers by the node's id; on_click also marks the element clickable.
  WidgetRef& on_click(std::function<void()> handler);
  WidgetRef& on_change(std::function<void(std::string_view)> handler);
  WidgetRef& on_commit(std::function<void(std::string_view)> handler);
  // Children built between passes: appended after the existing ones, or replacing them. Inside
  // a pass both are refused with a diagnostic; clear works in and out of passes.
  WidgetRef& append(std::function<void(View&)> const& builder);
  WidgetRef& replace(std::function<void(View&)> const& builder);
  WidgetRef& clear();

  // Lookups and reads; each resolves the reference first.
  explicit operator bool() const;
  // The node's id after an attempt to resolve (the last known one when that fails).
  StableId id() const;
  WidgetNode* node() const;
  // The resolved node's widget name, else the reference's own.
  std::string_view name() const;
  std::string_view attr_value(std::string_view attr_name, std::string_view fallback = {}) const;
  std::string_view text_value() const;
  bool has_attr(std::string_view attr_name) const;
  // A reference to the first widget named `widget_name` below this one.
  WidgetRef find_widget(std::string_view widget_name) const;

  // The raw fields, as stored.
  detail::WeakViewRef const& view_ref() const { return view_; }
  StableId scope_id() const { return scope_; }
  StableId cached_id() const { return id_; }
  std::string const& own_name() const { return name_; }

 private:
  friend class View;
  // The View and node this reference resolves to, or null.
  WidgetNode* resolve(View** view) const;

  detail::WeakViewRef view_;
  StableId scope_ = 0;
  mutable StableId id_ = 0;
  std::string name_;
};

struct WidgetClickBinding {
  std::string name;
  std::function<void()> handler;
};

struct WidgetChangeBinding {
  std::string name;
  std::function<void(std::string_view)> handler;
};

class View {
 public:
  class Scope;
  using Builder = std::function<void(View&)>;
  using MutationStep = std::function<void(ViewSink&)>;
  // Lends a sink to a change made outside a pass: called with the step, it decides whether and
  // with which sink the step runs.
  using MutationDispatch = std::function<void(MutationStep const&)>;
  // The scroll state of a named scrolling widget in the live document, as virtual lists read it.
  using ScrollGeometry = quorvex::ScrollGeometry;
  // Answers the scroll state of a widget name along an axis (installed by the application).
  using ScrollProvider = std::function<ScrollGeometry(std::string_view, Axis)>;

  explicit View(ViewTheme theme = ViewTheme::Pellax);
  ~View();
  View(View const&) = delete;
  View& operator=(View const&) = delete;
  // A moved View takes a slot of its own: every handle made from either side before is dead.
  // The target gets the tree, names, handlers, diagnostics, dispatches and remembered queue;
  // the source is left with an empty tree and no slot.
  View(View&& other);
  View& operator=(View&& other);
  void move_state_from(View& other);

  // --- Lifecycle ---------------------------------------------------------------------------
  uint32_t slot_index() const { return slot_; }
  bool registered() const { return registered_; }
  ViewTheme theme() const;
  void set_theme(ViewTheme theme);
  // The framework personality's page background.
  Color background_color() const;
  // The pinned CSS framework version; empty for the framework's own.
  std::string const& framework_version() const;
  void set_framework_version(std::string_view version);
  // Drops every widget, name and handler. The removals reach the current or routed sink, so a
  // document fed by this View does not keep the old elements beside the next pass's new ones.
  void clear();

  // --- Build pass ------------------------------------------------------------------------
  // Starts a pass reporting to `sink` (may be null), or nests into the running one.
  void begin(ViewSink* sink);
  // Starts a pass recording into `queue` through the View's own patch sink; the View also
  // remembers the queue for changes made between passes. Nested: as begin(nullptr).
  void begin(RemotePatchQueue* queue);
  void begin(std::nullptr_t) { begin(static_cast<ViewSink*>(nullptr)); }
  // Ends the pass (trimming what the builder did not visit and reporting attribute diffs), or
  // leaves one nesting level.
  void end();
  // begin, builder, end. If the builder throws, the pass is ended all the same (the tree keeps
  // what was built, the sink hears of every removal and attribute change, the View is idle) and
  // the exception passes on. A rebuild nested in a running pass leaves just its own level.
  void rebuild(ViewSink* sink, Builder const& builder);
  void rebuild(RemotePatchQueue* queue, Builder const& builder);
  void rebuild(std::nullptr_t, Builder const& builder) { rebuild(static_cast<ViewSink*>(nullptr), builder); }

  // Visits the next child slot of the innermost open node: reuses the node there when its id,
  // kind and tag match, else replaces it and everything after it. `classes` becomes the class
  // attribute; a key not starting with "__" becomes the widget name of a new or unnamed node.
  WidgetNode& open_node(WidgetKind kind, std::string_view tag, std::string_view classes, std::string_view key,
                        SourceLocation location, bool open);
  // Closes the innermost open node, dropping its children that were not visited; never the root.
  void close_node();
  // Closes open nodes until at most max(depth, 1) remain; returns how many remain.
  std::size_t close_to(std::size_t depth);
  // Forgets the handlers and names of a node and its subtree; tells no sink.
  void unregister_tree(WidgetNode const& node);
  // Removes every child of a node, telling the current sink or routing the removals.
  void clear_children(WidgetNode& node);

  WidgetNode& root();
  WidgetNode const& root() const;
  std::vector<WidgetNode*> const& open_nodes() const;
  bool in_pass() const;
  int32_t depth() const;

  // --- Attributes, text, names, selectors -------------------------------------------------
  void set_attr(WidgetNode& node, std::string_view attr_name, std::string_view value);
  void remove_attr(WidgetNode& node, std::string_view attr_name);
  // Reports the attribute changes pending in the node's subtree to the pass sink.
  void flush_attr_diffs(WidgetNode& node);
  void set_text(WidgetNode& node, std::string_view text);
  // Names the node (an empty name removes it); a name held by another live node is taken over
  // and reported as "Duplicate widget id: <name>".
  void set_widget_name(WidgetNode& node, std::string_view widget_name);
  void set_selector(WidgetNode& node, std::string_view selector_name, std::string_view value);
  // Framework selector for the document root; see document_attrs().
  View& selector(std::string_view selector_name, std::string_view value);
  std::vector<WidgetAttribute> const& document_attrs() const;
  // The attributes of the page's body: the document attributes with the personality's defaults
  // and its framework name and version.
  std::vector<WidgetAttribute> resolved_document_attrs() const;

  // --- HTML export (reads the tree, never changes it) -------------------------------------
  // The root's children serialised; a whole page with them in its main element; the same page
  // with an empty main element, into which a sink can replay the tree.
  std::string to_html_fragment() const;
  std::string to_html_document() const;
  std::string to_html_shell() const;

  // --- Diagnostics -------------------------------------------------------------------------
  std::vector<std::string> const& diagnostics() const;
  void clear_diagnostics();
  void note_component_type_mismatch(std::string_view widget_name);

  // --- Routing -----------------------------------------------------------------------------
  // The pass sink while a pass runs or a child build has a sink lent; else null.
  ViewSink* current_sink() const;
  // Replaces the mutation dispatch and forgets the remembered patch queue.
  void set_mutation_dispatch(MutationDispatch dispatch);
  // Calls `step` with the sink a change made now should reach: the current sink, else through
  // the mutation dispatch, else a sink on the queue of the last begin(RemotePatchQueue*) while
  // it lives, else null.
  void with_mutation_sink(std::function<void(ViewSink*)> const& step);
  // Calls `step` with that sink, and not at all when there is none.
  void emit_mutation(MutationStep const& step);

  // --- Lookups (pre-order, first match) ----------------------------------------------------
  WidgetNode* find_id(StableId id);
  WidgetNode const* find_id(StableId id) const;
  // The first node named `widget_name` in the subtree of the node `scope` (itself first).
  WidgetNode* find_widget_node_under(StableId scope, std::string_view widget_name);
  // By the cached id, else by name under the scope, else by name under the root (which
  // refreshes the cached id).
  WidgetNode* resolve_widget_ref(WidgetRef const& ref);
  // A reference to `node`; an empty name takes the node's widget name.
  WidgetRef ref_for_node(WidgetNode const& node, StableId scope, std::string_view widget_name);
  WidgetNode const* find_remote(std::string_view element_id) const;
  // The newest holder of the name, else the first in pre-order; else a reference that
  // resolves once such a widget exists. An empty name never resolves.
  WidgetRef find_widget(std::string_view widget_name);

  // --- Handlers ----------------------------------------------------------------------------
  // One entry per node id, kept across rebuilds until the node goes; a second registration
  // replaces the function in place. Outside a pass the binding dispatch hears of each change.
  void set_click_handler(WidgetNode& node, std::function<void()> handler);
  void set_change_handler(WidgetNode& node, std::function<void(std::string_view)> handler);
  void set_commit_handler(WidgetNode& node, std::function<void(std::string_view)> handler);
  // The handlers by widget name, in registration order; unnamed or removed nodes and empty
  // handlers are left out.
  std::vector<WidgetClickBinding> click_bindings() const;
  std::vector<WidgetChangeBinding> change_bindings() const;
  std::vector<WidgetChangeBinding> commit_bindings() const;
  void set_binding_dispatch(std::function<void()> dispatch);
  void notify_bindings_changed();
  // Replaces the scroll provider; scroll_geometry asks it, and answers all zero without one.
  void set_scroll_provider(ScrollProvider provider);
  ScrollGeometry scroll_geometry(std::string_view widget_name, Axis axis) const;
  // Builds children of `node` outside a pass, appended after its existing children (or in
  // their place), reporting to the sink with_mutation_sink gives.
  void build_children(WidgetNode& node, Builder const& builder, bool replace);
  // True outside a pass; inside one records "Illegal WidgetRef::<operation> during view
  // generation".
  bool can_mutate_children(std::string_view operation);

 private:
  friend struct detail::ViewAccess;
  friend struct detail::WeakViewRef;

  detail::SlotTable* table_ = nullptr;
  uint32_t slot_ = 0;
  bool registered_ = false;
  View* live_owner_ = nullptr;
  std::unique_ptr<detail::ViewState> state_;
};

// An open element of a View; ending the scope closes it and whatever was left open inside it.
class View::Scope {
 public:
  Scope() = default;
  Scope(View* view, WidgetNode* node, std::size_t depth);
  Scope(Scope&& other) noexcept;
  Scope& operator=(Scope&& other) noexcept;
  Scope(Scope const&) = delete;
  Scope& operator=(Scope const&) = delete;
  ~Scope();

  View* resolve_owner() const { return view_.get(); }
  WidgetNode* resolve_node() const;
  explicit operator bool() const { return resolve_node() != nullptr; }

  Scope& attr(std::string_view attr_name, std::string_view value);
  Scope& cls(std::string_view value);
  Scope& text(std::string_view value);
  Scope& named(std::string_view widget_name);
  Scope& selector(std::string_view selector_name, std::string_view value);

  // The first widget so named under the scope's node; a reference to the node itself.
  WidgetRef find_widget(std::string_view widget_name) const;
  WidgetRef ref() const;

  detail::WeakViewRef const& view_ref() const { return view_; }
  StableId node_id() const { return node_id_; }
  std::size_t close_depth() const { return depth_; }

 private:
  void close();

  detail::WeakViewRef view_;
  StableId node_id_ = 0;
  std::size_t depth_ = 0;
};

// The id builders record as the scope of the references they return: the innermost open Card,
// Root or Container, else the innermost open node; 0 for an empty stack.
StableId current_panel_id(std::vector<WidgetNode*> const& open_stack);

}  // namespace quorvex
