// Dock surgery: the edits a tab drop makes to the live workspace markup. A tab moves with its tab
// panel and toolbars into another pane, a new pane is split in beside a target or at a window
// edge, a tab is torn out into a new floating panel, and the pane it left is repaired or removed.
//
// Every edit is a raw DOM write (no restyle); dock_drop_tab settles the document once afterwards.
// Each operation checks what it needs before its first write, so a refused step leaves the DOM as
// it was; nodes a failed step created are destroyed, never left behind detached or half-built.
// Nodes thrown away from the tree (a title bar, a splitter, an emptied pane, split or floating
// panel) are removed with notification and stay detached until the document goes. Nothing
// recurses on DOM depth. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dom/dom.hpp"
#include "framework/document/docking/dock_drop.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

struct DocumentImpl;

// ---- supporting operations ----
// Moves the tab into the strip after its last "plx-dockpane__tab" child, else before its first
// element child, else at its end. False when the move is impossible.
bool insert_tab_into_strip(dom::Element* strip, dom::Element* tab);
// Selects the tab among the pane's tabs, shows its tab panel and toolbars and hides the others.
void select_dock_tab_raw(dom::Element* pane, dom::Element* tab);
// Takes a pane or split out of its split together with the splitter next to it; a fixed-size
// neighbour takes the freed extent, and a split left without panes goes too (never the workspace
// host). Uses the current layout for extents.
void remove_from_dock_split(DocumentImpl const& doc, dom::Element* element);
// "flex:0 0 " + px + "px" + suffix.
std::string fixed_flex_style(int32_t px, std::string_view suffix);
// The sizes an edge drop gives the new pane and leaves the target, along the split's axis, for a
// target extent `extent` (negative: the target has no block).
struct DockSplitSizes {
  int32_t new_size = 0;
  int32_t rest = 0;
};
DockSplitSizes dock_split_sizes(int32_t extent, DropZone zone, bool window_edge);

// ---- the operations ----
// Moves the tab, its tab panel and its tab toolbars into `dest` and selects it there. False, with
// the DOM unchanged, when an argument is null or detached, the destination has no body or no tab
// strip it can be given, or a node would move into itself.
bool dock_move_tab_to(DocumentImpl& doc, dom::Element* tab, dom::Element* panel, dom::Element* dest);
// Repairs or removes the pane a tab left: an empty pane goes (with its floating panel, or out of
// its split), a pane without a selected tab selects its first, and a single floating "panels"
// pane gets its title bar. Null does nothing.
void dock_cleanup_source(DocumentImpl& doc, dom::Element* pane);
// Puts `new_pane` beside `target` on the zone's side, in the target's split when it runs the same
// way, else in a new split that takes the target's place. False, with the DOM unchanged, for a
// null or detached target, a zone that is not an edge, or a failed creation.
bool dock_split(DocumentImpl& doc, dom::Element* target, DropZone zone, dom::Element* new_pane, bool window_edge);
// A new detached pane with tab bar, shelf and body; null when an element cannot be created.
dom::Element* dock_create_pane(DocumentImpl& doc, std::string_view panel_id, std::string_view kind);
// Tears the tab out into a new floating panel near `p` in the workspace host; null, with the DOM
// unchanged, when there is nowhere to put it, an element cannot be created or the tab cannot
// move.
dom::Element* dock_spawn_floating_panel(DocumentImpl& doc, dom::Element* tab, dom::Element* panel, Point p,
                                        int32_t width, int32_t height, std::string_view kind,
                                        std::string_view panel_id);

// ---- the drop ----
// The size of a torn-out panel: the source pane's laid-out size capped at 420 x 360 (320 x 240
// when it has none), overridden by the tab's positive "data-plx-tearout-width" and
// "data-plx-tearout-height" (at most 10000).
Size dock_tearout_size(DocumentImpl const& doc, dom::Element* tab, dom::Element* source_pane);

enum class DockDropOutcome {
  Nothing,    // no tab, tab panel or source pane
  NoopSelf,   // released where the tab already is
  Cancelled,  // a tear-off with no float host
  TearOff,
  Tab,
  Edge,
  Failed,     // a step was refused; the tab stays in its source pane
};

struct DockDropResult {
  DockDropOutcome outcome = DockDropOutcome::Nothing;
  bool dom_changed = false;  // the document was settled; the caller relays out and redraws
};

// Releases the dragged tab (with its tab panel) at `release`: computes the target, makes the one
// edit it calls for and repairs the source pane, with the document's node-insertion hook off for
// the whole edit and restored afterwards. A success raises the dock structure flag, settles the
// document and traces the outcome and the state line "after-dock-surgery"; a failure traces no
// success and settles only when something had been written.
DockDropResult dock_drop_tab(DocumentImpl& doc, dom::Element* tab, dom::Element* panel, std::string_view panel_id,
                             std::string_view drag_kind, Point release);

}  // namespace quorvex::detail
