// The docking workspace's part of the record: its flags, placement overrides, remembered tabs,
// trace state and the splitter, panel and tab drags. The document model creates them, resets
// the drags on load and for a removed element; the docking workspace gives them their meaning.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dom/dom.hpp"
#include "quorvex/document.hpp"

namespace quorvex::detail {

struct DocumentImpl;

// A splitter being dragged; idle while `splitter` is -1. Sizes are heights when `vertical`, else
// widths, in document CSS pixels.
struct SplitterDrag {
  int32_t splitter = -1;                     // block index of the splitter element
  dom::Element* splitter_element = nullptr;  // the splitter itself (its active class)
  dom::Element* first = nullptr;             // the neighbours: previous and next element siblings
  dom::Element* second = nullptr;
  bool vertical = false;
  int32_t start = 0;  // pointer y (vertical) or x at the press
  int32_t first_size = 0, second_size = 0, total = 0;
  int32_t minimum = 24;
  bool first_grows = false, second_grows = false;
  bool changed = false;  // a move wrote a different size since the press
};

// A floating panel being moved; idle while `element` is null. Coordinates are document CSS
// pixels; painting shows the block shifted by current - start until the release.
struct FloatDrag {
  dom::Element* element = nullptr;  // the `data-plx-drag` element
  int32_t block = -1;
  int32_t grab_x = 0, grab_y = 0;        // pointer at the press
  int32_t start_x = 0, start_y = 0;      // block origin at the press
  int32_t current_x = 0, current_y = 0;  // origin shown now
  int32_t origin_x = 0, origin_y = 0;    // containing-block origin
  int32_t w = 0, h = 0;
  Rect bounds{};  // all zero: no bounds
  std::string panel_id;

  // The panel origin for a pointer position, clamped into the bounds when they have an area.
  Point clamped_origin(int32_t pointer_x, int32_t pointer_y) const;
};

// A floating panel being resized; idle while `element` is null. `dir` bits: 1 top, 2 bottom,
// 4 left, 8 right.
struct FloatResize {
  dom::Element* element = nullptr;
  int32_t dir = 0;
  int32_t grab_x = 0, grab_y = 0;
  int32_t start_x = 0, start_y = 0, start_w = 0, start_h = 0;
  int32_t origin_x = 0, origin_y = 0;
  Rect bounds{};
  std::string panel_id;
};

// A pressed dock tab that may become a drag. Named by panel id, not by element: the tab is
// looked up again when the drag is armed. An empty panel id means no pending press.
struct PendingTabPress {
  std::string panel_id;
  Point point;
};

// A tab being dragged: armed by the press, started past the threshold. `tab` null means none.
struct TabDrag {
  dom::Element* tab = nullptr;
  dom::Element* source_pane = nullptr;
  std::string panel_id;
  std::string source_pane_id;
  std::string source_kind = "panels";  // only panes of the same kind take the tab
  std::string title;                   // the ghost's label
  std::vector<std::string> source_tabs;
  Document::DockPlacement source_placement;
  Rect source_bounds;
  bool source_bounds_valid = false;
  Point start;
  bool started = false;
  // The last drop target seen, so a preview line is written once per change of target.
  bool last_preview_valid = false;
  std::string last_preview_parent;
  int32_t last_preview_zone = 0;
  Rect last_preview_rect;
  bool indicator_shown = false;
};

// The ghost shown while a tab is dragged.
struct TabDragGhost {
  dom::Element* ghost = nullptr;  // the "__dockghost" element
  int32_t block = -1;
  // Where the ghost's style last placed it, and the pointer now: the paint offsets the ghost's
  // block by the difference, so moving it writes nothing into the DOM.
  int32_t start_x = 0, start_y = 0;
  int32_t x = 0, y = 0;
  std::string panel_id;
};

struct DockState {
  bool dock_structure_dirty = false;
  // Counts restructuring drops. The flag above is shared with the program, which may take it;
  // the App compares this count with the one its view was built against, so a taken flag cannot
  // leave it patching a tree a drop has rearranged.
  uint64_t structure_generation = 0;
  void restructured() {
    dock_structure_dirty = true;
    ++structure_generation;
  }
  bool dock_flag = false;
  std::unordered_map<std::string, Document::DockPlacement> dock_overrides;
  std::unordered_map<std::string, std::string> dock_active_tabs;
  std::string dock_trace_last;
  // Elements written raw since the last structure refresh (it re-matches them); past a bound
  // the refresh re-matches everything instead.
  std::vector<dom::Element*> touched;
  bool touched_overflow = false;
  SplitterDrag splitter_drag;
  FloatDrag float_drag;
  FloatResize float_resize;
  PendingTabPress pending_tab_press;
  TabDrag tab_drag;
  TabDragGhost tab_drag_ghost;

  // A load: no press or drag in progress and no ghost element; placements, remembered tabs and
  // flags stay.
  void reset_for_load();
  // The node was removed or destroyed: every drag that refers to it goes back to its default.
  void forget_node(dom::Node const* node);
  // The node is destroyed: not even a moved element's pending re-match refers to it any more.
  void forget_destroyed(dom::Node const* node);
};

// After the block list was collected again or reordered (a rebuild may renumber every block, a
// tree's rows move and open in place): the floating panel being moved and the shown ghost get
// their elements' blocks now, -1 for an element without one, so that the live drag offsets stay
// on them.
void restore_dock_drag_blocks(DocumentImpl& doc);

}  // namespace quorvex::detail
