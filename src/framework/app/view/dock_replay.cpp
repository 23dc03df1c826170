// A live dock layout snapshot turned back into the emission's node tree, keeping only the
// panels the current declarations know.
#include <string>

#include "framework/app/view/dock_emit.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

namespace {

using LayoutNode = Document::DockLayout::Node;

// Converts one node and recurses into the children of a split. A leaf with no known panel comes
// back with an empty id, and the split above it drops it.
View::DockNode replay_at(View const& view, LayoutNode const& node, View::DockRecorder const& recorder, size_t depth) {
  View::DockNode out;
  out.flex = node.flex;
  if (!node.split) {
    std::vector<std::string const*> selected;
    for (std::string const& id : node.tabs)
      if (id == "__document__" || recorder.find(id)) selected.push_back(&id);
    if (selected.empty()) return out;
    if (!node.parent.empty()) out.parent = node.parent;
    // A negative side means none was recorded, so the default stays.
    if (node.side >= 0) out.side = node.side;
    // The first surviving tab becomes the node's own panel and later ones its extra tabs: from a,
    // b, c with b undeclared, the id is a and c goes into tabs.
    out.id = *selected.front();
    if (out.id == "__document__") {
      out.center = true;
      out.title = recorder.document_title;
      out.icon = recorder.document_icon;
      out.build = recorder.document_build;
      out.toolbar = recorder.document_toolbar;
    } else if (View::DockRecorder::Spec const* spec = recorder.find(out.id)) {
      out.title = spec->title;
      out.icon = spec->icon;
      out.build = spec->build;
      out.toolbar = spec->toolbar;
      if (spec->size) out.tearout = spec->size;
    }
    for (size_t i = 1; i < selected.size(); ++i)
      if (View::DockRecorder::Spec const* spec = recorder.find(*selected[i])) out.tabs.push_back(spec);
    if (!node.active.empty() && node.active != out.id) out.active = node.active;
    return out;
  }
  out.split = true;
  out.vertical = node.vertical;
  out.id = node.vertical ? "v" : "h";
  // Bounds the recursion. A split cut here has no children, so its parent drops it, while leaves
  // at the same depth are still converted.
  if (depth >= detail::kMaxDockDepth) {
    detail::ViewState& s = const_cast<detail::ViewState&>(detail::ViewAccess::state(view));
    s.diagnostics.push_back("dock layout nests splits deeper than " + std::to_string(detail::kMaxDockDepth) +
                            " levels; the deeper ones are dropped");
    return out;
  }
  for (LayoutNode const& child : node.children) {
    View::DockNode converted = replay_at(view, child, recorder, depth + 1);
    bool const keep = converted.split ? !converted.children.empty() : !converted.id.empty();
    if (!keep) continue;
    // The id is built from the surviving children: a horizontal split of a and b becomes "h+a+b",
    // and a vertical split of that and c becomes "v+h+a+b+c".
    out.id += "+" + converted.id;
    out.children.push_back(std::move(converted));
  }
  return out;
}

}  // namespace

View::DockNode View::dock_node_from_layout(Document::DockLayout::Node const& node, DockRecorder const& recorder) const {
  return replay_at(*this, node, recorder, 0);
}

}  // namespace quorvex
