// Placing items: cross-axis alignment within lines (with stretching), justification along the
// main axis, and conversion of logical positions to the physical offsets in the layout.
#include "flex/container.hpp"

namespace quorvex::flex::detail {

namespace {

// Turns measured items and lines into final offsets. Positions are first kept in each item's slot
// as logical distances from the leading edges: justify_lines writes main_pos, while place_across
// or position_items_across writes cross_pos. place_children then reads both, lets item_offset add
// the container's leading edges and mirror reversed axes, and stores left and top in the item's
// layout. Both slot positions and the container's measured size must therefore be in place before
// it runs.
bool main_reversed(ContainerPass const& p) { return is_reverse(p.main_direction); }

// From the line's leading cross edge to the item's leading margin edge.
float cross_offset_in_line(ContainerPass const& p, Node const& c, FlexLine const& line, float cross_size) {
  // The outer size includes the margins: in a line of 100, an item of 60 with margins totalling 20
  // leaves 20 free, so centre gives 10 and flex-end 20. Free space is negative when the item
  // overflows, and both then move it before the line's leading edge.
  float const outer = cross_size + p.child_margin_cross(c);
  float const free = line.cross_size - outer;
  bool const lead_auto = margin_is_auto(c, p.cross_leading());
  bool const trail_auto = margin_is_auto(c, p.cross_trailing());
  // Auto margins take the free space before alignment does.
  if (lead_auto || trail_auto) {
    // An overflowing item with an auto margin stays at the leading edge, whatever its alignment
    // says.
    if (free <= 0.0f) return 0.0f;
    if (lead_auto && trail_auto) return free / 2;
    return lead_auto ? free : 0.0f;
  }
  switch (resolve_align(p.node, c)) {
    case Align::FlexEnd: return free;
    case Align::Center: return free / 2;
    case Align::Baseline: {
      // Without baselines across the line (a column), alignment falls back to the start.
      if (!p.main_is_row) return p.cross_reversed ? free : 0.0f;
      // Baselines line up; the item reaching furthest from its baseline towards the line's
      // leading edge (the bottom, when lines wrap in reverse) touches that edge.
      float const ascent = item_ascent(p, c);
      // Forward: with max_ascent 30 and an ascent of 20 the item moves 10 from the top. Reversed:
      // with max_descent 12, an outer size of 40 and an ascent of 30, its descent is 10, so it
      // sits 2 from the bottom.
      return p.cross_reversed ? line.max_descent - (outer - ascent) : line.max_ascent - ascent;
    }
    // Stretched items land here too; they normally fill the line, and one held back by a limit
    // stays at the leading edge.
    default: return 0.0f;
  }
}

// Gives the item's own edge rather than its margin edge, hence the leading margin at the end.
float cross_position(ContainerPass const& p, Node const& c, FlexLine const& line, float cross_size) {
  return line.cross_offset + cross_offset_in_line(p, c, line, cross_size) + margin(c, p.cross_leading(), p.ref_width);
}

}  // namespace

float final_cross_size(ContainerPass const& p, Node const& c, FlexLine const& line) {
  if (resolve_align(p.node, c) != Align::Stretch) return p.measured_cross(c);
  bool const auto_margin = margin_is_auto(c, p.cross_leading()) || margin_is_auto(c, p.cross_trailing());
  // Stretching applies only without a size of its own across and without auto margins, which take
  // the free space instead. A line of 100 and margins of 20 give 80, before the item's bounds.
  if (!p.sized_across(c) && !auto_margin) return p.child_bound_cross(c, line.cross_size - p.child_margin_cross(c));
  return p.measured_cross(c);
}

// Returns true when the item still has to be laid out at its final size. `request` is written only
// then, so a caller must not use it after false.
bool final_layout(ContainerPass const& p, FlexLine const& line, std::size_t i, float cross, Request& request) {
  NodeState& st = state(*p.item(i));
  // A layout made at another cross size no longer holds, so the item's performed flag is cleared
  // before it is tested.
  if (cross != p.measured_cross(*p.item(i))) st.performed = false;
  if (st.performed) return false;
  request = p.item_request(i, cross, MeasureMode::Exactly);
  // Has to follow the assignment above, which replaces the whole request.
  request.baseline_needed = needs_item_baseline(p, line, i);
  return true;
}

void place_across(ContainerPass& p, FlexLine const& line, std::size_t i, float cross) {
  p.slot(i).cross_pos = cross_position(p, *p.item(i), line, cross);
}

void position_items_across(ContainerPass& p) {
  for (FlexLine const& line : p.lines)
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Node& c = *p.item(i);
      p.slot(i).cross_pos = cross_position(p, c, line, final_cross_size(p, c, line));
    }
}

void justify_lines(ContainerPass& p) {
  Justify const justify = p.node.style().justify_content;
  for (FlexLine const& line : p.lines) {
    std::size_t const n = line.end - line.begin;
    // n is unsigned, so the test for 0 keeps n - 1 from wrapping round.
    float used = p.main_gap * static_cast<float>(n > 0 ? n - 1 : 0);
    int auto_margins = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Node const& c = *p.item(i);
      used += p.measured_main(c) + p.slot(i).margin_main;
      auto_margins += margin_is_auto(c, p.main_leading()) + margin_is_auto(c, p.main_trailing());
    }
    float const free = p.main_size - used;
    float lead = 0.0f, between = 0.0f, auto_share = 0.0f;
    if (auto_margins > 0) {
      // Auto margins absorb positive free space; justify-content then has nothing to do.
      if (free > 0.0f) auto_share = free / static_cast<float>(auto_margins);
    } else {
      // For a main size of 300 and three items of 60 without gaps, 120 is free: space-between puts
      // 60 between items, space-around 40 with a lead of 20, space-evenly 30 with a lead of 30.
      switch (justify) {
        case Justify::FlexStart: break;
        case Justify::Center: lead = free / 2; break;
        case Justify::FlexEnd: lead = free; break;
        case Justify::SpaceBetween:
          // A single item has no neighbour to be spaced from; the n > 1 test also avoids dividing
          // by zero.
          if (free > 0.0f && n > 1) between = free / static_cast<float>(n - 1);
          break;
        // On overflow, distribution falls back to the start of the line's physical start
        // side, which is the logical end of a reversed axis.
        case Justify::SpaceAround:
          if (free > 0.0f) {
            between = free / static_cast<float>(n);
            lead = between / 2;
          } else if (is_reverse(p.main_direction)) {
            // With a main size of 100 and one item of 150, free is -50. item_offset later mirrors
            // that to 100 - (-50) - 150 = 0, so the overflow runs off the physical end.
            lead = free;
          }
          break;
        case Justify::SpaceEvenly:
          if (free > 0.0f) {
            between = free / static_cast<float>(n + 1);
            lead = between;
          } else if (is_reverse(p.main_direction)) {
            lead = free;
          }
          break;
      }
    }
    float cursor = lead;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Node& c = *p.item(i);
      if (margin_is_auto(c, p.main_leading())) cursor += auto_share;
      cursor += margin(c, p.main_leading(), p.ref_width);
      p.slot(i).main_pos = cursor;
      cursor += p.measured_main(c) + margin(c, p.main_trailing(), p.ref_width);
      if (margin_is_auto(c, p.main_trailing())) cursor += auto_share;
      // Also added after the last item, where the cursor is no longer read.
      cursor += p.main_gap + between;
    }
  }
}

Offset item_offset(ContainerPass const& p, std::size_t i, float main_size, float cross_size) {
  NodeState const& own = state(p.node);
  ItemSlot const& st = p.slot(i);
  float const main_outer = p.main_is_row ? own.measured_width : own.measured_height;
  float const cross_outer = p.main_is_row ? own.measured_height : own.measured_width;
  float main = p.main_lead_edge + st.main_pos;
  // Mirrors within the outer size: for an outer size of 200, a leading edge of 10 and an item of
  // 50 at main_pos 0, this gives 200 - 10 - 50 = 140, leaving 10 on the right in a reversed row.
  if (main_reversed(p)) main = main_outer - main - main_size;
  float cross = p.cross_lead_edge + st.cross_pos;
  if (p.cross_reversed) cross = cross_outer - cross - cross_size;
  return p.main_is_row ? Offset{main, cross} : Offset{cross, main};
}

void place_children(ContainerPass& p) {
  float const content_width = p.main_is_row ? p.main_size : p.cross_size;
  float const content_height = p.main_is_row ? p.cross_size : p.main_size;
  for (std::size_t i = 0; i < p.item_count; ++i) {
    Node* c = p.item(i);
    NodeState& st = state(*c);
    // The measured sizes enter the mirroring, so an item resized after this call would keep a
    // stale offset on a reversed axis.
    auto [left, top] = item_offset(p, i, p.measured_main(*c), p.measured_cross(*c));
    if (c->style().position_type == PositionType::Relative) {
      Style const& s = c->style();
      float const l = resolve(s.inset(Edge::Left), content_width);
      float const r = resolve(s.inset(Edge::Right), content_width);
      float const t = resolve(s.inset(Edge::Top), content_height);
      float const b = resolve(s.inset(Edge::Bottom), content_height);
      // Left wins over right and top over bottom; the opposite inset counts only when the first is
      // undefined, and with its sign flipped. The shift touches only this item's layout, not the
      // slots, so its neighbours stay put.
      left += defined(l) ? l : (defined(r) ? -r : 0.0f);
      top += defined(t) ? t : (defined(b) ? -b : 0.0f);
    }
    st.layout.left = left;
    st.layout.top = top;
  }
}

}  // namespace quorvex::flex::detail
