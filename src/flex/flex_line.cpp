// Breaking items into flex lines, resolving their flexible lengths (CSS Flexbox "Resolving
// Flexible Lengths"), and sizing each item and line in the cross axis.
#include <cmath>

#include "flex/container.hpp"

namespace quorvex::flex::detail {

FlexLine collect_flex_line(ContainerPass& p, std::size_t begin) {
  FlexLine line;
  line.begin = begin;
  std::size_t const track_count = p.node.style().grid().count;
  float consumed = 0.0f;
  std::size_t i = begin;
  for (; i < p.item_count; ++i) {
    std::size_t const count = i - begin;
    if (p.grid && count == track_count) break;  // a grid line holds one item per track
    float const gap = count > 0 ? p.main_gap : 0.0f;
    float const outer = p.slot(i).hypothetical_main + p.slot(i).margin_main;
    bool const wrapping = p.node.style().flex_wrap != Wrap::NoWrap;
    if (wrapping && count > 0 && consumed + gap + outer > p.main_size + 0.001f) break;
    consumed += gap + outer;
  }
  line.end = i;
  return line;
}

void resolve_flexible_lengths(ContainerPass& p, FlexLine const& line) {
  float space = p.main_size;
  float hypothetical_sum = 0.0f;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    space -= p.slot(i).margin_main;
    hypothetical_sum += p.slot(i).hypothetical_main;
  }
  if (line.end - line.begin > 1) space -= p.main_gap * static_cast<float>(line.end - line.begin - 1);
  bool const growing = hypothetical_sum < space;

  auto factor = [&](ItemSlot const& s) { return growing ? s.grow : s.shrink; };
  auto used = [&]() {
    float sum = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      ItemSlot const& slot = p.slot(i);
      sum += state(*slot.node).frozen ? slot.target_main : slot.flex_basis;
    }
    return sum;
  };

  // Items that cannot flex in this direction keep their hypothetical size.
  std::size_t unfrozen = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    NodeState& st = state(*p.item(i));
    ItemSlot& slot = p.slot(i);
    float const hyp = slot.hypothetical_main;
    st.frozen = factor(slot) == 0.0f || (growing && slot.flex_basis > hyp) || (!growing && slot.flex_basis < hyp);
    slot.target_main = st.frozen ? hyp : slot.flex_basis;
    if (!st.frozen) ++unfrozen;
  }
  float const initial_free = space - used();

  // Each round freezes at least one item, so this ends after at most n rounds; the bound on
  // rounds only guards against arithmetic that stopped being finite.
  for (std::size_t round = 0; unfrozen > 0 && round <= line.end - line.begin; ++round) {
    float free = space - used();
    float factor_sum = 0.0f, scaled_sum = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      ItemSlot const& slot = p.slot(i);
      if (state(*slot.node).frozen) continue;
      factor_sum += factor(slot);
      scaled_sum += factor(slot) * std::max(0.0f, slot.flex_basis - slot.pb_main);
    }
    if (factor_sum < 1.0f) {
      float const limited = initial_free * factor_sum;
      if (std::fabs(limited) < std::fabs(free)) free = limited;
    }
    float violation = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      NodeState& st = state(*p.item(i));
      ItemSlot& slot = p.slot(i);
      if (st.frozen) continue;
      float target = slot.flex_basis;
      if (growing && factor_sum > 0.0f) {
        target += free * factor(slot) / factor_sum;
      } else if (!growing && scaled_sum > 0.0f) {
        float const scaled = factor(slot) * std::max(0.0f, slot.flex_basis - slot.pb_main);
        target += free * scaled / scaled_sum;
      }
      float const clamped = p.item_bound_main(i, target);
      violation += clamped - target;
      slot.target_main = clamped;
      st.clamped = clamped > target ? 1 : (clamped < target ? -1 : 0);
    }
    // No violation freezes everything; otherwise freeze the items clamped the same way as the total.
    bool const none = !(std::fabs(violation) >= 0.0001f);  // NaN included
    for (std::size_t i = line.begin; i < line.end; ++i) {
      NodeState& st = state(*p.item(i));
      if (st.frozen) continue;
      if (none || (violation > 0.0f && st.clamped > 0) || (violation < 0.0f && st.clamped < 0)) {
        st.frozen = true;
        --unfrozen;
      }
    }
  }
}

bool sizes_items_across(ContainerPass const& p) {
  // A measuring pass with a fixed cross size learns nothing more from sizing items across,
  // unless the owner needs the container's baseline.
  return p.perform || p.cross_mode != MeasureMode::Exactly || p.request.baseline_needed;
}

ItemLayout line_item_layout(ContainerPass& p, FlexLine const& line, std::size_t i) {
  Node const& c = *p.item(i);
  Align const align = resolve_align(p.node, c);
  float cross = kUndefined;
  MeasureMode cross_mode = MeasureMode::Undefined;
  item_cross_constraint(p, i, cross, cross_mode);
  ItemLayout l;
  l.stretch_later = align == Align::Stretch && cross_mode != MeasureMode::Exactly && !p.sized_across(c);
  // Widths are settled before an item is placed (so its children's percentages resolve),
  // hence an item of a column whose width is still open is placed later, at its measured
  // width.
  bool const width_settled = p.main_is_row || cross_mode == MeasureMode::Exactly;
  // An item stretched later is placed at its content size right away: when the line's size
  // turns out to be that size, an exact request of it would lay the item out alike (unless
  // its children resolve against an exact size, which its pass has just found out), and
  // the item is then laid out once instead of measured and laid out again.
  l.perform = p.perform && width_settled;
  l.request = p.item_request(i, cross, cross_mode);
  l.request.baseline_needed = needs_item_baseline(p, line, i);
  return l;
}

void note_line_item(ContainerPass const& p, FlexLine& line, std::size_t i, ItemLayout const& l, float& max_outer) {
  Node const& c = *p.item(i);
  NodeState& st = state(*p.item(i));
  bool const exact_cross_matters = p.main_is_row ? st.exact_height_matters : st.exact_width_matters;
  st.performed = l.perform && !(l.stretch_later && exact_cross_matters);
  float const outer = p.measured_cross(c) + p.slot(i).margin_cross;
  if (takes_part_in_baseline(p, c)) {
    float const ascent = item_ascent(p, c);
    line.max_ascent = std::max(line.max_ascent, ascent);
    line.max_descent = std::max(line.max_descent, outer - ascent);
  } else {
    max_outer = std::max(max_outer, outer);
  }
}

}  // namespace quorvex::flex::detail
