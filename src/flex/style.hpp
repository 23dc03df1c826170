// Flexbox style: the enumerations, length values and the per-node style record.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace quorvex::flex {

inline constexpr float kUndefined = std::numeric_limits<float>::quiet_NaN();

enum class FlexDirection : std::uint8_t { Column, ColumnReverse, Row, RowReverse };
enum class Justify : std::uint8_t { FlexStart, Center, FlexEnd, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Align : std::uint8_t {
  Auto,
  FlexStart,
  Center,
  FlexEnd,
  Stretch,
  Baseline,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly
};
enum class Wrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
// Contents: the node generates no box; its children take part in its owner's layout. Inline: a
// box whose children flow in lines as a paragraph's content (inline_flow.cpp), not as flex items.
enum class Display : std::uint8_t { Flex, None, Contents, Inline };
enum class PositionType : std::uint8_t { Static, Relative, Absolute };
enum class BoxSizing : std::uint8_t { BorderBox, ContentBox };
enum class Edge : std::uint8_t { Left, Top, Right, Bottom };
enum class Gutter : std::uint8_t { Column, Row, All };
enum class MeasureMode : std::uint8_t { Undefined, Exactly, AtMost };
enum class Direction : std::uint8_t { Ltr, Rtl };
// MaxContent, FitContent and Stretch are the intrinsic size keywords of CSS Box Sizing, for
// width and height: as wide as the content wants, that but at most the space, or the space.
enum class Unit : std::uint8_t { Undefined, Point, Percent, Auto, MaxContent, FitContent, Stretch };

// A length as authored: points, a percentage of a reference size, auto, or nothing.
struct Value {
  float value = kUndefined;
  Unit unit = Unit::Undefined;

  static constexpr Value undefined() { return {}; }
  static constexpr Value automatic() { return {kUndefined, Unit::Auto}; }
  // NaN or infinity is no length: it reads as undefined, so a style never holds a value that
  // compares unequal to itself. Finite values are kept within a range whose sums stay finite.
  static constexpr float kMaxLength = 1e9f;
  static constexpr float kMaxPercent = 1e7f;
  static Value point(float v) { return std::isfinite(v) ? Value{clamp(v, kMaxLength), Unit::Point} : Value{}; }
  static Value percent(float v) { return std::isfinite(v) ? Value{clamp(v, kMaxPercent), Unit::Percent} : Value{}; }
  static float clamp(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

  static constexpr Value max_content() { return {kUndefined, Unit::MaxContent}; }
  static constexpr Value fit_content() { return {kUndefined, Unit::FitContent}; }
  static constexpr Value stretch() { return {kUndefined, Unit::Stretch}; }

  bool is_defined() const { return unit == Unit::Point || unit == Unit::Percent; }
  bool is_keyword() const { return unit == Unit::MaxContent || unit == Unit::FitContent || unit == Unit::Stretch; }
  bool is_auto() const { return unit == Unit::Auto; }
  bool operator==(Value const& o) const { return unit == o.unit && (!is_defined() || value == o.value); }
};

enum class TrackKind : std::uint32_t { None = 0, Fixed = 1, Fraction = 2 };

// One column track hint of the column grid: a fixed width in points or a fraction of the free space.
struct GridTrack {
  TrackKind kind = TrackKind::None;
  float value = 0.0f;
};

inline constexpr std::size_t kMaxGridTracks = 16;

// The column tracks of a row container. Most nodes have none, so the hints live in a shared,
// immutable array that style copies share; `track(i)` is the empty hint at and beyond `count`.
class GridTemplate {
 public:
  using Tracks = std::array<GridTrack, kMaxGridTracks>;

  GridTemplate() = default;
  explicit GridTemplate(Tracks const& tracks, std::uint8_t count)
      : tracks_(count ? std::make_shared<Tracks const>(tracks) : nullptr), count(count) {}

  GridTrack track(std::size_t i) const { return i < count ? (*tracks_)[i] : GridTrack{}; }

  // Only the live tracks take part; a NaN value never compares equal.
  bool operator==(GridTemplate const& o) const {
    if (count != o.count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      GridTrack const a = track(i), b = o.track(i);
      if (a.kind != b.kind || !(a.value == b.value)) return false;
    }
    return true;
  }

 private:
  std::shared_ptr<Tracks const> tracks_;

 public:
  std::uint8_t count = 0;
};

// The per-node style record. Every node has one, so it is kept small: lengths are stored as
// plain floats with their units packed beside them (no padding per value), and the fields most
// nodes leave at none in side storage made on first use: padding and borders (points) in one,
// max sizes, insets and the column grid in another. Margins stay inline: layout reads them for
// every item again and again, and many documents give them to most blocks.
class Style {
 public:
  FlexDirection flex_direction = FlexDirection::Column;
  Justify justify_content = Justify::FlexStart;
  Align align_items = Align::Stretch;
  Align align_self = Align::Auto;
  Align align_content = Align::FlexStart;
  Wrap flex_wrap = Wrap::NoWrap;
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;

  // The lengths kept inline, by slot.
  enum Slot : std::uint8_t {
    kBasis = 0,
    kMargin = 1,   // + Edge
    kSize = 5,     // + axis (width, height)
    kMinSize = 7,  // + axis
    kGap = 9,      // + gutter (column, row)
    kSlots = 11
  };
  // The lengths kept aside, by slot; all are none until set.
  enum SideSlot : std::uint8_t {
    kMaxSize = 0,  // + axis
    kInset = 2,    // + Edge
    kLine = 6,     // an inline flow's line metrics: strut ascent, strut descent, middle
    kIndent = 9,   // an inline flow's first-line indent
    kSideSlots = 10
  };

  Style() = default;
  Style(Style const& o) : Style() { *this = o; }
  Style& operator=(Style const& o);
  Style(Style&&) noexcept = default;
  Style& operator=(Style&&) noexcept = default;
  ~Style() = default;

  float flex_grow() const { return flex_grow_; }
  float flex_shrink() const { return flex_shrink_; }
  Value flex_basis() const { return length(kBasis); }
  Value margin(Edge e) const { return length(kMargin + static_cast<unsigned>(e)); }
  Value padding(Edge e) const {
    std::size_t const i = static_cast<std::size_t>(e);
    return box_ ? Value{box_->padding[i], static_cast<Unit>(box_->padding_unit[i])} : Value{};
  }
  // Points; 0 for none.
  float border(Edge e) const { return box_ ? box_->border[static_cast<std::size_t>(e)] : 0.0f; }
  Value size(std::size_t axis) const { return length(kSize + axis); }  // 0 width, 1 height
  Value min_size(std::size_t axis) const { return length(kMinSize + axis); }
  Value max_size(std::size_t axis) const { return side(kMaxSize + axis); }
  Value gap(std::size_t gutter) const { return length(kGap + gutter); }  // 0 column, 1 row
  Value inset(Edge e) const { return side(kInset + static_cast<unsigned>(e)); }
  // Line metrics of an inline flow (0 when none): see Node::set_line_metrics.
  float strut_ascent() const { return line_metric(0); }
  float strut_descent() const { return line_metric(1); }
  float middle() const { return line_metric(2); }
  // An inline flow's first-line indent: none, points or a percentage of its content width.
  Value text_indent() const { return side(kIndent); }
  GridTemplate const& grid() const { return extra_ ? extra_->grid : kNoGrid; }

  Value length(std::size_t slot) const { return {length_[slot], static_cast<Unit>(unit_[slot])}; }
  Unit unit(std::size_t slot) const { return static_cast<Unit>(unit_[slot]); }
  Value side(std::size_t slot) const { return extra_ ? extra_->side[slot] : Value{}; }
  float line_metric(std::size_t k) const {
    Value const v = side(kLine + k);
    return v.unit == Unit::Point ? v.value : 0.0f;
  }

  // Raw stores; Node's setters check and normalise the values first.
  void set_length(std::size_t slot, Value v) {
    length_[slot] = v.value;
    unit_[slot] = static_cast<std::uint8_t>(v.unit);
  }
  void set_side(std::size_t slot, Value v) { extra().side[slot] = v; }
  void set_flex_grow(float v) { flex_grow_ = v; }
  void set_flex_shrink(float v) { flex_shrink_ = v; }
  void set_padding(Edge e, Value v) {
    std::size_t const i = static_cast<std::size_t>(e);
    box().padding[i] = v.value;
    box_->padding_unit[i] = static_cast<std::uint8_t>(v.unit);
  }
  void set_border(Edge e, float points) { box().border[static_cast<std::size_t>(e)] = points; }
  void set_grid(GridTemplate const& g) { extra().grid = g; }

  bool operator==(Style const& o) const;

 private:
  struct Extra {
    std::array<Value, kSideSlots> side{};
    GridTemplate grid;
  };
  struct Box {
    float padding[4] = {kUndefined, kUndefined, kUndefined, kUndefined};  // by Edge
    float border[4] = {};                                                 // by Edge
    std::uint8_t padding_unit[4] = {};
  };
  static inline GridTemplate const kNoGrid{};
  Extra& extra() {
    if (!extra_) extra_ = std::make_unique<Extra>();
    return *extra_;
  }
  Box& box() {
    if (!box_) box_ = std::make_unique<Box>();
    return *box_;
  }

  // The basis and both sizes are auto, the rest none.
  std::uint8_t unit_[kSlots] = {static_cast<std::uint8_t>(Unit::Auto), 0, 0, 0, 0,
                                static_cast<std::uint8_t>(Unit::Auto), static_cast<std::uint8_t>(Unit::Auto)};
  float flex_grow_ = 0.0f;
  float flex_shrink_ = 0.0f;
  float length_[kSlots] = {kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,
                           kUndefined, kUndefined, kUndefined, kUndefined, kUndefined};
  std::unique_ptr<Box> box_;
  std::unique_ptr<Extra> extra_;
};

inline Style& Style::operator=(Style const& o) {
  if (this == &o) return *this;
  // Side storage is made before anything changes, so a failed allocation leaves this style whole.
  if (o.box_ && !box_) box_ = std::make_unique<Box>();
  if (o.extra_ && !extra_) extra_ = std::make_unique<Extra>();
  flex_direction = o.flex_direction;
  justify_content = o.justify_content;
  align_items = o.align_items;
  align_self = o.align_self;
  align_content = o.align_content;
  flex_wrap = o.flex_wrap;
  display = o.display;
  position_type = o.position_type;
  box_sizing = o.box_sizing;
  std::copy(std::begin(o.unit_), std::end(o.unit_), unit_);
  flex_grow_ = o.flex_grow_;
  flex_shrink_ = o.flex_shrink_;
  std::copy(std::begin(o.length_), std::end(o.length_), length_);
  if (!o.box_)
    box_.reset();
  else
    *box_ = *o.box_;
  if (!o.extra_)
    extra_.reset();
  else
    *extra_ = *o.extra_;
  return *this;
}

inline bool Style::operator==(Style const& o) const {
  if (flex_direction != o.flex_direction || justify_content != o.justify_content || align_items != o.align_items ||
      align_self != o.align_self || align_content != o.align_content || flex_wrap != o.flex_wrap ||
      display != o.display || position_type != o.position_type || box_sizing != o.box_sizing ||
      flex_grow_ != o.flex_grow_ || flex_shrink_ != o.flex_shrink_)
    return false;
  for (std::size_t i = 0; i < kSlots; ++i)
    if (!(length(i) == o.length(i))) return false;
  if (box_ || o.box_)
    for (std::size_t i = 0; i < 4; ++i) {
      Edge const e = static_cast<Edge>(i);
      if (!(padding(e) == o.padding(e)) || border(e) != o.border(e)) return false;
    }
  if (!extra_ && !o.extra_) return true;
  for (std::size_t i = 0; i < kSideSlots; ++i)
    if (!(side(i) == o.side(i))) return false;
  return grid() == o.grid();
}

}  // namespace quorvex::flex
