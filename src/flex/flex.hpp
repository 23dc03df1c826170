// Flexbox layout engine with a column grid.
//
// Build a tree of Node objects (a parent owns its children), set their styles, give leaves that
// hold content a measure function, then call calculate_layout on the root. Results are floats
// relative to the owner's border box, never snapped unless a Config asks for a point grid.
//
// Behaviour that differs from browsers on purpose: flex items have no automatic minimum size
// (callers supply one as min-width); a column that wraps is as wide as all its lines. Otherwise
// the engine follows CSS Flexbox as browsers lay it out: percentages and stretch sizes resolve
// only against definite sizes (a height flexed in a column of no definite height is not one);
// absolutely positioned children are placed in the padding box by their insets; auto margins
// absorb free space before justify-content; a container's baseline comes from its baseline
// function, else from the first item aligned by its baseline in its top line, else from the
// first item on screen there, else from its bottom edge.
//
// Errors: a null child or one that already has an owner throws (std::invalid_argument,
// std::logic_error) and changes nothing. Hostile numbers never throw: style values that are
// not finite read as unset, huge ones are capped, callback results are made sane. An exception
// from a measure or baseline callback leaves calculate_layout for its caller, with the results
// incomplete until a later layout runs to the end.
//
// Layout never recurses on the depth of the tree (its steps are coroutines run from one loop),
// and results are cached per node by the constraints they answer: a relayout re-measures only
// nodes that were dirtied (by a style, tree or callback change) or get new constraints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "flex/node_state.hpp"
#include "flex/style.hpp"

namespace quorvex::flex {

class Node;

struct Size {
  float width = 0.0f;
  float height = 0.0f;
};

// Measures a leaf's content box. A mode of Undefined asks for the max-content size, Exactly
// for that size, AtMost for the fit-content size within it: the max-content size when it fits,
// else that size, but never less than the min-content size (wrapped text takes the space).
// A result that is not a number or not positive counts as 0, infinity as Value::kMaxLength.
using MeasureFunction = Size (*)(Node const& node, float width, MeasureMode width_mode, float height,
                                 MeasureMode height_mode);
// Distance of the first baseline from the top of the node's border box of the given size.
using BaselineFunction = float (*)(Node const& node, float width, float height);

// Breaks a leaf of an inline flow over lines: its first line has `first_room` left, the next
// ones `room` (NaN: no limit). The first piece holds nothing (ends at 0) when nothing fits in
// `first_room` but would in `room`; a negative `first_room` asks for the first word alone on the
// first line (it continues a word that starts that line). False for a leaf that is not broken (it is placed whole);
// otherwise `line_height` is the height of each of its lines.
using BreakFunction = bool (*)(Node const& node, float first_room, float room, std::vector<LinePiece>& out,
                               float& line_height);
class Config {
 public:
  // 0 (the default) keeps results unsnapped; a positive factor snaps edges to 1/factor points.
  void set_point_scale_factor(float factor) { point_scale_factor_ = factor > 0.0f ? factor : 0.0f; }
  float point_scale_factor() const { return point_scale_factor_; }
  // How leaves of inline flows break over lines; null: every leaf is placed whole.
  void set_break_function(BreakFunction fn) { break_ = fn; }
  BreakFunction break_function() const { return break_; }

 private:
  float point_scale_factor_ = 0.0f;
  BreakFunction break_ = nullptr;
};

namespace detail {
struct NodeAccess;
}

class Node {
 public:
  explicit Node(Config const* config = nullptr);
  // Destroys the whole subtree without recursing on its depth.
  ~Node();
  // A node made in storage its caller provides (sizeof(Node) bytes, aligned for a Node) and keeps
  // until the node is gone: a tree that makes many nodes at once can then lay them out in the
  // order layout visits them. It is owned like any other node, but deleting it (with its owner,
  // or by dropping what remove_child returned) only ends its life and leaves the storage alone.
  static std::unique_ptr<Node> make_in(void* storage, Config const* config = nullptr);
  // Deleting a node frees its memory unless it lives in provided storage. Heap nodes come from
  // the class's own allocation function, the pair of that deallocation.
  static void* operator new(std::size_t size);
  static void operator delete(Node* node, std::destroying_delete_t);
  Node(Node const&) = delete;
  Node& operator=(Node const&) = delete;

  // Tree. Inserting a node that already has an owner is a logic error and throws.
  Node& insert_child(std::unique_ptr<Node> child, std::size_t index);
  Node& append_child(std::unique_ptr<Node> child);
  std::unique_ptr<Node> remove_child(std::size_t index);
  std::size_t child_count() const { return children_.size(); }
  // Room for this many children without growing the list again.
  void reserve_children(std::size_t count) { children_.reserve(count); }
  Node* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  Node* owner() const { return owner_; }
  Config const& config() const;

  // Callbacks and the caller's own data.
  void set_context(void* context) { context_ = context; }
  void* context() const { return context_; }
  void set_measure_function(MeasureFunction fn);
  MeasureFunction measure_function() const { return measure_; }
  void set_baseline_function(BaselineFunction fn);
  BaselineFunction baseline_function() const { return baseline_; }

  // Style. Every setter marks the node and its ancestors dirty when the style really changes.
  Style const& style() const { return style_; }
  void set_style(Style const& style);
  void set_box_sizing(BoxSizing v);
  void set_display(Display v);
  void set_position_type(PositionType v);
  void set_position(Edge edge, float points);
  void set_position_percent(Edge edge, float percent);
  void set_position_auto(Edge edge);
  void set_flex_direction(FlexDirection v);
  void set_justify_content(Justify v);
  void set_align_items(Align v);
  void set_align_self(Align v);
  void set_align_content(Align v);
  void set_flex_wrap(Wrap v);
  void set_gap(Gutter gutter, float points);
  void set_gap_percent(Gutter gutter, float percent);
  void set_flex_grow(float v);
  void set_flex_shrink(float v);
  void set_flex_basis(float points);
  void set_flex_basis_percent(float percent);
  void set_flex_basis_auto();
  // Max-content and fit-content make the basis the content size, whatever the main size says;
  // stretch fills the container's main size beside the margins (the content size when unknown).
  void set_flex_basis(Value v);
  // A margin or padding of 0 points reads back as none (Unit::Undefined), which lays out the same.
  void set_margin(Edge edge, float points);
  void set_margin_percent(Edge edge, float percent);
  void set_margin_auto(Edge edge);
  void set_padding(Edge edge, float points);
  void set_padding_percent(Edge edge, float percent);
  void set_border(Edge edge, float points);
  void set_width(float points);
  void set_width_percent(float percent);
  void set_width_auto();
  // Value::max_content(), fit_content() or stretch(); other values as the setters above.
  void set_width(Value v);
  void set_height(float points);
  void set_height_percent(float percent);
  void set_height_auto();
  void set_height(Value v);
  void set_min_width(float points);
  void set_min_width_percent(float percent);
  void set_max_width(float points);
  void set_max_width_percent(float percent);
  void set_min_height(float points);
  void set_min_height_percent(float percent);
  void set_max_height(float points);
  void set_max_height_percent(float percent);
  // Also Value::max_content(), fit_content() or stretch(); auto or undefined removes the limit.
  void set_min_width(Value v);
  void set_max_width(Value v);
  void set_min_height(Value v);
  void set_max_height(Value v);

  // An inline flow's lines (Display::Inline): each line that holds something is at least as tall
  // as the strut, `strut_ascent` above its baseline and `strut_descent` below, and a child
  // aligned to the centre has its middle `middle` above the baseline (CSS vertical-align:
  // middle, half the x-height of the container's font). Not finite or negative reads as 0.
  void set_line_metrics(float strut_ascent, float strut_descent, float middle);
  // An inline flow's first line starts this far along (CSS text-indent; negative pulls it back),
  // a percentage of its content width when that width is known, else none. Not finite reads as 0.
  void set_text_indent(float points);
  void set_text_indent_percent(float percent);

  // Column grid: up to 16 fixed or fraction tracks. Hints of another kind or with a value not
  // above 0 are dropped; hints after the sixteenth are never read. `tracks` may be null.
  void set_grid_template_columns(GridTrack const* tracks, std::size_t count);
  void set_grid_template_columns(std::span<GridTrack const> tracks) {
    set_grid_template_columns(tracks.data(), tracks.size());
  }
  std::size_t grid_template_column_count() const { return style_.grid().count; }
  GridTrack grid_template_column(std::size_t index) const;
  // The track this node took in its owner's last pass, or -1.
  std::int64_t column_index() const { return state_.column; }

  // An item of an inline flow whose content joins the previous item's with no break opportunity
  // between them (one word across both, as in `<b>bo</b>ld`): its line breaks before neither.
  void set_no_break_before(bool v);
  bool no_break_before() const { return state_.no_break_before; }

  // Layout state.
  void mark_dirty();
  bool is_dirty() const { return state_.dirty; }
  Layout const& layout() const { return state_.layout; }
  // The pieces a leaf broken over the lines of an inline flow took in the last layout that
  // placed it; empty for any other node.
  std::span<Fragment const> fragments() const;

 private:
  friend struct detail::NodeAccess;
  template <class T>
  void update_style(T& field, T const& value);
  // Writes a length through `write` when it differs from `old`; the style facts follow when the
  // kind of length changed.
  template <class Write>
  void update_value(Value old, Value value, Write write);
  void update_length(std::size_t slot, Value value);
  void update_side(std::size_t slot, Value value);
  void update_padding(Edge edge, Value value);
  void update_factor(bool grow, float value);

  Style style_;
  Config const* config_;
  Node* owner_ = nullptr;
  detail::ChildList children_;
  void* context_ = nullptr;
  MeasureFunction measure_ = nullptr;
  BaselineFunction baseline_ = nullptr;
  detail::NodeState state_;
};

// Lays out the tree under `root` in the given available size (kUndefined for none). The root's
// own width and height, when set, take precedence.
void calculate_layout(Node& root, float available_width, float available_height, Direction direction = Direction::Ltr);

}  // namespace quorvex::flex
