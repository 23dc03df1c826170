// The value records in which the style engine hands an element's style to the rest of the system:
// the compact computed style, the animated (painted) style, the animation settings and the shared
// payloads of a resolved style, and the id that names an element's slot in the style store.
//
// Encodings: lengths are CSS pixels as signed integers, already converted from their units and
// clamped to the member's range; colours are 0xRRGGBBAA (red in the high byte, 0 = transparent
// black); "hundredths" is the value times 100. Every record default-constructs to its defaults,
// which are also what a fresh or released store slot holds.
//
// Payloads are shared and immutable: copying a ResolvedStyle shares them, and a writer builds a
// new list and replaces the pointer instead of changing one in place (hence pointers to const).
//
// Sections: 1 shared codes, 2 ComputedStyle, 3 AnimatedStyle, 4 payload records,
// 5 ResolvedStyle, 6 ElementId, 7 helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quorvex/types.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Shared codes.

// Side bits of border_sides, border_color_sides, inset_set and inset_percent.
inline constexpr uint8_t kSideTop = 1, kSideRight = 2, kSideBottom = 4, kSideLeft = 8;
inline constexpr uint8_t kAllSides = 15;

// Coded in AnimatedStyle::gradient_kind and BackgroundLayer::kind.
enum class GradientKind : uint8_t { None = 0, Linear = 1, Radial = 2, RepeatingLinear = 3, RepeatingRadial = 4 };
// The size of a radial gradient's ending shape (BackgroundLayer::extent).
enum class RadialExtent : uint8_t { FarthestCorner = 0, ClosestSide = 1, ClosestCorner = 2, FarthestSide = 3, Explicit = 4 };

// ---------------------------------------------------------------------------------------------
// 2. The compact computed style. Members in the order layout and painting expect; the bit
// fields of one row group share a byte, lowest bit first.
struct ComputedStyle {
  enum class Display : uint8_t {
    Block = 0,
    Inline = 1,
    InlineBlock = 2,
    Flex = 3,
    InlineFlex = 4,
    Grid = 5,
    InlineGrid = 6,
    None = 7,
    Table = 8,
    TableRowGroup = 9,
    TableRow = 10,
    TableCell = 11,
    ListItem = 12,
    TableHeaderGroup = 13,  // laid out before the table's other rows
    TableFooterGroup = 14,  // laid out after them
  };
  enum class WhiteSpace : uint8_t { Normal = 0, Pre = 1, NoWrap = 2, PreWrap = 3, PreLine = 4 };
  enum class TextTransform : uint8_t { None = 0, Uppercase = 1, Lowercase = 2, Capitalize = 3 };
  enum class Position : uint8_t { Static = 0, Relative = 1 /* also sticky */, Absolute = 2, Fixed = 3 };
  enum class FlexDirection : uint8_t { Row = 0, Column = 1, RowReverse = 2, ColumnReverse = 3 };
  enum class AlignSelf : uint8_t { Auto = 0, Stretch = 1, Start = 2, End = 3, Center = 4, Baseline = 5 };
  enum class AlignItems : uint8_t { Stretch = 0, Start = 1, End = 2, Center = 3, Baseline = 4 };
  enum class JustifyContent : uint8_t {
    Start = 0,
    End = 1,
    Center = 2,
    SpaceBetween = 3,
    SpaceAround = 4,
    SpaceEvenly = 5,
  };
  enum class FlexWrap : uint8_t { NoWrap = 0, Wrap = 1, WrapReverse = 2 };
  // The lines of a wrapping flex container; normal stretches them, as stretch does.
  enum class AlignContent : uint8_t {
    Stretch = 0,  // also normal
    Start = 1,
    End = 2,
    Center = 3,
    SpaceBetween = 4,
    SpaceAround = 5,
    SpaceEvenly = 6,
  };
  enum class BorderStyle : uint8_t { None = 0, Solid = 1, Dashed = 2, Dotted = 3, Double = 4 };
  enum class Visibility : uint8_t { Visible = 0, Hidden = 1, Collapse = 2 };
  enum class FontStyle : uint8_t { Normal = 0, Italic = 1, Oblique = 2 };
  enum class Cursor : uint8_t {
    Default = 0,
    Pointer = 1,
    Text = 2,
    Crosshair = 3,
    Move = 4,
    NotAllowed = 5,
    ColumnResize = 6,  // ew-resize, col-resize
    RowResize = 7,     // ns-resize, row-resize
  };
  enum class Resize : uint8_t { None = 0, Both = 1, Horizontal = 2, Vertical = 3 };
  enum class BackgroundClip : uint8_t { BorderBox = 0, PaddingBox = 1, ContentBox = 2 };
  enum class TextAlign : uint8_t { Start = 0 /* left, start */, Center = 1, End = 2 /* right, end */, Justify = 3 };
  enum class ListStyle : uint8_t { Disc = 0, Circle = 1, Square = 2, Decimal = 3, None = 4 };
  enum class Overflow : uint8_t { Visible = 0, Hidden = 1, Clip = 2, Scroll = 3, Auto = 4 };
  enum class VerticalAlign : uint8_t {
    Baseline = 0,
    Middle = 1,  // middle, central, center
    Top = 2,
    Bottom = 3,
    TextTop = 4,
    TextBottom = 5,
  };
  enum class FloatSide : uint8_t { None = 0, Left = 1, Right = 2 };
  enum class Clear : uint8_t { None = 0, Left = 1, Right = 2, Both = 3 };

  // Lines of text_decoration.
  static constexpr uint8_t kUnderline = 1, kOverline = 2, kLineThrough = 4;
  // height_percent when the height is not a percentage.
  static constexpr uint8_t kNoHeightPercent = 255;
  // `line_height` of a zero line height (0, 0px, 0%): below every length, as 0 reads as normal.
  static constexpr int16_t kZeroLineHeight = -32768;
  // The line-height factor a zero line height hands the painter, whose lines stand at least a
  // pixel apart: the smallest factor that is not normal. Layout gives such lines no height.
  static constexpr float kZeroLineFactor = 1e-6f;

  int16_t margin_top = 0;  // px, may be negative
  int16_t margin_right = 0;
  int16_t margin_bottom = 0;
  int16_t margin_left = 0;
  int16_t padding_top = 0;  // px, never negative
  int16_t padding_right = 0;
  int16_t padding_bottom = 0;
  int16_t padding_left = 0;
  int16_t border_top_width = 0;  // px (thin 1, medium 3, thick 5)
  int16_t border_right_width = 0;
  int16_t border_bottom_width = 0;
  int16_t border_left_width = 0;
  BorderStyle border_style = BorderStyle::None;  // a side's style in border_sides (solid first)
  // Each side's own style; border_sides has the sides whose style draws. A side in border_sides
  // without a style of its own takes border_style.
  BorderStyle border_top_style = BorderStyle::None;
  BorderStyle border_right_style = BorderStyle::None;
  BorderStyle border_bottom_style = BorderStyle::None;
  BorderStyle border_left_style = BorderStyle::None;
  uint8_t border_collapse : 1 = 0;
  BackgroundClip background_clip : 2 = BackgroundClip::BorderBox;  // set only by rule fills
  AlignSelf align_self : 3 = AlignSelf::Auto;
  uint8_t height_percent = kNoHeightPercent;  // whole percent 0..100
  Visibility visibility = Visibility::Visible;
  // Corner radii: 0 or more = px; negative = minus the percentage in hundredths (to -32767).
  int16_t radius_top_left = 0;
  int16_t radius_top_right = 0;
  int16_t radius_bottom_right = 0;
  int16_t radius_bottom_left = 0;
  int32_t width = -1;       // px; -1 auto (also when a percentage, see width_percent)
  int32_t height = -1;      // px; -1 auto (see height_percent)
  int32_t min_width = -1;   // -1 none
  int32_t max_width = -1;   // -1 none
  int32_t min_height = 0;   // 0 none (not -1)
  int32_t max_height = -1;  // -1 none
  // px, or hundredths of a percent when the side's bit in inset_percent is set; meaningful only
  // when its bit in inset_set is set.
  int16_t inset_top = 0;
  int16_t inset_right = 0;
  int16_t inset_bottom = 0;
  int16_t inset_left = 0;
  uint16_t font_size = 16;     // px
  uint16_t font_weight = 400;  // 1..999
  // 0 normal; positive: multiple of the font size in hundredths (at most 32760); negative:
  // minus the line height in px; kZeroLineHeight a line height of zero.
  int16_t line_height = 0;
  int16_t letter_spacing = 0;  // hundredths of a px, -32767..32767
  int16_t text_indent = 0;     // px, or hundredths of a percent with text_indent_percent
  WhiteSpace white_space = WhiteSpace::Normal;
  TextTransform text_transform = TextTransform::None;
  Display display = Display::Block;
  Position position = Position::Static;
  FlexDirection flex_direction = FlexDirection::Row;
  FontStyle font_style : 2 = FontStyle::Normal;
  Cursor cursor : 3 = Cursor::Default;
  Resize resize : 2 = Resize::None;  // set by rule fills and the inline style
  TextAlign text_align : 2 = TextAlign::Start;
  ListStyle list_style : 3 = ListStyle::Disc;
  Overflow overflow : 3 = Overflow::Visible;
  VerticalAlign vertical_align : 3 = VerticalAlign::Baseline;
  uint8_t border_box : 1 = 0;       // box-sizing: border-box
  uint8_t text_decoration : 3 = 0;  // kUnderline | kOverline | kLineThrough
  FloatSide float_side : 2 = FloatSide::None;
  uint8_t text_indent_percent : 1 = 0;
  uint8_t border_sides : 4 = 0;   // sides that carry border_style
  uint8_t inset_set : 4 = 0;      // sides with an inset (unset = auto)
  uint8_t inset_percent : 4 = 0;  // sides whose inset is a percentage
  uint8_t margin_left_auto : 1 = 0;
  uint8_t margin_right_auto : 1 = 0;
  Clear clear : 2 = Clear::None;  // the floats a box is placed below
  JustifyContent justify_content = JustifyContent::Start;
  AlignItems align_items = AlignItems::Stretch;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  AlignContent align_content = AlignContent::Stretch;
  int8_t flex_basis_percent = -1;  // whole percent 0..100; -1 not a percentage
  int16_t row_gap = 0;             // px
  int16_t column_gap = 0;          // px
  float flex_grow = 0;             // 0 or more, fractions kept
  float flex_shrink = 1;           // 0 or more, fractions kept
  int16_t flex_basis = -1;         // px; -1 auto or content
  uint8_t font_family = 0;         // interned family index in the style store; 0 = "sans"
  bool z_index_auto = true;        // z-index auto (no stacking context of the block's own)
  int32_t z_index = 0;             // 0 also for auto
  int16_t width_percent = -1;      // hundredths of a percent 0..10000; -1 not a percentage
  // Percentage margins and paddings, which layout resolves against the containing block's
  // width: hundredths of a percent per side (top, right, bottom, left), meaningful where the
  // side's bit in margin_percent_sides / padding_percent_sides is set (the px member is 0 then).
  int16_t margin_percent[4] = {};
  int16_t padding_percent[4] = {};
  uint8_t margin_percent_sides : 4 = 0;
  uint8_t padding_percent_sides : 4 = 0;
  // A transform other than none (the moves themselves are painted, AnimatedStyle): the box is the
  // containing block of its absolute and fixed descendants.
  uint8_t transformed : 1 = 0;
  // min-height was given as a length, 0 included (min_height holds it): the box has no automatic
  // minimum height, which min-height: auto (min_height 0 without this bit) gives a flex item.
  uint8_t min_height_set : 1 = 0;

  // The style a side draws in (kSideTop ... kSideLeft); None when it draws none.
  BorderStyle side_style(uint8_t side) const {
    if (!(border_sides & side)) return BorderStyle::None;
    BorderStyle const own = side == kSideTop      ? border_top_style
                            : side == kSideRight  ? border_right_style
                            : side == kSideBottom ? border_bottom_style
                                                  : border_left_style;
    return own != BorderStyle::None ? own : border_style;
  }
};

// ---------------------------------------------------------------------------------------------
// 3. The painted part of a style, which keyframes animate (members 16 to 22 and 27 are
// interpolated; the others are taken from the style an animation starts from).
struct AnimatedStyle {
  uint32_t color = 0xffffffff;  // text colour; currentcolor for the element's other colours
  uint32_t background_color = 0;
  uint32_t border_color = 0;      // every side whose bit in border_color_sides is clear
  uint32_t shadow_color = 0;      // the first box-shadow layer
  uint32_t border_top_color = 0;  // with bit kSideTop of border_color_sides
  uint32_t border_right_color = 0;
  uint32_t border_bottom_color = 0;
  uint32_t border_left_color = 0;
  uint8_t border_color_sides = 0;  // sides with a colour of their own
  uint32_t text_decoration_color = 0;
  int16_t shadow_x = 0;  // first box-shadow layer, px
  int16_t shadow_y = 0;
  int16_t shadow_blur = 0;
  int16_t shadow_spread = 0;
  uint8_t shadow_inset = 0;
  float translate_x = 0;  // px
  float translate_y = 0;
  float translate_x_percent = 0;  // of the box width
  float translate_y_percent = 0;  // of the box height
  float scale_x = 1;
  float scale_y = 1;
  float rotation = 0;  // radians
  float origin_x = 0;  // px, added to origin_x_percent of the width
  float origin_y = 0;
  float origin_x_percent = 50;
  float origin_y_percent = 50;
  float opacity = 1;                                // 0..1
  GradientKind gradient_kind = GradientKind::None;  // the primary (last) background gradient
  uint8_t gradient_center_x = 50;                   // radial centre, percent 0..100
  uint8_t gradient_center_y = 50;
  uint8_t gradient_size = 100;  // last stop's position in percent, 1..100
  int16_t gradient_angle = 0;   // linear direction in degrees 0..359
  uint32_t gradient_from = 0;   // first stop's colour
  uint32_t gradient_to = 0;     // last stop's colour (more stops: ResolvedStyle::gradient_stops)
  uint32_t grid_color = 0;      // grid-paper line colour; no grid when its alpha is 0
  uint8_t grid_size = 0;        // cell size px; 0 = no grid
  uint8_t grid_line_width = 1;  // px; always 1
};

// ---------------------------------------------------------------------------------------------
// 4. Payload records.

struct BoxShadowLayer {
  uint32_t color = 0;
  int16_t x = 0, y = 0, blur = 0, spread = 0;  // px
  uint8_t inset = 0;
  friend bool operator==(BoxShadowLayer const&, BoxShadowLayer const&) = default;
};

struct GradientStop {
  float offset = 0;  // 0..1 along the gradient; px when `px` is set; below 0: not given yet
  uint32_t color = 0;
  // A position written as a length: known only once the gradient line's length is (painting
  // resolves it with resolve_stop_offsets).
  bool px = false;
  friend bool operator==(GradientStop const&, GradientStop const&) = default;
};

// A stop list holds at most this many stops.
inline constexpr size_t kMaxGradientStops = 8;

struct BackgroundLayer {
  GradientKind kind = GradientKind::None;
  int16_t angle = 0;                    // degrees 0..359
  int16_t center_x = 0, center_y = 0;   // percent of the box as written (not limited to 0..100), or px
  uint16_t radius_x = 0, radius_y = 0;  // explicit radial size in percent, or px when radius_*_px
  std::vector<GradientStop> stops;      // at least two
  bool radius_x_px = false, radius_y_px = false;
  bool center_x_px = false, center_y_px = false;  // the centre's coordinate is in px
  bool circle = false;                                 // radial: a circle, else an ellipse
  RadialExtent extent = RadialExtent::FarthestCorner;  // radial size; Explicit: radius_x, radius_y
  // The primary (last) gradient kept as a layer too, because the animated style cannot say it
  // (a radial shape or a repeating stop list): painted in its place, under the grid and the
  // other layers. Always the list's last entry.
  bool primary = false;
  friend bool operator==(BackgroundLayer const&, BackgroundLayer const&) = default;
};

// Hashes std::string and std::string_view alike, so lookups by view allocate nothing.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Custom properties in effect: the full name ("--x", as written) to the value text as the CSS
// parser delivered it. One value per name.
using CustomPropertyMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

// ---------------------------------------------------------------------------------------------
// 5. The full style of one element.
struct ResolvedStyle {
  struct CssAnimation {
    enum class Timing : uint8_t {
      Ease = 0,  // also every value not listed
      Linear = 1,
      EaseIn = 2,
      EaseOut = 3,
      EaseInOut = 4,
      StepStart = 5,
      StepEnd = 6,
    };
    uint32_t name_id = 0;  // animation_name_id() of the name; 0 = none
    float duration = 0;    // seconds; 0 or less = no animation
    float delay = 0;       // seconds, may be negative
    float iterations = 1;  // 0 = infinite
    Timing timing = Timing::Ease;
    uint8_t direction = 0;   // 0 normal, 1 reverse, 2 alternate, 3 alternate-reverse
    uint8_t fill_mode = 0;   // 0 none, 1 forwards, 2 backwards, 3 both
    uint8_t play_state = 0;  // 0 running, 1 paused
    uint8_t enabled = 0;     // 1 when an animation name was given
  };

  ComputedStyle computed;
  AnimatedStyle animated;
  CssAnimation animation;
  // Inherited: the parent's map is shared. Null = none.
  std::shared_ptr<CustomPropertyMap const> custom_properties;
  // Every layer of a box-shadow with more than one layer; null for zero or one layer (one layer
  // lives only in AnimatedStyle's shadow_* members).
  std::shared_ptr<std::vector<BoxShadowLayer> const> box_shadows;
  // The primary gradient's stops when it has more than two (or a stop with a position of its own).
  std::shared_ptr<std::vector<GradientStop> const> gradient_stops;
  // The background's gradient layers other than the last one, first = topmost.
  std::shared_ptr<std::vector<BackgroundLayer> const> background_layers;
};

// ---------------------------------------------------------------------------------------------
// 6. The key of the style store: a slot index and the slot's generation when the id was issued.
// Generation 0 means no element, whatever the index.
struct ElementId {
  uint32_t index = 0;
  uint16_t generation = 0;
  bool is_none() const { return generation == 0; }
  friend constexpr bool operator==(ElementId, ElementId) = default;
};

// ---------------------------------------------------------------------------------------------
// 7. Helpers.

// The shared Color (r, g, b, a bytes) of a style colour, for drawing.
constexpr Color to_color(uint32_t rgba) {
  return Color{uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

// The id of an animation name: the 32-bit FNV-1a hash of its bytes (offset basis 0x811c9dc5,
// prime 16777619), with 0 replaced by 1 so that 0 keeps meaning "no animation".
constexpr uint32_t animation_name_id(std::string_view name) {
  uint32_t h = 0x811c9dc5u;
  for (char c : name) {
    h ^= uint8_t(c);
    h *= 16777619u;
  }
  return h == 0 ? 1 : h;
}

}  // namespace quorvex::detail
