// The document side of dock tab gestures: finding a pressed tab, switching a pane to it, arming
// a tab drag with what the drag must remember about its source, and the ghost label that follows
// the pointer. Input dispatch decides when each runs (press, move past the threshold, release);
// these only read and edit the workspace markup. Missing elements end a step quietly.
//
// The ghost ("__dockghost") is created once and afterwards only shown, moved and hidden; a move
// of the visible ghost writes nothing into the DOM: it changes the ghost's current point, and
// the paint offsets the ghost's block by the distance from where its style placed it.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// From the block up its block ancestors, the nearest element with class "plx-dockpane__tab";
// false for a negative index or none.
bool find_dockpane_tab_at(DocumentImpl const& doc, int32_t block, dom::Element*& tab);
// The element of the first block (block order) with class "plx-dockpane__tab" whose panel id is
// `panel_id`; null for an empty id or none.
dom::Element* find_dockpane_tab_for_panel_id(DocumentImpl const& doc, std::string_view panel_id);

// Makes the tab its pane's selected tab: "aria-selected" of the strip's tabs, "hidden" of the
// tab panels and of the pane's tab toolbars, through the restyling setters. Remembers the pane's
// active tab, and queues the widget change "tab" for the tab. False (and nothing else) when the
// tab is already active or a part is missing; true when any attribute changed.
bool switch_dockpane_tab(DocumentImpl& doc, dom::Element* tab);

// Fills the drag's descriptive fields from the tab and its pane (may be null): source id, kind,
// title, tabs, placement and bounds.
void capture_tab_drag_metadata(DocumentImpl const& doc, TabDrag& drag, dom::Element* tab, dom::Element* pane);
// Arms the document's tab drag (not started) from a pending press, looking the tab up again by
// its panel id; false when the tab or pane is gone or the pane is a "documents" pane.
bool arm_tab_drag_from_pending_press(DocumentImpl& doc, PendingTabPress const& press);

// Shows the ghost with the title (or "Panel") at the pointer, creating it on first use; moves
// a visible one without a DOM write. True when it was created, shown or moved.
bool update_tab_drag_ghost(DocumentImpl& doc, std::string_view title, Point pointer);
// Hides the ghost; true when the DOM changed.
bool remove_tab_drag_ghost(DocumentImpl& doc);

}  // namespace quorvex::detail
