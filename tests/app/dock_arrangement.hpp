// What the docking tests drive and read back: the dock providers wired to a document, pointer
// events, the live arrangement as text and the count of every dock pane and tab in the document.
#pragma once

#include <map>
#include <string>

#include "framework/document/controls/control_values.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/view.hpp"

namespace quorvex::test {

// The four dock providers read the document, as the demo and the Python workspace wire them.
inline void wire_dock_providers(View& v, Document& doc) {
  v.set_dock_layout_provider([&doc] { return doc.dock_layout(); });
  v.set_dock_placement_provider([&doc](std::string_view panel) { return doc.dock_override(panel); });
  v.set_dock_size_provider([&doc](std::string_view panel) {
    for (auto const& [id, px] : doc.dock_pane_sizes())
      if (id == panel) return int(px);
    return 0;
  });
  v.set_dock_active_tab_provider([&doc](std::string_view pane) { return doc.dock_active_tab(pane); });
}

inline Point centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// A left-button pointer event at `p`.
inline Event pointer(EventType type, Point p) {
  Event e;
  e.type = type;
  e.pos = p;
  e.button = MouseButton::Left;
  return e;
}

// Splits with their direction, panes with their tabs and selected tab (marked "*"), and every
// inline flex (the pane sizes).
inline void describe(Document::DockLayout::Node const& n, std::string& out) {
  if (n.split) {
    out += n.vertical ? "V(" : "H(";
    for (Document::DockLayout::Node const& c : n.children) describe(c, out);
    out += ")";
  } else {
    out += "[" + n.kind + ":";
    for (std::string const& t : n.tabs) out += t + (t == n.active ? "*" : "") + ",";
    out += "]";
  }
  if (!n.flex.empty()) out += "{" + n.flex + "}";
}

// The root as above, then each floating panel with its place.
inline std::string describe(Document::DockLayout const& layout) {
  if (!layout.present) return "<no workspace>";
  std::string out;
  describe(layout.root, out);
  for (Document::DockLayout::Float const& f : layout.floats) {
    out += " float(" + std::to_string(f.x) + "," + std::to_string(f.y) + "," + std::to_string(f.w) + "x" +
           std::to_string(f.h) + (f.right ? ",right" : "") + (f.bottom ? ",bottom" : "") + ")";
    describe(f.node, out);
  }
  return out;
}

// Every dock pane (by name) and tab (by target) of the live document, each as often as it occurs.
inline std::map<std::string, int> pane_and_tab_counts(Document& document) {
  std::map<std::string, int> counts;
  dom::Element* const body = document.impl().model.dom->body();
  for (dom::Node* n = body; n; n = n->next_in_tree(body)) {
    dom::Element* const e = n->as_element();
    if (!e) continue;
    if (detail::class_list_contains(e, "plx-dockpane"))
      ++counts["pane " + std::string(e->get_attribute("data-qvx-name"))];
    if (detail::class_list_contains(e, "plx-dockpane__tab"))
      ++counts["tab " + std::string(e->get_attribute("data-plx-target"))];
  }
  return counts;
}

}  // namespace quorvex::test
