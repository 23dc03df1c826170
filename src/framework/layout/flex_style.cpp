// The flex style of one node from its block's layout input.
//
// Sections: 1 style helpers and value tables, 2 list facts (the auto-margin pre-pass, statics
// looked past), 3 one node's style, 4 the root and the viewport.
#include "framework/layout/flex_style.hpp"

#include <algorithm>
#include <optional>

#include "framework/layout/box_metrics.hpp"
#include "framework/layout/text_breaks.hpp"
#include "framework/style/box_rules.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;
using flex::Edge;
using flex::Node;

// ---------------------------------------------------------------------------------------------
// 1. Style helpers and value tables.

bool is_row_direction(CS::FlexDirection d) { return d == CS::FlexDirection::Row || d == CS::FlexDirection::RowReverse; }
bool is_flex(CS const* s) { return s && is_flex_container_display(s->display); }
bool is_column_flex(CS const* s) { return is_flex(s) && !is_row_direction(s->flex_direction); }
// An item of a row aligned by stretch (top and bottom margins are never auto here).
bool stretched_in_row(CS const& s, CS const& row) {
  return s.align_self == CS::AlignSelf::Stretch ||
         (s.align_self == CS::AlignSelf::Auto && row.align_items == CS::AlignItems::Stretch);
}
bool is_grid(Display d) { return d == Display::Grid || d == Display::InlineGrid; }
bool is_positioned_out(CS const& s) {
  return s.position == CS::Position::Absolute || s.position == CS::Position::Fixed;
}
// An absolute or fixed box placed by both its top and its bottom inset has a definite height (its
// containing block's less the insets), as one with a height of its own has.
bool has_inset_height(CS const& s) {
  return is_positioned_out(s) && (s.inset_set & (kSideTop | kSideBottom)) == (kSideTop | kSideBottom);
}
// A box whose height percentages of it resolve against: a height, a percentage one, a flex basis
// or both vertical insets. (Percentages of an auto height compute to auto, as in CSS.)
bool has_definite_height(CS const& s) {
  return s.height > 0 || has_height_percent(s) || has_flex_basis(s) || has_inset_height(s);
}

flex::FlexDirection to_direction(CS::FlexDirection d) {
  switch (d) {
    case CS::FlexDirection::Column: return flex::FlexDirection::Column;
    case CS::FlexDirection::RowReverse: return flex::FlexDirection::RowReverse;
    case CS::FlexDirection::ColumnReverse: return flex::FlexDirection::ColumnReverse;
    default: return flex::FlexDirection::Row;
  }
}

flex::Justify to_justify(CS::JustifyContent j) {
  switch (j) {
    case CS::JustifyContent::End: return flex::Justify::FlexEnd;
    case CS::JustifyContent::Center: return flex::Justify::Center;
    case CS::JustifyContent::SpaceBetween: return flex::Justify::SpaceBetween;
    case CS::JustifyContent::SpaceAround: return flex::Justify::SpaceAround;
    case CS::JustifyContent::SpaceEvenly: return flex::Justify::SpaceEvenly;
    default: return flex::Justify::FlexStart;
  }
}

flex::Align to_align_items(CS::AlignItems a) {
  switch (a) {
    case CS::AlignItems::Start: return flex::Align::FlexStart;
    case CS::AlignItems::End: return flex::Align::FlexEnd;
    case CS::AlignItems::Center: return flex::Align::Center;
    case CS::AlignItems::Baseline: return flex::Align::Baseline;
    default: return flex::Align::Stretch;
  }
}

std::optional<flex::Align> to_align_self(CS::AlignSelf a) {
  switch (a) {
    case CS::AlignSelf::Stretch: return flex::Align::Stretch;
    case CS::AlignSelf::Start: return flex::Align::FlexStart;
    case CS::AlignSelf::End: return flex::Align::FlexEnd;
    case CS::AlignSelf::Center: return flex::Align::Center;
    case CS::AlignSelf::Baseline: return flex::Align::Baseline;
    default: return std::nullopt;
  }
}

// vertical-align of an item of an inline run, as its align-self.
std::optional<flex::Align> vertical_align_self(CS::VerticalAlign v) {
  switch (v) {
    case CS::VerticalAlign::Middle: return flex::Align::Center;
    case CS::VerticalAlign::Top:
    case CS::VerticalAlign::TextTop: return flex::Align::FlexStart;
    case CS::VerticalAlign::Bottom:
    case CS::VerticalAlign::TextBottom: return flex::Align::FlexEnd;
    default: return std::nullopt;
  }
}

flex::Align to_align_content(CS::AlignContent a) {
  switch (a) {
    case CS::AlignContent::Start: return flex::Align::FlexStart;
    case CS::AlignContent::End: return flex::Align::FlexEnd;
    case CS::AlignContent::Center: return flex::Align::Center;
    case CS::AlignContent::SpaceBetween: return flex::Align::SpaceBetween;
    case CS::AlignContent::SpaceAround: return flex::Align::SpaceAround;
    case CS::AlignContent::SpaceEvenly: return flex::Align::SpaceEvenly;
    default: return flex::Align::Stretch;
  }
}

flex::Wrap to_wrap(CS::FlexWrap w) {
  switch (w) {
    case CS::FlexWrap::Wrap: return flex::Wrap::Wrap;
    case CS::FlexWrap::WrapReverse: return flex::Wrap::WrapReverse;
    default: return flex::Wrap::NoWrap;
  }
}

void set_gaps(Node& n, CS const& s) {
  if (s.row_gap > 0) n.set_gap(flex::Gutter::Row, s.row_gap);
  if (s.column_gap > 0) n.set_gap(flex::Gutter::Column, s.column_gap);
}

// Direction, justification, alignment, wrapping and gaps of a flex container.
void set_flex_container(Node& n, CS const& s) {
  n.set_flex_direction(to_direction(s.flex_direction));
  n.set_justify_content(to_justify(s.justify_content));
  n.set_align_items(to_align_items(s.align_items));
  n.set_flex_wrap(to_wrap(s.flex_wrap));
  set_gaps(n, s);
  // Only a multi-line container has lines to align; normal stretches them (the engine's own
  // default packs them at the start).
  if (s.flex_wrap != CS::FlexWrap::NoWrap) n.set_align_content(to_align_content(s.align_content));
}

// The style of an input's parent: the parent input's, or the root's for a top-level input.
CS const* parent_style(std::span<BlockLayoutInput const> inputs, int32_t parent, CS const* root) {
  return parent >= 0 ? inputs[size_t(parent)].style : root;
}

// ---------------------------------------------------------------------------------------------
// 2. List facts: what their sweep (node_style_facts, below) gathers.

bool is_in_flow_item(CS const* s) { return s && s->display != Display::None && !is_positioned_out(*s); }

// By flex row with in-flow items: the sum of their percentages, whether each has one, whether
// one has an auto margin.
struct AutoMarginRow {
  int64_t sum = 0;
  bool complete = true;
  bool any_auto = false;
};

// Whether percentages of a box's height resolve against it, as in browsers: its height is definite.
// It is when the box has a height of its own (a length, both insets of an absolute box, or a
// percentage of a definite height), or when its flex container settles it: any item of a column of
// definite height, an item of a column with a definite flex basis (its height, when the basis is
// auto), an item of auto height stretched across a row (once its line is sized, also in a row of
// auto height). A block of auto height, an item of a column of auto (or only minimum) height whose
// basis is its content or a percentage and an item aligned other than by stretch are not:
// percentages of their height compute to auto. Asked only for the parents of boxes with a
// percentage height, up their chain of ancestors, each box once.
class DefiniteHeights {
 public:
  DefiniteHeights(std::span<int32_t const> parents, std::span<CS const* const> styles,
                  std::span<BlockLayoutInput const> inputs, CS const* root)
      : parents_(parents), styles_(styles), inputs_(inputs), root_(root) {}

  // Input j's answer; the body answers for the items of a flex body.
  bool operator()(int32_t j) {
    if (known_.empty()) known_.assign(parents_.size(), kUnknown);
    // Up to the first box that decides by itself, then the answer down the boxes that follow
    // their parent's.
    chain_.clear();
    bool definite = false;
    for (int32_t k = j;; k = parents_[size_t(k)]) {
      if (k < 0) {
        definite = !root_ || root_->height > 0 || has_height_percent(*root_);
        break;
      }
      if (known_[size_t(k)] != kUnknown) {
        definite = known_[size_t(k)] == kYes;
        break;
      }
      Own const own = own_answer(size_t(k));
      if (own != Own::AsParent) {
        definite = own == Own::Yes;
        known_[size_t(k)] = definite ? kYes : kNo;
        break;
      }
      chain_.push_back(k);
    }
    for (int32_t k : chain_) known_[size_t(k)] = definite ? kYes : kNo;
    return definite;
  }

 private:
  enum class Own : uint8_t { Yes, No, AsParent };
  static constexpr uint8_t kUnknown = 0, kYes = 1, kNo = 2;

  Own own_answer(size_t k) const {
    CS const& s = *styles_[k];
    bool const percent = has_height_percent(s);
    int32_t const p = parents_[k];
    CS const* ps = p >= 0 ? styles_[size_t(p)] : root_;
    bool const item = is_flex(ps) && !inputs_[k].in_inline_run && !is_positioned_out(s);
    // An item of a column is as tall as flexing makes it: definite when its basis is, or when the
    // column's height is, whatever its own height says.
    if (item && !is_row_direction(ps->flex_direction)) {
      if (s.flex_basis >= 0 || (s.flex_basis_percent < 0 && s.height >= 0)) return Own::Yes;
      return Own::AsParent;
    }
    if (s.height >= 0 || has_inset_height(s)) return Own::Yes;
    // The top level's percentages resolve against the body as the engine sizes it; an absolute
    // box's against its containing block.
    if (is_positioned_out(s) || (p < 0 && !is_flex(root_))) return percent ? Own::Yes : Own::No;
    if (!item) return percent ? Own::AsParent : Own::No;
    // A percentage height, even one that computes to auto, is not stretched.
    if (percent) return Own::AsParent;
    return stretched_in_row(s, *ps) ? Own::Yes : Own::No;
  }

  std::span<int32_t const> parents_;
  std::span<CS const* const> styles_;
  std::span<BlockLayoutInput const> inputs_;
  CS const* root_;
  std::vector<uint8_t> known_;  // by input; made at the first question
  std::vector<int32_t> chain_;
};

// ---------------------------------------------------------------------------------------------
// 3. One node's style.

// Facts about an input that depend on its parent.
struct ParentFacts {
  CS const* style = nullptr;  // the parent's style (the root's for a top-level input)
  bool flex = false;          // the input is an item of a flex container
  CS::FlexDirection direction = CS::FlexDirection::Row;
  bool width_pct_blocked = false;
  bool height_pct_blocked = false;
  // The containing block of a relative box has an auto height: percentages of it (top and
  // bottom) compute to auto, as they do in browsers.
  bool auto_height = false;
};

ParentFacts parent_facts(std::span<BlockLayoutInput const> inputs, size_t i, CS const* root, uint8_t height_blocked) {
  BlockLayoutInput const& in = inputs[i];
  CS const& s = *in.style;
  ParentFacts f;
  f.style = parent_style(inputs, in.parent, root);
  f.flex = !in.in_inline_run && is_flex(f.style);
  f.direction = f.style ? f.style->flex_direction : CS::FlexDirection::Row;
  if (s.position == CS::Position::Relative && (s.inset_percent & (kSideTop | kSideBottom))) {
    // An item of an inline run is placed against the block that holds the run.
    CS const* cb =
        in.in_inline_run && in.parent >= 0 ? parent_style(inputs, inputs[size_t(in.parent)].parent, root) : f.style;
    f.auto_height = !cb || !has_definite_height(*cb);
  }
  if (is_positioned_out(s) || in.parent < 0) return f;
  CS const& p = *f.style;
  // A percentage of the width of a row that is itself sized by its content in a row would resolve
  // against a size the engine only knows after it has used the percentage. (A row stretched
  // across a column has a definite width.)
  CS const* grand = parent_style(inputs, inputs[size_t(in.parent)].parent, root);
  f.width_pct_blocked = has_width_percent(s) && is_flex(&p) && p.flex_direction == CS::FlexDirection::Row &&
                        p.width <= 0 && !has_width_percent(p) && p.flex_grow == 0 && !has_flex_basis(p) &&
                        is_flex(grand) && is_row_direction(grand->flex_direction);
  // CSS: a percentage of an indefinite height computes to auto (DefiniteHeights says which are).
  f.height_pct_blocked = height_blocked != 0;
  return f;
}

void set_position(Node& n, CS const& s, bool parent_flex, bool looked_past, bool auto_height) {
  switch (s.position) {
    case CS::Position::Static:
      n.set_position_type(looked_past ? flex::PositionType::Static : flex::PositionType::Relative);
      break;
    case CS::Position::Relative: n.set_position_type(flex::PositionType::Relative); break;
    case CS::Position::Absolute:
    case CS::Position::Fixed: n.set_position_type(flex::PositionType::Absolute); break;
  }
  struct Inset {
    uint8_t bit;
    Edge edge;
    int16_t value;
  };
  Inset const insets[] = {{kSideTop, Edge::Top, s.inset_top},
                          {kSideRight, Edge::Right, s.inset_right},
                          {kSideBottom, Edge::Bottom, s.inset_bottom},
                          {kSideLeft, Edge::Left, s.inset_left}};
  for (Inset const& in : insets) {
    if (!(s.inset_set & in.bit) || s.position == CS::Position::Static) continue;
    bool const vertical = in.bit == kSideTop || in.bit == kSideBottom;
    if ((s.inset_percent & in.bit) && vertical && auto_height) continue;
    if (s.inset_percent & in.bit)
      n.set_position_percent(in.edge, float(in.value) / 100.0f);
    else
      n.set_position(in.edge, float(in.value));
  }
  // Floats leave the flow; the layout pass places them.
  if (s.float_side != CS::FloatSide::None && !parent_flex) n.set_position_type(flex::PositionType::Absolute);
}

// The column tracks of a grid container, as the engine's hints; false when none is usable.
bool set_grid_tracks(Node& n, BlockLayoutInput const& in) {
  flex::GridTrack hints[kMaxGridTracks];
  size_t count = 0;
  for (size_t t = 0; in.tracks && t < in.track_count && t < kMaxGridTracks; ++t) {
    GridTrackHint const& h = in.tracks[t];
    if (h.px > 0)
      hints[count++] = {flex::TrackKind::Fixed, float(h.px)};
    else if (h.fr > 0)
      hints[count++] = {flex::TrackKind::Fraction, float(h.fr) / 100.0f};
  }
  if (count == 0) return false;
  n.set_grid_template_columns(hints, count);
  return true;
}

void set_container(Node& n, BlockLayoutInput const& in) {
  CS const& s = *in.style;
  if (is_flex_container_display(s.display)) return set_flex_container(n, s);
  if (is_grid(s.display) && in.track_count > 0 && set_grid_tracks(n, in)) {
    n.set_flex_direction(flex::FlexDirection::Row);
    n.set_flex_wrap(flex::Wrap::Wrap);
    n.set_align_items(to_align_items(s.align_items));
    n.set_align_content(flex::Align::Stretch);  // grid rows stretch into a taller container
    return set_gaps(n, s);
  }
  bool const row = s.display == Display::TableRow;
  n.set_flex_direction(row ? flex::FlexDirection::Row : flex::FlexDirection::Column);
  n.set_align_items(flex::Align::Stretch);
  if (is_grid(s.display)) set_gaps(n, s);
}

// The strut of an inline run (CSS 2 10.8): each line is at least the container's line height,
// and a box without a text baseline of its own (an image, an empty inline-block) sits on the
// baseline with the strut's descent below it, as in a browser. An inline-flex box with items has
// its first item's baseline (CSS flexbox), which the engine finds where it places them.
void apply_strut(Node& n, BlockLayoutInput const& in, std::span<BlockLayoutInput const> inputs, bool leaf) {
  if (in.strut_height > 0 && in.style->min_height <= 0) n.set_min_height(in.strut_height);
  if (!in.in_inline_run || in.parent < 0 || in.baseline > 0 || (leaf && !in.text.empty())) return;
  if (!leaf && in.style->display == Display::InlineFlex) return;
  BlockLayoutInput const& run = inputs[size_t(in.parent)];
  CS const& s = *in.style;
  if (is_positioned_out(s)) return;  // it stands in no line
  if (s.vertical_align != CS::VerticalAlign::Baseline || !(run.strut_height > run.strut_baseline)) return;
  n.set_margin(Edge::Bottom, float(s.margin_bottom) + run.strut_height - run.strut_baseline);
  // An empty box of known height stands on the strut's baseline, not at the top of the line.
  if (!leaf || !in.text.empty()) return;
  int const edges = vertical_padding_border(s);
  int const height = in.intrinsic_height > 0 ? in.intrinsic_height + (in.style->border_box ? 0 : edges)
                     : s.height > 0          ? s.height + (s.border_box ? 0 : edges)
                                             : edges;
  if (float const above = run.strut_baseline - float(height + s.margin_top + s.margin_bottom); above > 0)
    n.set_margin(Edge::Top, float(s.margin_top) + above);
}

bool is_row_or_cell(CS const& s) { return s.display == Display::TableCell || s.display == Display::TableRow; }

// Table rows and cells before the table pass gives them their heights (table_columns.hpp): as
// tall as their content, each cell on its own, with its own height (or its row's) as a minimum, as
// CSS tables count them. Afterwards they are as tall as the pass says.
bool awaits_table_height(BlockLayoutInput const& in) { return is_row_or_cell(*in.style) && in.intrinsic_height <= 0; }

void set_item(Node& n, BlockLayoutInput const& in, ParentFacts const& pf) {
  CS const& s = *in.style;
  if (in.in_inline_run && is_positioned_out(s)) {
    // Its run places it as the box it was before its position took it out of the line: an
    // inline-level one where the line stands, a block-level one (stretched across) below it.
    bool const inline_level = s.display == Display::Inline || s.display == Display::InlineBlock ||
                              s.display == Display::InlineFlex || s.display == Display::InlineGrid;
    n.set_align_self(inline_level ? flex::Align::FlexStart : flex::Align::Stretch);
  } else if (in.in_inline_run) {
    if (auto a = vertical_align_self(s.vertical_align)) n.set_align_self(*a);
  }
  // A table of auto width is as wide as its columns need (at most the room there is), not
  // stretched like a block.
  if (!pf.flex && !in.in_inline_run && s.display == Display::Table && s.width <= 0 && !has_width_percent(s))
    n.set_align_self(flex::Align::FlexStart);
  if (s.display == Display::TableCell && awaits_table_height(in) && pf.style && pf.style->display == Display::TableRow)
    n.set_align_self(flex::Align::FlexStart);
  if (!pf.flex) return n.set_flex_shrink(0.0f);
  if (s.flex_grow != 0) n.set_flex_grow(s.flex_grow);
  if (auto a = to_align_self(s.align_self)) n.set_align_self(*a);
  // A percentage height of an indefinite height computes to auto, but only an auto height is
  // stretched across a row: the item keeps its content's height.
  if (pf.height_pct_blocked && has_height_percent(s) && is_row_direction(pf.direction) &&
      stretched_in_row(s, *pf.style))
    n.set_align_self(flex::Align::FlexStart);
  n.set_flex_shrink(s.display == Display::TableCell ? 0.0f : s.flex_shrink);
  // A percentage basis of an indefinite height is the content's size.
  if (s.flex_basis_percent >= 0 && !is_row_direction(pf.direction) && pf.height_pct_blocked)
    n.set_flex_basis(flex::Value::max_content());
  else if (s.flex_basis_percent >= 0)
    n.set_flex_basis_percent(float(s.flex_basis_percent));
  else if (s.flex_basis >= 0)
    n.set_flex_basis(float(s.flex_basis));
}

void set_box_edges(Node& n, BlockLayoutInput const& in, bool ignore_auto_margins) {
  CS const& s = *in.style;
  if (in.in_inline_run && s.display == Display::Inline) {
    // An inline box's vertical padding and borders stand outside its line, which they never make
    // taller (and its vertical margins do nothing): the line holds only its content.
    n.set_margin(Edge::Top, -float(s.padding_top + layout_border_width(s, kSideTop)));
    n.set_margin(Edge::Bottom, -float(s.padding_bottom + layout_border_width(s, kSideBottom)));
  } else {
    n.set_margin(Edge::Top, s.margin_top);
    n.set_margin(Edge::Bottom, s.margin_bottom);
  }
  if (s.margin_right_auto && !ignore_auto_margins)
    n.set_margin_auto(Edge::Right);
  else
    n.set_margin(Edge::Right, s.margin_right);
  if (s.margin_left_auto && !ignore_auto_margins)
    n.set_margin_auto(Edge::Left);
  else
    n.set_margin(Edge::Left, s.margin_left);
  n.set_padding(Edge::Top, std::max<int16_t>(s.padding_top, 0));
  n.set_padding(Edge::Right, std::max<int16_t>(s.padding_right, 0));
  n.set_padding(Edge::Bottom, std::max<int16_t>(s.padding_bottom, 0));
  n.set_padding(Edge::Left, std::max<int16_t>(s.padding_left, 0));
  // Collapsed table borders are shared by the cells; the table holds their outer halves.
  n.set_border(Edge::Top, layout_border_width(s, kSideTop) + in.collapsed_edges[0]);
  n.set_border(Edge::Right, layout_border_width(s, kSideRight) + in.collapsed_edges[1]);
  n.set_border(Edge::Bottom, layout_border_width(s, kSideBottom) + in.collapsed_edges[2]);
  n.set_border(Edge::Left, layout_border_width(s, kSideLeft) + in.collapsed_edges[3]);
}

// The automatic minimum width of a row flex item: its content-based minimum, capped by its own
// pixel width whatever its flex basis (CSS's specified size suggestion), converted to the item's
// box sizing. 0 = none.
float automatic_min_width(BlockLayoutInput const& in) {
  CS const& s = *in.style;
  int m = in.auto_min_width;
  int const edges = horizontal_padding_border(s);
  if (s.width > 0) m = std::min(m, s.width + (s.border_box ? 0 : edges));
  if (!s.border_box) m -= edges;
  return m > 0 ? float(m) : 0.0f;
}

// The automatic minimum height of a column flex item: its content's, capped by its own pixel
// height whatever its flex basis, converted to the item's box sizing. 0 = none.
float automatic_min_height(BlockLayoutInput const& in) {
  CS const& s = *in.style;
  int m = in.auto_min_height;
  int const edges = vertical_padding_border(s);
  if (s.height > 0) m = std::min(m, s.height + (s.border_box ? 0 : edges));
  if (!s.border_box) m -= edges;
  return m > 0 ? float(m) : 0.0f;
}

// A block-level box of auto width in block flow with an auto side margin: CSS gives it the width
// beside its margins (bounded by min-width and max-width) and the auto margins what is left. The
// engine's column would instead size it by its content, as it does a flex item with auto margins,
// so it is told to fill the room. Tables, floats, positioned boxes, boxes of intrinsic width and
// items of flex, grid and table containers keep their own sizing.
bool fills_beside_auto_margins(BlockLayoutInput const& in, ParentFacts const& pf) {
  CS const& s = *in.style;
  if (!s.margin_left_auto && !s.margin_right_auto) return false;
  if (pf.flex || in.in_inline_run || s.width >= 0 || has_width_percent(s) || in.intrinsic_width > 0) return false;
  if (is_positioned_out(s) || s.float_side != CS::FloatSide::None) return false;
  bool const block_level = s.display == Display::Block || s.display == Display::ListItem ||
                           s.display == Display::Flex || s.display == Display::Grid;
  return block_level && pf.style && !is_grid(pf.style->display) && pf.style->display != Display::TableRow;
}

// A text input or textarea that a flex container stretches across (aligned by stretch, without an
// auto margin across) takes the container's size there as a div does, in browsers as here: its
// intrinsic size across is then only its content's, which its node measures (flex_bridge.cpp).
bool stretched_across(BlockLayoutInput const& in, ParentFacts const& pf) {
  if (!in.text_control || !pf.flex) return false;
  CS const& s = *in.style;
  bool const stretch = s.align_self == CS::AlignSelf::Stretch ||
                       (s.align_self == CS::AlignSelf::Auto && pf.style->align_items == CS::AlignItems::Stretch);
  // Top and bottom margins are never auto here.
  return stretch && (is_row_direction(pf.direction) || (!s.margin_left_auto && !s.margin_right_auto));
}

// A picture whose width layout gives it (a percentage, or a flex column that stretches it across):
// its node measures its height at its natural aspect ratio from that width (flex_bridge.cpp).
bool width_from_layout(BlockLayoutInput const& in, ParentFacts const& pf) {
  if (!in.keeps_ratio) return false;
  CS const& s = *in.style;
  if (has_width_percent(s)) return !pf.width_pct_blocked;
  if (!pf.flex || is_positioned_out(s) || is_row_direction(pf.direction) || s.margin_left_auto ||
      s.margin_right_auto)
    return false;
  return s.align_self == CS::AlignSelf::Stretch ||
         (s.align_self == CS::AlignSelf::Auto && pf.style->align_items == CS::AlignItems::Stretch);
}

void set_sizes(Node& n, BlockLayoutInput const& in, ParentFacts const& pf) {
  CS const& s = *in.style;
  bool const has_basis = has_flex_basis(s);
  bool const row_parent = is_row_direction(pf.direction);
  bool const row_basis = pf.flex && row_parent && has_basis;
  bool const col_basis = pf.flex && !row_parent && has_basis;
  bool const stretched = stretched_across(in, pf);
  bool const ratio = width_from_layout(in, pf);
  if (in.intrinsic_height > 0 && !col_basis && !(stretched && row_parent) && !ratio)
    n.set_height(float(in.intrinsic_height));
  if (in.intrinsic_width > 0 && !row_basis && !(stretched && !row_parent) && !ratio)
    n.set_width(float(in.intrinsic_width));

  if (s.min_width > 0) {
    n.set_min_width(float(s.min_width));
  } else if (s.min_width < 0 && pf.flex && in.auto_min_width > 0 &&
             !(row_parent && has_width_percent(s) && !pf.width_pct_blocked)) {
    // CSS applies the content-based minimum whatever the flex basis; only a percentage width,
    // which would cap it at a size not known here, goes without.
    if (float m = automatic_min_width(in); m > 0) n.set_min_width(m);
  }
  int max_width = s.max_width;
  if (in.column_cap > 0) {
    int const cap = in.column_cap - (s.border_box ? 0 : horizontal_padding_border(s));
    max_width = max_width > 0 ? std::min(max_width, cap) : std::max(cap, 0);
  }
  if (max_width > 0) n.set_max_width(float(max_width));
  if (s.min_height > 0) {
    n.set_min_height(float(s.min_height));
  } else if (pf.flex && !row_parent && in.auto_min_height > 0) {
    if (float m = automatic_min_height(in); m > 0) n.set_min_height(m);
  }
  if (s.max_height > 0) n.set_max_height(float(s.max_height));

  // A cell is as wide as its columns once the table pass has them: its own width was one of
  // the widths the columns were made from.
  bool const column_sized = s.display == Display::TableCell && in.intrinsic_width > 0;
  if (!row_basis && !column_sized) {
    if (has_width_percent(s) && !pf.width_pct_blocked)
      n.set_width_percent(float(s.width_percent) / 100.0f);
    else if (s.width > 0)
      n.set_width(float(s.width));
    else if (fills_beside_auto_margins(in, pf))
      n.set_width(flex::Value::stretch());
  }
  if (is_row_or_cell(s)) {
    if (awaits_table_height(in) && s.height > 0) n.set_min_height(float(std::max(s.height, s.min_height)));
  } else if (col_basis) {
    if (s.height > 0) n.set_height(float(s.height));
  } else if (has_height_percent(s) && !pf.height_pct_blocked) {
    n.set_height_percent(float(s.height_percent));
  } else if (s.height > 0) {
    n.set_height(float(s.height));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points.

// Both list facts in one sweep over the compact parents and styles (the inputs themselves are
// large: on a big page each sweep over them is a trip through memory).
//
// The auto-margin pre-pass: a row of in-flow items whose percentages fill the line leaves no free
// space for auto margins; the engine would still push items off the line for them, so such rows
// use the stored margin lengths instead.
//
// Static boxes ignore their insets, as in CSS. They are no containing blocks either (unless
// transformed): a static box between an absolute box and its containing block is static to the
// engine, so that the engine looks past it; any other is relative to the engine (nothing looks
// past it, and the engine then has no static subtrees to search for absolute boxes).

// What of an item's content meets its neighbours: the characters that start and end its text,
// or for an inline box of its own (a span with padding) or a run, those of its first and last
// items. Two items join where those characters would be one word inside one text, or where the
// run does not wrap and no space parts them. Absolutely positioned and hidden children take no
// part; anything else in the line (an inline block, an image) has break opportunities around it.
std::vector<uint8_t> joined_items(std::span<BlockLayoutInput const> inputs) {
  size_t const n = inputs.size();
  std::vector<uint8_t> joined(n, 0);
  if (std::none_of(inputs.begin(), inputs.end(), [](BlockLayoutInput const& in) { return in.inline_run != 0; }))
    return joined;
  // The class of the first character in the low bits, of the last one above, and whether the
  // last item was seen (none: a space, a break on either side).
  constexpr uint8_t kStarts = 3, kEndShift = 2, kEnds = 3 << kEndShift, kLastSeen = 16;
  auto starts = [](uint8_t w) { return WordClass(w & kStarts); };
  auto ends = [](uint8_t w) { return WordClass((w & kEnds) >> kEndShift); };
  std::vector<uint8_t> word(n, 0), items(n, 0);  // by input: its own, and its items' so far
  auto takes_part = [&](size_t i) {
    CS const& s = *inputs[i].style;
    return s.display != Display::None && !is_positioned_out(s);
  };
  // Backwards: an input's items before the input, its last item first.
  for (size_t i = n; i-- > 0;) {
    BlockLayoutInput const& in = inputs[i];
    if (!takes_part(i) || (!in.inline_run && in.style->display != Display::Inline)) continue;
    std::string_view const text = in.text;
    if (!text.empty())
      word[i] = uint8_t(uint8_t(word_class_at(text, 0)) |
                        uint8_t(uint8_t(word_class_before(text, text.size())) << kEndShift));
    else
      word[i] = uint8_t(items[i] & (kStarts | kEnds));
    int32_t const p = in.parent;
    if (p < 0 || size_t(p) >= i) continue;
    uint8_t& at = items[size_t(p)];
    at = uint8_t((at & ~kStarts) | (word[i] & kStarts));  // the first item's, seen last
    if (!(at & kLastSeen)) at = uint8_t(at | kLastSeen | (word[i] & kEnds));
  }
  // Forwards: each item of a run against the item before it.
  std::vector<int32_t> previous(n, -1);  // by run: its last item so far
  for (size_t i = 0; i < n; ++i) {
    int32_t const p = inputs[i].parent;
    if (p < 0 || size_t(p) >= i || !inputs[size_t(p)].inline_run || !takes_part(i)) continue;
    int32_t& before = previous[size_t(p)];
    if (before >= 0) {
      WordClass const end = ends(word[size_t(before)]), start = starts(word[i]);
      // A run whose lines do not wrap breaks nowhere between CJK characters either.
      CS::WhiteSpace const ws = inputs[size_t(p)].style->white_space;
      bool const wraps = ws != CS::WhiteSpace::NoWrap && ws != CS::WhiteSpace::Pre;
      joined[i] = in_one_word(end, start) || (!wraps && end != WordClass::kSpace && start != WordClass::kSpace);
    }
    before = int32_t(i);
  }
  return joined;
}

NodeStyleFacts node_style_facts(std::span<int32_t const> parents, std::span<ComputedStyle const* const> styles,
                                std::span<BlockLayoutInput const> inputs, ComputedStyle const* root) {
  size_t const n = parents.size();
  NodeStyleFacts facts{std::vector<uint8_t>(n, 0), std::vector<uint8_t>(n, 0), std::vector<uint8_t>(n, 0), root,
                       joined_items(inputs)};
  std::vector<uint8_t>& past = facts.looked_past;
  DefiniteHeights definite(parents, styles, inputs, root);
  std::vector<AutoMarginRow> rows;
  std::vector<int32_t> row_of;  // by input: its index in rows, or -1; made at the first row
  for (size_t i = 0; i < n; ++i) {
    int32_t const p = parents[i];
    CS const* cs = styles[i];
    if (is_positioned_out(*cs)) {
      for (int32_t q = p; q >= 0 && !past[size_t(q)]; q = parents[size_t(q)]) {
        if (styles[size_t(q)]->position != CS::Position::Static || styles[size_t(q)]->transformed) break;
        past[size_t(q)] = 1;
      }
    } else if (p >= 0 &&
               (has_height_percent(*cs) || (cs->flex_basis_percent >= 0 && is_column_flex(styles[size_t(p)])))) {
      facts.height_blocked[i] = !definite(p);
    }
    if (p < 0) continue;
    CS const* s = styles[size_t(p)];
    if (!is_flex(s) || !is_row_direction(s->flex_direction) || !is_in_flow_item(cs)) continue;
    if (row_of.empty()) row_of.assign(n, -1);
    int32_t& r = row_of[size_t(p)];
    if (r < 0) {
      r = int32_t(rows.size());
      rows.emplace_back();
    }
    AutoMarginRow& row = rows[size_t(r)];
    if (cs->flex_basis_percent >= 0)
      row.sum += int64_t(cs->flex_basis_percent) * 100;
    else if (has_width_percent(*cs))
      row.sum += cs->width_percent;
    else
      row.complete = false;
    row.any_auto = row.any_auto || cs->margin_left_auto || cs->margin_right_auto;
  }
  auto full = [](AutoMarginRow const& row) { return row.complete && row.sum > 9989 && row.any_auto; };
  if (std::none_of(rows.begin(), rows.end(), full)) return facts;
  for (size_t i = 0; i < n; ++i) {
    int32_t const p = parents[i];
    if (p < 0 || row_of[size_t(p)] < 0 || !is_in_flow_item(styles[i])) continue;
    if (full(rows[size_t(row_of[size_t(p)])])) facts.ignore_auto[i] = 1;
  }
  return facts;
}

std::vector<uint8_t> percent_heights_computing_to_auto(std::span<BlockLayoutInput const> inputs) {
  size_t const n = inputs.size();
  bool const any = std::any_of(inputs.begin(), inputs.end(),
                               [](BlockLayoutInput const& in) { return has_height_percent(*in.style); });
  if (!any) return {};
  std::vector<int32_t> parents(n);
  std::vector<CS const*> styles(n);
  for (size_t i = 0; i < n; ++i) {
    parents[i] = inputs[i].parent;
    styles[i] = inputs[i].style;
  }
  DefiniteHeights definite(parents, styles, inputs, nullptr);
  std::vector<uint8_t> out(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (parents[i] >= 0 && has_height_percent(*styles[i]) && !is_positioned_out(*styles[i]))
      out[i] = !definite(parents[i]);
  return out;
}

bool run_indents(CS const& run, CS const* container) {
  return run.text_indent != 0 && !(container && container->display == Display::Inline);
}

void describe_node(Node& nd, std::span<BlockLayoutInput const> inputs, size_t i, NodeStyleFacts const& facts,
                   bool leaf) {
  BlockLayoutInput const& in = inputs[i];
  CS const& s = *in.style;
  ParentFacts const pf = parent_facts(inputs, i, facts.root, facts.height_blocked[i]);
  // A table's width and height are those of its border box, whatever its box sizing (as in
  // browsers).
  bool const border_box = s.border_box || s.display == Display::Table;
  nd.set_box_sizing(border_box ? flex::BoxSizing::BorderBox : flex::BoxSizing::ContentBox);
  set_position(nd, s, pf.flex, facts.looked_past[i] != 0, pf.auto_height);
  if (s.display == Display::None) return nd.set_display(flex::Display::None);
  set_container(nd, in);
  // A run's items flow in lines as a paragraph's content.
  if (in.inline_run) {
    nd.set_display(flex::Display::Inline);
    // A line height below the font's puts the baseline outside the strut: it is kept within, as
    // the text's own baseline is, so the strut is never taller than the line height.
    float const ascent = std::clamp(in.strut_baseline, 0.0f, std::max(in.strut_height, 0.0f));
    nd.set_line_metrics(ascent, in.strut_height - ascent, in.strut_middle);
    CS const* container = in.parent >= 0 && size_t(in.parent) < i ? inputs[size_t(in.parent)].style : nullptr;
    if (!run_indents(s, container))
      nd.set_text_indent(0.0f);
    else if (s.text_indent_percent)
      nd.set_text_indent_percent(float(s.text_indent) / 100.0f);
    else
      nd.set_text_indent(float(s.text_indent));
  }
  set_item(nd, in, pf);
  set_box_edges(nd, in, facts.ignore_auto[i] != 0);
  set_sizes(nd, in, pf);
  apply_strut(nd, in, inputs, leaf);
}

// ---------------------------------------------------------------------------------------------
// 4. The root and the viewport.

void describe_root(Node& r, int width, int height) {
  r.set_box_sizing(flex::BoxSizing::ContentBox);
  r.set_flex_direction(flex::FlexDirection::Column);
  r.set_align_items(flex::Align::Stretch);
  r.set_width(float(std::max(width, 0)));
  if (height > 0) r.set_height(float(height));
}

// The body is a block in the initial containing block. Unless it is positioned itself, absolute
// boxes look past it to the root. A body of definite height gives its content that height (an
// application page as tall as the viewport lets its items grow into it).
void describe_body(Node& b, ComputedStyle const* root, BodyBox const& box) {
  b.set_box_sizing(flex::BoxSizing::BorderBox);
  bool const positioned = root && root->position != CS::Position::Static;
  b.set_position_type(positioned ? flex::PositionType::Relative : flex::PositionType::Static);
  if (is_flex(root)) {
    set_flex_container(b, *root);
  } else {
    b.set_flex_direction(flex::FlexDirection::Column);
    b.set_align_items(flex::Align::Stretch);
  }
  b.set_flex_shrink(0);
  b.set_margin(Edge::Left, float(box.x));
  b.set_margin(Edge::Top, float(box.y));
  Edge const sides[] = {Edge::Top, Edge::Right, Edge::Bottom, Edge::Left};
  for (int k = 0; k < 4; ++k) {
    b.set_padding(sides[k], float(std::max(box.padding[k], 0)));
    b.set_border(sides[k], float(std::max(box.border[k], 0)));
  }
  if (box.width >= 0) b.set_width(float(box.width));
  if (!root) return;
  int const edges = root->border_box ? 0 : box.padding[0] + box.padding[2] + box.border[0] + box.border[2];
  if (root->height > 0) b.set_height(float(root->height + edges));
  if (root->min_height > 0) b.set_min_height(float(root->min_height + edges));
  if (root->max_height > 0) b.set_max_height(float(root->max_height + edges));
}

// Fixed boxes are placed in the viewport, not in the document: an absolute node of the
// viewport's size at the document's origin is their containing block.
void describe_viewport(Node& v, int width, int height) {
  v.set_position_type(flex::PositionType::Absolute);
  v.set_position(Edge::Left, 0);
  v.set_position(Edge::Top, 0);
  v.set_width(float(std::max(width, 0)));
  if (height > 0) v.set_height(float(height));
}

}  // namespace quorvex::detail
