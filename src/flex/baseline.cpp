// Baselines: from the node's baseline function, else from its first child (preferring a
// baseline-aligned one in the first line), else the bottom of its border box.
#include <cmath>

#include "flex/container.hpp"

namespace quorvex::flex::detail {

float node_baseline(Node const& node, float width, float height) {
  // Walks down the first-child chain instead of recursing on it.
  float offset = 0.0f;
  Node const* current = &node;
  for (;;) {
    if (BaselineFunction fn = current->baseline_function()) {
      float const b = fn(*current, width, height);
      return offset + (std::isfinite(b) ? b : height);  // a callback's nonsense counts as no baseline
    }
    Node const* first = nullptr;
    Node const* aligned = nullptr;
    for (auto const& child : children(*current)) {
      if (!is_in_flow(*child)) continue;
      if (state(*child).line > 0) break;
      if (!first) first = child.get();
      if (resolve_align(*current, *child) == Align::Baseline) {
        aligned = child.get();
        break;
      }
    }
    Node const* pick = aligned ? aligned : first;
    if (!pick) return offset + height;
    Layout const& l = state(*pick).layout;
    offset += l.top;
    width = l.width;
    height = l.height;
    current = pick;
  }
}

float item_baseline(ContainerPass const&, Node const& item) {
  NodeState const& st = state(item);
  return node_baseline(item, st.measured_width, st.measured_height);
}

}  // namespace quorvex::flex::detail
