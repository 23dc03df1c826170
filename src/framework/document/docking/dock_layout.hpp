// The dock layout snapshot: the live workspace markup read back into a Document::DockLayout.
#pragma once

#include "dom/dom.hpp"
#include "quorvex/document.hpp"

namespace quorvex::detail {

// The Node of a split ("plx-dock") or pane element, with its nested splits and panes. Walks
// with an explicit stack, so any nesting depth costs memory, not call stack.
Document::DockLayout::Node dock_layout_node_from_element(dom::Element* element);

}  // namespace quorvex::detail
