// The document: one live HTML page with its stylesheets, its styled block list and the queues the
// application drains. `Document` is a movable handle over one implementation record
// (detail::DocumentImpl, src/framework/document/document_impl.hpp); every internal operation is
// a free function in quorvex::detail over that record.
//
// Errors are never thrown across this interface: loads that fail leave an empty document,
// lookups answer an invalid handle or an empty value. Threading: a document belongs to the UI
// thread; only the document-id counter is safe from any thread.
//
// Re-entry: while the document paints, dispatches an event or loads, the application code it
// calls (custom paints, clipboard hooks, the resource loader, the log handler) may ask for its
// loads and changes (set_html, reload_stylesheets, set_user_stylesheet, the by-id and body
// changes, set_widget_value, restore_transient_state, set_imm_view, tick_imm): they wait for that
// work to end and then apply in the order asked; a waiting call that answers a bool answers true.
// One that then fails (answers false, or throws) is logged at error level as "Quorvex deferred
// change failed: <what>", e.g. `set_text_by_id("nope"): no such element` (names, never values);
// one that had nothing to do (an attribute set to the value it holds) is not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvex/event.hpp"
#include "quorvex/scroll_geometry.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

class Painter;
class ViewSink;

namespace detail {
struct DocumentImpl;
}

class Painter;

// Built-in document behaviours.
enum class DocumentScript : int32_t { UiControls = 0 };

// A weak handle to a DOM element: valid while the element lives in the document that issued it.
// A default handle is never valid.
struct DomHandle {
  uint32_t document_id = 0;  // 0: invalid
  uint32_t node_slot = 0;    // 1-based index into the document's weak-slot table; 0: invalid
  uint32_t generation = 0;
  friend constexpr bool operator==(DomHandle, DomHandle) = default;
};

class Document {
 public:
  // A snapshot of one hovered element.
  struct HoverInfo {
    bool valid = false;
    std::string tag;
    std::string elem_id;
    std::vector<std::string> classes;
    std::vector<std::pair<std::string, std::string>> attrs;
    Rect bounds;  // its border box on screen
  };

  // One queued value change of a widget.
  struct WidgetChange {
    std::string name;   // "data-qvx-name" or id of the element or of an ancestor; may be empty
    std::string value;  // the new value as text; for a scroll record the offset in decimal
    bool committed = false;
    // The StableId of the View node whose element changed (or of the nearest one around it),
    // when a View built the element into this document; 0 otherwise. The App finds the widget's
    // handlers from it, so that a widget without a name, or one whose name another widget
    // shares, answers for itself.
    uint64_t node = 0;
  };

  // A runtime placement override of one dock panel.
  struct DockPlacement {
    bool present = false;
    bool floating = false;
    std::string parent;
    int32_t side = 0;  // Dock
    int32_t size = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
  };

  // A snapshot of the live dock arrangement, read from the workspace markup. Holds texts and
  // numbers only, so it outlives the DOM it was taken from; a rebuild replays it.
  struct DockLayout {
    // A split ("plx-dock") or a pane ("plx-dockpane"). Copying, moving and destroying never
    // recurse on the nesting depth.
    struct Node {
      bool split = false;
      bool vertical = false;
      std::string flex;              // the inline "flex" declaration's value; empty: none
      std::vector<Node> children;    // splits and panes in document order, splitter bars left out
      std::string kind;              // a pane's dock kind: "documents" or "panels"
      std::vector<std::string> tabs; // a pane's panel ids in tab order
      std::string active;            // the selected tab's panel id; empty: none
      std::string parent;            // "data-qvx-dock-parent"
      int32_t side = -1;             // "data-qvx-dock-side"; -1: absent

      Node() = default;
      ~Node();
      Node(Node const& other);
      Node(Node&& other) noexcept = default;
      Node& operator=(Node const& other);
      Node& operator=(Node&& other) noexcept;
    };
    // A floating panel: position and size relative to the workspace host.
    struct Float {
      int32_t x = 0, y = 0, w = 0, h = 0;
      bool right = false;   // x counts from the host's right edge
      bool bottom = false;  // y counts from the host's bottom edge
      bool title_only = false;
      Node node;  // the panel's inner pane
    };
    bool present = false;  // a workspace was found
    Node root;
    std::vector<Float> floats;  // document order
  };

  // The framework's open menus, popovers and select menus, carried across a reload of the page.
  // Holds only texts and counts, so it outlives the DOM it was taken from.
  struct TransientState {
    struct Layer {
      std::string id;              // the layer element's id, never empty
      std::string style;           // its "style" when captured
      std::string base_style;      // its "data-plx-base-style"
      std::string trigger_target;  // "#" + id, as its trigger's "data-plx-target" names it
      bool popover = false;        // class "plx-popover"
      bool menu = false;           // a top-level "plx-menu" or a "qvx-select__menu"
      // Elements with the same id before it in document order: ids made from widget keys repeat
      // where widgets under different parents share a key.
      size_t occurrence = 0;
    };
    std::vector<Layer> layers;  // document order
  };

  using ResourceLoader = std::function<std::string(std::string_view url)>;
  using CustomPaint = std::function<void(Painter&, Rect const&)>;

  Document();
  ~Document();
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(Document const&) = delete;
  Document& operator=(Document const&) = delete;

  // ---- loading ----
  // Replaces the page: parses the HTML, attaches the user-agent, author and user stylesheets and
  // collects the styled block list; scroll positions of matching blocks are kept. A load started
  // while another one runs (from the resource loader) is refused.
  void set_html(std::string_view html);
  // Loads the current HTML again, re-reading every stylesheet; nothing without HTML.
  void reload_stylesheets();
  // Stores the user stylesheet (and the base URL of its relative references) and reloads.
  void set_user_stylesheet(std::string_view css, std::string_view base_url);
  void set_user_stylesheet(std::string_view css);

  // ---- scripts ----
  void attach_script(DocumentScript script);
  void detach_script(DocumentScript script);
  void clear_scripts();

  // ---- queues (moved out; the queue is left empty) ----
  // The names of the widgets clicked since the last take; a widget without a name is left out.
  std::vector<std::string> take_activated_widgets();
  std::vector<WidgetChange> take_widget_changes();
  std::vector<WidgetChange> take_widget_scrolls();
  std::vector<Rect> take_dirty_rects();
  // Whether a repaint was asked for since the last call; clears the request.
  bool take_paint_dirty();

  // ---- host callbacks ----
  // The loader fetches linked stylesheets, fonts and images by URL or path; an empty function
  // removes it. A loader that throws or returns nothing counts as a missing resource.
  void set_resource_loader(ResourceLoader loader);
  void set_clipboard(std::function<std::string()> get, std::function<void(std::string_view)> set);

  // ---- layout ----
  // Gives every block its box for a viewport of width x height CSS px, measuring text and images
  // with `painter` (not owned; null lays out with fixed estimates).
  void layout(int width, int height, Painter* painter = nullptr);
  // The laid-out size: the viewport width and the larger of the viewport and content heights.
  Size content_size() const;

  // ---- input ----
  // Runs the document's handling of one event: hover, press and release, scrollbars, focus and
  // the framework controls (these only with the UiControls script attached). The painter, when
  // given, measures text should the document have to be laid out first. Never throws.
  DispatchResult dispatch(Event const& event);
  DispatchResult dispatch(Event const& event, Painter& painter);
  // The cursor kind of the hovered element: 0 default, 1 pointer, 2 text, 3 crosshair, 4 move,
  // 5 not-allowed, 6 ew-resize, 7 ns-resize, 8 nwse-resize, 9 nesw-resize.
  int32_t hovered_cursor() const;
  // Snapshots of the hovered block (not valid when nothing is hovered) and of it and every
  // ancestor block, innermost first (empty when nothing is hovered). A password value (of a
  // password input, or on a View password field's own element) is handed out empty.
  HoverInfo hovered_info() const;
  void hovered_info_chain(std::vector<HoverInfo>& chain) const;
  std::vector<HoverInfo> hovered_info_chain() const;
  // A text control that is not disabled has the focus.
  bool text_input_active() const;
  // Advances the caret blink; true when the caret must be repainted.
  bool tick_caret_blink();
  // The caret blink's half period in ms (default 500); a negative or non-finite value stores 0,
  // which keeps the caret shown. Restarts the blink.
  void set_caret_blink_interval(double ms);
  double caret_blink_interval() const;
  // The caret of the focused text control in CSS px (1 px wide, one line high): from its cached
  // line layout only, or built with the painter when there is none; empty without a focused
  // text control or a layout.
  Rect caret_rect() const;
  Rect caret_rect(Painter& painter) const;

  // ---- frames ----
  // What the renderer draws each frame (the application shell hands these to it). `draw` paints
  // the laid-out document onto `painter` in CSS px (the canvas, then every block in stacking
  // order); callable any number of times. It advances keyframe animations on screen and
  // registers @font-face faces once; it changes no layout.
  void draw(Painter& painter);
  // The same, leaving out what cannot reach `visible` (a rectangle in the coordinates `draw`
  // paints in, such as the window's viewport): what lands inside `visible` is painted exactly as
  // `draw` paints it. A paint measures what each block's drawing covers; while the document does
  // not change (no layout, restyle, scroll, mutation or running animation), later calls reuse
  // that and visit only the blocks that reach `visible`, so scrolling an outer view is cheap.
  void draw(Painter& painter, Rect const& visible);
  // Through the resource loader: false when it answers nothing.
  bool load_resource(std::string_view path, std::string& bytes);

  // ---- weak handles ----
  // A handle to the element with this id; invalid without a DOM, for an empty id or none found.
  DomHandle weak_handle_for_id(std::string_view id);
  bool weak_handle_valid(DomHandle handle) const;

  // ---- docking workspace ----
  // Whether the dock arrangement's structure changed since the last call; clears the flag.
  bool take_dock_structure_changed();
  // The live dock arrangement of the first workspace in document order (not present without
  // one). Reads only: no layout, restyle or change.
  DockLayout dock_layout() const;
  // The block rectangle of the first element in document order (the document element first)
  // that the selector names: "#value" by its id, "[name=value]" by an attribute (an absent one
  // reads as empty), anything else by its "data-qvx-name". All zero when nothing matches, the
  // element has no block, the selector is empty or a bracket form is malformed. A stale layout
  // is laid out again first, at the last viewport size, with estimated text sizes (no painter);
  // a page a painter laid out last is then left needing layout, so the next frame lays it out
  // and paints it as it would have without the query.
  // The body answers its own border box; the document element, which has no box of its own,
  // answers zeros. The rectangle is the border box as laid out, in CSS px from the page's top
  // left corner:
  // the scroll offsets of the boxes around it and CSS transforms are not applied (hovered_info
  // gives a box on screen).
  Rect find_element_rect(std::string_view selector) const;
  // The placement override recorded for a dock panel by a floating-panel gesture, or a default
  // placement (`present` false). Fits the View's placement provider.
  DockPlacement dock_override(std::string_view panel_id) const;
  // Every recorded override, one per panel, in no particular order.
  std::vector<std::pair<std::string, DockPlacement>> dock_overrides() const;
  // The panel id of the tab last activated in the pane, or empty. Fits the View's active-tab
  // provider.
  std::string dock_active_tab(std::string_view pane_id) const;
  // The fixed sizes of docked panes ("flex:0 0 Npx", N > 0, on a "pane-" named pane), in block
  // order, as (panel id, pixels).
  std::vector<std::pair<std::string, int32_t>> dock_pane_sizes() const;
  // Forgets every override and remembered tab; the DOM is left as it is. A load keeps both.
  void reset_dock_state();

  // The process-unique id of this document (never 0).
  uint32_t id() const;

  // ---- mutation ----
  // Attribute and text changes of the element with this id, settled with the least work the
  // stylesheets' selectors allow (or recorded in the open view batch). False without a DOM, for
  // an unknown id and for a change that changes nothing.
  bool set_attribute_by_id(std::string_view id, std::string_view name, std::string_view value);
  bool remove_attribute_by_id(std::string_view id, std::string_view name);
  // Only for an element whose content is text (no element children); true also when the text
  // already was `text`.
  bool set_text_by_id(std::string_view id, std::string_view text);
  // Sets an attribute of the body; false without one.
  bool set_body_attribute(std::string_view name, std::string_view value);

  // ---- view mutations ----
  // Opens a mutation batch and hands out the document's sink (null without a DOM); a second
  // call while it is open returns the same sink, and the first end settles everything.
  ViewSink* begin_view_mutations();
  // Closes the batch and settles what it recorded at once.
  void end_view_mutations();

  // ---- transient state ----
  // The open layers (not hidden, with an id) of the current page.
  TransientState capture_transient_state() const;
  // Opens again the captured layers that the current page has, as the same kind, by id, marks
  // their triggers expanded and re-syncs an open colour picker. Harmless when repeated.
  void restore_transient_state(TransientState const& state);

  // ---- named widgets ----
  // Sets the value of the first element whose "data-qvx-name" is `name`: a colour field takes a
  // colour text, a combo, slider, fader or knob a number (surrounding white space allowed; the
  // value is clamped and stepped as a drag would), any other widget its "value" attribute (and
  // the live text of a text control). No widget change is queued. False when nothing applied.
  bool set_widget_value(std::string_view name, std::string_view value);
  // Registers the paint function for elements whose "data-qvx-paint" is `name`; an empty function
  // removes it, an empty name is ignored.
  void set_custom_paint(std::string_view name, CustomPaint paint);
  // Queues a repaint of every block whose "data-qvx-paint" is `name`; false when none carries it.
  bool request_custom_repaint(std::string_view name);
  // The scroll offset and visible extent of the first block whose "data-qvx-name" is `name` (an
  // empty name matches a block without one); horizontally the offset is 0 and the extent the
  // width. All zero with found false when none matches.
  ScrollGeometry virtual_scroll_geometry(std::string_view name, bool horizontal) const;

  // ---- queries ----
  // The focused block is a text control (disabled ones included, unlike text_input_active).
  bool text_editing_active() const;

  // ---- animations ----
  // Whether a keyframe animation of some block still needs frames.
  bool has_active_animations() const;
  // Moves the animation clock as if every animation had run for `seconds` (0 or more).
  void set_animation_time_for_testing(double seconds);

  // ---- immediate-mode view ----
  // Hosts an immediate-mode view function that builds elements under the body; a document
  // without a DOM loads an empty page first.
  void set_imm_view(std::function<void()> view);
  bool imm_dirty() const;
  void invalidate_imm();
  // Runs the view function when it is dirty, then rebuilds the block list.
  void tick_imm();
  // Runs the click handler the view registered for this element id; false when none.
  bool invoke_imm_click(std::string_view id);

  // The implementation record, for the library's own subsystems.
  detail::DocumentImpl& impl() { return *impl_; }
  detail::DocumentImpl const& impl() const { return *impl_; }

 private:
  DispatchResult dispatch_impl(Event const& event, Painter* painter);

  std::unique_ptr<detail::DocumentImpl> impl_;
};

}  // namespace quorvex
