// Floating dock panels: emitted into the workspace's float layer from the declarations or from
// the floating records of a replayed live layout, each with a title bar or tab strip, its body,
// eight resize zones and a grip.
#include <string>
#include <vector>

#include "framework/app/view/dock_emit.hpp"
#include "framework/app/view/view_state.hpp"
#include "framework/app/view/widgets.hpp"

namespace quorvex {

using detail::branch;
using detail::leaf;
using detail::set_attr_when;

namespace {

// Which edges a corner anchors to. A value outside the enumeration anchors top-left, like no
// corner at all.
struct Anchor {
  // With both flags false the offsets count from the left and top edges.
  bool right = false;
  bool bottom = false;
};

Anchor anchor_of(std::optional<DockCorner> corner) {
  if (!corner) return {};
  switch (*corner) {
    case DockCorner::TopRight: return {true, false};
    case DockCorner::BottomLeft: return {false, true};
    case DockCorner::BottomRight: return {true, true};
    // Covers the top-left corner as well as values outside the enumeration.
    default: return {};
  }
}

// Each entry serves as the class suffix, the key part and the data-dir value of one resize zone,
// so the three always match.
constexpr char const* kResizeDirs[] = {"n", "s", "w", "e", "nw", "ne", "sw", "se"};

}  // namespace

// Emits one floating panel as an outer section, which carries position and size, around an inner
// dock pane. A lone panel gets a title bar, a panel with further tabs a tab strip. An empty active
// id, or the panel's own, selects the primary.
void View::emit_one_floating_panel(DockRecorder const& recorder, std::string const& id,
                                   std::vector<std::string> const& tab_ids, int x, int y, int w, int h,
                                   std::string const& active, std::optional<DockCorner> corner, Location loc) {
  DockRecorder::Spec const* primary = recorder.find(id);
  // Without a declaration there is no title and no builder, so nothing is emitted, not even the
  // frame.
  if (!primary) return;
  std::vector<DockRecorder::Spec const*> tabs;
  // Undeclared tab ids are dropped here. The choice between title bar and tab strip depends on
  // what remains, so one unknown tab still gives the title bar form.
  for (std::string const& tab_id : tab_ids)
    if (DockRecorder::Spec const* spec = recorder.find(tab_id)) tabs.push_back(spec);
  bool const primary_selected = active.empty() || active == id;
  // One toolbar among the primary and its tabs is enough for the shelf to be emitted.
  bool shelved = bool(primary->toolbar);
  for (DockRecorder::Spec const* tab : tabs) shelved = shelved || bool(tab->toolbar);
  // A width or height of zero or less falls back to its default separately: 500 by 0 becomes 500
  // by 240.
  if (w <= 0) w = 320;
  if (h <= 0) h = 240;
  Anchor const anchor = anchor_of(corner);

  WidgetNode& outer =
      branch(*this, WidgetKind::Container, "section", "plx-panel plx-panel--floating", "float-" + id, loc);
  // The offsets count from the anchored edges: bottom-right with x 12 and y 8 gives "right:12px"
  // and "bottom:8px". Pointer events are turned on here because the surrounding float layer turns
  // them off.
  set_attr(outer, "style",
           std::string("position:absolute;") + (anchor.right ? "right:" : "left:") + std::to_string(x) + "px;" +
               (anchor.bottom ? "bottom:" : "top:") + std::to_string(y) + "px;width:" + std::to_string(w) +
               "px;height:" + std::to_string(h) +
               "px;z-index:60;display:flex;flex-direction:column;pointer-events:auto");
  set_attr(outer, "data-plx-drag", "");
  // This selector names the class of the host element that document_view emits, so the two strings
  // have to change together.
  set_attr(outer, "data-plx-drag-bounds", ".plx-dock--floathost");
  set_attr(outer, "data-plx-dock-id", id);

  std::string classes = "plx-dockpane";
  classes += tabs.empty() ? " plx-dockpane--single-tab plx-dockpane--title-only" : " plx-dockpane--multi-tab";
  if (shelved) classes += " plx-dockpane--shelved";
  WidgetNode& pane = branch(*this, WidgetKind::Container, "section", classes, "pane-" + id, loc);
  set_attr(pane, "style", "flex:1;min-width:0;min-height:0");
  set_attr(pane, "data-qvx-dock-floating", "true");
  // The position attributes are written only for an axis measured from the left or top edge. A
  // panel anchored top-right gets the y attribute but no x, since its x is a distance from the
  // right.
  set_attr_when(*this, pane, "data-qvx-dock-x", std::to_string(x), !anchor.right);
  set_attr_when(*this, pane, "data-qvx-dock-y", std::to_string(y), !anchor.bottom);
  set_attr(pane, "data-qvx-dock-w", std::to_string(w));
  set_attr(pane, "data-qvx-dock-h", std::to_string(h));

  if (tabs.empty()) {
    WidgetNode& header =
        branch(*this, WidgetKind::Container, "header", "plx-panel__header plx-dockpane__titlebar", "__fh-" + id, loc);
    set_attr(header, "data-plx-drag-handle", "");
    detail::emit_dock_tab_button(*this, {"__title-tab-" + id, primary->title, primary->icon, id, true, primary->size, true},
                                 loc);
    leaf(*this, WidgetKind::Container, "div", "plx-panel__tools", "__ftools-" + id, loc);
    close_node();  // header
    // The title bar form still has a tab bar, hidden and with an empty strip, so both forms
    // contain the same bar, strip and toolbar elements under the same keys.
    WidgetNode& bar = branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabbar", "__tabbar-" + id, loc);
    set_attr(bar, "hidden", "");
    set_attr_when(*this, bar, "data-plx-drag-handle", "", false);
    leaf(*this, WidgetKind::Container, "div", "plx-dockpane__tabs", "__tabs-" + id, loc);
    leaf(*this, WidgetKind::Container, "div", "plx-dockpane__toolbars", "__toolbars-" + id, loc);
    close_node();  // tab bar
  } else {
    WidgetNode& bar = branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabbar", "__tabbar-" + id, loc);
    set_attr(bar, "data-plx-drag-handle", "");
    set_attr_when(*this, bar, "hidden", "", false);
    branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabs", "__tabs-" + id, loc);
    detail::emit_dock_tab_button(
        *this, {"__tab-" + id, primary->title, primary->icon, id, primary_selected, primary->size, false}, loc);
    // The further tabs are keyed by position and the primary by panel id, as in "__tab-0" beside
    // "__tab-files".
    for (size_t i = 0; i < tabs.size(); ++i)
      detail::emit_dock_tab_button(*this,
                                   {"__tab-" + std::to_string(i), tabs[i]->title, tabs[i]->icon, tabs[i]->id,
                                    active == tabs[i]->id, tabs[i]->size, false},
                                   loc);
    close_node();  // tab strip
    leaf(*this, WidgetKind::Container, "div", "plx-dockpane__toolbars", "__toolbars-" + id, loc);
    close_node();  // tab bar
  }

  if (shelved) {
    branch(*this, WidgetKind::Container, "div", "plx-dockpane__shelf", "__shelf-" + id, loc);
    // Unlike the content builders, the toolbar builder of an unselected tab runs too; its bar is
    // only hidden. Panels without a toolbar leave no element.
    auto toolbar = [&](DockRecorder::Spec const& spec, std::string const& key, bool selected) {
      if (!spec.toolbar) return;
      WidgetNode& bar = branch(*this, WidgetKind::Container, "div", "plx-dockpane__toolbar", key, loc);
      set_attr(bar, "data-plx-tabtoolbar", "#" + spec.id + "-body");
      set_attr_when(*this, bar, "hidden", "", !selected);
      // Taken inside the bar, so whatever the builder leaves open is closed without closing the
      // bar itself.
      size_t const depth = open_nodes().size();
      spec.toolbar(*this);
      close_to(depth);
      close_node();
    };
    toolbar(*primary, "__toolbar-" + id, primary_selected);
    for (size_t i = 0; i < tabs.size(); ++i)
      toolbar(*tabs[i], "__toolbar-" + std::to_string(i), active == tabs[i]->id);
    close_node();  // shelf
  }

  branch(*this, WidgetKind::Container, "div", "plx-dockpane__body", "__body-" + id, loc);
  // Passes false for center, so these panels get no absolute placement and lie in the normal flow
  // of the body.
  detail::emit_dock_tab_panel(*this, id, primary_selected, primary->build, false, loc);
  for (DockRecorder::Spec const* tab : tabs)
    detail::emit_dock_tab_panel(*this, tab->id, active == tab->id, tab->build, false, loc);
  close_node();  // body
  close_node();  // inner pane

  branch(*this, WidgetKind::Container, "div", "plx-panel__resize-zones", "__resize-zones-" + id, loc);
  for (char const* dir : kResizeDirs) {
    WidgetNode& zone = leaf(*this, WidgetKind::Container, "div",
                            std::string("plx-panel__resize-zone plx-panel__resize-zone--") + dir,
                            std::string("__resize-zone-") + dir + "-" + id, loc);
    set_attr(zone, "data-dir", dir);
  }
  close_node();  // resize zones
  leaf(*this, WidgetKind::Container, "div", "plx-panel__resize", "__resize-" + id, loc);
  close_node();  // outer section
}

// Used when no live layout is replayed. The inner loop asks for every placement again for each
// floating panel, which stays cheap because document_view's memo is installed at this point.
void View::emit_floating_dock_panels(DockRecorder const& recorder, Location loc) {
  for (DockRecorder::Spec const& spec : recorder.specs) {
    detail::ResolvedDockPlacement const placement = detail::placement_of(*this, spec);
    if (!placement.floating) continue;
    std::vector<std::string> tab_ids;
    for (DockRecorder::Spec const& other : recorder.specs) {
      // Compared by address, so only this very declaration is left out and not another one that
      // shares its id.
      if (&other == &spec) continue;
      detail::ResolvedDockPlacement const p = detail::placement_of(*this, other);
      if (!p.floating && p.parent == spec.id && p.side == int32_t(Dock::Tab)) tab_ids.push_back(other.id);
    }
    // Stays empty unless the provider names one of the collected tabs, and empty selects the panel
    // itself.
    std::string active;
    if (DockActiveTabProvider const active_tab_provider = state_->dock_active_tab_provider) {
      std::string answer = active_tab_provider(spec.id);  // a copy keeps a re-setting provider alive
      for (std::string const& tab : tab_ids)
        if (tab == answer) active = answer;
    }
    // A placement without a usable size gets 320 by 240; the offsets are passed on as they are,
    // negative ones included.
    int const w = placement.w >= 1 ? placement.w : 320;
    int const h = placement.h >= 1 ? placement.h : 240;
    emit_one_floating_panel(recorder, spec.id, tab_ids, placement.x, placement.y, w, h, active, placement.corner, loc);
  }
}

// Used when the live layout is replayed: position, size, corner, tab order and active tab come
// from the record, while titles and builders come from the declarations.
void View::emit_layout_floats(Document::DockLayout const& layout, DockRecorder const& recorder, Location loc) {
  for (Document::DockLayout::Float const& f : layout.floats) {
    // The first declared id becomes the primary. For the tabs X, A, B with X undeclared, A is the
    // primary and B its only further tab.
    std::vector<std::string> ids;
    for (std::string const& id : f.node.tabs)
      if (recorder.find(id)) ids.push_back(id);
    // A record with no declared panel left has nothing to show and is skipped.
    if (ids.empty()) continue;
    // Copied before the erase below, which would leave a reference to the first element pointing
    // at the wrong id.
    std::string const primary = ids.front();
    ids.erase(ids.begin());
    std::string const active = f.node.active.empty() || f.node.active == primary ? std::string() : f.node.active;
    std::optional<DockCorner> corner;
    // Both edges are tested first, since a bottom-right panel would otherwise match the right edge
    // alone. With neither flag set the corner stays empty, which means top-left.
    if (f.right && f.bottom) {
      corner = DockCorner::BottomRight;
    } else if (f.right) {
      corner = DockCorner::TopRight;
    } else if (f.bottom) {
      corner = DockCorner::BottomLeft;
    }
    emit_one_floating_panel(recorder, primary, ids, f.x, f.y, f.w, f.h, active, corner, loc);
  }
}

}  // namespace quorvex
