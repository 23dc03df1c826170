// Parsed CSS property values: the keyword set, units, the value shapes every record is built from,
// one record per property, and the parse / serialize / initial-value operations over them.
//
// Sections: 1 keywords, 2 units, 3 value shapes, 4 colours, 5 property records, 6 operations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "css/property_id.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::css {

// Containers of value records, accounted through quorvex::mem like the rest of the library.
template <class T>
using Vector = std::vector<T, mem::StdAllocator<T>>;
using String = std::basic_string<char, std::char_traits<char>, mem::StdAllocator<char>>;

// ---------------------------------------------------------------------------------------------
// 1. Keywords. A value id indexes the keyword table (ids 1..373). The ids below are fixed:
// records store them and style code switches on them. Ids starting with "_" are type markers
// that records use in their `type` fields; they are never found by name.
using ValueId = uint32_t;

namespace kw {
enum : ValueId {
  Undef = 0,
  Initial = 1,
  Inherit = 2,
  Unset = 3,
  Revert = 4,
  FlexStart = 5,
  FlexEnd = 6,
  Center = 7,
  SpaceBetween = 8,
  SpaceAround = 9,
  Stretch = 10,
  Baseline = 11,
  Auto = 12,
  SelfStart = 13,
  SelfEnd = 14,
  First = 15,
  Last = 16,
  Alphabetic = 17,
  Ideographic = 18,
  Mathematical = 19,
  Length = 20,
  Percentage = 21,
  TextBottom = 22,
  TextTop = 23,
  Middle = 24,
  Central = 25,
  Hanging = 26,
  Sub = 27,
  Thin = 28,
  Medium = 29,
  Thick = 30,
  None = 31,
  Hidden = 32,
  Dotted = 33,
  Dashed = 34,
  Solid = 35,
  Double = 36,
  Groove = 37,
  Ridge = 38,
  Inset = 39,
  Outset = 40,
  Super = 41,
  Top = 42,
  Bottom = 43,
  Left = 44,
  Right = 45,
  Wavy = 46,
  Both = 47,
  InlineStart = 48,
  CurrentColor = 49,
  Transparent = 50,
  Hex = 51,
  AliceBlue = 52,
  RebeccaPurple = 171,
  YellowGreen = 199,  // the 148 named colours, alphabetical
  AccentColor = 200,
  VisitedText = 218,  // the 19 system colours
  Rgb = 219,
  Rgba = 220,
  Hsl = 221,
  Hsla = 222,
  Hwb = 223,
  Lab = 224,
  Lch = 225,
  Oklab = 226,
  Oklch = 227,
  ColorFn = 228,
  InlineEnd = 229,
  Block = 230,
  Inline = 231,
  InlineBlock = 232,
  Flex = 233,
  InlineFlex = 234,
  Grid = 235,
  InlineGrid = 236,
  Table = 237,
  TableRowGroup = 238,
  TableHeaderGroup = 239,
  TableFooterGroup = 240,
  TableRow = 241,
  TableCell = 242,
  ListItem = 243,
  RunIn = 244,
  Flow = 245,
  FlowRoot = 246,
  Ruby = 247,
  Contents = 248,
  InlineTable = 249,
  TableColumn = 250,
  TableColumnGroup = 251,
  TableCaption = 252,
  RubyBase = 253,
  RubyText = 254,
  RubyBaseContainer = 255,
  RubyTextContainer = 256,
  Row = 257,
  Column = 258,
  RowReverse = 259,
  ColumnReverse = 260,
  Nowrap = 261,
  Wrap = 262,
  WrapReverse = 263,
  Number = 264,
  Content = 265,
  MinContent = 266,
  MaxContent = 267,
  FitContent = 268,
  Start = 269,
  End = 270,
  Static = 271,
  Relative = 272,
  Absolute = 273,
  Sticky = 274,
  Fixed = 275,
  Ltr = 276,
  Rtl = 277,
  ContentBox = 278,
  BorderBox = 279,
  Serif = 280,
  SansSerif = 281,
  Cursive = 282,
  Math = 283,
  Fantasy = 284,
  Monospace = 285,
  SystemUi = 286,
  Emoji = 287,
  Fangsong = 288,
  XxSmall = 289,
  XSmall = 290,
  Small = 291,
  Large = 292,
  XLarge = 293,
  XxLarge = 294,
  XxxLarge = 295,
  Larger = 296,
  Smaller = 297,
  Normal = 298,
  UiSerif = 299,
  UiSansSerif = 300,
  UiMonospace = 301,
  UiRounded = 302,
  UltraCondensed = 303,
  ExtraCondensed = 304,
  Condensed = 305,
  SemiCondensed = 306,
  Italic = 307,
  Oblique = 308,
  Bold = 309,
  Bolder = 310,
  Lighter = 311,
  SemiExpanded = 312,
  Expanded = 313,
  ExtraExpanded = 314,
  UltraExpanded = 315,
  Angle = 316,
  Manual = 317,
  Loose = 318,
  Strict = 319,
  Anywhere = 320,
  Visible = 321,
  Clip = 322,
  Scroll = 323,
  BreakWord = 324,
  MatchParent = 325,
  Justify = 326,
  JustifyAll = 327,
  InterWord = 328,
  InterCharacter = 329,
  Mixed = 330,
  Upright = 331,
  Sideways = 332,
  Ellipsis = 333,
  Capitalize = 334,
  Underline = 335,
  Overline = 336,
  LineThrough = 337,
  Blink = 338,
  Uppercase = 339,
  Lowercase = 340,
  FullWidth = 341,
  FullSizeKana = 342,
  Embed = 343,
  Isolate = 344,
  BidiOverride = 345,
  IsolateOverride = 346,
  Plaintext = 347,
  Pre = 348,
  PreWrap = 349,
  BreakSpaces = 350,
  PreLine = 351,
  KeepAll = 352,
  BreakAll = 353,
  HorizontalTb = 354,
  VerticalRl = 355,
  VerticalLr = 356,
  Collapse = 357,
  SidewaysRl = 358,
  SidewaysLr = 359,
  ForceEnd = 360,
  AllowEnd = 361,
  Minimum = 362,
  Maximum = 363,
  Clear = 364,
  Region = 365,
  Page = 366,
  All = 367,
  SpaceEvenly = 373,
};
inline constexpr ValueId kCount = 374;  // ids 0..373
inline constexpr bool is_global(ValueId id) { return id >= Initial && id <= Revert; }
}  // namespace kw

// Private codes above the keyword table.
inline constexpr uint32_t kMarkerDisc = 8192, kMarkerCircle = 8193, kMarkerSquare = 8194, kMarkerDecimal = 8195;
inline constexpr uint32_t kContentString = 65536;

// ASCII case-insensitive; 0 for names not in the table (and for the "_" markers).
ValueId keyword_by_name(std::string_view name);
// Empty for 0, for unused ids and for ids above the table.
std::string_view keyword_name(ValueId id);

// ---------------------------------------------------------------------------------------------
// 2. Units. Lengths 1..21 (absolute then relative, each in ASCII order), angles 22..25, times.
enum class Unit : uint32_t {
  None = 0,
  Q = 1,
  Cm = 2,
  In = 3,
  Mm = 4,
  Pc = 5,
  Pt = 6,
  Px = 7,
  Cap = 8,
  Ch = 9,
  Em = 10,
  Ex = 11,
  Ic = 12,
  Lh = 13,
  Rem = 14,
  Rlh = 15,
  Vb = 16,
  Vh = 17,
  Vi = 18,
  Vmax = 19,
  Vmin = 20,
  Vw = 21,
  Deg = 22,
  Grad = 23,
  Rad = 24,
  Turn = 25,
  Ms = 26,
  S = 27,
};
// ASCII case-insensitive; Unit::None when unknown.
Unit length_unit_by_name(std::string_view name);
Unit angle_unit_by_name(std::string_view name);
std::string_view unit_name(Unit unit);
inline constexpr bool is_length_unit(Unit u) { return u >= Unit::Q && u <= Unit::Vw; }
inline constexpr bool is_angle_unit(Unit u) { return u >= Unit::Deg && u <= Unit::Turn; }
// Degrees of an angle in any angle unit.
double angle_to_degrees(double value, Unit unit);

// ---------------------------------------------------------------------------------------------
// 3. Value shapes.

// A length, percentage, number or keyword. `type` is kw::Length, kw::Percentage, kw::Number,
// a keyword id, or 0 when absent. `is_float`: the number was written with a fraction or exponent.
struct LengthPercentage {
  ValueId type = 0;
  double number = 0;
  bool is_float = false;
  Unit unit = Unit::None;
  static LengthPercentage keyword(ValueId id) { return {id, 0, false, Unit::None}; }
  static LengthPercentage px(double n) { return {kw::Length, n, false, Unit::Px}; }
  static LengthPercentage percent(double n) { return {kw::Percentage, n, false, Unit::None}; }
  static LengthPercentage num(double n) { return {kw::Number, n, false, Unit::None}; }
  friend bool operator==(LengthPercentage const&, LengthPercentage const&) = default;
};
// The equality serializers shorten by: same type; numbers (and units) only for lengths,
// numbers and percentages.
bool equivalent(LengthPercentage const& a, LengthPercentage const& b);

struct NumberValue {
  double value = 0;
  bool is_float = false;
  friend bool operator==(NumberValue const&, NumberValue const&) = default;
};

struct AngleValue {
  double value = 0;
  bool is_float = false;
  Unit unit = Unit::None;
  friend bool operator==(AngleValue const&, AngleValue const&) = default;
};

// ---------------------------------------------------------------------------------------------
// 4. Colours, as written. `type`: 0 none, a global keyword, kw::CurrentColor, kw::Transparent,
// kw::Hex, a named or system colour id, or a colour function id (kw::Rgb .. kw::ColorFn).
struct ColorComponent {
  enum Kind : uint8_t { Absent = 0, Number, Percentage, Angle, NoneKeyword };
  double value = 0;  // as parsed
  Kind kind = Absent;
  Unit unit = Unit::None;  // angles only
  friend bool operator==(ColorComponent const&, ColorComponent const&) = default;
};

struct ColorValue {
  ValueId type = 0;
  uint32_t hex = 0;                            // kw::Hex: 0xRRGGBBAA as read
  uint8_t hex_digits = 0;                      // 3, 4, 6 or 8
  bool legacy = false;                         // function written with commas
  std::array<ColorComponent, 4> components{};  // the fourth is alpha
  friend bool operator==(ColorValue const&, ColorValue const&) = default;
};

// 0xRRGGBBAA of a colour that converts: hex, rgb()/rgba(), hsl()/hsla(), named, transparent.
// currentcolor, system colours, the other colour functions and keywords do not.
std::optional<uint32_t> color_to_rgba(ColorValue const& color);
// Reads one whole colour from text ("#abc", "rgb(1 2 3 / 50%)", "teal", ...).
std::optional<ColorValue> parse_color(std::string_view text);
std::string serialize_color(ColorValue const& color);
// Packed 0xRRGGBB of a named colour id (kw::AliceBlue..kw::YellowGreen).
std::optional<uint32_t> named_color_rgb(ValueId id);

// ---------------------------------------------------------------------------------------------
// 5. Property records.

struct KeywordValue {  // one value id, or a private code (list markers)
  ValueId id = 0;
  friend bool operator==(KeywordValue const&, KeywordValue const&) = default;
};

// margin, padding, inset: all four sides, expanded from one to four values as CSS expands them
// (one global keyword sets all four), like the border records.
struct FourSides {
  LengthPercentage top, right, bottom, left;
  friend bool operator==(FourSides const&, FourSides const&) = default;
};

struct FlexValue {  // the flex shorthand, expanded as CSS does; type = global keyword or none
  ValueId type = 0;
  NumberValue grow{0};
  NumberValue shrink{1};
  LengthPercentage basis = LengthPercentage::keyword(kw::Auto);
  friend bool operator==(FlexValue const&, FlexValue const&) = default;
};

struct FlexFlow {
  ValueId type = 0;
  ValueId direction = kw::Row;
  ValueId wrap = kw::Nowrap;
  friend bool operator==(FlexFlow const&, FlexFlow const&) = default;
};

struct Gap {
  LengthPercentage row, column;
  friend bool operator==(Gap const&, Gap const&) = default;
};

struct CornerRadius {
  LengthPercentage horizontal, vertical;
  friend bool operator==(CornerRadius const&, CornerRadius const&) = default;
};

struct BorderRadius {  // top-left, top-right, bottom-right, bottom-left
  std::array<CornerRadius, 4> corners;
  friend bool operator==(BorderRadius const&, BorderRadius const&) = default;
};

struct BorderColor {
  ColorValue top, right, bottom, left;
  friend bool operator==(BorderColor const&, BorderColor const&) = default;
};

struct BorderStyle {
  ValueId top = kw::None, right = kw::None, bottom = kw::None, left = kw::None;
  friend bool operator==(BorderStyle const&, BorderStyle const&) = default;
};

struct BorderWidth {  // lengths, numbers, thin / medium / thick or a global keyword
  LengthPercentage top, right, bottom, left;
  friend bool operator==(BorderWidth const&, BorderWidth const&) = default;
};

// border and border-top / -right / -bottom / -left; parts not given keep type 0.
struct BorderSide {
  ValueId type = 0;  // a global keyword for the whole value
  LengthPercentage width;
  ValueId style = 0;
  ColorValue color;
  friend bool operator==(BorderSide const&, BorderSide const&) = default;
};

struct BoxShadowLayer {
  LengthPercentage offset_x, offset_y, blur, spread;  // type 0: not given
  ColorValue color;                                   // type 0: not given
  bool inset = false;
  friend bool operator==(BoxShadowLayer const&, BoxShadowLayer const&) = default;
};

inline constexpr size_t kMaxShadowLayers = 4;
struct BoxShadow {
  ValueId type = 0;               // a global keyword, kw::None, or kw::Length when layers were read
  Vector<BoxShadowLayer> layers;  // 1..4 in source order
  friend bool operator==(BoxShadow const&, BoxShadow const&) = default;
};

inline constexpr size_t kMaxGradientStops = 8;
inline constexpr size_t kMaxGradients = 4;

// Gradient lengths in units that need the element or the viewport (em, rem, vw, vh, vi, vb, vmin,
// vmax) keep their number and unit; the style engine turns them into px. Absolute units are px
// already (unit Px); None marks a percentage.
struct GradientStop {
  ColorValue color;
  double position = 0;  // percentage (or a length when position_px), 0 when none
  bool has_position = false;
  bool position_px = false;  // a length: px, or a number in `unit`
  Unit unit = Unit::None;    // of a length position: Px or a relative unit
  friend bool operator==(GradientStop const&, GradientStop const&) = default;
};

struct Gradient {
  enum Kind : uint32_t { Linear = 1, Radial = 2, RepeatingLinear = 3, RepeatingRadial = 4 };
  // The size of a radial gradient's ending shape.
  enum Extent : uint8_t { FarthestCorner = 0, ClosestSide = 1, ClosestCorner = 2, FarthestSide = 3, Explicit = 4 };
  uint32_t kind = Linear;
  double angle = 180;  // degrees
  // The centre: percentages of the box, or lengths when center_*_px.
  double center_x = 50, center_y = 50;
  bool center_x_px = false, center_y_px = false;
  Unit center_x_unit = Unit::None, center_y_unit = Unit::None;
  // Explicit radii: percentages of the box (ellipses), or lengths when radius_*_px.
  double radius_x = 0, radius_y = 0;
  bool has_radius = false, has_radius_y = false;
  bool radius_x_px = false, radius_y_px = false;
  Unit radius_x_unit = Unit::None, radius_y_unit = Unit::None;
  bool circle = false;  // radial: a circle, else an ellipse
  uint8_t extent = FarthestCorner;
  // First and last stop read; the last one may lie past the stored eight.
  GradientStop from, to;
  Vector<GradientStop> stops;  // at most eight; a later stop overwrites the eighth
  friend bool operator==(Gradient const&, Gradient const&) = default;
};

struct Background {  // background and background-image
  ColorValue color;  // type 0: no colour; a global keyword for the whole value
  // The first four gradients in source order; when more were read, a fifth entry holds the
  // most recent one. stored_gradients() counts only the first four.
  Vector<Gradient> gradients;
  size_t stored_gradients() const { return gradients.size() < kMaxGradients ? gradients.size() : kMaxGradients; }
  Gradient const* last_gradient() const { return gradients.empty() ? nullptr : &gradients.back(); }
  friend bool operator==(Background const&, Background const&) = default;
};

inline constexpr size_t kMaxBackgroundSizes = 3;
struct BackgroundSize {
  struct Pair {
    LengthPercentage width, height;
    friend bool operator==(Pair const&, Pair const&) = default;
  };
  Vector<Pair> pairs;  // at most three; later layers are read and dropped
  friend bool operator==(BackgroundSize const&, BackgroundSize const&) = default;
};

inline constexpr size_t kMaxTransformFunctions = 8;
struct TransformFunction {
  enum Kind : uint32_t {
    Matrix = 0,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Rotate,
    RotateX,
    RotateY,
    RotateZ,
  };
  uint32_t kind = Matrix;
  LengthPercentage x = LengthPercentage::num(0), y = LengthPercentage::num(0);
  std::array<NumberValue, 6> numbers{};  // matrix a..f; scale factors in the first two
  AngleValue angle;                      // as written, not converted
  friend bool operator==(TransformFunction const&, TransformFunction const&) = default;
};

struct Transform {
  uint32_t type = 0;  // 0 none (also for a global keyword), 1 a function list
  Vector<TransformFunction> functions;
  friend bool operator==(Transform const&, Transform const&) = default;
};

struct TransformOrigin {
  LengthPercentage x = LengthPercentage::percent(50), y = LengthPercentage::percent(50);
  friend bool operator==(TransformOrigin const&, TransformOrigin const&) = default;
};

struct Animation {  // the shorthand and its eight longhands share this record
  enum Timing : uint32_t { Ease = 0, Linear, EaseIn, EaseOut, EaseInOut, StepStart, StepEnd };
  String name;
  bool has_name = false;
  double duration = 0;         // seconds
  double delay = 0;            // seconds, may be negative
  double iteration_count = 1;  // 0: without end
  uint32_t timing = Ease;
  uint32_t direction = 0;   // normal, reverse, alternate, alternate-reverse
  uint32_t fill_mode = 0;   // none, forwards, backwards, both
  uint32_t play_state = 0;  // running, paused
  friend bool operator==(Animation const&, Animation const&) = default;
};

struct FontFamilyEntry {
  bool generic = false;
  ValueId id = 0;  // generic entries
  String name;     // named entries
  friend bool operator==(FontFamilyEntry const&, FontFamilyEntry const&) = default;
};

struct FontFamily {
  ValueId type = 0;  // a global keyword for the whole value
  Vector<FontFamilyEntry> entries;
  friend bool operator==(FontFamily const&, FontFamily const&) = default;
};

struct Font {        // the font shorthand
  ValueId type = 0;  // 0 for a font value, else a global keyword
  ValueId style = kw::Normal;
  LengthPercentage weight = LengthPercentage::keyword(kw::Normal);
  ValueId size_kind = 0;  // kw::Length for an explicit size, else a size keyword
  LengthPercentage size;
  LengthPercentage line_height = LengthPercentage::keyword(kw::Normal);
  FontFamily family;
  friend bool operator==(Font const&, Font const&) = default;
};

struct Content {
  uint32_t type = kw::Normal;  // kContentString, or a value id
  String text;
  friend bool operator==(Content const&, Content const&) = default;
};

// vertical-align as the shorthand of baseline-source, alignment-baseline and baseline-shift.
struct VerticalAlign {
  ValueId type = 0;  // a global keyword for the whole value
  ValueId source = 0;
  ValueId alignment = 0;
  LengthPercentage shift;  // a length-percentage or sub / super / top / center / bottom
  friend bool operator==(VerticalAlign const&, VerticalAlign const&) = default;
};

struct TextDecorationLine {
  ValueId type = kw::None;  // the first keyword written
  ValueId underline = 0, overline = 0, line_through = 0, blink = 0;
  friend bool operator==(TextDecorationLine const&, TextDecorationLine const&) = default;
};

struct TextDecoration {  // parts not given keep 0
  ValueId type = 0;      // a global keyword for the whole value
  TextDecorationLine line;
  ValueId style = 0;
  ColorValue color;
  friend bool operator==(TextDecoration const&, TextDecoration const&) = default;
};

// The parsed value of one declaration. Which alternative a property uses is fixed per property:
//   KeywordValue      single-keyword properties (display, position, float, visibility, the
//                     overflow and alignment families, text-align, white-space, ...), overflow,
//                     border-collapse (0 = separate), list-style(-type) (marker codes)
//   LengthPercentage  sizes, insets and margins per side, padding per side, flex-basis/-grow/
//                     -shrink, order, z-index, opacity, font-size, font-weight, line-height,
//                     letter-/word-spacing, text-indent, row-gap, column-gap, side border widths
//   ColorValue        color, background-color, the side border colours, text-decoration-color
//   FourSides margin, padding, inset; FlexValue flex; FlexFlow flex-flow; Gap gap;
//   CornerRadius the four corner radii; BorderRadius; BorderColor; BorderStyle; BorderWidth;
//   BorderSide border and border-top/-right/-bottom/-left; BoxShadow; Background background and
//   background-image; BackgroundSize; Transform; TransformOrigin; Animation the shorthand and its
//   eight longhands; FontFamily; Font; Content; VerticalAlign; TextDecorationLine; TextDecoration.
using PropertyValue =
    std::variant<std::monostate, KeywordValue, LengthPercentage, ColorValue, FourSides, FlexValue, FlexFlow, Gap,
                 CornerRadius, BorderRadius, BorderColor, BorderStyle, BorderWidth, BorderSide, BoxShadow, Background,
                 BackgroundSize, Transform, TransformOrigin, Animation, FontFamily, Font, Content, VerticalAlign,
                 TextDecorationLine, TextDecoration>;

// What a parsed declaration holds (Declaration::parsed).
struct ParsedValue {
  PropertyValue value;
};

// ---------------------------------------------------------------------------------------------
// 6. Operations.

// True when the property has a value parser (ids 2..139).
bool has_value_parser(PropertyId id);
// True when the property's numbers are <integer>s (z-index, order): a calc() for it rounds.
bool takes_integer(PropertyId id);
// Parses a value from its text. False leaves `out` unspecified: the caller keeps the
// declaration unparsed. Values holding var() or calc() never parse.
bool parse_property_value(PropertyId id, std::string_view text, PropertyValue& out);
// CSS text of a record as its property writes it; empty when the record does not fit the
// property.
std::string serialize_property_value(PropertyId id, PropertyValue const& value);
// The initial value record; monostate for font, font-family, and ids 0 and 1.
PropertyValue const& initial_value(PropertyId id);

// The value a declaration of `id` gives one of its longhands (one of longhands_of(id)): the
// value itself for a longhand; for a shorthand the part it sets, the part's initial value where
// the shorthand leaves it out, or the global keyword a whole shorthand was set to. False (and
// `out` unchanged) when `longhand` is not one of `id`'s or the value does not fit the property.
bool longhand_value(PropertyId id, PropertyValue const& value, Longhand longhand, PropertyValue& out);
// The same without a copy for a longhand: `value` itself; for a shorthand its part, taken into
// `part`; null when longhand_value fails.
inline PropertyValue const* longhand_record(PropertyId id, PropertyValue const& value, Longhand longhand,
                                            PropertyValue& part) {
  if (!is_shorthand(id)) return &value;
  return longhand_value(id, value, longhand, part) ? &part : nullptr;
}

// Shortest round-trip text of a number, locale-independent ("1.5", "-2", "1e+21").
std::string format_number(double v);

}  // namespace quorvex::css
