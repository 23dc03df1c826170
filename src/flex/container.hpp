// The state of one pass of the flex algorithm over a container, and its stages.
#pragma once

#include <vector>

#include "flex/layout.hpp"

namespace quorvex::flex::detail {

struct FlexLine {
  std::size_t begin = 0;  // range in ContainerPass::items
  std::size_t end = 0;
  float cross_size = 0.0f;
  // Items aligned by their baselines: the largest distances from the top of their margin box to
  // the baseline, and from the baseline to the bottom.
  float max_ascent = 0.0f;
  float max_descent = 0.0f;
  float cross_offset = 0.0f;  // from the container's leading inner cross edge
};

// The lines of one container: nearly always one, kept inline; contiguous either way.
class LineList {
 public:
  void push_back(FlexLine const& line) {
    if (count_ == 0) {
      first_ = line;
    } else {
      if (count_ == 1) more_.push_back(first_);
      more_.push_back(line);
    }
    ++count_;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  FlexLine* begin() { return count_ > 1 ? more_.data() : &first_; }
  FlexLine* end() { return begin() + count_; }
  FlexLine const* begin() const { return count_ > 1 ? more_.data() : &first_; }
  FlexLine const* end() const { return begin() + count_; }
  FlexLine& front() { return *begin(); }

 private:
  FlexLine first_;
  std::vector<FlexLine> more_;
  std::size_t count_ = 0;
};

struct ContainerPass {
  ContainerPass(Run& r, Node& n, Request const& q, bool p) : run(r), node(n), request(q), perform(p) {}

  Run& run;
  Node& node;
  Request request;
  bool perform;

  FlexDirection main_direction = FlexDirection::Column;
  bool main_is_row = false;
  bool wraps = false;           // a multi-line container
  bool cross_reversed = false;  // wrap-reverse
  bool grid = false;

  // The container's own padding and border, min and max sizes by axis (width, height), as
  // border-box lengths (NaN for none): fixed for the pass, read at its start and end.
  float own_pb[2] = {0.0f, 0.0f};
  float own_min[2] = {kUndefined, kUndefined};
  float own_max[2] = {kUndefined, kUndefined};

  // Inner (content-box) sizes available to children; NaN when not known.
  float inner_width = kUndefined;
  float inner_height = kUndefined;
  // What percentages of the children refer to: the inner size once it is exact, else nothing.
  float ref_width = kUndefined;
  float ref_height = kUndefined;
  MeasureMode main_mode = MeasureMode::Undefined;
  MeasureMode cross_mode = MeasureMode::Undefined;
  float available_main = kUndefined;
  float available_cross = kUndefined;
  float main_gap = 0.0f;
  float cross_gap = 0.0f;
  // Padding and border at the leading edges, where the content box starts.
  float main_lead_edge = 0.0f;
  float cross_lead_edge = 0.0f;

  // Decided sizes of the content box.
  float main_size = 0.0f;
  float cross_size = 0.0f;
  float main_content = 0.0f;  // the same before the container's min and max sizes bounded them
  float cross_content = 0.0f;

  // In-flow children in order, then absolutely positioned ones, as ranges of run.scratch.
  // Read them by index: nested containers may grow the vector while this pass awaits them.
  std::size_t items_begin = 0;
  std::size_t item_count = 0;
  std::size_t absolute_count = 0;
  LineList lines;

  Node* item(std::size_t i) const { return run.scratch[items_begin + i].node; }
  Node* absolute(std::size_t i) const { return run.scratch[items_begin + item_count + i].node; }
  // What the pass works out for item `i`. Look it up again after awaiting a child.
  ItemSlot& slot(std::size_t i) const { return run.scratch[items_begin + i]; }

  // Percent references for the children's main and cross sizes, and for margins and padding.
  float main_reference() const { return main_is_row ? ref_width : ref_height; }
  float cross_reference() const { return main_is_row ? ref_height : ref_width; }
  Edge main_leading() const { return leading_edge(main_direction); }
  Edge main_trailing() const { return trailing_edge(main_direction); }
  Edge cross_leading() const {
    Edge e = main_is_row ? Edge::Top : Edge::Left;
    return cross_reversed ? (main_is_row ? Edge::Bottom : Edge::Right) : e;
  }
  Edge cross_trailing() const {
    Edge e = main_is_row ? Edge::Bottom : Edge::Right;
    return cross_reversed ? (main_is_row ? Edge::Top : Edge::Left) : e;
  }

  // Child geometry along the container's axes.
  float child_margin_main(Node const& c) const { return margin_axis(c, main_is_row, ref_width); }
  float child_margin_cross(Node const& c) const { return margin_axis(c, !main_is_row, ref_width); }
  float child_pb_main(Node const& c) const { return padding_border_axis(c, main_is_row, ref_width); }
  // bound_size along the main axis for item `i`, from the lengths size_items resolved.
  float item_bound_main(std::size_t i, float v) const {
    ItemSlot const& s = slot(i);
    if (defined(s.max_main) && v > s.max_main) v = s.max_main;
    if (defined(s.min_main) && v < s.min_main) v = s.min_main;
    return std::max(v, s.pb_main);
  }
  float child_bound_cross(Node const& c, float v) const {
    return bound_size(c, !main_is_row, v, cross_reference(), ref_width);
  }
  float measured_main(Node const& c) const { return main_is_row ? state(c).measured_width : state(c).measured_height; }
  float measured_cross(Node const& c) const { return main_is_row ? state(c).measured_height : state(c).measured_width; }
  float content_main(Node const& c) const { return main_is_row ? state(c).content_width : state(c).content_height; }
  // Whether the item's own style gives its cross size (a length or a keyword): it does not stretch.
  bool sized_across(Node const& c) const {
    return defined(style_size(c, !main_is_row, cross_reference(), ref_width)) || sized_by_keyword(c, !main_is_row);
  }

  // A request for a child given along the container's axes.
  Request child_request(float main, MeasureMode main_mode_, float cross, MeasureMode cross_mode_) const;
  // The request for item `i` at its flexed main size.
  Request item_request(std::size_t i, float cross, MeasureMode cross_mode_) const;
};

// Stages, in the order the driver runs them. Those that lay children out are written in the
// driver, around the layouts it awaits, from the steps below: one coroutine per pass.
void set_up_container(ContainerPass& p);
void cross_constraint(ContainerPass const& p, Node const& child, float& size, MeasureMode& mode);
// cross_constraint for item `i`, worked out once per pass (its content limits, which it reads, are
// measured before any of its layouts).
void item_cross_constraint(ContainerPass& p, std::size_t i, float& size, MeasureMode& mode);

// Flex bases, item by item: an item with content limits has them measured first
// (measure_item_limits); the basis is then decided without a layout (basis_without_layout),
// or from one (basis_layout), laid out again at the size it overflowed to when it did
// (widen_basis_layout), and taken from its content size (take_content_basis).
Task measure_item_limits(ContainerPass& p, Node& c);
bool basis_without_layout(ContainerPass& p, std::size_t i, std::uint32_t& column_counter);
struct BasisLayout {
  Request request;
  bool perform;
};
BasisLayout basis_layout(ContainerPass& p, std::size_t i);
bool widen_basis_layout(ContainerPass const& p, Node const& c, Request& request);
void take_content_basis(ContainerPass& p, std::size_t i);

// Resolves the lengths of every item kept in its slot, once the bases are known.
void size_items(ContainerPass& p);
void decide_main_size(ContainerPass& p);
// Lines: each is collected and flexed, then (when sizes_items_across) its items are laid out at
// their flexed sizes (line_item_layout) and the line's cross size gathered (note_line_item).
bool sizes_items_across(ContainerPass const& p);
struct ItemLayout {
  Request request;
  bool perform = false;
  bool stretch_later = false;  // stretched once the line's size is known
};
ItemLayout line_item_layout(ContainerPass& p, FlexLine const& line, std::size_t i);
void note_line_item(ContainerPass const& p, FlexLine& line, std::size_t i, ItemLayout const& l, float& max_outer);
void decide_cross_size(ContainerPass& p);
void align_lines(ContainerPass& p);
// Aligning items in their lines: an item whose final cross size (final_cross_size) differs from
// what it was laid out at, or that was only measured, is laid out at it (final_layout says
// so and with what request); then it is placed across (place_across).
bool final_layout(ContainerPass const& p, FlexLine const& line, std::size_t i, float cross, Request& request);
void place_across(ContainerPass& p, FlexLine const& line, std::size_t i, float cross);
void justify_lines(ContainerPass& p);
void place_children(ContainerPass& p);
// The container's measured and content sizes from main_size and cross_size (and the request).
void set_container_size(ContainerPass& p);
// What of the container's exact or definite size its children's layout depends on.
void note_what_matters(ContainerPass const& p);

// Gives the container's child lists back to the scratch vector, also when a callback throws.
struct ScratchRelease {
  std::vector<ItemSlot>& scratch;
  std::size_t size;
  ~ScratchRelease() { scratch.resize(size); }
};

// Whether lay_out_absolute_children may find anything to place (most containers have nothing,
// and need not start a coroutine for it).
bool may_have_absolute_children(ContainerPass const& p);
Task lay_out_absolute_children(ContainerPass& p);

// Helpers of the line stage.
FlexLine collect_flex_line(ContainerPass& p, std::size_t begin);
void resolve_flexible_lengths(ContainerPass& p, FlexLine const& line);

// Placement helpers, also used to find the container's baseline while only measuring.
struct Offset {
  float left;
  float top;
};
// The item's cross size once aligned in its line (stretched, where it stretches).
float final_cross_size(ContainerPass const& p, Node const& item, FlexLine const& line);
// Where the border box of item `i` goes in the container's, before relative offsets, from its
// main_pos and cross_pos and the given sizes.
Offset item_offset(ContainerPass const& p, std::size_t i, float main_size, float cross_size);
// Computes cross_pos of every item from the final cross sizes, without laying anything out.
void position_items_across(ContainerPass& p);

// Baselines.
bool takes_part_in_baseline(ContainerPass const& p, Node const& item);
// Whether the pass needs the baseline of the item at `index`: it is aligned by it, or it may
// give the container the baseline the owner asked for (it comes first on screen in its line).
bool needs_item_baseline(ContainerPass const& p, FlexLine const& line, std::size_t index);
// Distance from the top of the item's margin box to its baseline.
float item_ascent(ContainerPass const& p, Node const& item);
// Records the container's baseline once its items have their main_pos and cross_pos.
void record_baseline(ContainerPass const& p);

}  // namespace quorvex::flex::detail
