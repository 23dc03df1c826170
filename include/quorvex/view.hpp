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
//  - Texts: a node holds the text its last pass wrote. A reused node whose text the pass does not
//    write (one given only while a condition holds, or written through a handle between passes)
//    loses it at the pass's end, reported as an empty text before the attribute changes, as a
//    fresh build of the same builder would have none. Attributes are not removed so: one stays
//    until written again or removed (the widget builders remove their own conditional ones).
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/dock.hpp"
#include "quorvex/document.hpp"
#include "quorvex/scroll_geometry.hpp"
#include "quorvex/source_location.hpp"
#include "quorvex/trackable.hpp"
#include "quorvex/types.hpp"
#include "quorvex/view_framework.hpp"
#include "quorvex/view_sink.hpp"
#include "quorvex/virtual_list.hpp"
#include "quorvex/widget_node.hpp"

namespace quorvex {

// The direction a scrolling widget scrolls in.
enum class Axis : int32_t { Vertical = 0, Horizontal = 1 };

class View;
class WidgetRef;

// Options of View::floating_toolbar.
struct FloatingToolbarOptions {
  bool vertical = false;
  bool small = false;
  std::string_view drag_bounds;  // a selector naming the element that bounds dragging; empty: none
  std::string_view style;        // an inline style; empty: none
};

// Options of View::tree_row.
struct TreeRowOptions {
  int32_t depth = 0;             // nesting depth; written as "--depth" when above 0
  bool selected = false;         // "aria-selected"
  std::string_view icon;         // icon name of the row's glyph; empty: none
  bool expandable = false;       // the row has children: its chevron shows an icon
  bool expanded = false;         // the children are shown: the chevron gets the open class
  bool draggable = false;        // the row may be dragged
  std::string_view meta_icon;    // icon name shown at the row's end; empty: none
};

// The number formats of widget attributes. format_number: printf "%g" (0.5, 100, 1e-07).
// format_percent: the fraction clamped to [0, 1] times 100, then "%" ("50%"). format_px: "%.3f"
// of the length clamped below at 0 with trailing zeros and a trailing point removed, then "px"
// ("12.5px"); "0px" when that text would be 64 characters or longer. A value that is not a
// number is written as 0. All ignore the C locale.
std::string format_number(double value);
std::string format_percent(double fraction);
std::string format_px(double length);

namespace detail {
struct ViewState;
struct ViewAccess;

// An element id from user text: ASCII letters lower-cased, digits kept, runs of space, "-" and
// "_" as one inner "-", everything else dropped; "color" when nothing is left.
std::string slugify(std::string_view text);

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

// A declared dock panel (View::dockpanel, View::document): usable as another panel's parent
// (DockLocation::in) and for its tab toolbar. True while its View lives and the id is not empty.
struct DockHandle {
  std::string id;
  detail::WeakViewRef view;

  explicit operator bool() const;
  // Gives the panel a tab toolbar builder while the View's document_view builder runs.
  DockHandle& toolbar(std::function<void(View&)> const& builder);
};

// A widget's handler with the widget's name (empty when it has none) and its node's id. The App
// runs a handler for the node the user acted on; by name only when it cannot tell the node (a
// binding with node 0, or a page the View did not build into the document).
struct WidgetClickBinding {
  std::string name;
  std::function<void()> handler;
  StableId node = 0;
};

struct WidgetChangeBinding {
  std::string name;
  std::function<void(std::string_view)> handler;
  StableId node = 0;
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
  // Framework selector for the document root; see document_attrs(). A value lasts for the
  // View's life, across rebuilds, until the selector is set again: a builder that sets one only
  // while a condition holds leaves it in place once the condition stops holding. To switch a
  // variant back, set the selector in both cases, to the default's value when the variant is
  // off; the Pellax stylesheet keys "dark" on "darker" and "lighter" only, so an empty value
  // brings back its default dark theme:
  //   v.selector(pellax::selector::dark, light ? "lighter" : "");
  View& selector(std::string_view selector_name, std::string_view value);
  std::vector<WidgetAttribute> const& document_attrs() const;
  // The attributes of the page's body: the document attributes with the personality's defaults
  // and its framework name and version.
  std::vector<WidgetAttribute> resolved_document_attrs() const;

  // --- HTML export (reads the tree, never changes it) -------------------------------------
  // The root's children serialised; a whole page with them in its main element; the same page
  // with an empty main element, into which a sink can replay the tree. Pages link the
  // personality's stylesheet and embed the View's own sheets in one style element. Raw-HTML
  // nodes are trusted markup, written as they are. A password value (of a password input, or
  // written on a password field's own element) is never written; element and attribute names
  // that would not read back, and style or script text that would end its element early, are
  // left out with one warning line per export.
  std::string to_html_fragment() const;
  std::string to_html_document() const;
  std::string to_html_shell() const;

  // --- Widget library ----------------------------------------------------------------------
  // Builders for use inside a build pass. Each turns one call into a fixed subtree whose tags,
  // classes and attributes follow the View's framework personality; the caller's key (and,
  // without one, the call site) identifies the outer node, fixed part keys ("__label", ...) the
  // inner ones. A builder returns a Scope over the node it leaves open, or a WidgetRef to its
  // outer node with everything it opened closed again. Attributes a builder writes only while a
  // condition holds are removed on the rebuild where it no longer does.
  using Location = SourceLocation;

  // Containers, text and basic controls.
  Scope container(std::string_view classes = {}, std::string_view key = {}, Location loc = Location::current());
  WidgetRef container_ref(std::string_view classes = {}, std::string_view key = {}, Location loc = Location::current());
  // An empty tag is replaced by "div" and reported as a diagnostic.
  Scope element(std::string_view tag, std::string_view classes = {}, std::string_view key = {},
                Location loc = Location::current());
  WidgetRef element_ref(std::string_view tag, std::string_view classes = {}, std::string_view key = {},
                        Location loc = Location::current());
  Scope panel(std::string_view key = {}, Location loc = Location::current());
  WidgetRef panel_ref(std::string_view key = {}, Location loc = Location::current());
  // A non-empty title becomes the card's first child, an "h3" keyed "__title".
  Scope card(std::string_view title = {}, std::string_view classes = {}, std::string_view key = {},
             Location loc = Location::current());
  // Levels below 1 give "h1", above 6 "h6".
  WidgetRef heading(int level, std::string_view text, std::string_view classes = {}, std::string_view key = {},
                    Location loc = Location::current());
  WidgetRef paragraph(std::string_view text, std::string_view classes = {}, std::string_view key = {},
                      Location loc = Location::current());
  WidgetRef text(std::string_view text, std::string_view key = {}, Location loc = Location::current());
  // Trusted markup: inserted as parsed HTML and exported as it is.
  WidgetRef html(std::string_view markup, std::string_view key = {}, Location loc = Location::current());
  WidgetRef button(std::string_view label, bool primary = false, std::string_view key = {},
                   Location loc = Location::current());
  // A custom-paint surface; without a key the paint name is the key (and the widget name).
  WidgetRef canvas(std::string_view paint_name, std::string_view classes = {}, std::string_view key = {},
                   Location loc = Location::current());
  // Toolbars, menu bars and status bars directly under the root make the page a shell.
  Scope toolbar(std::string_view key = {}, Location loc = Location::current());
  Scope floating_toolbar(FloatingToolbarOptions const& options, std::string_view key = {},
                         Location loc = Location::current());
  WidgetRef toolbar_separator(std::string_view key = {}, Location loc = Location::current());
  WidgetRef icon_button(std::string_view icon, std::string_view key = {}, Location loc = Location::current());
  Scope status_bar(std::string_view key = {}, Location loc = Location::current());

  // Choice and text controls.
  WidgetRef checkbox(std::string_view label, bool checked, std::string_view key = {}, Location loc = Location::current());
  WidgetRef toggle(std::string_view label, bool on, std::string_view key = {}, Location loc = Location::current());
  WidgetRef textarea(std::string_view label, std::string_view value, int rows = 3, std::string_view key = {},
                     Location loc = Location::current());
  // An empty type is "text". Under Pellax "color" gives colorfield and "number" a drag combo.
  WidgetRef input(std::string_view label, std::string_view value, std::string_view type = {},
                  std::string_view key = {}, Location loc = Location::current());
  // The value reaches the live control only: export, patch JSON and hover information leave
  // it out.
  WidgetRef password(std::string_view label, std::string_view value, std::string_view key = {},
                     Location loc = Location::current());
  WidgetRef dropdown(std::string_view label, std::vector<std::string> const& options, std::string_view selected,
                     std::string_view key = {}, Location loc = Location::current());
  WidgetRef button_group(std::string_view label, std::vector<std::string> const& options, std::string_view selected,
                         std::string_view key = {}, Location loc = Location::current());

  // Menus, foldouts, splitters and trees. Build functions run once, inside the builder, with
  // the menu as the innermost open node.
  Scope menu_bar(std::string_view key = {}, Location loc = Location::current());
  WidgetRef menu_button(std::string_view label, std::string_view menu_id, std::string_view key = {},
                        Location loc = Location::current());
  // Owns its menu: "qvx-menu-" and the slug of the key (or of the button's element id), built
  // right after the button as its sibling. Returns the button.
  WidgetRef menu_button(std::string_view label, Builder const& build, std::string_view key = {},
                        Location loc = Location::current());
  WidgetRef menu(std::string_view menu_id, Builder const& build, Location loc = Location::current());
  WidgetRef menu_brand(std::string_view title, std::string_view icon = {}, std::string_view key = {},
                       Location loc = Location::current());
  WidgetRef menu_spacer(std::string_view key = {}, Location loc = Location::current());
  WidgetRef menu_meta(std::string_view text, std::string_view key = {}, Location loc = Location::current());
  WidgetRef menu_item(std::string_view label, std::string_view icon = {}, std::string_view shortcut = {},
                      std::string_view key = {}, Location loc = Location::current());
  Scope menu_item_custom(std::string_view key = {}, Location loc = Location::current());
  WidgetRef menu_separator(std::string_view key = {}, Location loc = Location::current());
  WidgetRef submenu(std::string_view label, Builder const& build, std::string_view icon = {},
                    std::string_view key = {}, Location loc = Location::current());
  // The scope is over the body; ending it closes the foldout.
  Scope foldout(std::string_view title, bool expanded, std::string_view key = {}, Location loc = Location::current());
  WidgetRef splitter(bool horizontal, std::string_view key = {}, Location loc = Location::current());
  Scope tree(std::string_view key = {}, Location loc = Location::current());
  WidgetRef tree_row(std::string_view label, TreeRowOptions const& options, std::string_view key = {},
                     Location loc = Location::current());
  // A draggable row without icons.
  WidgetRef tree_row(std::string_view label, bool selected, int depth, std::string_view key = {},
                     Location loc = Location::current());

  // Numeric and colour controls.
  WidgetRef slider(std::string_view label, double value, double min, double max, std::string_view key = {},
                   Location loc = Location::current());
  // An empty or inverted range becomes [min, min + 1]; the value is clamped into the range.
  WidgetRef knob(std::string_view label, double value, double min, double max, bool bipolar = false,
                 std::string_view key = {}, Location loc = Location::current());
  WidgetRef combo(std::string_view label, double value, double step = 0.01, std::string_view key = {},
                  bool linear = false, Location loc = Location::current());
  // Two to four channels (others are reported and built all the same), each a combo keyed by
  // the key (or "vec") with "-" and its index.
  WidgetRef vec(std::string_view label, std::vector<std::string> const& channels, std::vector<double> const& values,
                std::string_view key = {}, double step = 0.01, bool linear = false, Location loc = Location::current());
  WidgetRef color_field(std::string_view label, std::string_view value, std::vector<std::string> const& swatches,
                        std::string_view key = {}, Location loc = Location::current());
  WidgetRef colorfield(std::string_view label, std::string_view value, std::string_view key = {},
                       Location loc = Location::current());

  // Virtual lists and trees (virtual_list.hpp). Only the rows near the viewport are built,
  // between two spacers as large as the rows they stand for.
  struct StringListOptions;
  struct StringListState;
  // The application states the window; rows are keyed "__row-<index>" and built by `build_item`.
  // The reference carries no name.
  WidgetRef virtual_list(std::string_view key, VirtualListOptions const& options,
                         std::function<void(View&, std::size_t)> const& build_item, std::string_view classes = {},
                         Location loc = Location::current());
  // The window follows the list's live scroll position, which the scroll provider answers for
  // the key; rows are keyed by slot ("__slot-<n>"), so a scrolled list reuses its elements. Row
  // actions reach the provider through the list's change handler, which holds it weakly. The
  // provider is borrowed for this call only. The references carry the key as their name.
  WidgetRef virtual_list(std::string_view key, VirtualListProvider& provider, Axis axis = Axis::Vertical,
                         std::string_view classes = {}, Location loc = Location::current());
  WidgetRef virtual_tree(std::string_view key, VirtualTreeProvider& provider, std::string_view classes = {},
                         Location loc = Location::current());
  // A list of strings over the View's own provider for the key (string_list_state), with click
  // selection and check boxes kept in the options' selections, which it holds weakly.
  WidgetRef virtual_list(std::string_view key, std::vector<std::string> const& items,
                         StringListOptions const& options, Location loc = Location::current());
  WidgetRef virtual_list(std::string_view key, std::vector<std::string> const& items,
                         Location loc = Location::current());
  // The string-list state of the key (the empty key included), created on first use and kept
  // until the View is destroyed.
  StringListState* string_list_state(std::string_view key);

  // Keeps `object` alive for as long as this View lives, under `name`: what the name held before
  // is released once the new object is in place (an empty object only releases). For owners of
  // the objects a View refers to weakly (providers, selections) that must live with the View: one
  // entry per name, so rebuilding with fresh objects holds no more. Everything held is released
  // first when the View is destroyed, while the View is still whole; clear() keeps it.
  void hold(std::string_view name, std::shared_ptr<void> object);
  // The number of names holding an object.
  std::size_t held_count() const;

  // --- Docking workspace -------------------------------------------------------------------
  // A workspace is declared inside document_view's builder (document, dockpanel, toolbar) and
  // emitted after it from the declarations, or from the live arrangement the layout provider
  // answers when that holds the document and every declared panel. Misuse is a diagnostic.
  struct DockRecorder;
  struct DockNode;
  using DockLayoutProvider = std::function<Document::DockLayout()>;
  using DockSizeProvider = std::function<int(std::string_view)>;
  using DockPlacementProvider = std::function<Document::DockPlacement(std::string_view)>;
  using DockActiveTabProvider = std::function<std::string(std::string_view)>;
  // Each replaces the stored provider; an empty function unwires it. A clicked tab's content is
  // built by the next rebuild only when the active-tab provider (usually answering
  // Document::dock_active_tab) or the layout provider (Document::dock_layout) is wired; without
  // either, rebuilds emit the declared arrangement and the clicked tab has no content.
  void set_dock_layout_provider(DockLayoutProvider provider);
  void set_dock_size_provider(DockSizeProvider provider);
  void set_dock_placement_provider(DockPlacementProvider provider);
  void set_dock_active_tab_provider(DockActiveTabProvider provider);
  DockLayoutProvider const& dock_layout_provider() const;
  DockSizeProvider const& dock_size_provider() const;
  DockPlacementProvider const& dock_placement_provider() const;
  DockActiveTabProvider const& dock_active_tab_provider() const;
  // The recorder of the running document_view builder; null outside one.
  DockRecorder* dock_recorder() const;

  // Returns a reference to the workspace host. If a builder throws, the open recorder and the
  // open-node stack are back where they were and the exception passes on.
  WidgetRef document_view(std::string_view key, Builder const& build, Location loc = Location::current());
  DockHandle document(Builder const& build, std::string_view title = "Document", std::string_view icon = {},
                      Location loc = Location::current());
  DockHandle dockpanel(std::string_view title, DockLocation const& where, Builder const& build,
                       std::string_view icon = {}, std::string_view key = {}, Location loc = Location::current());
  void attach_dock_toolbar(std::string_view panel_id, Builder const& builder);
  // A static pane in dock styling outside a workspace; the scope is over its body.
  Scope dock_panel(std::string_view title, std::string_view tabpanel_id, std::string_view classes = {},
                   std::string_view key = {}, Location loc = Location::current());

  // The emission's steps, for document_view and its tests.
  DockNode resolve_dock(DockRecorder const& recorder, std::string_view id, bool is_document) const;
  void emit_dock_node(DockNode const& node, bool unused, DockRecorder const* recorder, Location loc);
  DockNode dock_node_from_layout(Document::DockLayout::Node const& node, DockRecorder const& recorder) const;
  void emit_one_floating_panel(DockRecorder const& recorder, std::string const& id,
                               std::vector<std::string> const& tab_ids, int x, int y, int w, int h,
                               std::string const& active, std::optional<DockCorner> corner, Location loc);
  void emit_floating_dock_panels(DockRecorder const& recorder, Location loc);
  void emit_layout_floats(Document::DockLayout const& layout, DockRecorder const& recorder, Location loc);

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
  // A typed handle (component.hpp) to the widget find_widget finds: Valid when its kind is one
  // T accepts, WrongType (with a diagnostic line) when not, NotPresent when none.
  template <class T>
  T component(std::string_view widget_name);

  // --- Handlers ----------------------------------------------------------------------------
  // One entry per node id; a second registration replaces the function in place. A build pass
  // keeps only the handlers it gives: one its builder no longer gives, or one set between passes
  // and not given again, goes at the pass's end (with the clickable mark of a click handler), as
  // does every handler of a node that goes. Outside a pass the binding dispatch hears of each
  // change.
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

// Options of a string list.
struct View::StringListOptions {
  double item_size = 24.0;  // px of every row; only the first build of a key counts, when above 0
  Axis axis = Axis::Vertical;
  IndexSelection* selection = nullptr;  // null: clicks select nothing
  // Null: no check boxes. A row's check follows the state its box reports: the row is toggled
  // only when that differs, so a repeated "checked" keeps it checked.
  IndexSelection* checked = nullptr;
  std::string_view classes;
};

// The provider of a string list, owned by its View. Its functions read `items` and resolve the
// handles on every call, so a destroyed selection only makes the list show nothing selected or
// checked (and no check boxes from the next build) and ignore activations.
struct View::StringListState : VirtualListProvider {
  std::vector<std::string> items;                    // the strings of the last build
  detail::WeakTrackable<IndexSelection> selection;   // rows selected by clicks
  detail::WeakTrackable<IndexSelection> checked;     // rows whose check box is on
  bool configured = false;                           // the functions are installed
};

// The declarations of one document_view builder.
struct View::DockRecorder {
  // One declared dock panel.
  struct Spec {
    std::string id;      // the key, else the slug of the title
    std::string title;
    std::string icon;
    std::string parent;  // "__document__" when none was given
    int32_t side = 0;    // Dock
    int32_t mode = 0;    // 0 docked, 1 floating, 2 torn off
    std::optional<int32_t> px;
    std::optional<DockCorner> corner;
    std::optional<std::pair<int32_t, int32_t>> pos;
    std::optional<std::pair<int32_t, int32_t>> size;
    Builder build;
    Builder toolbar;
  };
  Builder document_build;
  Builder document_toolbar;
  std::string document_title = "Document";
  std::string document_icon;
  std::vector<Spec> specs;  // declaration order

  // The first spec with this id (an empty id finds the first with an empty id); null if none.
  Spec const* find(std::string_view id) const;
  Spec* find(std::string_view id);
};

// One split or pane of the tree the emission builds. Spec pointers are valid only during the
// document_view call that built the node.
struct View::DockNode {
  bool split = false;
  bool vertical = false;
  std::vector<DockNode> children;
  std::string flex;       // recorded flex text (replay only)
  std::string id;         // a pane's primary panel id; a split's: "h" or "v", then "+" and each child's id
  std::string title;
  std::string icon;
  bool center = false;    // the document pane
  std::string active;     // selected further tab; empty: the primary
  std::optional<int32_t> size;
  std::optional<std::pair<int32_t, int32_t>> tearout;
  Builder build;
  Builder toolbar;
  std::vector<DockRecorder::Spec const*> tabs;
  std::string parent;     // "data-qvx-dock-parent"
  int32_t side = 0;       // "data-qvx-dock-side"

  DockNode() = default;
  ~DockNode();  // never recurses on the depth
  DockNode(DockNode&& other) noexcept = default;
  DockNode& operator=(DockNode&& other) noexcept;
  DockNode(DockNode const&) = delete;
  DockNode& operator=(DockNode const&) = delete;
};

namespace detail {

// The effective placement of one declared panel.
struct ResolvedDockPlacement {
  std::string parent;
  int32_t side = 0;  // Dock
  bool floating = false;
  bool size_from_override = false;
  std::optional<int32_t> px;
  std::optional<DockCorner> corner;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// The declared placement, replaced by the provider's override when it answers one present.
ResolvedDockPlacement resolve_dock_placement(std::string_view id, std::string_view parent, int32_t side,
                                             int32_t mode, std::optional<int32_t> px,
                                             std::optional<DockCorner> corner,
                                             std::optional<std::pair<int32_t, int32_t>> pos,
                                             std::optional<std::pair<int32_t, int32_t>> size,
                                             View::DockPlacementProvider const& provider);

}  // namespace detail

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
