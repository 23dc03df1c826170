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

// A tab being dragged.
struct TabDrag {
  dom::Element* tab = nullptr;
  dom::Element* source_pane = nullptr;
  std::string panel_id;
  std::string source_pane_id;
  std::string kind = "panels";
  std::string title;
  std::vector<std::string> source_tab_ids;
};

// The ghost shown while a tab is dragged.
struct TabDragGhost {
  dom::Element* ghost = nullptr;  // the "__dockghost" element
  int32_t block = -1;
  int32_t start_x = 0, start_y = 0;  // pointer where the ghost was placed
  int32_t x = 0, y = 0;              // current pointer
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
  TabDrag tab_drag;
  TabDragGhost tab_drag_ghost;

  // A load: no drag in progress; placements, remembered tabs and flags stay.
  void reset_for_load();
  // The node was removed or destroyed: every drag that refers to it goes back to its default.
  void forget_node(dom::Node const* node);
  // The node is destroyed: not even a moved element's pending re-match refers to it any more.
  void forget_destroyed(dom::Node const* node);
};

}  // namespace quorvex::detail
