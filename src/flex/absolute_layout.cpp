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

// Offset of the child's border box within its parent along one axis when no inset applies.
float static_position(AbsoluteItem const& item, bool row, Direction dir, float margin_reference) {
  Node const& parent = *item.parent;
  Node const& child = *item.child;
  float const ref = item.parent_reference;
  FlexDirection const main_dir = resolve_direction(parent.style().flex_direction, dir);
  bool const main_axis = is_row(main_dir) == row;
  float const parent_size = row ? item.parent_width : item.parent_height;
  float const child_size = row ? state(child).layout.width : state(child).layout.height;
  float const content = parent_size - padding_border_axis(parent, row, ref);
  float const margins = margin_axis(child, row, margin_reference);
  float const free = content - child_size - margins;
  float offset = 0.0f;
  Edge lead;
  bool reversed;
  if (main_axis) {
    lead = leading_edge(main_dir);
    reversed = is_reverse(main_dir);
    switch (parent.style().justify_content) {
      case Justify::Center:
      case Justify::SpaceAround:
      case Justify::SpaceEvenly: offset = free / 2; break;
      case Justify::FlexEnd: offset = free; break;
      default: break;
    }
  } else {
    reversed = parent.style().flex_wrap == Wrap::WrapReverse;
    lead = row ? (reversed ? Edge::Right : Edge::Left) : (reversed ? Edge::Bottom : Edge::Top);
    switch (resolve_align(parent, child)) {
      case Align::Center: offset = free / 2; break;
      case Align::FlexEnd: offset = free; break;
      default: break;
    }
  }
  float pos = padding_border(parent, lead, ref) + offset + margin(child, lead, margin_reference);
  if (reversed) pos = parent_size - pos - child_size;
  return pos;
}

Task lay_out_absolute(Run& run, Node& cb_node, ContainingBlock const& cb, AbsoluteItem const& item) {
  Node& c = *item.child;
  Style const& s = c.style();
  float const left = resolve(s.inset[at(Edge::Left)], cb.width);
  float const right = resolve(s.inset[at(Edge::Right)], cb.width);
  float const top = resolve(s.inset[at(Edge::Top)], cb.height);
  float const bottom = resolve(s.inset[at(Edge::Bottom)], cb.height);
  float const ml = margin(c, Edge::Left, cb.width), mr = margin(c, Edge::Right, cb.width);
  float const mt = margin(c, Edge::Top, cb.width), mb = margin(c, Edge::Bottom, cb.width);

  Request r;
  r.owner_width = cb.width;
  r.owner_height = cb.height;
  auto size_axis = [&](bool row, float lead, float trail, float margins, float extent, float& size, MeasureMode& mode) {
    float const own = style_size(c, row, extent, cb.width);
    if (defined(own)) {
      size = bound_size(c, row, own, extent, cb.width);
      mode = MeasureMode::Exactly;
    } else if (defined(lead) && defined(trail)) {
      size = bound_size(c, row, extent - lead - trail - margins, extent, cb.width);
      mode = MeasureMode::Exactly;
    } else {
      float const max = max_size(c, row, extent, cb.width);
      if (row) {
        // Shrink to fit the room the insets leave.
        size = std::max(0.0f, extent - (defined(lead) ? lead : 0.0f) - (defined(trail) ? trail : 0.0f) - margins);
        if (defined(max)) size = std::min(size, max);
        mode = MeasureMode::AtMost;
      } else if (defined(max)) {
        size = max;
        mode = MeasureMode::AtMost;
      } else {
        size = kUndefined;
        mode = MeasureMode::Undefined;
      }
    }
  };
  size_axis(true, left, right, ml + mr, cb.width, r.width, r.width_mode);
  size_axis(false, top, bottom, mt + mb, cb.height, r.height, r.height_mode);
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
      if (cs.display != Display::Flex) continue;
      if (cs.position_type == PositionType::Absolute) {
        work.push_back({child.get(), s.child, s.parent_x, s.parent_y, s.parent_width, s.parent_height,
                        state(*s.child).layout_cache.request.owner_width});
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
