// The document side of dock tab gestures: tab lookup, the tab switch, arming a drag and the
// ghost label.
#include "framework/document/docking/dock_tab_gestures.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/ascii.hpp"
#include "framework/document/collect/element_text.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/rebuild.hpp"

namespace quorvex::detail {

namespace {

// Turns pointer gestures on dock tabs into edits of the workspace markup and of the state in
// doc.dock. Lookups go from blocks to elements, so they see the tabs that the last block
// collection saw. A switch writes through the restyling setters and records the pane's choice in
// dock_active_tabs; arming finds the tab again by panel id and fills doc.dock.tab_drag with a
// snapshot of its source. Showing, moving and hiding the ghost share doc.dock.tab_drag_ghost, and
// a move relies on the block index and start point that the last show stored.
constexpr std::string_view kTab = "plx-dockpane__tab";
constexpr std::string_view kPane = "plx-dockpane";
constexpr std::string_view kGhostId = "__dockghost";
// Carries display:none besides the "hidden" attribute, so showing the ghost again takes both a new
// style and the removal of the attribute.
constexpr std::string_view kHiddenGhostStyle = "position:fixed;z-index:1000;pointer-events:none;display:none;left:0px;top:0px";

std::string ghost_label(std::string_view title) {
  std::string_view const trimmed = trim_ascii_ws(title);
  return trimmed.empty() ? std::string("Panel") : std::string(trimmed);
}

// The coordinates are widened to 64 bits before the offset is added, so a pointer near the integer
// limit cannot overflow. A pointer at (100, 50) gives left:110px and top:58px.
std::string ghost_style(Point p) {
  return "position:fixed;z-index:1000;pointer-events:none;left:" + std::to_string(int64_t(p.x) + 10) +
         "px;top:" + std::to_string(int64_t(p.y) + 8) + "px";
}

// Both halves must hold: a selected tab whose panel is still hidden does not count as active, so a
// switch to it runs and brings the two back in step.
bool is_active_tab(dom::Element const* tab, dom::Element const* panel) {
  return tab->get_attribute("aria-selected") == "true" && !panel->has_attribute("hidden");
}

// Sets the attribute when `on`, else removes it; through the restyling setters.
bool set_hidden(DocumentImpl& doc, dom::Element* element, bool hidden) {
  return hidden ? set_attribute_on_element(doc, element, "hidden", "") : remove_attribute_on_element(doc, element, "hidden");
}

bool show_tab_drag_ghost(DocumentImpl& doc, dom::Element* ghost, std::string_view title, Point p) {
  TabDragGhost& g = doc.dock.tab_drag_ghost;
  // Each result goes into its own variable so that both writes run; joined directly with || the
  // second would be skipped after a change.
  bool const styled = set_attribute_on_element(doc, ghost, "style", ghost_style(p));
  bool const unhidden = remove_attribute_on_element(doc, ghost, "hidden");
  std::string const label = ghost_label(title);
  // An element without a block (it was display:none when the blocks were collected) reports no
  // change: its text is written straight into the DOM.
  if (!set_text_on_element(doc, ghost, label) && ghost->text_content() != label) ghost->set_text_content(label);
  // The style just written already places the ghost at `p`, so the start and current points
  // coincide and the distance the paint adds begins at zero.
  g.start_x = g.x = p.x;
  g.start_y = g.y = p.y;
  // Taken after the writes, so the index belongs to the block list as they leave it.
  g.block = block_index_for_exact_element(doc, ghost);
  return unhidden || styled;
}

}  // namespace

// Climbs the parent links until an index is no longer valid. A block with the tab class but no
// element does not end the search, and `tab` is written only on success.
bool find_dockpane_tab_at(DocumentImpl const& doc, int32_t block, dom::Element*& tab) {
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = block; valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    if (!block_has_class(doc, blocks[size_t(i)], kTab)) continue;
    if (dom::Element* e = element_for_block(doc, i)) {
      tab = e;
      return true;
    }
    if (blocks[size_t(i)].parent >= i) break;  // a parent always precedes its child
  }
  return false;
}

dom::Element* find_dockpane_tab_for_panel_id(DocumentImpl const& doc, std::string_view panel_id) {
  // An empty id would match a tab whose own panel id reads as empty, so it is turned away before
  // the scan.
  if (panel_id.empty()) return nullptr;
  BlockList const& blocks = doc.model.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!block_has_class(doc, blocks[i], kTab)) continue;
    dom::Element* e = element_for_block(doc, int32_t(i));
    if (e && dockpane_tab_panel_id(e) == panel_id) return e;
  }
  return nullptr;
}

// All lookups that can fail come before the first write, so a false for a missing part leaves
// markup, remembered tab and event queue as they were.
bool switch_dockpane_tab(DocumentImpl& doc, dom::Element* tab) {
  if (!tab) return false;
  dom::Element* const panel = plx_target_for_trigger(doc, tab);
  if (!panel) return false;
  if (is_active_tab(tab, panel)) return false;
  dom::Element* const strip = tab->parent_element();
  dom::Element* const pane = strip ? ancestor_with_class(strip, kPane) : nullptr;
  if (!pane) return false;
  std::string const pane_id = pane_panel_id(pane);
  std::string const panel_id = dockpane_tab_panel_id(tab);

  bool changed = false;
  // Collected first: a restyling write may not keep sibling pointers valid in every case, and
  // the lists are short.
  std::vector<dom::Element*> tabs, panels;
  for (dom::Element* c = strip->first_element_child(); c; c = c->next_element_sibling())
    if (element_has_class(c, kTab)) tabs.push_back(c);
  if (dom::Element* bodies = panel->parent_element())
    for (dom::Element* c = bodies->first_element_child(); c; c = c->next_element_sibling())
      if (c->has_attribute("data-plx-tabpanel")) panels.push_back(c);
  // The setter stands left of || so that it runs for every tab; the other way round, the loop
  // would stop writing after the first change.
  for (dom::Element* t : tabs) changed = set_attribute_on_element(doc, t, "aria-selected", t == tab ? "true" : "false") || changed;
  for (dom::Element* p : panels) changed = set_hidden(doc, p, p != panel) || changed;
  std::vector<dom::Element*> toolbars;
  collect_tab_toolbars(pane, toolbars);
  // Copied, because the loop below writes attributes while it still compares against this value.
  std::string const target(tab->get_attribute("data-plx-target"));
  for (dom::Element* bar : toolbars) changed = set_hidden(doc, bar, bar->get_attribute("data-plx-tabtoolbar") != target) || changed;

  // Pane "a" switched to tab "b" stores a -> b; switched back to its own "a", the entry is erased.
  // The state is traced after the map changes, so the summary shows the new choice.
  if (!pane_id.empty() && !panel_id.empty()) {
    // The pane's own panel is its default tab: nothing to remember for it.
    if (pane_id == panel_id)
      doc.dock.dock_active_tabs.erase(pane_id);
    else
      doc.dock.dock_active_tabs[pane_id] = panel_id;
    if (dock_trace_enabled()) dock_trace("active-tab pane=" + pane_id + " active=" + panel_id);
    dock_trace_state(doc, "after-active-tab");
  }
  emit_widget_change(doc, tab, "tab", true);
  return changed;
}

void capture_tab_drag_metadata(DocumentImpl const& doc, TabDrag& drag, dom::Element* tab, dom::Element* pane) {
  drag.source_pane_id = pane_panel_id(pane);
  drag.source_kind = dock_kind_of(pane);
  drag.title.clear();
  if (tab) drag.title = std::string(trim_ascii_ws(node_text(tab, ComputedStyle::WhiteSpace::Normal)));
  drag.source_tabs = pane ? pane_tab_panel_ids(doc, pane) : std::vector<std::string>{};
  // Cleared before the block lookup, so a pane without a block leaves an absent placement and
  // invalid bounds, not those of an earlier drag.
  drag.source_placement = {};
  drag.source_bounds = {};
  drag.source_bounds_valid = false;
  int32_t const block = pane ? block_index_for_exact_element(doc, pane) : -1;
  if (block < 0) return;
  Rect const& r = doc.model.blocks[size_t(block)].rect;
  drag.source_bounds = r;
  drag.source_bounds_valid = r.w > 0 && r.h > 0;
  Document::DockPlacement& p = drag.source_placement;
  // The laid-out rectangle stands in for each missing attribute: a floating pane 300 wide without
  // "data-qvx-dock-w" gets w = 300. A pane that is neither floating nor has a side keeps `present`
  // false.
  if (pane->get_attribute("data-qvx-dock-floating") == "true") {
    p.present = p.floating = true;
    p.x = int_attr(pane, "data-qvx-dock-x", r.x);
    p.y = int_attr(pane, "data-qvx-dock-y", r.y);
    p.w = int_attr(pane, "data-qvx-dock-w", r.w);
    p.h = int_attr(pane, "data-qvx-dock-h", r.h);
  } else if (pane->has_attribute("data-qvx-dock-side")) {
    p.present = true;
    p.parent = std::string(pane->get_attribute("data-qvx-dock-parent"));
    p.side = int_attr(pane, "data-qvx-dock-side", 0);
    // Only the extent across the docked edge is kept. A pane laid out at 240 x 600 records 240 on
    // side 1 and 600 on side 2; other side values record 0.
    p.size = (p.side == 0 || p.side == 1) ? r.w : (p.side == 2 || p.side == 3) ? r.h : 0;
  }
}

bool arm_tab_drag_from_pending_press(DocumentImpl& doc, PendingTabPress const& press) {
  dom::Element* const tab = find_dockpane_tab_for_panel_id(doc, press.panel_id);
  if (!tab) return false;
  dom::Element* const pane = ancestor_with_class(tab, kPane);
  if (!pane || dock_kind_of(pane) == "documents") return false;
  TabDrag& drag = doc.dock.tab_drag;
  // Reset only once the tab and pane are accepted, so a refused press leaves the current drag
  // state alone.
  drag = {};
  drag.tab = tab;
  drag.source_pane = pane;
  drag.panel_id = press.panel_id;
  drag.start = press.point;
  capture_tab_drag_metadata(doc, drag, tab, pane);
  return true;
}

bool update_tab_drag_ghost(DocumentImpl& doc, std::string_view title, Point p) {
  if (!doc.model.dom) return false;
  TabDragGhost& g = doc.dock.tab_drag_ghost;
  dom::Element* ghost = g.ghost;
  bool const found_by_id = !ghost;
  if (!ghost) ghost = g.ghost = find_dom_element_by_id(doc, kGhostId);
  if (ghost) {
    // A ghost found by id has no stored start point or block index to move from, so it takes the
    // full show path even when it is visible.
    if (found_by_id || ghost->has_attribute("hidden")) return show_tab_drag_ghost(doc, ghost, title, p);
    if (p.x == g.x && p.y == g.y) return false;
    // Read while g.x and g.y still hold the old point, so the move is marked with the area the
    // ghost is leaving.
    Rect const before = subtree_visual_rect(doc, g.block);
    g.x = p.x;
    g.y = p.y;
    // Only the ghost's offset moved: the paint re-measures its blocks, the hit-test index stays.
    mark_tab_ghost_moved(doc, g.block, before);
    return true;
  }
  dom::Element* const body = doc.model.dom->body();
  if (!body) return false;
  ghost = create_element_with_class(doc, "div", "plx-dockpane__tab-ghost");
  if (!ghost) return false;
  ghost->set_attribute("id", kGhostId);
  ghost->set_attribute("style", ghost_style(p));
  ghost->set_text_content(ghost_label(title));
  if (!body->append_child(ghost)) return false;  // the detached element goes with the DOM
  // Cached only after the append succeeded; after a failure the pointer stays null and the next
  // call tries again.
  g.ghost = ghost;
  // The raw writes above give the new element no block, so the blocks are collected before its
  // index is looked up.
  recollect_blocks_from_current_dom(doc);
  g.start_x = g.x = p.x;
  g.start_y = g.y = p.y;
  g.block = block_index_for_exact_element(doc, ghost);
  doc.frame.paint_dirty = true;
  return true;
}

bool remove_tab_drag_ghost(DocumentImpl& doc) {
  TabDragGhost& g = doc.dock.tab_drag_ghost;
  dom::Element* ghost = g.ghost;
  if (!ghost) ghost = find_dom_element_by_id(doc, kGhostId);
  if (!ghost) return false;
  bool const hidden = set_attribute_on_element(doc, ghost, "hidden", "");
  bool const styled = set_attribute_on_element(doc, ghost, "style", kHiddenGhostStyle);
  // Drops the index and brings the current point back to the start, so no offset is left over. The
  // element stays in the DOM for the next show.
  g.block = -1;
  g.x = g.start_x;
  g.y = g.start_y;
  bool const changed = styled || hidden;
  // Only ever raises the flag, so a repaint that something else asked for is kept when nothing
  // changed here.
  doc.frame.paint_dirty = doc.frame.paint_dirty || changed;
  return changed;
}

}  // namespace quorvex::detail
