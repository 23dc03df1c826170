// Internal declarations shared by the stages of the layout algorithm.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "flex/flex.hpp"
#include "flex/task.hpp"

namespace quorvex::flex::detail {

struct NodeAccess {
  static NodeState& state(Node& n) { return n.state_; }
  static NodeState const& state(Node const& n) { return n.state_; }
  static ChildList const& children(Node const& n) { return n.children_; }
};

inline NodeState& state(Node& n) { return NodeAccess::state(n); }
inline NodeState const& state(Node const& n) { return NodeAccess::state(n); }
inline ChildList const& children(Node const& n) { return NodeAccess::children(n); }

inline bool defined(float v) { return !std::isnan(v); }
inline bool same_float(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// ---- Axes -------------------------------------------------------------------------------

inline bool is_row(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
inline bool is_reverse(FlexDirection d) { return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse; }
// Right-to-left swaps the start and end of row axes.
inline FlexDirection resolve_direction(FlexDirection d, Direction dir) {
  if (dir == Direction::Rtl) {
    if (d == FlexDirection::Row) return FlexDirection::RowReverse;
    if (d == FlexDirection::RowReverse) return FlexDirection::Row;
  }
  return d;
}
inline Edge leading_edge(FlexDirection d) {
  switch (d) {
    case FlexDirection::Row: return Edge::Left;
    case FlexDirection::RowReverse: return Edge::Right;
    case FlexDirection::Column: return Edge::Top;
    case FlexDirection::ColumnReverse: return Edge::Bottom;
  }
  return Edge::Left;
}
inline Edge trailing_edge(FlexDirection d) {
  switch (d) {
    case FlexDirection::Row: return Edge::Right;
    case FlexDirection::RowReverse: return Edge::Left;
    case FlexDirection::Column: return Edge::Bottom;
    case FlexDirection::ColumnReverse: return Edge::Top;
  }
  return Edge::Right;
}
inline std::size_t at(Edge e) { return static_cast<std::size_t>(e); }
inline std::size_t axis_index(bool row) { return row ? 0 : 1; }

// ---- Resolving lengths --------------------------------------------------------------------

inline float resolve(Value v, float reference) {
  if (v.unit == Unit::Point) return v.value;
  if (v.unit == Unit::Percent) return defined(reference) ? v.value * reference * 0.01f : kUndefined;
  return kUndefined;
}
inline float resolve_or_zero(Value v, float reference) {
  float r = resolve(v, reference);
  return defined(r) ? r : 0.0f;
}

// Margins, padding and borders refer to the containing block's width in both axes.
inline float margin(Node const& n, Edge e, float ref_width) {
  return resolve_or_zero(n.style().margin(e), ref_width);
}
inline bool margin_is_auto(Node const& n, Edge e) { return n.style().margin(e).is_auto(); }
inline float padding(Node const& n, Edge e, float ref_width) {
  return std::max(0.0f, resolve_or_zero(n.style().padding(e), ref_width));
}
inline float border(Node const& n, Edge e) {
  return std::max(0.0f, n.style().border(e));
}
inline float padding_border(Node const& n, Edge e, float ref_width) { return padding(n, e, ref_width) + border(n, e); }
inline float padding_border_axis(Node const& n, bool row, float ref_width) {
  return row ? padding_border(n, Edge::Left, ref_width) + padding_border(n, Edge::Right, ref_width)
             : padding_border(n, Edge::Top, ref_width) + padding_border(n, Edge::Bottom, ref_width);
}
inline float margin_axis(Node const& n, bool row, float ref_width) {
  return row ? margin(n, Edge::Left, ref_width) + margin(n, Edge::Right, ref_width)
             : margin(n, Edge::Top, ref_width) + margin(n, Edge::Bottom, ref_width);
}

// A size property as a border-box length (content-box sizing adds padding and border), or NaN.
inline float box_length(Node const& n, bool row, Value v, float reference, float ref_width) {
  float r = resolve(v, reference);
  if (!defined(r)) return kUndefined;
  if (n.style().box_sizing == BoxSizing::ContentBox) r += padding_border_axis(n, row, ref_width);
  return r;
}
inline float style_size(Node const& n, bool row, float reference, float ref_width) {
  return box_length(n, row, n.style().size(axis_index(row)), reference, ref_width);
}
// The intrinsic keyword of a node's width or height; fit-content of a height is its max-content,
// since nothing wraps vertically. Unit::Auto when the size is not a keyword.
inline Unit size_keyword(Node const& n, bool row) {
  Unit const u = n.style().size(axis_index(row)).unit;
  if (u == Unit::FitContent && !row) return Unit::MaxContent;
  return u == Unit::MaxContent || u == Unit::FitContent || u == Unit::Stretch ? u : Unit::Auto;
}
inline bool sized_by_keyword(Node const& n, bool row) { return size_keyword(n, row) != Unit::Auto; }

// Whether a min or max size is max-content or fit-content, which only a measurement answers.
inline bool is_content_keyword(Value v) { return v.unit == Unit::MaxContent || v.unit == Unit::FitContent; }

// A min or max size as a border-box length, or NaN: stretch fills the definite reference beside
// the margins; content keywords take what was measured for them (see measure_content_limits).
inline float size_limit(Node const& n, bool row, bool is_max, float reference, float ref_width) {
  std::size_t const a = axis_index(row);
  Value const v = is_max ? n.style().max_size(a) : n.style().min_size(a);
  if (v.unit == Unit::Stretch) return defined(reference) ? reference - margin_axis(n, row, ref_width) : kUndefined;
  if (is_content_keyword(v)) {
    NodeExtra const* measured = state(n).extra.get();
    return measured ? (is_max ? measured->content_limits.max[a] : measured->content_limits.min[a]) : kUndefined;
  }
  return box_length(n, row, v, reference, ref_width);
}
inline float min_size(Node const& n, bool row, float reference, float ref_width) {
  bool const none = n.style().min_size(axis_index(row)).unit == Unit::Undefined;
  return none ? kUndefined : size_limit(n, row, false, reference, ref_width);
}
inline float max_size(Node const& n, bool row, float reference, float ref_width) {
  bool const none = n.style().max_size(axis_index(row)).unit == Unit::Undefined;
  return none ? kUndefined : size_limit(n, row, true, reference, ref_width);
}

// A content-sized request along one axis: at most the room (NaN for none), capped by a max size,
// or open when neither is known.
inline void at_most(float room, float max, float& size, MeasureMode& mode) {
  size = defined(room) ? (defined(max) ? std::min(room, max) : room) : max;
  mode = defined(size) ? MeasureMode::AtMost : MeasureMode::Undefined;
}

// Clamps a border-box size by min and max (min wins) and never below padding plus border.
inline float bound_size(Node const& n, bool row, float value, float reference, float ref_width) {
  float const mx = max_size(n, row, reference, ref_width);
  float const mn = min_size(n, row, reference, ref_width);
  if (defined(mx) && value > mx) value = mx;
  if (defined(mn) && value < mn) value = mn;
  return std::max(value, padding_border_axis(n, row, ref_width));
}

// ---- Flex factors --------------------------------------------------------------------------

// A child placed in a grid column takes its flex factors from the column's track.
inline std::optional<GridTrack> grid_track_of(Node const& n) {
  Node const* owner = n.owner();
  while (owner && owner->style().display == Display::Contents) owner = owner->owner();  // boxless
  std::int64_t const column = state(n).column;
  if (!owner || column < 0 || column >= owner->style().grid().count) return std::nullopt;
  return owner->style().grid().track(static_cast<std::size_t>(column));
}
inline float resolve_flex_grow(Node const& n) {
  if (!n.owner()) return 0.0f;
  if (std::optional<GridTrack> track = grid_track_of(n))
    return track->kind == TrackKind::Fraction ? track->value : 0.0f;
  return std::max(0.0f, n.style().flex_grow());
}
inline float resolve_flex_shrink(Node const& n) {
  if (!n.owner()) return 0.0f;
  if (std::optional<GridTrack> track = grid_track_of(n)) return track->kind == TrackKind::Fraction ? 1.0f : 0.0f;
  return std::max(0.0f, n.style().flex_shrink());
}

inline Align resolve_align(Node const& container, Node const& child) {
  Align a = child.style().align_self;
  return a == Align::Auto ? container.style().align_items : a;
}

// Whether any of the node's own lengths is a percentage of its owner's size (or stretches to it).
inline bool refers_to_owner(Node const& n) { return state(n).facts.refers_to_owner; }
// Whether a size, min or max size is an intrinsic keyword, which resolves against the space given.
inline bool has_size_keyword(Node const& n) { return state(n).facts.size_keyword; }
// Whether any min or max size of the node is max-content or fit-content.
inline bool has_content_limits(Node const& n) { return state(n).facts.content_limits; }

// ---- One layout run ------------------------------------------------------------------------

// A child in its owner's pass, with what the pass works out for it. Kept here rather than in
// the node, since it lives only as long as the owner's pass.
struct ItemSlot {
  Node* node = nullptr;
  float flex_basis = 0.0f;
  float target_main = 0.0f;  // resolved border-box main size
  float main_pos = 0.0f;     // from the owner's leading content edge, margin included
  float cross_pos = 0.0f;
  // The item's lengths along the owner's axes, resolved once its basis is known (size_items):
  // flexing and placing read them again and again.
  float margin_main = 0.0f;
  float margin_cross = 0.0f;
  float pb_main = 0.0f;        // padding and border
  float min_main = kUndefined;  // border-box limits; NaN for none
  float max_main = kUndefined;
  float hypothetical_main = 0.0f;  // the basis within the limits
  float grow = 0.0f;               // flex factors, as resolved for the item
  float shrink = 0.0f;
  // The constraint across the item, once worked out for its basis: its lines ask again.
  float cross = kUndefined;
  MeasureMode cross_mode = MeasureMode::Undefined;
  bool cross_known = false;
};

// A measurement the run pushed out of a container's cache, in that container's list.
struct SpilledMeasure {
  CacheEntry entry;
  CacheKey key;
  std::uint32_t next = kNoSpill;  // the container's next one, or kNoSpill
  static constexpr std::uint32_t kNoSpill = ~std::uint32_t{0};
};

struct Run {
  std::uint32_t pass = 0;
  Direction direction = Direction::Ltr;
  // Child lists of the containers being laid out, nested like the containers themselves:
  // each container appends its own and truncates back when done.
  std::vector<ItemSlot> scratch;
  // Measurements of containers asked for more sizes in this run than their caches hold. A
  // container measured again for one of them would measure its whole subtree again, and nested
  // containers that each see many sizes would multiply that work with their depth: the run
  // keeps them all, so that each container is measured at most once for each size it is asked.
  std::vector<SpilledMeasure> spilled;
};

// Lays out `node` for `request`; with `perform` it also places the node's children. Work that
// needs no recursion (cache hits, leaves, fixed sizes) is done at once and gives an empty task.
Task layout_node(Run& run, Node& node, Request const& request, bool perform);

// Records the outcome of a layout in the node's caches.
void finish_layout(Run& run, Node& node, Request const& request, bool perform);

// Zeroes the layout of a subtree that does not take part (display none).
void clear_subtree_layout(Node& node);

// The distance of the first baseline from the top of the border box, at the node's measured
// size; valid after a layout whose request had baseline_needed.
float baseline_of(Node const& node);

// The flex algorithm for a container with children.
Task layout_flex_container(Run& run, Node& node, Request request, bool perform);
// The same for a container whose children flow as a paragraph's content (Display::Inline).
Task layout_inline_flow(Run& run, Node& node, Request request, bool perform);

// Forgets the node's measured content limits, so that requests for measuring them are not
// bounded by them; returns what they were.
ContentLimits clear_content_limits(Node& node);
// Measures the node for its max-content and fit-content min and max sizes before it is laid out:
// with that axis open, or within the room (NaN for none) for fit-content; the other axis as
// `base` asks. Drops the node's caches when the limits differ from `old`.
Task measure_content_limits(Run& run, Node& node, Request base, float room_width, float room_height, ContentLimits old);

}  // namespace quorvex::flex::detail
