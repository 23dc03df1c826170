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

// A splitter being dragged.
struct SplitterDrag {
  dom::Element* splitter = nullptr;
  dom::Element* target = nullptr;
  int32_t block = -1;
  int32_t grip = 24;
  int32_t start = 0, start_size = 0;
};

// A floating panel being moved. `panel` is null when no move is in progress.
struct FloatDrag {
  dom::Element* panel = nullptr;
  int32_t block = -1;
  int32_t start_x = 0, start_y = 0;  // panel origin when the drag began
  int32_t x = 0, y = 0;              // current panel origin
  std::string panel_id;
};

// A floating panel being resized.
struct FloatResize {
  dom::Element* panel = nullptr;
  std::string edge;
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

}  // namespace quorvex::detail
