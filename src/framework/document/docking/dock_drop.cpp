// The drop target of a dragged dock tab, its indicator and its trace texts.
#include "framework/document/docking/dock_drop.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/overlay_placement.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {

namespace {

Rect const* block_rect_of(DocumentImpl const& doc, dom::Element const* element) {
  int32_t const b = block_index_for_exact_element(doc, element);
  return b >= 0 ? &doc.model.blocks[size_t(b)].rect : nullptr;
}

// The split a window-edge drop docks against: the host itself when it is a split, else its first
// split child; without either, the best of all splits for the zone's direction.
dom::Element* workspace_root_split(DocumentImpl const& doc, DropZone zone) {
  dom::Node* const root = document_dom_root(doc);
  if (!root) return nullptr;
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* e = n->as_element();
    if (!e || !element_has_class(e, "plx-dock--floathost")) continue;
    if (element_has_class(e, "plx-dock")) return e;
    if (dom::Element* split = child_with_class(e, "plx-dock")) return split;
    break;
  }
  std::vector<dom::Element*> splits;
  for (dom::Node* n = root; n; n = n->next_in_tree(root))
    if (dom::Element* e = n->as_element(); e && element_has_class(e, "plx-dock")) splits.push_back(e);
  bool const vertical = zone == DropZone::Top || zone == DropZone::Bottom;
  for (dom::Element* s : splits)
    if (element_has_class(s, "plx-dock--v") == vertical) return s;
  for (dom::Element* s : splits)
    if (!ancestor_with_class(s->parent_element(), "plx-dock")) return s;
  return splits.empty() ? nullptr : splits.front();
}

// Within this many pixels of the window's edge a drop docks at the edge; the band's inner part
// gives way to a tab bar under the pointer.
constexpr int32_t kEdgeBand = 31, kEdgeCore = 5;

// The pointer on the pane's own tab bar (its first "plx-dockpane__tabbar" child).
bool over_tab_bar(DocumentImpl const& doc, dom::Element* pane, Point p) {
  Rect const* const tabbar = pane ? block_rect_of(doc, child_with_class(pane, "plx-dockpane__tabbar")) : nullptr;
  return tabbar && rect_contains(*tabbar, p);
}

// The window-edge band under the pointer, Left, Right, Top and Bottom tested in that order; None
// off the bands. Over a tab bar that would take the tab (`over_joinable_tab_bar`) only the few
// pixels at the window's very edge count: the bar of a pane in the top row lies in the top band,
// and a tab dropped on it joins the pane.
DropZone window_edge_band(DocumentImpl const& doc, Point p, bool over_joinable_tab_bar) {
  int32_t const vw = viewport_width_for_overlay(doc), vh = viewport_height_for_overlay(doc);
  int32_t const reach = over_joinable_tab_bar ? kEdgeCore : kEdgeBand;
  if (p.x <= reach) return DropZone::Left;
  if (p.x >= vw - reach) return DropZone::Right;
  if (p.y <= reach) return DropZone::Top;
  if (p.y >= vh - reach) return DropZone::Bottom;
  return DropZone::None;
}

DropTarget window_edge_target(DocumentImpl const& doc, Rect const& host, DropZone band) {
  DropTarget t;
  t.parent = "__document__";
  t.valid = t.window_edge = true;
  t.zone = band;
  t.pane = workspace_root_split(doc, band);
  int32_t const w30 = host.w * 30 / 100, h30 = host.h * 30 / 100;
  switch (band) {
    case DropZone::Left: t.preview = {0, 0, w30, host.h}; break;
    case DropZone::Right: t.preview = {host.w - w30, 0, w30, host.h}; break;
    case DropZone::Top: t.preview = {0, 0, host.w, h30}; break;
    default: t.preview = {0, host.h - h30, host.w, h30}; break;
  }
  return t;
}

}  // namespace

dom::Element* dock_workspace_host(DocumentImpl const& doc, int32_t* block) {
  for (int32_t i = 0; size_t(i) < doc.model.blocks.size(); ++i) {
    dom::Element* e = element_for_block(doc, i);
    if (!element_has_class(e, "plx-dock--floathost")) continue;
    if (block) *block = i;
    return e;
  }
  if (block) *block = -1;
  return nullptr;
}

DropTarget compute_drop_target(DocumentImpl const& doc, Point p, std::string_view drag_kind, dom::Element* source_pane) {
  int32_t host_block = -1;
  if (!dock_workspace_host(doc, &host_block)) return {};
  Rect const host = doc.model.blocks[size_t(host_block)].rect;
  if (host.w <= 0 || !rect_contains(host, p)) return {};

  // The pane under the pointer, passing over the dock overlays.
  int32_t const hit = hit_test_blocks_for_dock_target(doc, p.x, p.y);
  dom::Element* const pane = ancestor_with_class(element_for_block_or_ancestor(doc, hit), "plx-dockpane");
  std::string const kind = pane ? dock_kind_of(pane) : std::string();
  bool const joins_pane = kind == drag_kind && over_tab_bar(doc, pane, p);
  if (DropZone const band = window_edge_band(doc, p, joins_pane); band != DropZone::None)
    return window_edge_target(doc, host, band);

  if (dock_trace_enabled())
    dock_trace("drop-probe at=(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") hit=" + std::to_string(hit) +
               " pane=" + (pane ? pane_panel_id(pane) : std::string("<none>")) + " kind=" + kind +
               " drag_kind=" + std::string(drag_kind));
  Rect const* const pane_rect = block_rect_of(doc, pane);
  if (!pane_rect || !rect_contains(*pane_rect, p) || kind != drag_kind) return {};

  Rect const P = *pane_rect;
  DropTarget t;
  t.valid = true;
  t.parent = pane_panel_id(pane);
  t.pane = pane;
  int32_t const ox = P.x - host.x, oy = P.y - host.y;
  Rect const whole{ox, oy, P.w, P.h};
  bool const is_source = pane == source_pane;
  // Whole-pane targets: a floating pane, or the pointer on the tab bar.
  if (ancestor_with_class(pane, "plx-panel--floating") || joins_pane) {
    t.zone = DropZone::Tab;
    t.preview = whole;
    t.noop_self = is_source;
    return t;
  }
  if (is_source && dock_tabs(pane).size() < 2) {
    t.zone = DropZone::Tab;
    t.preview = whole;
    t.noop_self = true;
    return t;
  }

  // The content rectangle: below the bars and shelf stacked at the pane's top.
  int32_t const bottom = P.y + P.h;
  int32_t top = P.y;
  for (dom::Element* c = pane->first_element_child(); c; c = c->next_element_sibling()) {
    if (!element_has_class(c, "plx-dockpane__tabbar") && !element_has_class(c, "plx-dockpane__titlebar") &&
        !element_has_class(c, "plx-dockpane__shelf"))
      continue;
    Rect const* r = block_rect_of(doc, c);
    if (!r || r->w <= 0 || r->h <= 0) continue;
    if (r->y <= top + 2 && r->y + r->h > top) top = std::min(r->y + r->h, bottom);
  }
  Rect const C = bottom > top ? Rect{P.x, top, P.w, bottom - top} : P;

  double const dx = double(p.x) - C.x, dy = double(p.y) - C.y;
  double const W = C.w > 0 ? C.w : 1, H = C.h > 0 ? C.h : 1;
  double const tw = W * 0.22, th = H * 0.22;
  double const inf = std::numeric_limits<double>::infinity();
  double const distances[4] = {dx < tw ? dx : inf, dx > W - tw ? W - dx : inf, dy < th ? dy : inf,
                               dy > H - th ? H - dy : inf};
  DropZone const zones[4] = {DropZone::Left, DropZone::Right, DropZone::Top, DropZone::Bottom};
  t.zone = DropZone::Tab;
  double best = inf;
  for (int i = 0; i < 4; ++i)
    if (distances[i] < best) {
      best = distances[i];
      t.zone = zones[i];
    }
  if (is_source && t.zone == DropZone::Tab) {
    t.noop_self = true;
    t.preview = whole;
    return t;
  }
  switch (t.zone) {
    case DropZone::Left: t.preview = {ox, oy, P.w / 2, P.h}; break;
    case DropZone::Right: t.preview = {ox + P.w - P.w / 2, oy, P.w / 2, P.h}; break;
    case DropZone::Top: t.preview = {ox, oy, P.w, P.h / 2}; break;
    case DropZone::Bottom: t.preview = {ox, oy + P.h - P.h / 2, P.w, P.h / 2}; break;
    default: t.preview = whole; break;
  }
  return t;
}

bool set_drop_indicator(DocumentImpl& doc, DropTarget const* target) {
  dom::Element* const indicator = find_dom_element_by_id(doc, "__dropind");
  if (!indicator) return false;
  if (target && target->valid) {
    Rect const& r = target->preview;
    std::string const style =
        "position:absolute;pointer-events:none;z-index:200;border:2px solid rgb(0,184,212);"
        "background:rgba(0,184,212,0.18);box-sizing:border-box;left:" +
        std::to_string(r.x) + "px;top:" + std::to_string(r.y) + "px;width:" + std::to_string(r.w) +
        "px;height:" + std::to_string(r.h) + "px";
    bool const style_changed = set_attribute_on_element(doc, indicator, "style", style);
    bool const shown = remove_attribute_on_element(doc, indicator, "hidden");
    return shown || style_changed;
  }
  bool const hidden = set_attribute_on_element(doc, indicator, "hidden", "");
  bool const style_changed = set_attribute_on_element(
      doc, indicator, "style",
      "position:absolute;pointer-events:none;z-index:200;display:none;left:0px;top:0px;width:0px;height:0px");
  return style_changed || hidden;
}

char const* drop_zone_name(DropZone zone) {
  switch (zone) {
    case DropZone::Left: return "left";
    case DropZone::Right: return "right";
    case DropZone::Top: return "top";
    case DropZone::Bottom: return "bottom";
    case DropZone::Tab: return "tab";
    default: return "none";
  }
}

std::string drop_target_summary(DropTarget const& target) {
  if (!target.valid) return "invalid";
  Rect const& r = target.preview;
  return "parent=" + target.parent + " zone=" + drop_zone_name(target.zone) + " preview=(" + std::to_string(r.x) +
         "," + std::to_string(r.y) + "," + std::to_string(r.w) + "x" + std::to_string(r.h) + ")";
}

}  // namespace quorvex::detail
