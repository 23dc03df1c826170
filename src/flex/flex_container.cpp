// The flex algorithm's driver and the stages that size the container itself.
//
// Driver order: set up axes and available space, compute each item's flex basis, decide the
// container's main size, break items into lines and resolve their flexible lengths, decide the
// cross size, then (when placing) align lines and items, justify, place, and lay out
// absolutely positioned children.
#include "flex/container.hpp"

namespace quorvex::flex::detail {

namespace {

float inner_size(float outer, float pb, float min, float max) {
  if (!defined(outer)) return kUndefined;
  float inner = outer - pb;
  if (defined(max)) inner = std::min(inner, max - pb);
  if (defined(min)) inner = std::max(inner, min - pb);
  return std::max(0.0f, inner);
}

float gap(Value v, float reference) { return std::max(0.0f, resolve_or_zero(v, reference)); }

float own_min(ContainerPass const& p, bool row) { return p.own_min[axis_index(row)]; }
float own_max(ContainerPass const& p, bool row) { return p.own_max[axis_index(row)]; }
float own_pb(ContainerPass const& p, bool row) { return p.own_pb[axis_index(row)]; }

// Clamps a content-box size by the container's min and max; `unclamped` keeps it as it was.
float clamp_inner(ContainerPass const& p, bool row, float inner, float& unclamped) {
  float const pb = own_pb(p, row);
  float outer = inner + pb;
  float const mx = own_max(p, row);
  float const mn = own_min(p, row);
  unclamped = std::max(0.0f, inner);
  if (defined(mx) && outer > mx) outer = mx;
  if (defined(mn) && outer < mn) outer = mn;
  return std::max(0.0f, outer - pb);
}

// Visits the children that generate boxes in this container, in order: the children of a
// display: contents child stand in its place (walked with an explicit stack, as they may nest
// deeply). Such a child has no box of its own: with `place`, its layout is set empty.
template <class Visit>
void for_each_box_child(Node& node, Visit&& visit, bool place) {
  std::vector<std::pair<Node*, std::size_t>> nested;  // contents nodes being walked, next child
  auto const& kids = children(node);
  for (auto const& kid : kids) {
    if (kid->style().display != Display::Contents) {
      visit(*kid);
      continue;
    }
    nested.emplace_back(kid, 0);
    while (!nested.empty()) {
      auto& [contents, next] = nested.back();
      if (next == 0 && place) {
        NodeState& st = state(*contents);
        st.layout = {};
        st.dirty = false;  // keeps "dirty implies dirty ancestors" for later edits below it
      }
      if (next == children(*contents).size()) {
        nested.pop_back();
        continue;
      }
      Node& child = *children(*contents)[next++];
      if (child.style().display == Display::Contents)
        nested.emplace_back(&child, 0);
      else
        visit(child);
    }
  }
}

}  // namespace

Request ContainerPass::child_request(float main, MeasureMode mm, float cross, MeasureMode cm) const {
  Request r;
  if (main_is_row) {
    r.width = main, r.width_mode = mm, r.height = cross, r.height_mode = cm;
  } else {
    r.width = cross, r.width_mode = cm, r.height = main, r.height_mode = mm;
  }
  r.owner_width = ref_width;
  r.owner_height = ref_height;
  return r;
}

Request ContainerPass::item_request(std::size_t i, float cross, MeasureMode cross_mode) const {
  Request r = child_request(slot(i).target_main, MeasureMode::Exactly, cross, cross_mode);
  // A flexed height is definite when the column's is, or when the basis did not come from content.
  r.height_indefinite = !main_is_row && !defined(ref_height) && !state(*item(i)).definite_basis;
  return r;
}

void set_up_container(ContainerPass& p) {
  Node& node = p.node;
  Style const& s = node.style();
  Request const& r = p.request;
  // An inline flow's lines run along rows, whatever its direction says.
  p.main_direction = s.display == Display::Inline ? FlexDirection::Row : resolve_direction(s.flex_direction, p.run.direction);
  p.main_is_row = is_row(p.main_direction);
  p.grid = s.grid().count > 0 && p.main_is_row;
  // A grid row breaks after its last track whatever its wrap setting, so it is multi-line.
  p.wraps = s.flex_wrap != Wrap::NoWrap || p.grid;
  p.cross_reversed = s.flex_wrap == Wrap::WrapReverse;

  for (bool const row : {true, false}) {
    std::size_t const a = axis_index(row);
    float const reference = row ? r.owner_width : r.owner_height;
    p.own_pb[a] = padding_border_axis(node, row, r.owner_width);
    p.own_min[a] = min_size(node, row, reference, r.owner_width);
    p.own_max[a] = max_size(node, row, reference, r.owner_width);
  }
  p.inner_width = inner_size(r.width, own_pb(p, true), own_min(p, true), own_max(p, true));
  p.inner_height = inner_size(r.height, own_pb(p, false), own_min(p, false), own_max(p, false));
  p.main_mode = p.main_is_row ? r.width_mode : r.height_mode;
  p.cross_mode = p.main_is_row ? r.height_mode : r.width_mode;
  p.available_main = p.main_is_row ? p.inner_width : p.inner_height;
  p.available_cross = p.main_is_row ? p.inner_height : p.inner_width;
  // Percentages refer to a size only once it is settled; while the content decides it they
  // count as auto (the browser's intrinsic sizing does the same).
  p.ref_width = r.width_mode == MeasureMode::Exactly ? p.inner_width : kUndefined;
  p.ref_height = r.height_mode == MeasureMode::Exactly && !r.height_indefinite ? p.inner_height : kUndefined;
  float const column_gap = gap(s.gap(0), p.ref_width);
  float const row_gap = gap(s.gap(1), p.ref_height);
  p.main_gap = p.main_is_row ? column_gap : row_gap;
  p.cross_gap = p.main_is_row ? row_gap : column_gap;
  p.main_lead_edge = padding_border(node, p.main_leading(), r.owner_width);
  p.cross_lead_edge = padding_border(node, p.cross_leading(), r.owner_width);

  // The pass reads every child's style and state from here on: ask for all of them at once, so
  // that on a large tree, where they are rarely cached, their loads overlap instead of queueing.
  for (Node const* kid : children(node)) {
    auto const* bytes = reinterpret_cast<char const*>(kid);
    for (std::size_t at = 0; at < sizeof(Node); at += 64) __builtin_prefetch(bytes + at);
  }
  std::vector<ItemSlot>& scratch = p.run.scratch;
  p.items_begin = scratch.size();
  bool exact_width = s.gap(0).unit == Unit::Percent;
  bool exact_height = s.gap(1).unit == Unit::Percent;
  bool absolute = false;
  for_each_box_child(
      node,
      [&](Node& child) {
        // A leaf is measured soon, from what its context holds.
        if (child.measure_function()) __builtin_prefetch(child.context());
        state(child).column = -1;
        exact_width = exact_width || state(child).facts.relative_width;
        exact_height = exact_height || state(child).facts.relative_height;
        if (child.style().display == Display::None) {
          if (p.perform) clear_subtree_layout(child);
        } else if (child.style().position_type != PositionType::Absolute) {
          scratch.push_back({.node = &child});
        } else {
          absolute = true;
        }
      },
      p.perform);
  p.item_count = scratch.size() - p.items_begin;
  state(node).exact_width_matters = exact_width;
  state(node).exact_height_matters = exact_height;
  bool fraction = false;
  for (std::size_t i = 0; p.grid && i < s.grid().count; ++i)
    fraction = fraction || s.grid().track(i).kind == TrackKind::Fraction;
  state(node).fills_width = fraction;
  // Absolute children follow the items; most containers have none, and need no second walk.
  if (absolute)
    for_each_box_child(
        node,
        [&](Node& child) {
          if (child.style().display != Display::None && child.style().position_type == PositionType::Absolute)
            scratch.push_back({.node = &child});
        },
        false);
  p.absolute_count = scratch.size() - p.items_begin - p.item_count;
}

void cross_constraint(ContainerPass const& p, Node const& child, float& size, MeasureMode& mode) {
  bool const cross_row = !p.main_is_row;
  float const own = style_size(child, cross_row, p.cross_reference(), p.ref_width);
  float const margins = p.child_margin_cross(child);
  Edge const lead = cross_row ? Edge::Left : Edge::Top;
  Edge const trail = cross_row ? Edge::Right : Edge::Bottom;
  bool const auto_margin = margin_is_auto(child, lead) || margin_is_auto(child, trail);
  if (defined(own)) {
    size = p.child_bound_cross(child, own);
    mode = MeasureMode::Exactly;
    return;
  }
  Unit const keyword = size_keyword(child, cross_row);
  // Stretch fills a definite size only; while the content decides the container's size it
  // counts as auto, as percentages do.
  if (keyword == Unit::Stretch && defined(p.cross_reference())) {
    size = p.child_bound_cross(child, p.available_cross - margins);
    mode = MeasureMode::Exactly;
    return;
  }
  if (keyword == Unit::MaxContent) {
    at_most(kUndefined, max_size(child, cross_row, p.cross_reference(), p.ref_width), size, mode);
    return;
  }
  // A single-line container with a definite cross size stretches its items to it.
  if (resolve_align(p.node, child) == Align::Stretch && !auto_margin && p.cross_mode == MeasureMode::Exactly &&
      !p.wraps && keyword == Unit::Auto) {
    size = p.child_bound_cross(child, p.available_cross - margins);
    mode = MeasureMode::Exactly;
    return;
  }
  // Room across bounds a width (fit-content); a height not stretched is its content's, however
  // tall the row is.
  float const room = defined(p.available_cross) && cross_row ? std::max(0.0f, p.available_cross - margins) : kUndefined;
  at_most(room, max_size(child, cross_row, p.cross_reference(), p.ref_width), size, mode);
}

void size_items(ContainerPass& p) {
  for (std::size_t i = 0; i < p.item_count; ++i) {
    Node const& c = *p.item(i);
    ItemSlot& s = p.slot(i);
    s.margin_main = p.child_margin_main(c);
    s.margin_cross = p.child_margin_cross(c);
    s.pb_main = p.child_pb_main(c);
    s.max_main = max_size(c, p.main_is_row, p.main_reference(), p.ref_width);
    s.min_main = min_size(c, p.main_is_row, p.main_reference(), p.ref_width);
    s.hypothetical_main = p.item_bound_main(i, s.flex_basis);
    s.grow = resolve_flex_grow(c);
    s.shrink = resolve_flex_shrink(c);
  }
}

void item_cross_constraint(ContainerPass& p, std::size_t i, float& size, MeasureMode& mode) {
  ItemSlot& s = p.slot(i);
  if (!s.cross_known) {
    cross_constraint(p, *s.node, s.cross, s.cross_mode);
    s.cross_known = true;
  }
  size = s.cross;
  mode = s.cross_mode;
}

void decide_main_size(ContainerPass& p) {
  if (p.main_mode == MeasureMode::Exactly) {
    p.main_size = p.main_content = p.available_main;
    return;
  }
  float content = 0.0f;
  bool has_fraction = false;
  if (p.grid) {
    // The tracks, not the items, decide how wide a grid row wants to be.
    GridTemplate const& g = p.node.style().grid();
    for (std::size_t i = 0; i < g.count; ++i) {
      GridTrack const t = g.track(i);
      if (t.kind == TrackKind::Fixed) content += t.value;
      if (t.kind == TrackKind::Fraction) has_fraction = true;
    }
    if (g.count > 1) content += p.main_gap * static_cast<float>(g.count - 1);
  } else {
    for (std::size_t i = 0; i < p.item_count; ++i) content += p.slot(i).hypothetical_main + p.slot(i).margin_main;
    if (p.item_count > 1) content += p.main_gap * static_cast<float>(p.item_count - 1);
  }
  if (p.main_mode == MeasureMode::AtMost) {
    // Fit-content: as wide as the content, but no wider than the space (unless a wrapping
    // container's widest item needs more); fraction tracks take all of the space.
    float floor = p.available_main;
    if (p.wraps && !p.grid)
      for (std::size_t i = 0; i < p.item_count; ++i)
        floor = std::max(floor, p.slot(i).hypothetical_main + p.slot(i).margin_main);
    content = has_fraction ? p.available_main : std::min(content, floor);
  } else if (p.wraps && defined(p.available_main)) {
    content = std::min(content, p.available_main);  // a min size to wrap at
  }
  p.main_size = clamp_inner(p, p.main_is_row, content, p.main_content);
}

void decide_cross_size(ContainerPass& p) {
  if (p.cross_mode == MeasureMode::Exactly) {
    p.cross_size = p.cross_content = p.available_cross;
  } else {
    float total = 0.0f;
    for (FlexLine const& line : p.lines) total += line.cross_size;
    if (p.lines.size() > 1) total += p.cross_gap * static_cast<float>(p.lines.size() - 1);
    // Items were already sized to fit the space across; what still overflows is rigid and
    // widens the container, as the browser's fit-content (never below min-content) does.
    p.cross_size = clamp_inner(p, !p.main_is_row, total, p.cross_content);
  }
  // The one line of a single-line container is as tall as the container.
  if (!p.wraps && !p.lines.empty()) p.lines.front().cross_size = p.cross_size;
}

void align_lines(ContainerPass& p) {
  if (p.lines.empty()) return;
  if (!p.wraps) {
    p.lines.front().cross_offset = 0.0f;
    return;
  }
  float total = 0.0f;
  for (FlexLine const& line : p.lines) total += line.cross_size;
  std::size_t const n = p.lines.size();
  total += p.cross_gap * static_cast<float>(n - 1);
  float const free = p.cross_size - total;
  float lead = 0.0f, between = 0.0f, grow = 0.0f;
  switch (p.node.style().align_content) {
    case Align::FlexEnd: lead = free; break;
    case Align::Center: lead = free / 2; break;
    case Align::Stretch:
      if (free > 0) grow = free / static_cast<float>(n);
      break;
    case Align::SpaceBetween:
      if (free > 0 && n > 1) between = free / static_cast<float>(n - 1);
      break;
    // Distribution never pushes content out at the start: on overflow it starts at the start.
    case Align::SpaceAround:
      if (free > 0) {
        between = free / static_cast<float>(n);
        lead = between / 2;
      }
      break;
    case Align::SpaceEvenly:
      if (free > 0) {
        between = free / static_cast<float>(n + 1);
        lead = between;
      }
      break;
    default: break;
  }
  float cursor = lead;
  for (FlexLine& line : p.lines) {
    line.cross_size += grow;
    line.cross_offset = cursor;
    cursor += line.cross_size + p.cross_gap + between;
  }
}

void set_container_size(ContainerPass& p) {
  NodeState& st = state(p.node);
  float const main_outer = p.main_size + own_pb(p, p.main_is_row);
  float const cross_outer = p.cross_size + own_pb(p, !p.main_is_row);
  st.measured_width = p.main_is_row ? main_outer : cross_outer;
  st.measured_height = p.main_is_row ? cross_outer : main_outer;
  float const main_content = p.main_content + own_pb(p, p.main_is_row);
  float const cross_content = p.cross_content + own_pb(p, !p.main_is_row);
  st.content_width = p.main_is_row ? main_content : cross_content;
  st.content_height = p.main_is_row ? cross_content : main_content;
  Request const& r = p.request;
  if (r.width_mode == MeasureMode::Exactly) st.measured_width = st.content_width = r.width;
  if (r.height_mode == MeasureMode::Exactly) st.measured_height = st.content_height = r.height;
}

// Percentages of the children refer to this height, or items of a column pass its definiteness on.
// Whether an exact size lays the subtree out differently than an open one of the same value:
// some child resolves a length against it, or an item does for its own (an exact container
// stretches its items to exact sizes). Likewise for a definite height, which columns pass on.
void note_what_matters(ContainerPass const& p) {
  NodeState& st = state(p.node);
  bool exact_width = st.exact_width_matters;
  bool exact_height = st.exact_height_matters;
  bool definite = exact_height;
  bool fills = st.fills_width;
  for (std::size_t i = 0; i < p.item_count && !(exact_width && exact_height && definite && fills); ++i) {
    NodeState const& item = state(*p.item(i));
    exact_width = exact_width || item.exact_width_matters;
    exact_height = exact_height || item.exact_height_matters;
    definite = definite || (!p.main_is_row && item.definiteness_matters);
    fills = fills || item.fills_width;
  }
  st.exact_width_matters = exact_width;
  st.exact_height_matters = exact_height;
  st.definiteness_matters = definite;
  st.fills_width = fills;
}

Task layout_flex_container(Run& run, Node& node, Request request, bool perform) {
  ContainerPass p(run, node, request, perform);
  ScratchRelease const release{run.scratch, run.scratch.size()};
  set_up_container(p);
  // Flex bases.
  std::uint32_t column_counter = 0;
  for (std::size_t i = 0; i < p.item_count; ++i) {
    Node& c = *p.item(i);
    if (has_content_limits(c)) co_await measure_item_limits(p, c);
    if (basis_without_layout(p, i, column_counter)) continue;
    BasisLayout basis = basis_layout(p, i);
    co_await layout_node(run, c, basis.request, basis.perform);
    if (widen_basis_layout(p, c, basis.request)) co_await layout_node(run, c, basis.request, basis.perform);
    take_content_basis(p, i);
  }
  size_items(p);
  decide_main_size(p);
  // Lines, flexed, with their items laid out at their flexed sizes.
  bool const size_across = sizes_items_across(p);
  for (std::size_t begin = 0; begin < p.item_count;) {
    FlexLine line = collect_flex_line(p, begin);
    resolve_flexible_lengths(p, line);
    float max_outer = 0.0f;
    for (std::size_t i = line.begin; i < line.end && size_across; ++i) {
      ItemLayout const item = line_item_layout(p, line, i);
      co_await layout_node(run, *p.item(i), item.request, item.perform);
      note_line_item(p, line, i, item, max_outer);
    }
    line.cross_size = std::max(max_outer, line.max_ascent + line.max_descent);
    p.lines.push_back(line);
    begin = line.end;
  }
  decide_cross_size(p);
  set_container_size(p);
  note_what_matters(p);
  if (perform) {
    align_lines(p);
    for (FlexLine const& line : p.lines)
      for (std::size_t i = line.begin; i < line.end; ++i) {
        float const cross = final_cross_size(p, *p.item(i), line);
        if (Request again; final_layout(p, line, i, cross, again)) {
          co_await layout_node(run, *p.item(i), again, true);
          state(*p.item(i)).performed = true;
        }
        place_across(p, line, i, cross);
      }
    justify_lines(p);
    place_children(p);
  } else if (request.baseline_needed) {
    align_lines(p);
    position_items_across(p);
    justify_lines(p);
  }
  // Only where the owner needs it: few containers align by baselines.
  if (request.baseline_needed)
    record_baseline(p);
  else
    state(node).baseline = kUndefined;
  if (perform && may_have_absolute_children(p)) co_await lay_out_absolute_children(p);
  finish_layout(run, node, request, perform);
}

}  // namespace quorvex::flex::detail
