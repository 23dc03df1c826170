// Baselines. A node's first baseline, from the top of its border box, comes from its baseline
// function, else from the item its last container pass picked (the first item aligned by its
// baseline in the topmost line, else the item that comes first on screen there), else the
// bottom of its border box. Passes record it as they go, so measuring never needs to place.
#include <cmath>

#include "flex/container.hpp"

namespace quorvex::flex::detail {

namespace {

// The line on top: the last one of a row that wraps in reverse.
FlexLine const& top_line(ContainerPass const& p) {
  return p.main_is_row && p.cross_reversed ? *(p.lines.end() - 1) : *p.lines.begin();
}

}  // namespace

float baseline_of(Node const& node) {
  NodeState const& st = state(node);
  if (BaselineFunction fn = node.baseline_function()) {
    // A callback's nonsense counts as no baseline; absurd distances are capped, so sums of them
    // stay finite.
    float const b = fn(node, st.measured_width, st.measured_height);
    return std::isfinite(b) ? Value::clamp(b, Value::kMaxLength) : st.measured_height;
  }
  return defined(st.baseline) ? st.baseline : st.measured_height;
}

bool takes_part_in_baseline(ContainerPass const& p, Node const& item) {
  return p.main_is_row && resolve_align(p.node, item) == Align::Baseline && !margin_is_auto(item, Edge::Top) &&
         !margin_is_auto(item, Edge::Bottom);
}

bool needs_item_baseline(ContainerPass const& p, FlexLine const& line, std::size_t index) {
  bool const first_on_screen = index == (is_reverse(p.main_direction) ? line.end - 1 : line.begin);
  return (p.request.baseline_needed && first_on_screen) || takes_part_in_baseline(p, *p.item(index));
}

float item_ascent(ContainerPass const& p, Node const& item) {
  return baseline_of(item) + margin(item, Edge::Top, p.ref_width);
}

void record_baseline(ContainerPass const& p) {
  NodeState& st = state(p.node);
  if (p.lines.empty()) {
    st.baseline = st.measured_height;
    return;
  }
  FlexLine const& line = top_line(p);
  std::size_t pick = is_reverse(p.main_direction) ? line.end - 1 : line.begin;
  for (std::size_t i = line.begin; i < line.end; ++i)
    if (takes_part_in_baseline(p, *p.item(i))) {
      pick = i;
      break;
    }
  Node const& item = *p.item(pick);
  // A pass that placed its items has them at their final sizes; a measuring one works them out.
  float const cross = p.perform ? p.measured_cross(item) : final_cross_size(p, item, line);
  st.baseline = item_offset(p, pick, p.measured_main(item), cross).top + baseline_of(item);
}

}  // namespace quorvex::flex::detail
