// Flexbox style: the enumerations, length values and the per-node style record.
#pragma once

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
// Contents: the node generates no box; its children take part in its owner's layout.
enum class Display : std::uint8_t { Flex, None, Contents };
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

struct Style {
  FlexDirection flex_direction = FlexDirection::Column;
  Justify justify_content = Justify::FlexStart;
  Align align_items = Align::Stretch;
  Align align_self = Align::Auto;
  Align align_content = Align::FlexStart;
  Wrap flex_wrap = Wrap::NoWrap;
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  GridTemplate grid;
  float flex_grow = 0.0f;
  float flex_shrink = 0.0f;
  Value flex_basis = Value::automatic();
  std::array<Value, 4> margin{};                                      // by Edge
  std::array<Value, 4> padding{};                                     // by Edge
  std::array<Value, 4> border{};                                      // by Edge, points only
  std::array<Value, 4> inset{};                                       // by Edge
  std::array<Value, 2> gap{};                                         // column gap, row gap
  std::array<Value, 2> size{Value::automatic(), Value::automatic()};  // width, height
  std::array<Value, 2> min_size{};                                    // width, height
  std::array<Value, 2> max_size{};                                    // width, height

  bool operator==(Style const&) const = default;
};

}  // namespace quorvex::flex
