// Where a dragged dock tab would land: the drop target under the pointer, the indicator that
// previews it and the texts that describe it in the dock trace. The decision is geometry over the
// laid-out blocks and the dock classes of the DOM; only the indicator writes anything.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dom/dom.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

enum class DropZone : int32_t { None = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Tab = 5 };

struct DropTarget {
  std::string parent;  // the pane's panel id; "__document__" for a window edge; empty when invalid
  DropZone zone = DropZone::None;
  Rect preview;        // the indicator, relative to the workspace host's laid-out origin
  bool valid = false;
  dom::Element* pane = nullptr;  // the target pane; the root split for a window edge (may be null)
  bool window_edge = false;
  bool noop_self = false;  // releasing here leaves the tab where it is
};

namespace detail {

struct DocumentImpl;

// The target for the pointer `p` (document coordinates) while a tab of kind `drag_kind` is
// dragged from `source_pane` (may be null). Needs a current layout; writes one "drop-probe" trace
// line when the pointer is over the workspace and not on a window-edge band.
DropTarget compute_drop_target(DocumentImpl const& doc, Point p, std::string_view drag_kind, dom::Element* source_pane);
// Shows the "__dropind" element over a valid target's preview, or hides it for null or an
// invalid target; through the restyling attribute setters. True when its DOM changed.
bool set_drop_indicator(DocumentImpl& doc, DropTarget const* target);
// The workspace host: the element of the first block, in block order, with class
// "plx-dock--floathost"; its block index through `block` when asked. Null and -1 when none.
dom::Element* dock_workspace_host(DocumentImpl const& doc, int32_t* block = nullptr);
// "none", "left", "right", "top", "bottom", "tab"; any other value "none".
char const* drop_zone_name(DropZone zone);
// "invalid", or "parent=P zone=Z preview=(x,y,wxh)".
std::string drop_target_summary(DropTarget const& target);

}  // namespace detail
}  // namespace quorvex
