// Dock surgery: raw edits of the workspace markup for a tab drop, and the drop that runs them.
#include "framework/document/docking/dock_surgery.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/document/docking/dock_gestures.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/parked_insert_hook.hpp"

namespace quorvex::detail {

namespace {

// Starts with a semicolon because it is appended to a flex declaration. The zero minimums let a
// flex item shrink below the size of its content, which CSS does not allow by default.
constexpr std::string_view kSizeSuffix = ";min-width:0;min-height:0";

bool connected(DocumentImpl const& doc, dom::Node const* node) {
  return node && doc.model.dom && doc.model.dom->contains(node);
}

bool move_node(dom::Node* parent, dom::Node* node, dom::Node* before) { return move_dock_node(parent, node, before); }

// Takes a node out of the tree for good, with notification so that the document forgets it.
void discard(dom::Node* node) {
  if (!node) return;
  // The parent is read first because the removal clears it. The note goes to the parent, as the
  // node itself is no longer there to be matched.
  dom::Element* const parent = node->parent_element();
  if (node->remove()) note_dock_touched(parent);
}

// The laid-out extent of an element along a split's axis; -1 when it has no block.
int32_t extent_of(DocumentImpl const& doc, dom::Element const* element, bool vertical) {
  int32_t const b = block_index_for_exact_element(doc, element);
  if (b < 0) return -1;
  Rect const& r = doc.model.blocks[size_t(b)].rect;
  return vertical ? r.h : r.w;
}

bool is_edge(DropZone zone) {
  return zone == DropZone::Left || zone == DropZone::Right || zone == DropZone::Top || zone == DropZone::Bottom;
}

// What dock_split needs before its first write.
bool split_target_ok(DocumentImpl const& doc, dom::Element* target, DropZone zone, dom::Element* new_pane) {
  // The parent is needed because the splitter and the new pane, or a wrapper, are put there. A
  // null new pane is accepted so that dock_drop_tab can check the target before it makes one; a
  // pane holding the target would put the tree inside itself.
  return target && is_edge(zone) && target->parent_element() && connected(doc, target) &&
         (!new_pane || (new_pane != target && !new_pane->contains(target)));
}

// The tab panel's id named by a "#id" target; empty otherwise.
std::string_view target_id(std::string_view target) {
  // "#log" gives "log"; "log" without the sign and a lone "#" both give an empty id.
  return !target.empty() && target.front() == '#' ? target.substr(1) : std::string_view();
}

// The attribute as a positive decimal integer capped at 10000, else the fallback.
int32_t positive_int_attr(dom::Element const* element, std::string_view name, int32_t fallback) {
  int32_t const v = int_attr(element, name, 0);
  // 12000 gives 10000, while 0, a negative number or a missing attribute gives the fallback.
  return v > 0 ? std::min(v, 10000) : fallback;
}

}  // namespace

// ---- supporting operations ----

bool insert_tab_into_strip(dom::Element* strip, dom::Element* tab) {
  if (!strip || !tab) return false;
  // The tab goes after the last other tab but ahead of trailing elements that are not tabs. It is
  // left out of the search itself, so a tab already in the strip can be moved to the end of the
  // tabs.
  dom::Element* last_tab = nullptr;
  for (dom::Element* c = strip->first_element_child(); c; c = c->next_element_sibling())
    if (c != tab && element_has_class(c, "plx-dockpane__tab")) last_tab = c;
  if (last_tab) return move_node(strip, tab, last_tab->next_sibling());
  // With no other tab the strip's first place is taken. When the tab holds that place already, the
  // element after it serves as the reference, and the tab stays where it is.
  dom::Element* first = strip->first_element_child();
  if (first == tab) first = tab->next_element_sibling();
  return move_node(strip, tab, first);
}

void select_dock_tab_raw(dom::Element* pane, dom::Element* tab) {
  if (!pane) return;
  // A null tab matches none, so all tabs are deselected; the panels and toolbars then keep their
  // state, because there is no target to go by.
  for (dom::Element* t : dock_tabs(pane)) set_attribute_raw(t, "aria-selected", t == tab ? "true" : "false");
  std::string_view const target = tab ? tab->get_attribute("data-plx-target") : std::string_view();
  std::string_view const id = target_id(target);
  dom::Element* const body = child_with_class(pane, "plx-dockpane__body");
  if (id.empty() || !body) return;
  for (dom::Element* c = body->first_element_child(); c; c = c->next_element_sibling()) {
    // Children of the body that are not tab panels keep their own visibility.
    if (!c->has_attribute("data-plx-tabpanel")) continue;
    if (c->id() == id) remove_attribute_raw(c, "hidden");
    else set_attribute_raw(c, "hidden", "");
  }
  std::vector<dom::Element*> toolbars;
  collect_tab_toolbars(pane, toolbars);
  for (dom::Element* t : toolbars) {
    // Toolbars carry the target as written, with its "#", while the panels above are compared by
    // bare id: for "#log" the toolbar must say "#log" and the panel's id must be "log".
    if (t->get_attribute("data-plx-tabtoolbar") == target) remove_attribute_raw(t, "hidden");
    else set_attribute_raw(t, "hidden", "");
  }
}

void remove_from_dock_split(DocumentImpl const& doc, dom::Element* element) {
  // Up the tree one emptied split at a time: a loop, not a recursion on depth.
  for (dom::Element* x = element; x;) {
    dom::Element* const parent = x->parent_element();
    if (!parent) return;
    // The parent's direction decides whether heights or widths are added up below.
    bool const vertical = element_has_class(parent, "plx-dock--v");
    // An element without a block counts as 0, so the -1 of extent_of cannot reduce a sum.
    auto extent = [&](dom::Element const* e) { return std::max(0, extent_of(doc, e, vertical)); };
    dom::Element* splitter = nullptr;
    dom::Element* neighbour = nullptr;
    // The splitter before the element is preferred, so the neighbour ahead of it takes the room. A
    // first child has none there and gives its room to the neighbour that follows.
    if (dom::Element* prev = x->previous_element_sibling(); prev && element_has_class(prev, "plx-splitter")) {
      splitter = prev;
      neighbour = prev->previous_element_sibling();
    } else if (dom::Element* next = x->next_element_sibling(); next && element_has_class(next, "plx-splitter")) {
      splitter = next;
      neighbour = next->next_element_sibling();
    }
    // All extents are read before anything is discarded, since a removed element can no longer be
    // looked up in the block list.
    int32_t freed = extent(x);
    int32_t neighbour_extent = 0;
    if (splitter) {
      freed += extent(splitter);
      neighbour_extent = extent(neighbour);
      discard(splitter);
    }
    discard(x);
    // Outside a dock there is no split to tidy and no neighbour to resize.
    if (!element_has_class(parent, "plx-dock")) return;
    // A parent left with no children at all passes this test too.
    bool only_splitters = true;
    for (dom::Element* c = parent->first_element_child(); c && only_splitters; c = c->next_element_sibling())
      only_splitters = element_has_class(c, "plx-splitter");
    // The float host stays even when it is empty. Any other emptied split is treated as the
    // removed element in the next round, with its own splitter and neighbour one level up.
    if (only_splitters && !element_has_class(parent, "plx-dock--floathost")) {
      x = parent;
      continue;
    }
    // A neighbour with a positive flex value grows into the room by itself; a fixed one has to be
    // given it. With 200 freed by the pane, 1 by the splitter and a neighbour of 300, the new
    // style is "flex:0 0 501px". Without measured sizes the style is left alone, as a guess could
    // shrink the neighbour.
    if (neighbour && inline_flex_value(neighbour) <= 0 && freed > 0 && neighbour_extent > 0)
      set_attribute_raw(neighbour, "style", fixed_flex_style(freed + neighbour_extent, kSizeSuffix));
    return;
  }
}

std::string fixed_flex_style(int32_t px, std::string_view suffix) {
  // 240 with kSizeSuffix gives "flex:0 0 240px;min-width:0;min-height:0".
  std::string out = "flex:0 0 " + std::to_string(px) + "px";
  out += suffix;
  return out;
}

DockSplitSizes dock_split_sizes(int32_t extent, DropZone zone, bool window_edge) {
  // A negative extent means the target has no block, so the smallest sizes are used.
  if (extent < 0) return window_edge ? DockSplitSizes{96, 120} : DockSplitSizes{20, 20};
  int32_t const L = extent;
  if (window_edge) {
    // A fifth of 484 is 96, the least a window-edge pane gets, so up to there the new pane is held
    // at 96. The rest is at least 120 even when the two no longer fit: an extent of 200 gives 96
    // and 120.
    if (L <= 484) return {96, std::max(L - 97, 120)};
    int32_t const cap = zone == DropZone::Left || zone == DropZone::Right ? 320 : 220;
    int32_t const q = L / 5;
    // The two sizes add up to one less than the extent, which leaves a pixel between them. 1000
    // gives 200 and 799; 2000 on the left edge would give 400, is capped at 320 and leaves 1679.
    return q < cap ? DockSplitSizes{q, L - q - 1} : DockSplitSizes{cap, L - cap - 1};
  }
  // 42 gives 20 and 21; 30 gives 20 and 20, more than there is, because neither side goes below
  // 20.
  if (L <= 42) return {20, std::max(L - 21, 20)};
  // An odd pixel goes to the rest: 100 gives 49 and 50.
  int32_t const half = (L - 1) / 2;
  return {half, std::max(L - 1 - half, 20)};
}

// ---- the operations ----

bool dock_move_tab_to(DocumentImpl& doc, dom::Element* tab, dom::Element* panel, dom::Element* dest) {
  // Any nesting between the tab, the panel and the destination would ask a later move to put a
  // node inside itself, so it is refused before the first write.
  if (!tab || !panel || !dest || tab == panel || tab->contains(dest) || panel->contains(dest) ||
      panel->contains(tab) || tab->contains(panel))
    return false;
  dom::Element* const body = child_with_class(dest, "plx-dockpane__body");
  dom::Element* const title_tab = pane_title_tab(dest);
  dom::Element* strip = pane_tab_strip(dest);
  // The pane needs a body for the panel and either a strip or a title tab; the title tab is what
  // allows a strip to be made below.
  if (!body || (!strip && !title_tab)) return false;
  // A title-bar pane without a tab strip gets a tab bar; everything it needs is made first.
  dom::Element* new_bar = nullptr;
  if (!strip) {
    new_bar = create_element_with_class(doc, "div", "plx-dockpane__tabbar");
    dom::Element* const tabs = create_element_with_class(doc, "div", "plx-dockpane__tabs");
    dom::Element* const tools = create_element_with_class(doc, "div", "plx-dockpane__toolbars");
    if (!new_bar || !tabs || !tools || !new_bar->append_child(tabs) || !new_bar->append_child(tools)) {
      for (dom::Element* e : {new_bar, tabs, tools}) dom::destroy(e);
      return false;
    }
    strip = tabs;
  }
  // Looked up before the tab moves, as its ancestors are different afterwards. It may be null, and
  // the toolbars then stay where they are.
  dom::Element* const source = ancestor_with_class(tab, "plx-dockpane");

  if (title_tab) {
    dom::Element* const title_bar = child_with_class(dest, "plx-dockpane__titlebar");
    if (new_bar && !move_node(dest, new_bar, title_bar ? title_bar->next_sibling() : nullptr)) {
      dom::destroy(new_bar);
      return false;
    }
    // The title tab becomes an ordinary tab again, undoing what ensure_floating_title_bar wrote,
    // and is the first in the strip, ahead of the arriving one.
    set_class_raw(title_tab, "plx-panel__title", false);
    set_class_raw(title_tab, "plx-panel__title--dock-tab", false);
    remove_attribute_raw(title_tab, "data-plx-title-tab");
    if (!insert_tab_into_strip(strip, title_tab)) return false;
    // Only after the title tab has moved out, or it would leave the tree together with the bar.
    discard(title_bar);
  }
  // The bar may still be hidden from the time the pane had a title bar.
  remove_attribute_raw(child_with_class(dest, "plx-dockpane__tabbar"), "hidden");
  refresh_pane_tab_classes(dest);

  // An owned copy, so that the text stays valid through the attribute writes and moves that
  // follow.
  std::string const target(tab->get_attribute("data-plx-target"));
  dom::Element* const toolbar_strip =
      child_with_class(child_with_class(dest, "plx-dockpane__tabbar"), "plx-dockpane__toolbars");
  if (!target.empty() && toolbar_strip && source) {
    std::vector<dom::Element*> toolbars;
    // Gathered into a list first, because moving toolbars while walking the source pane would
    // change the tree under the walk.
    collect_toolbars_for_target(source, target, toolbars);
    for (dom::Element* t : toolbars)
      if (!t->contains(toolbar_strip) && !move_node(toolbar_strip, t, nullptr)) return false;
  }
  // The arriving tab may itself have been the title tab of a floating pane, so the same marks are
  // taken off it.
  set_class_raw(tab, "plx-panel__title", false);
  set_class_raw(tab, "plx-panel__title--dock-tab", false);
  remove_attribute_raw(tab, "data-plx-title-tab");
  // A refusal from here on returns false with the earlier writes kept. dock_drop_tab notices them
  // through the write count and refreshes the document.
  if (!insert_tab_into_strip(strip, tab)) return false;
  if (source && source != dest) refresh_pane_tab_classes(source);
  if (!move_node(body, panel, nullptr)) return false;
  // Runs after the panel is in the body, because the selection shows and hides the body's children
  // and would otherwise miss it.
  select_dock_tab_raw(dest, tab);
  refresh_pane_tab_classes(dest);
  return true;
}

void dock_cleanup_source(DocumentImpl& doc, dom::Element* pane) {
  if (!pane) return;
  std::vector<dom::Element*> const tabs = dock_tabs(pane);
  if (tabs.empty()) {
    // An emptied floating pane takes its whole floating panel with it; a docked one gives its room
    // back to the split.
    if (dom::Element* floating = ancestor_with_class(pane, "plx-panel--floating")) discard(floating);
    else remove_from_dock_split(doc, pane);
    return;
  }
  // The tab that left may have been the selected one, in which case the first remaining tab takes
  // over.
  bool selected = false;
  for (dom::Element* t : tabs) selected = selected || t->get_attribute("aria-selected") == "true";
  if (!selected) select_dock_tab_raw(pane, tabs.front());
  if (tabs.size() == 1 && dock_kind_of(pane) == "panels" && ancestor_with_class(pane, "plx-panel--floating"))
    ensure_floating_title_bar(doc, pane);
  else
    refresh_pane_tab_classes(pane);
}

namespace {

// The elements a split makes, made before its first write.
struct SplitParts {
  dom::Element* splitter = nullptr;
  dom::Element* wrapper = nullptr;  // only when the target's parent runs the other way
  bool ok = false;
  // Parts with a parent belong to the tree by now and are spared. The pointers are cleared, so a
  // second call does nothing.
  void destroy() {
    if (splitter && !splitter->parent()) dom::destroy(splitter);
    if (wrapper && !wrapper->parent()) dom::destroy(wrapper);
    splitter = wrapper = nullptr;
  }
};

bool is_vertical(DropZone zone) { return zone == DropZone::Top || zone == DropZone::Bottom; }

// True when the parent is a dock running along the split's axis, so that the new pane can become a
// sibling of the target. The target must have a parent, which split_target_ok has checked.
bool joins_parent(dom::Element* target, bool vertical) {
  dom::Element* const parent = target->parent_element();
  return element_has_class(parent, "plx-dock") && element_has_class(parent, "plx-dock--v") == vertical;
}

SplitParts make_split_parts(DocumentImpl& doc, dom::Element* target, DropZone zone) {
  SplitParts parts;
  bool const vertical = is_vertical(zone);
  // The names cross over: a top or bottom split stacks panes vertically and therefore gets the
  // horizontal splitter.
  parts.splitter = create_element_with_class(doc, "div", vertical ? "plx-splitter plx-splitter--h" : "plx-splitter");
  if (parts.splitter && !joins_parent(target, vertical))
    parts.wrapper = create_element_with_class(doc, "div", vertical ? "plx-dock plx-dock--v" : "plx-dock");
  // A missing wrapper is a failure only where one was needed.
  parts.ok = parts.splitter && (parts.wrapper || joins_parent(target, vertical));
  if (!parts.ok) parts.destroy();
  return parts;
}

// The writes of a split whose target was checked and whose parts were made.
bool place_split(DocumentImpl const& doc, dom::Element* target, DropZone zone, dom::Element* new_pane,
                 bool window_edge, SplitParts& parts) {
  bool const vertical = is_vertical(zone);
  bool const before = zone == DropZone::Left || zone == DropZone::Top;
  // Measured before the first write, while the target's block still describes its place in the old
  // layout.
  DockSplitSizes const sizes = dock_split_sizes(extent_of(doc, target, vertical), zone, window_edge);
  dom::Element* const parent = target->parent_element();
  dom::Element* const splitter = parts.splitter;
  set_attribute_raw(splitter, "data-plx-splitter", vertical ? "h" : "");
  dom::Element* split = parent;
  if (!parts.wrapper) {
    // A target with a positive flex value shrinks by itself to make room; a fixed one is set to
    // what the new pane leaves.
    if (inline_flex_value(target) <= 0) set_attribute_raw(target, "style", fixed_flex_style(sizes.rest, kSizeSuffix));
  } else {
    // The wrapper takes the target's place in the outer split and so inherits its flex: a target
    // with "flex:0 0 300px" passes exactly that on, and one without gets "flex:1".
    std::string const old_flex = find_decl_value(target->get_attribute("style"), "flex");
    std::string style = "flex:" + (old_flex.empty() ? std::string("1") : old_flex);
    style += kSizeSuffix;
    style += ";display:flex";
    if (vertical) style += ";flex-direction:column";
    set_attribute_raw(parts.wrapper, "style", style);
    // The wrapper is put before the target first, to hold its position, and the target then moves
    // inside.
    if (!move_node(parent, parts.wrapper, target)) return false;
    if (!move_node(parts.wrapper, target, nullptr)) {
      // Taken out again, so that the wrapper has no parent and SplitParts::destroy releases it.
      parts.wrapper->remove_without_hooks();
      return false;
    }
    // Its old flex now belongs to the wrapper; inside, the target fills whatever the fixed new
    // pane leaves.
    set_attribute_raw(target, "style", std::string("flex:1 1 0").append(kSizeSuffix));
    split = parts.wrapper;
  }
  set_attribute_raw(new_pane, "style", fixed_flex_style(sizes.new_size, kSizeSuffix));
  // Each is inserted directly before the target, pane first, which gives pane, splitter, target.
  // The other branch works outward from the target and gives target, splitter, pane.
  if (before) return move_node(split, new_pane, target) && move_node(split, splitter, target);
  return move_node(split, splitter, target->next_sibling()) && move_node(split, new_pane, splitter->next_sibling());
}

}  // namespace

bool dock_split(DocumentImpl& doc, dom::Element* target, DropZone zone, dom::Element* new_pane, bool window_edge) {
  if (!new_pane || !split_target_ok(doc, target, zone, new_pane)) return false;
  // All elements are made before the first write to the tree, so a failed creation leaves the
  // markup as it was.
  SplitParts parts = make_split_parts(doc, target, zone);
  if (!parts.ok) return false;
  bool const placed = place_split(doc, target, zone, new_pane, window_edge, parts);
  parts.destroy();  // whatever was not placed
  return placed;
}

dom::Element* dock_create_pane(DocumentImpl& doc, std::string_view panel_id, std::string_view kind) {
  dom::Element* const pane = create_element_with_class(doc, "section", "plx-dockpane");
  if (!pane) return nullptr;
  if (!panel_id.empty()) set_attribute_raw(pane, "data-qvx-name", "pane-" + std::string(panel_id));
  // Only kinds other than "panels" are written out, so a pane of that kind carries no attribute.
  if (!kind.empty() && kind != "panels") set_attribute_raw(pane, "data-plx-dock-kind", kind);
  dom::Element* const bar = create_element_with_class(doc, "div", "plx-dockpane__tabbar");
  dom::Element* const tabs = create_element_with_class(doc, "div", "plx-dockpane__tabs");
  dom::Element* const tools = create_element_with_class(doc, "div", "plx-dockpane__toolbars");
  dom::Element* const shelf = create_element_with_class(doc, "div", "plx-dockpane__shelf");
  dom::Element* const body = create_element_with_class(doc, "div", "plx-dockpane__body");
  // The chain stops at the first refusal, so on failure some parts may be in the pane and others
  // still loose; the clean-up below tells them apart by their parent.
  bool const built = bar && tabs && tools && shelf && body && bar->append_child(tabs) && bar->append_child(tools) &&
                     pane->append_child(bar) && pane->append_child(shelf) && pane->append_child(body);
  if (!built) {
    // Children already appended go with the pane.
    for (dom::Element* e : {bar, tabs, tools, shelf, body})
      if (e && !e->parent()) dom::destroy(e);
    dom::destroy(pane);
    return nullptr;
  }
  set_attribute_raw(bar, "data-plx-drag-handle", "");
  // The shelf starts hidden; the tab bar and the body are visible from the start.
  set_attribute_raw(shelf, "hidden", "");
  return pane;
}

dom::Element* dock_spawn_floating_panel(DocumentImpl& doc, dom::Element* tab, dom::Element* panel, Point p,
                                        int32_t width, int32_t height, std::string_view kind,
                                        std::string_view panel_id) {
  if (!tab || !panel || !doc.model.dom) return nullptr;
  // Where the panel goes is known before anything is written.
  dom::Element* host = dock_workspace_host(doc);
  if (!host) host = doc.model.dom->body();
  if (!host || !connected(doc, host) || tab->contains(host) || panel->contains(host)) return nullptr;

  Rect const H = document_float_host_bounds(doc), R = root_float_host_bounds(doc);
  // Positions are relative to the root host when it has a size, with the float host's offset
  // inside it added to the limits; otherwise they are relative to the float host and the offset is
  // 0.
  int32_t const base_x = R.w > 0 ? R.x : H.x, off_x = R.w > 0 ? H.x - R.x : 0;
  int32_t const base_y = R.h > 0 ? R.y : H.y, off_y = R.h > 0 ? H.y - R.y : 0;
  int32_t w = width > 0 ? width : 320, h = height > 0 ? height : 220;
  // Leaves 8 pixels on each side: a host 300 wide limits the panel to 284. A host of 16 or less
  // sets no limit.
  if (H.w > 16) w = std::min(w, H.w - 16);
  if (H.h > 16) h = std::min(h, H.h - 16);
  // Puts the pointer 60 pixels in from the left edge and 12 below the top. The sum is done in 64
  // bits so that extreme coordinates cannot overflow.
  int64_t left = int64_t(p.x) - base_x - 60, top = int64_t(p.y) - base_y - 12;
  // std::clamp is undefined when the upper bound is below the lower, which happens when the panel
  // is larger than the room; the left or top limit wins then.
  auto clamp_into = [](int64_t v, int64_t lo, int64_t hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };
  // With the root at 10, the host at 210 and 800 wide, a panel of 320 and the pointer at 500, left
  // is 430 and the limits are 208 and 672, so it stays 430.
  if (H.w > 0) left = clamp_into(left, int64_t(off_x) + 8, int64_t(off_x) + H.w - w - 8);
  if (H.h > 0) top = clamp_into(top, int64_t(off_y) + 8, int64_t(off_y) + H.h - h - 8);

  dom::Element* const floating = create_element_with_class(doc, "section", "plx-panel plx-panel--floating");
  if (!floating) return nullptr;
  set_attribute_raw(floating, "data-qvx-name", "float-" + std::string(panel_id));
  set_attribute_raw(floating, "style",
                    "position:absolute;left:" + std::to_string(left) + "px;top:" + std::to_string(top) +
                        "px;width:" + std::to_string(w) + "px;height:" + std::to_string(h) +
                        "px;z-index:60;display:flex;flex-direction:column;pointer-events:auto");
  set_attribute_raw(floating, "data-plx-drag", "");
  set_attribute_raw(floating, "data-plx-drag-bounds", ".plx-dock--floathost");
  set_attribute_raw(floating, "data-plx-dock-id", panel_id);
  dom::Element* const pane = dock_create_pane(doc, panel_id, kind);
  if (!pane || !floating->append_child(pane)) {
    dom::destroy(pane);
    dom::destroy(floating);
    return nullptr;
  }
  // The pane fills the floating panel, whose own size is fixed by the style above.
  set_attribute_raw(pane, "style", "flex:1;min-width:0;min-height:0");
  if (!move_node(host, floating, nullptr)) {
    dom::destroy(floating);
    return nullptr;
  }
  // A refused move takes the panel out again: no empty floating panel is left behind.
  if (!dock_move_tab_to(doc, tab, panel, pane)) {
    discard(floating);
    dom::destroy(floating);
    return nullptr;
  }
  // The pane holds exactly one tab now, so for the "panels" kind it gets the title-bar form.
  ensure_floating_title_bar(doc, pane);
  return floating;
}

// ---- the drop ----

Size dock_tearout_size(DocumentImpl const& doc, dom::Element* tab, dom::Element* source_pane) {
  Size size{320, 240};
  int32_t const b = block_index_for_exact_element(doc, source_pane);
  if (b >= 0) {
    Rect const& r = doc.model.blocks[size_t(b)].rect;
    // The caps of 420 and 360 apply to the measured size only. A source pane of 900 by 200 gives
    // 420 by 200, and a tear-out width of 600 on the tab then replaces the 420.
    size.w = r.w > 0 ? std::min(r.w, 420) : 320;
    size.h = r.h > 0 ? std::min(r.h, 360) : 240;
  }
  size.w = positive_int_attr(tab, "data-plx-tearout-width", size.w);
  size.h = positive_int_attr(tab, "data-plx-tearout-height", size.h);
  return size;
}

DockDropResult dock_drop_tab(DocumentImpl& doc, dom::Element* tab, dom::Element* panel, std::string_view panel_id,
                             std::string_view drag_kind, Point release) {
  if (!tab || !doc.model.dom) return {};
  dom::Element* const source = ancestor_with_class(tab, "plx-dockpane");
  // Compared again at the end to learn whether any step wrote something, even one that was refused
  // later.
  uint64_t const writes_before = dock_raw_write_count();
  std::string const id(panel_id);
  DockDropResult result;
  std::string done;  // the success trace
  {
    // Lives until the end of this block, also on the early returns, so it is gone before the
    // refresh below runs.
    ParkedInsertHook const hook_off(doc.model.dom);
    if (!panel || !source || !connected(doc, tab)) return {};
    DropTarget const target = compute_drop_target(doc, release, drag_kind, source);
    // Decided before any write, so dom_changed is false here and in the cancelled case.
    if (target.noop_self) {
      dock_trace("dock-noop-self panel=" + id);
      return {DockDropOutcome::NoopSelf, false};
    }
    if (!target.valid || !target.pane) {
      if (document_float_host_bounds(doc).w <= 0) {
        dock_trace("tab-drag-cancel (no float host) panel=" + id);
        return {DockDropOutcome::Cancelled, false};
      }
      Size const size = dock_tearout_size(doc, tab, source);
      // Failure is assumed first and replaced only once the surgery has gone through; the other
      // two branches do the same.
      result.outcome = DockDropOutcome::Failed;
      if (dock_spawn_floating_panel(doc, tab, panel, release, size.w, size.h, drag_kind, id)) {
        // Cleaned up only after the move succeeded, because this may remove the source pane
        // altogether.
        dock_cleanup_source(doc, source);
        result.outcome = DockDropOutcome::TearOff;
        done = "tearoff panel=" + id;
      }
    } else if (target.zone == DropZone::Tab) {
      result.outcome = DockDropOutcome::Failed;
      if (connected(doc, target.pane) && dock_move_tab_to(doc, tab, panel, target.pane)) {
        dock_cleanup_source(doc, source);
        result.outcome = DockDropOutcome::Tab;
        done = "dock panel=" + id + " target=" + target.parent;
      }
    } else {
      result.outcome = DockDropOutcome::Failed;
      // The target is checked and every element made before the tab moves; should the split
      // still fail, the tab goes back to its pane and its selection.
      dom::Element* const target_pane = target.pane;
      bool const target_ok = split_target_ok(doc, target_pane, target.zone, nullptr) && !tab->contains(target_pane) &&
                             !panel->contains(target_pane);
      // Each stage runs only if the one before it succeeded, so a failure leaves null parts and
      // the tab is never moved.
      dom::Element* const pane = target_ok ? dock_create_pane(doc, id, drag_kind) : nullptr;
      SplitParts parts = pane ? make_split_parts(doc, target_pane, target.zone) : SplitParts{};
      // Remembered before the move, which changes the selection, so that a failed split can
      // restore it.
      dom::Element* selected = nullptr;
      for (dom::Element* t : dock_tabs(source))
        if (t->get_attribute("aria-selected") == "true") selected = t;
      // The tab moves into the pane while that is still detached, and the filled pane is then
      // placed in one go.
      if (parts.ok && dock_move_tab_to(doc, tab, panel, pane)) {
        if (place_split(doc, target_pane, target.zone, pane, target.window_edge, parts)) {
          dock_cleanup_source(doc, source);
          result.outcome = DockDropOutcome::Edge;
          done = "edge-dock panel=" + id + " edge=" + drop_zone_name(target.zone) +
                 (target.window_edge ? " window-edge" : "") + " target=" + target.parent;
        } else {
          dock_move_tab_to(doc, tab, panel, source);
          if (selected) select_dock_tab_raw(source, selected);
          // A pane that got as far as the tree is taken out again; the check below then releases
          // it.
          if (pane->parent()) discard(pane);
        }
      }
      parts.destroy();
      // Released only when the tab and the panel have left it, since destroying the pane would
      // take them along.
      if (pane && !pane->parent() && !pane->contains(tab) && !pane->contains(panel)) dom::destroy(pane);
    }
  }
  result.dom_changed = dock_raw_write_count() != writes_before;
  if (!done.empty()) {
    dock_trace(done);
    doc.dock.restructured();
    dock_structure_changed(doc);
    dock_trace_state(doc, "after-dock-surgery");
    result.dom_changed = true;
  } else if (result.dom_changed) {
    // A refused step that had written something: the document is brought in line all the same.
    dock_structure_changed(doc);
  }
  return result;
}

}  // namespace quorvex::detail
