// The document model: the record that holds all state of one document, and the rules every
// operation on it keeps. Read this header first; the headers beside it hold the operations:
//   block.hpp             the Block record and the pre-order invariants of the block list
//   dom_access.hpp        tag, attribute, class and text readers over the DOM
//   blocks.hpp            block accessors, element and block lookups, metadata refresh
//   load.hpp              Document::set_html: a new DOM, stylesheets, resolver and blocks
//   stylesheets.hpp       attaching sheets, media blocks that follow the viewport, author sheets
//   collect.hpp           block collection (with inline_runs.hpp, generated_blocks.hpp,
//                         text_controls.hpp, element_text.hpp and style_rules.hpp)
//   rebuild.hpp           rebuilding from the current DOM, the root style, viewport changes
//   weak_handles.hpp      DomHandle and the DOM lifetime hooks
//   scroll_state.hpp      scroll offsets carried across rebuilds
//   imm_runtime.hpp       the immediate-mode runtime a document hosts
//   restyle.hpp           restyling blocks in place (positioned_move.hpp: layout-affecting
//                         changes, positioned blocks moved without layout), re-matching, reveal
//   geometry.hpp          scroll offsets, z-index, transforms, visual rectangles, dirty marking,
//                         clipping (hit_test.hpp: the block under a point; scrollbars.hpp)
//   hover.hpp             hover and active chains, focusable ancestors, the chain summary
//   lookups.hpp           shared small lookups and the attribute-list check
//   selector_deps.hpp     how far an attribute change reaches through the selectors
//   mutation.hpp          attribute and text changes, settled at once or recorded in a batch
//   document_view_sink.hpp the sink a View's rebuild emits into
//   batch.hpp             view mutation batches and their settling (dock_structure.hpp: the
//                         whole-document refresh)
//   control_values.hpp, colorfield.hpp, live_controls.hpp  what the framework controls write
//   queries.cpp, widget_values.cpp, transient_state.cpp    the Document operations over them
//
// Ownership: a Document owns one DocumentImpl; the record owns the DOM, the style store, the
// block list and all interaction state. Members owned by later subsystems (input dispatch,
// docking, painting) are created here with their defaults, reset by a load and dropped when the
// node they refer to is removed or destroyed; their own subsystems give them their meaning.
// Destruction empties the blocks and the style store, destroys the resolver, then the DOM
// (whose destroy hooks still find the record intact), then every member in reverse order.
//
// Block indices are valid until the next load or rebuild; element pointers until the element is
// destroyed (the hooks drop every reference the record keeps); DomHandle values check both.
//
// Threading: UI thread only, no locks (the document-id counter is the one exception).
// Errors: nothing throws across the public interface; lookups answer -1, null, false or empty;
// a load that runs out of memory leaves an empty document.
// Depth: no operation recurses on the depth of the DOM or of the block list.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "css/css.hpp"
#include "dom/dom.hpp"
#include "framework/document/block.hpp"
#include "framework/layout/paint/paint_driver.hpp"
#include "framework/layout/svg/svg_render.hpp"
#include "framework/style/sheet_rules.hpp"
#include "framework/style/style_resolver.hpp"
#include "framework/style/style_store.hpp"
#include "quorvex/document.hpp"
#include "quorvex/painter.hpp"
#include "quorvex/view_sink.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// Records of other subsystems held by the document. Only the fields the document model resets
// or scans for removed nodes are fixed here; the owning subsystems complete them.

// A press of input dispatch.
struct DispatchPress {
  int32_t block = -1;
  int32_t x = 0, y = 0, button = 0;
};

// Docking: a splitter being dragged.
struct SplitterDrag {
  dom::Element* splitter = nullptr;
  dom::Element* target = nullptr;
  int32_t block = -1;
  int32_t grip = 24;
  int32_t start = 0, start_size = 0;
};

// Docking: a floating panel being moved. `panel` is null when no move is in progress.
struct FloatDrag {
  dom::Element* panel = nullptr;
  int32_t block = -1;
  int32_t start_x = 0, start_y = 0;  // panel origin when the drag began
  int32_t x = 0, y = 0;              // current panel origin
  std::string panel_id;
};

// Docking: a floating panel being resized.
struct FloatResize {
  dom::Element* panel = nullptr;
  std::string edge;
};

// Docking: a tab being dragged.
struct TabDrag {
  dom::Element* tab = nullptr;
  dom::Element* source_pane = nullptr;
  std::string panel_id;
  std::string source_pane_id;
  std::string kind = "panels";
  std::string title;
  std::vector<std::string> source_tab_ids;
};

// Docking: the ghost shown while a tab is dragged.
struct TabDragGhost {
  dom::Element* ghost = nullptr;  // the "__dockghost" element
  int32_t block = -1;
  int32_t start_x = 0, start_y = 0;  // pointer where the ghost was placed
  int32_t x = 0, y = 0;              // current pointer
  std::string panel_id;
};

// Controls: a menu item held down.
struct PressedMenuItem {
  dom::Element* item = nullptr;
  bool armed = false;
  std::string data;
  dom::Element* related = nullptr;  // a second reference, cleared on its own
};

// Controls: colour-field and tree-row drags.
struct ColorfieldDrag {
  dom::Element* field = nullptr;
  dom::Element* part = nullptr;
};
struct TreeDrag {
  dom::Element* elements[5] = {};
};

// Controls: slider, knob and similar value drags.
struct LiveControlDrag {
  dom::Element* control = nullptr;
  int32_t block = -1;
  int32_t track_block = -1;
  double scale = 1.0;
  double step = 0.01;
  double start_value = 0;
  int32_t start_x = 0, start_y = 0;
};

// Text editing: one undo step, and the history.
struct TextEditSnapshot {
  dom::Element* element = nullptr;
  std::string value;
  uint64_t caret = 0, selection_start = 0, selection_end = 0;
};
struct TextEditHistory {
  std::vector<TextEditSnapshot> undo;
  std::vector<TextEditSnapshot> redo;
  bool coalescing = false;
  std::string coalesce_key;
};

// Input-method composition in progress on `element`.
struct CompositionState {
  dom::Element* element = nullptr;
  std::string preedit;   // the pre-edit text
  std::string composed;  // the control's value with the pre-edit text spliced in
  uint64_t range_start = 0, range_end = 0;
};

// Text editing's layout cache entry of a text control.
struct TextLayoutEntry {
  std::string text;
  float width = 0;
};

// Sizes set by dragging a text area's resize handle; 0 or less: that axis was not set.
struct UserTextAreaSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Click and double-click tracking of input dispatch.
struct PointerGesture {
  int32_t block = -1;
  std::chrono::steady_clock::time_point time{};
  bool pending = false;
  int32_t x = 0, y = 0;
  uint64_t count = 0;
};

// Document painting's placement of one block, rewritten by every paint.
struct PaintPlacement {
  int32_t scroll_y = 0;     // the scroll of its scrolling ancestors
  Mat2x3 transform;         // on screen
  bool clipped = false;     // a clipping ancestor applies
  Rect clip;                // the intersection of their clip boxes, scrolled
  int32_t clip_owner = -1;  // the nearest of them
};

// One slot of the weak-handle table (DomHandle::node_slot is its index + 1).
struct DomWeakSlot {
  dom::Node* node = nullptr;  // null: free
  uint32_t generation = 0;    // 1 when first used, advanced on every invalidation, never 0 after
};

class ImmRuntime;
struct ImmRuntimeDeleter {
  void operator()(ImmRuntime* runtime) const;
};

class DocumentViewSink;
struct DocumentViewSinkDeleter {
  void operator()(DocumentViewSink* sink) const;
};

// One batched attribute change of an open mutation batch.
struct AttrSettleOp {
  int32_t block = -1;  // dirty root; -1 = the whole document
  Rect rect;           // area to repaint, taken before the change
  uint8_t rematch = 0;
  uint8_t layout = 0;
};

// A stylesheet attached to the cascade with what the engine's scanners found in it.
struct ScannedSheet {
  std::shared_ptr<css::Stylesheet const> sheet;
  SheetScan scan;
};

// A top-level stylesheet attached to the document (user-agent, author or user), kept so that
// the sheets can be attached again in their order when the applying media blocks change.
struct AttachedSheet {
  ScannedSheet own;
  std::string base_url;
  size_t media_first = 0;  // the media blocks it recorded: [media_first, media_first + media_count)
  size_t media_count = 0;
  // Its applying media blocks combined into one stylesheet, by which of them apply ('\0' / '\1'
  // each).
  std::unordered_map<std::string, ScannedSheet> media_variants;
  ScannedSheet const* attached_variant = nullptr;  // null: none of its blocks applies
};

// ---------------------------------------------------------------------------------------------
// The record. Members in declaration order.

struct DocumentImpl {
  using NodeMapString = std::unordered_map<dom::Node const*, std::string>;
  using NodeMapOffset = std::unordered_map<dom::Node const*, uint64_t>;
  using NodeMapRange = std::unordered_map<dom::Node const*, std::pair<uint64_t, uint64_t>>;

  DocumentImpl();
  ~DocumentImpl();
  DocumentImpl(DocumentImpl const&) = delete;
  DocumentImpl& operator=(DocumentImpl const&) = delete;

  std::string html;
  std::string user_css;
  std::string user_css_base;
  Document::ResourceLoader resource_loader;
  std::function<std::string()> clipboard_get;
  std::function<void(std::string_view)> clipboard_set;
  std::string clipboard_text;
  Size content_size;
  BlockList blocks;
  bool paint_dirty = true;
  bool dock_structure_dirty = false;
  bool view_mutations_seen = false;
  std::vector<Rect> dirty_rects;
  std::vector<int32_t> relayout_roots;
  int32_t hovered_block = -1, active_block = -1, focused_block = -1;
  std::vector<int32_t> hover_chain, active_chain;
  int32_t hover_cursor_cache[2] = {0, 0};
  bool ui_controls_script = false;
  std::vector<std::string> activated_widgets;
  std::vector<Document::WidgetChange> widget_changes;
  std::vector<Document::WidgetChange> widget_scrolls;
  bool dock_flag = false;
  std::unordered_map<std::string, Document::DockPlacement> dock_overrides;
  std::unordered_map<std::string, std::string> dock_active_tabs;
  std::string dock_trace_last;
  std::unique_ptr<DocumentViewSink, DocumentViewSinkDeleter> view_sink;
  bool batch_active = false, batch_global = false;
  std::vector<AttrSettleOp> attr_settle_ops;
  bool root_refresh_pending = false;
  std::vector<int32_t> scoped_roots;
  std::unordered_map<std::string, std::function<void(Painter&, Rect const&)>> custom_paints;
  DispatchPress dispatch_press;
  void (*saved_insert_hook)(dom::Node*, void*) = nullptr;
  SplitterDrag splitter_drag;
  FloatDrag float_drag;
  FloatResize float_resize;
  TabDrag tab_drag;
  TabDragGhost tab_drag_ghost;
  PressedMenuItem pressed_menu_item;
  ColorfieldDrag colorfield_drag;
  TreeDrag tree_drag;
  LiveControlDrag live_control_drag;
  std::unique_ptr<ImmRuntime, ImmRuntimeDeleter> imm_runtime;
  StyleStore style_store;
  int32_t viewport_width = 0, viewport_height = 0;
  dom::Document* dom = nullptr;
  // The hooks installed before ours (their removed and destroyed callbacks are chained to).
  dom::Hooks saved_hooks;
  std::vector<AttachedSheet> stylesheets;
  SvgPathCache svg_path_cache;  // inline SVG outlines, warm across paints
  std::unordered_map<std::string, bool> attr_sibling_safe, attr_subject_only, attr_referenced;
  // Beside those: whether a change of the attribute can restyle ancestors (it is tested in :has()).
  std::unordered_map<std::string, bool> attr_reaches_ancestors;
  // Pseudo-class rules, rule fills, generated-content rules, font faces, keyframe sets and the
  // recorded media blocks of the attached sheets.
  SheetRules rules;
  NodeMapString text_values;     // live value of a text control
  NodeMapRange text_selections;  // selection (start, end) byte offsets
  NodeMapOffset text_carets;     // caret byte offset
  TextEditHistory text_history;
  double caret_blink_interval_ms = 500.0;
  std::chrono::steady_clock::time_point caret_blink_epoch = std::chrono::steady_clock::now();
  bool caret_visible = true;
  CompositionState composition;
  std::unordered_map<uint64_t, TextLayoutEntry> text_layouts;
  NodeMapOffset text_scroll_offsets;  // the further node-keyed text-control map
  std::unordered_map<dom::Node const*, UserTextAreaSize> user_textarea_sizes;
  std::unordered_map<dom::Node const*, dom::Node*> select_links;
  PointerGesture pointer_gesture;
  // Per recorded media block: whether it is attached now, and whether its font faces were
  // scanned (once; a registered face stays).
  std::vector<uint8_t> media_attached;
  std::vector<uint8_t> media_fonts_scanned;
  uint64_t media_signature = 0;
  std::unique_ptr<StyleResolver> resolver;
  ResolvedStyle root_style;
  std::chrono::steady_clock::time_point animation_epoch = std::chrono::steady_clock::now();
  int32_t animated_block_count = 0;
  uint32_t document_id;
  std::vector<DomWeakSlot> weak_slots;

  // Beyond the listed members: the block of each style-store slot (by slot index; -1 none), kept
  // by append_block so that element-to-block lookups need no scan, the guard that refuses a
  // load started while one runs, and the index of free weak slots.
  std::vector<int32_t> block_of_slot;
  // The layout pass's flex tree, kept between passes so that unchanged boxes keep their
  // measurements (its type belongs to the layout area; null before the first layout).
  std::shared_ptr<void> layout_tree;
  bool loading = false;
  // The free weak slots (node null) as a min-heap of indices, so that a new handle takes the
  // first free slot without scanning the table.
  std::vector<uint32_t> weak_free_slots;
  // Document painting's per-paint arrays, kept so that their storage is reused every frame.
  PaintState paint_state;
  std::vector<uint8_t> paint_inline_runs;
  std::vector<PaintPlacement> paint_placements;
};

// A process-unique document id: 1, 2, 3, ...; never 0. Safe from any thread.
uint32_t next_document_id();

// Hands an HTML element's "style" attribute (when it has a value) to the cascade's inline-style
// parser; null and other elements do nothing.
void parse_inline_style_attr(dom::Element* element);
// The same for every element of the subtree, in pre-order; null does nothing.
void parse_inline_styles_deep(dom::Node* node);

}  // namespace quorvex::detail
