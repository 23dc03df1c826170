// Absolutely positioned children. Their containing block is the padding box of the nearest
// ancestor that is not statically positioned (the root always is one): insets place them from
// its edges. An axis without insets keeps the static position, found as if the child were the
// only item of its own parent.
#include "flex/container.hpp"

namespace quorvex::flex::detail {

namespace {

struct AbsoluteItem {
  Node* child;
  Node* parent;
  float parent_x;  // parent's border box in the containing block's border-box coordinates
  float parent_y;
  float parent_width;  // parent's border box
  float parent_height;
  float parent_reference;  // what the parent's own percent padding referred to
};

struct ContainingBlock {
  float left, top;  // padding box origin in its own border-box coordinates
  float width, height;
};

// Whether the parent's items start at the bottom or right end of one axis.
bool starts_at_end(Node const& parent, bool row, Direction dir) {
  FlexDirection const main_dir = resolve_direction(parent.style().flex_direction, dir);
  return is_row(main_dir) == row ? is_reverse(main_dir) : parent.style().flex_wrap == Wrap::WrapReverse;
}

// Offset of the child's border box within its parent along one axis when no inset applies.
float static_position(AbsoluteItem const& item, bool row, Direction dir, float margin_reference) {
  Node const& parent = *item.parent;
  Node const& child = *item.child;
  float const ref = item.parent_reference;
  // An inline flow noted where its line stood when the child came.
  if (NodeExtra const* extra = state(child).extra.get(); parent.style().display == Display::Inline && extra) {
    float const place = row ? extra->static_left : extra->static_top;
    if (defined(place)) return place + margin(child, row ? Edge::Left : Edge::Top, margin_reference);
  }
  FlexDirection const main_dir = resolve_direction(parent.style().flex_direction, dir);
  bool const main_axis = is_row(main_dir) == row;
  Align const align = resolve_align(parent, child);
  // Baseline alignment has no line to align with: it falls back to the start, the top or left
  // even where lines wrap in reverse.
  bool const reversed = starts_at_end(parent, row, dir) && (main_axis || align != Align::Baseline);
  float const parent_size = row ? item.parent_width : item.parent_height;
  float const child_size = row ? state(child).layout.width : state(child).layout.height;
  float const content = parent_size - padding_border_axis(parent, row, ref);
  float const margins = margin_axis(child, row, margin_reference);
  float const free = content - child_size - margins;
  float offset = 0.0f;
  if (main_axis) {
    switch (parent.style().justify_content) {
      case Justify::Center:
      case Justify::SpaceAround:
      case Justify::SpaceEvenly: offset = free / 2; break;
      case Justify::FlexEnd: offset = free; break;
      default: break;
    }
  } else {
    switch (align) {
      case Align::Center: offset = free / 2; break;
      case Align::FlexEnd: offset = free; break;
      default: break;
    }
  }
  Edge const lead = row ? (reversed ? Edge::Right : Edge::Left) : (reversed ? Edge::Bottom : Edge::Top);
  float pos = padding_border(parent, lead, ref) + offset + margin(child, lead, margin_reference);
  if (reversed) pos = parent_size - pos - child_size;
  return pos;
}

// Insets of one axis, from the containing block's padding box; NaN when auto.
struct AxisInsets {
  float lead;
  float trail;
};

// What a stretched size leaves beside it: an auto inset counts as 0, except that with both auto
// the side where the parent's items start keeps the parent's padding and border (the static
// position's edge).
AxisInsets stretch_insets(AbsoluteItem const& item, ContainingBlock const& cb, bool row, Direction dir,
                          AxisInsets given) {
  if (defined(given.lead) || defined(given.trail))
    return {defined(given.lead) ? given.lead : 0.0f, defined(given.trail) ? given.trail : 0.0f};
  Node const& parent = *item.parent;
  float const ref = item.parent_reference;
  if (starts_at_end(parent, row, dir)) {
    float const cb_end = row ? cb.left + cb.width : cb.top + cb.height;
    float const parent_end = row ? item.parent_x + item.parent_width : item.parent_y + item.parent_height;
    return {0.0f, cb_end - parent_end + padding_border(parent, row ? Edge::Right : Edge::Bottom, ref)};
  }
  float const parent_start = row ? item.parent_x - cb.left : item.parent_y - cb.top;
  return {parent_start + padding_border(parent, row ? Edge::Left : Edge::Top, ref), 0.0f};
}

// The room the insets and margins leave; an auto inset takes none.
float room(float extent, AxisInsets insets, float margins) {
  float const lead = defined(insets.lead) ? insets.lead : 0.0f;
  float const trail = defined(insets.trail) ? insets.trail : 0.0f;
  return std::max(0.0f, extent - lead - trail - margins);
}

// The request along one axis: a definite size, stretched between the insets, or sized by content
// (widths shrink to fit the room the insets leave).
void absolute_constraint(Node const& c, bool row, AxisInsets insets, AxisInsets stretch, float margins, float extent,
                         float ref_width, float& size, MeasureMode& mode) {
  float const own = style_size(c, row, extent, ref_width);
  Unit const keyword = size_keyword(c, row);
  float const max = max_size(c, row, extent, ref_width);
  if (defined(own)) {
    size = bound_size(c, row, own, extent, ref_width);
    mode = MeasureMode::Exactly;
  } else if (keyword == Unit::Stretch) {
    size = bound_size(c, row, extent - stretch.lead - stretch.trail - margins, extent, ref_width);
    mode = MeasureMode::Exactly;
  } else if (keyword == Unit::Auto && defined(insets.lead) && defined(insets.trail)) {
    size = bound_size(c, row, extent - insets.lead - insets.trail - margins, extent, ref_width);
    mode = MeasureMode::Exactly;
  } else {
    at_most(row && keyword != Unit::MaxContent ? room(extent, insets, margins) : kUndefined, max, size, mode);
  }
}

Task lay_out_absolute(Run& run, Node& cb_node, ContainingBlock const& cb, AbsoluteItem const& item) {
  Node& c = *item.child;
  Style const& s = c.style();
  float const left = resolve(s.inset(Edge::Left), cb.width);
  float const right = resolve(s.inset(Edge::Right), cb.width);
  float const top = resolve(s.inset(Edge::Top), cb.height);
  float const bottom = resolve(s.inset(Edge::Bottom), cb.height);
  float const ml = margin(c, Edge::Left, cb.width), mr = margin(c, Edge::Right, cb.width);
  float const mt = margin(c, Edge::Top, cb.width), mb = margin(c, Edge::Bottom, cb.width);

  Request r;
  r.owner_width = cb.width;
  r.owner_height = cb.height;
  AxisInsets const across{left, right}, down{top, bottom};
  if (has_content_limits(c)) {
    ContentLimits const old = clear_content_limits(c);
    float const room_width = room(cb.width, across, ml + mr);
    Request base = r;
    base.width = room_width;
    base.width_mode = MeasureMode::AtMost;
    co_await measure_content_limits(run, c, base, room_width, room(cb.height, down, mt + mb), old);
  }
  absolute_constraint(c, true, across, stretch_insets(item, cb, true, run.direction, across), ml + mr, cb.width,
                      cb.width, r.width, r.width_mode);
  absolute_constraint(c, false, down, stretch_insets(item, cb, false, run.direction, down), mt + mb, cb.height,
                      cb.width, r.height, r.height_mode);
  if (r.width_mode != MeasureMode::Exactly) {
    // Children are placed within a settled width: measure it first.
    co_await layout_node(run, c, r, false);
    r.width = state(c).measured_width;
    r.width_mode = MeasureMode::Exactly;
  }
  co_await layout_node(run, c, r, true);

  NodeState& st = state(c);
  float const w = st.layout.width, h = st.layout.height;
  // The containing block is still being laid out: its measured size is the current one.
  float const cb_outer_w = state(cb_node).measured_width;
  float const cb_outer_h = state(cb_node).measured_height;
  float const cb_right = cb_outer_w - cb.left - cb.width;
  float const cb_bottom = cb_outer_h - cb.top - cb.height;
  if (defined(left))
    st.layout.left = cb.left + left + ml - item.parent_x;
  else if (defined(right))
    st.layout.left = cb_outer_w - cb_right - right - mr - w - item.parent_x;
  else
    st.layout.left = static_position(item, true, run.direction, cb.width);
  if (defined(top))
    st.layout.top = cb.top + top + mt - item.parent_y;
  else if (defined(bottom))
    st.layout.top = cb_outer_h - cb_bottom - bottom - mb - h - item.parent_y;
  else
    st.layout.top = static_position(item, false, run.direction, cb.width);
}

// A static descendant, with its border box in the containing block's coordinates.
AbsoluteItem static_item(Node& node, Node& parent, float parent_x, float parent_y) {
  Layout const& l = state(node).layout;
  return {&node, &parent, parent_x + l.left, parent_y + l.top, l.width, l.height, 0.0f};
}

}  // namespace

bool may_have_absolute_children(ContainerPass const& p) {
  if (p.node.style().position_type == PositionType::Static && p.node.owner()) return false;
  if (p.absolute_count > 0) return true;
  for (std::size_t i = 0; i < p.item_count; ++i)
    if (p.item(i)->style().position_type == PositionType::Static) return true;
  return false;
}

Task lay_out_absolute_children(ContainerPass& p) {
  Node& node = p.node;
  // A static container leaves its absolute children to the containing block above it.
  if (node.style().position_type == PositionType::Static && node.owner()) co_return;

  NodeState const& own = state(node);
  std::vector<AbsoluteItem> work;
  for (std::size_t i = 0; i < p.absolute_count; ++i)
    work.push_back({p.absolute(i), &node, 0.0f, 0.0f, own.measured_width, own.measured_height, p.request.owner_width});
  // Absolute children of static descendants belong here too; walk them with an explicit stack.
  std::vector<AbsoluteItem> statics;
  for (std::size_t i = 0; i < p.item_count; ++i)
    if (p.item(i)->style().position_type == PositionType::Static)
      statics.push_back(static_item(*p.item(i), node, 0.0f, 0.0f));
  while (!statics.empty()) {
    AbsoluteItem s = statics.back();
    statics.pop_back();
    for (auto const& child : children(*s.child)) {
      Style const& cs = child->style();
      if (cs.display != Display::Flex && cs.display != Display::Inline) continue;
      if (cs.position_type == PositionType::Absolute) {
        work.push_back({child, s.child, s.parent_x, s.parent_y, s.parent_width, s.parent_height,
                        state(*s.child).layout_cache.owner_width});
      } else if (cs.position_type == PositionType::Static) {
        statics.push_back(static_item(*child, *s.child, s.parent_x, s.parent_y));
      }
    }
  }

  ContainingBlock cb;
  cb.left = border(node, Edge::Left);
  cb.top = border(node, Edge::Top);
  cb.width = std::max(0.0f, own.measured_width - cb.left - border(node, Edge::Right));
  cb.height = std::max(0.0f, own.measured_height - cb.top - border(node, Edge::Bottom));
  for (AbsoluteItem const& item : work) co_await lay_out_absolute(p.run, node, cb, item);
}

}  // namespace quorvex::flex::detail
