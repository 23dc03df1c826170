// Style setters: each compares, stores and dirties only on a real change, so a caller that
// sets the same style on every frame keeps its cached layout.
#include <algorithm>

#include "flex/flex.hpp"

namespace quorvex::flex {

namespace {
constexpr std::size_t at(Edge e) { return static_cast<std::size_t>(e); }
// A min or max size: points, a percentage, an intrinsic keyword, or none.
Value limit(Value v) {
  // Goes through the factory again, so a hand-built Value is clamped and a NaN or infinity turns
  // into none.
  if (v.unit == Unit::Point) return Value::point(v.value);
  if (v.unit == Unit::Percent) return Value::percent(v.value);
  // Auto is no limit, so it ends up as none here, while the width and height setters keep it.
  return v.is_keyword() ? Value{kUndefined, v.unit} : Value::undefined();
}
// Flex factors: not finite or negative means none; huge ones are capped so sums stay finite.
float flex_factor(float v) { return std::isfinite(v) && v > 0.0f ? std::min(v, 1e9f) : 0.0f; }
}  // namespace

namespace detail {

namespace {
// The units present among some slots, one bit per unit: the facts become a few mask tests.
constexpr unsigned bit(Unit u) { return 1u << static_cast<unsigned>(u); }
// Reads only the packed unit bytes, so it works for inline slots alone; side slots need the `side`
// lambda below.
unsigned units(Style const& s, std::size_t first, std::size_t count) {
  unsigned mask = 0;
  for (std::size_t i = first; i < first + count; ++i) mask |= bit(s.unit(i));
  return mask;
}
}  // namespace

// Reduces the lengths to bit masks and derives each flag from one AND. An undefined length sets
// bit 0, which none of the three masks contains, so unset slots cannot raise a flag. Gaps,
// borders, line metrics and the text indent are not looked at.
StyleFacts style_facts(Style const& s) {
  constexpr unsigned relative = bit(Unit::Percent) | bit(Unit::Stretch);
  // Stretch is in this mask and in `relative`: it is a keyword, yet its result depends on the
  // owner's space.
  constexpr unsigned keyword = bit(Unit::MaxContent) | bit(Unit::FitContent) | bit(Unit::Stretch);
  constexpr unsigned content = bit(Unit::MaxContent) | bit(Unit::FitContent);
  auto inset = [&s](Edge e) { return bit(s.inset(e).unit); };
  auto side = [&s](std::size_t first, std::size_t count) {
    unsigned mask = 0;
    for (std::size_t i = first; i < first + count; ++i) mask |= bit(s.side(i).unit);
    return mask;
  };
  unsigned const edges = units(s, Style::kMargin, 4) | bit(s.padding(Edge::Left).unit) | bit(s.padding(Edge::Top).unit) |
                         bit(s.padding(Edge::Right).unit) | bit(s.padding(Edge::Bottom).unit);
  unsigned const insets = inset(Edge::Left) | inset(Edge::Top) | inset(Edge::Right) | inset(Edge::Bottom);
  unsigned const boxes = edges | insets | bit(s.flex_basis().unit);
  unsigned const sizes = units(s, Style::kSize, 2);
  unsigned const limits = units(s, Style::kMinSize, 2) | side(Style::kMaxSize, 2);
  StyleFacts f;
  f.refers_to_owner = ((boxes | sizes | limits) & relative) != 0;
  f.size_keyword = ((sizes | limits) & keyword) != 0;
  // A stretch limit raises size_keyword but not this flag, which is for limits that need the
  // content measured.
  f.content_limits = (limits & content) != 0;
  auto axis = [&s](std::size_t a) {
    return bit(s.unit(Style::kSize + a)) | bit(s.unit(Style::kMinSize + a)) | bit(s.max_size(a).unit);
  };
  // The basis counts for both axes, because this node's own style does not tell which way its
  // owner's main axis runs.
  unsigned const either = bit(s.flex_basis().unit);
  // All four margins and paddings count towards the width, top and bottom too, as their
  // percentages refer to a width. Insets split by axis instead, matching place_children. So a 10%
  // top margin sets relative_width and leaves relative_height false, while a 10% top inset does
  // the opposite.
  unsigned const width = axis(0) | edges | inset(Edge::Left) | inset(Edge::Right) | either;
  unsigned const height = axis(1) | inset(Edge::Top) | inset(Edge::Bottom) | either;
  f.relative_width = (width & (relative | keyword)) != 0;
  f.relative_height = (height & (relative | keyword)) != 0;
  return f;
}

}  // namespace detail

template <class T>
void Node::update_style(T& field, T const& value) {
  // No facts are rebuilt here, so this suits only fields that style_facts does not read; a length
  // passed this way would leave the facts stale.
  if (field == value) return;
  field = value;
  mark_dirty();
}

// `old` is a copy, so it still holds the previous value after write() has run and can be handed to
// changes_facts.
template <class Write>
void Node::update_value(Value old, Value value, Write write) {
  // Comes before write(), which may allocate side storage. Clearing a max width that was never set
  // compares none with none and returns here without allocating.
  if (old == value) return;
  write();
  // Must follow write(), since style_facts reads the new value from style_.
  if (detail::changes_facts(old, value)) state_.facts = detail::style_facts(style_);
  mark_dirty();
}

// `slot` is a Style::Slot. Both slot enums convert to plain numbers that overlap (kBasis and
// kMaxSize are both 0), so the compiler will not catch a side slot passed here.
void Node::update_length(std::size_t slot, Value value) {
  update_value(style_.length(slot), value, [&] { style_.set_length(slot, value); });
}

void Node::update_side(std::size_t slot, Value value) {
  update_value(style_.side(slot), value, [&] { style_.set_side(slot, value); });
}

void Node::update_padding(Edge e, Value value) {
  update_value(style_.padding(e), value, [&] { style_.set_padding(e, value); });
}

// Expects a value already passed through flex_factor, which rules out NaN and so keeps the
// comparison meaningful.
void Node::update_factor(bool grow, float value) {
  if ((grow ? style_.flex_grow() : style_.flex_shrink()) == value) return;
  grow ? style_.set_flex_grow(value) : style_.set_flex_shrink(value);
  mark_dirty();
}

// Stores the style as given, without the per-field normalisation. no_break_before lives in state_,
// so it survives a change of style.
void Node::set_style(Style const& style) {
  if (style_ == style) return;
  style_ = style;
  state_.facts = detail::style_facts(style_);
  mark_dirty();
}

namespace {
// The bottom inset lands on slot 5, right before kLine at 6; a new side slot must not break this
// run of four.
constexpr std::size_t inset_slot(Edge e) { return Style::kInset + at(e); }
// A zero margin or padding is kept as none: most nodes are given one, and none needs no side
// storage.
Value zero_is_none(Value v) { return v.unit == Unit::Point && v.value == 0.0f ? Value{} : v; }
}  // namespace

void Node::set_box_sizing(BoxSizing v) { update_style(style_.box_sizing, v); }
void Node::set_display(Display v) { update_style(style_.display, v); }
void Node::set_position_type(PositionType v) { update_style(style_.position_type, v); }
// A zero inset is kept as points, unlike a zero margin. With left 0 and right 10, place_children
// lets left win and shifts by 0; dropping the zero would shift the item by -10.
void Node::set_position(Edge e, float v) { update_side(inset_slot(e), Value::point(v)); }
void Node::set_position_percent(Edge e, float v) { update_side(inset_slot(e), Value::percent(v)); }
void Node::set_position_auto(Edge e) { update_side(inset_slot(e), Value::automatic()); }
void Node::set_flex_direction(FlexDirection v) { update_style(style_.flex_direction, v); }
void Node::set_justify_content(Justify v) { update_style(style_.justify_content, v); }
void Node::set_align_items(Align v) { update_style(style_.align_items, v); }
void Node::set_align_self(Align v) { update_style(style_.align_self, v); }
void Node::set_align_content(Align v) { update_style(style_.align_content, v); }
void Node::set_flex_wrap(Wrap v) { update_style(style_.flex_wrap, v); }

void Node::set_no_break_before(bool v) {
  if (state_.no_break_before == v) return;
  state_.no_break_before = v;
  mark_dirty();
}

// Zero, negative and non-finite metrics are stored as none, which Style::line_metric reads back as
// 0, so nodes without metrics need no side storage.
void Node::set_line_metrics(float strut_ascent, float strut_descent, float middle) {
  float const v[3] = {strut_ascent, strut_descent, middle};
  for (std::size_t k = 0; k < 3; ++k)
    update_side(Style::kLine + k, std::isfinite(v[k]) && v[k] > 0.0f ? Value::point(v[k]) : Value{});
}

// Negative indents are kept; only zero and non-finite input clear the slot. Points and percentages
// share that slot, so the last call wins.
void Node::set_text_indent(float points) {
  update_side(Style::kIndent, std::isfinite(points) && points != 0.0f ? Value::point(points) : Value{});
}

void Node::set_text_indent_percent(float percent) {
  update_side(Style::kIndent, std::isfinite(percent) && percent != 0.0f ? Value::percent(percent) : Value{});
}

void Node::set_gap(Gutter g, float v) {
  Value value = Value::point(v);
  // With Gutter::All both conditions hold and both slots are written; each is compared on its own.
  if (g == Gutter::Column || g == Gutter::All) update_length(Style::kGap + 0, value);
  if (g == Gutter::Row || g == Gutter::All) update_length(Style::kGap + 1, value);
}

void Node::set_gap_percent(Gutter g, float v) {
  Value value = Value::percent(v);
  if (g == Gutter::Column || g == Gutter::All) update_length(Style::kGap + 0, value);
  if (g == Gutter::Row || g == Gutter::All) update_length(Style::kGap + 1, value);
}

void Node::set_flex_grow(float v) { update_factor(true, flex_factor(v)); }
void Node::set_flex_shrink(float v) { update_factor(false, flex_factor(v)); }
void Node::set_flex_basis(float v) {
  // Value::point would turn a NaN into none, but the basis defaults to auto, so non-finite input
  // is sent there explicitly.
  update_length(Style::kBasis, !std::isfinite(v) ? Value::automatic() : Value::point(v));
}
void Node::set_flex_basis_percent(float v) {
  update_length(Style::kBasis, !std::isfinite(v) ? Value::automatic() : Value::percent(v));
}
void Node::set_flex_basis_auto() { update_length(Style::kBasis, Value::automatic()); }
void Node::set_flex_basis(Value v) {
  if (v.unit == Unit::Point) return set_flex_basis(v.value);
  if (v.unit == Unit::Percent) return set_flex_basis_percent(v.value);
  // Keywords are rebuilt with a NaN number, so no stray value travels with them; auto and none
  // both become auto.
  update_length(Style::kBasis, v.is_keyword() ? Value{kUndefined, v.unit} : Value::automatic());
}
// Value::point runs first, so a NaN is already none when zero_is_none sees it. A zero percentage
// keeps its unit and still counts as relative in the facts.
void Node::set_margin(Edge e, float v) { update_length(Style::kMargin + at(e), zero_is_none(Value::point(v))); }
void Node::set_margin_percent(Edge e, float v) { update_length(Style::kMargin + at(e), Value::percent(v)); }
void Node::set_margin_auto(Edge e) { update_length(Style::kMargin + at(e), Value::automatic()); }
void Node::set_padding(Edge e, float v) { update_padding(e, zero_is_none(Value::point(v))); }
void Node::set_padding_percent(Edge e, float v) { update_padding(e, Value::percent(v)); }
void Node::set_border(Edge e, float v) {
  // Points only: not a number is none; negative widths read as 0 when laid out.
  float const points = std::isfinite(v) ? Value::clamp(v, Value::kMaxLength) : 0.0f;
  // border() reads 0 when there is no box storage, so setting 0 on such a node returns here and
  // allocates nothing.
  if (style_.border(e) == points) return;
  style_.set_border(e, points);
  mark_dirty();
}

void Node::set_width(float v) {
  update_length(Style::kSize + 0, !std::isfinite(v) ? Value::automatic() : Value::point(v));
}
void Node::set_width_percent(float v) {
  update_length(Style::kSize + 0, !std::isfinite(v) ? Value::automatic() : Value::percent(v));
}
void Node::set_width_auto() { update_length(Style::kSize + 0, Value::automatic()); }
void Node::set_width(Value v) {
  if (v.unit == Unit::Point) return set_width(v.value);
  if (v.unit == Unit::Percent) return set_width_percent(v.value);
  // Auto and the keywords keep their unit; none becomes auto, the default of a size.
  update_length(Style::kSize + 0, v.unit == Unit::Undefined ? Value::automatic() : Value{kUndefined, v.unit});
}
void Node::set_height(Value v) {
  if (v.unit == Unit::Point) return set_height(v.value);
  if (v.unit == Unit::Percent) return set_height_percent(v.value);
  update_length(Style::kSize + 1, v.unit == Unit::Undefined ? Value::automatic() : Value{kUndefined, v.unit});
}
void Node::set_height(float v) {
  update_length(Style::kSize + 1, !std::isfinite(v) ? Value::automatic() : Value::point(v));
}
void Node::set_height_percent(float v) {
  update_length(Style::kSize + 1, !std::isfinite(v) ? Value::automatic() : Value::percent(v));
}
void Node::set_height_auto() { update_length(Style::kSize + 1, Value::automatic()); }
// Non-finite input means no limit here, whereas set_width turns it into auto.
void Node::set_min_width(float v) { update_length(Style::kMinSize + 0, Value::point(v)); }
void Node::set_min_width_percent(float v) { update_length(Style::kMinSize + 0, Value::percent(v)); }
// Max sizes sit in side storage and min sizes inline, hence update_side here and update_length for
// the minimum.
void Node::set_max_width(float v) { update_side(Style::kMaxSize + 0, Value::point(v)); }
void Node::set_max_width_percent(float v) { update_side(Style::kMaxSize + 0, Value::percent(v)); }
void Node::set_min_height(float v) { update_length(Style::kMinSize + 1, Value::point(v)); }
void Node::set_min_height_percent(float v) { update_length(Style::kMinSize + 1, Value::percent(v)); }
void Node::set_max_height(float v) { update_side(Style::kMaxSize + 1, Value::point(v)); }
void Node::set_max_height_percent(float v) { update_side(Style::kMaxSize + 1, Value::percent(v)); }
void Node::set_min_width(Value v) { update_length(Style::kMinSize + 0, limit(v)); }
void Node::set_max_width(Value v) { update_side(Style::kMaxSize + 0, limit(v)); }
void Node::set_min_height(Value v) { update_length(Style::kMinSize + 1, limit(v)); }
void Node::set_max_height(Value v) { update_side(Style::kMaxSize + 1, limit(v)); }

}  // namespace quorvex::flex
