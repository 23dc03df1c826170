// The fixed property ids of the CSS layer. Declaration application switches on them, so the
// numbering never changes: 0 and 1 are the undefined and custom-property entries, 2 to 113 are in
// ASCII order of the name, 114 to 143 were appended later in the order listed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvex::css {

enum class PropertyId : uint16_t {
  Undefined = 0,
  Custom = 1,
  AlignContent = 2,
  AlignItems = 3,
  AlignSelf = 4,
  AlignmentBaseline = 5,
  Background = 6,
  BackgroundColor = 7,
  BaselineShift = 8,
  BaselineSource = 9,
  Border = 10,
  BorderBottom = 11,
  BorderBottomColor = 12,
  BorderBottomLeftRadius = 13,
  BorderBottomRightRadius = 14,
  BorderColor = 15,
  BorderLeft = 16,
  BorderLeftColor = 17,
  BorderRadius = 18,
  BorderRight = 19,
  BorderRightColor = 20,
  BorderTop = 21,
  BorderTopColor = 22,
  BorderTopLeftRadius = 23,
  BorderTopRightRadius = 24,
  Bottom = 25,
  BoxShadow = 26,
  BoxSizing = 27,
  Clear = 28,
  Color = 29,
  ColumnGap = 30,
  Direction = 31,
  Display = 32,
  DominantBaseline = 33,
  Flex = 34,
  FlexBasis = 35,
  FlexDirection = 36,
  FlexFlow = 37,
  FlexGrow = 38,
  FlexShrink = 39,
  FlexWrap = 40,
  Float = 41,
  FloatDefer = 42,
  FloatOffset = 43,
  FloatReference = 44,
  FontFamily = 45,
  FontSize = 46,
  FontStretch = 47,
  FontStyle = 48,
  FontWeight = 49,
  Gap = 50,
  HangingPunctuation = 51,
  Height = 52,
  Hyphens = 53,
  InsetBlockEnd = 54,
  InsetBlockStart = 55,
  InsetInlineEnd = 56,
  InsetInlineStart = 57,
  JustifyContent = 58,
  Left = 59,
  LetterSpacing = 60,
  LineBreak = 61,
  LineHeight = 62,
  Margin = 63,
  MarginBottom = 64,
  MarginLeft = 65,
  MarginRight = 66,
  MarginTop = 67,
  MaxHeight = 68,
  MaxWidth = 69,
  MinHeight = 70,
  MinWidth = 71,
  Opacity = 72,
  Order = 73,
  OverflowBlock = 74,
  OverflowInline = 75,
  OverflowWrap = 76,
  OverflowX = 77,
  OverflowY = 78,
  Padding = 79,
  PaddingBottom = 80,
  PaddingLeft = 81,
  PaddingRight = 82,
  PaddingTop = 83,
  Position = 84,
  Right = 85,
  RowGap = 86,
  TabSize = 87,
  TextAlign = 88,
  TextAlignAll = 89,
  TextAlignLast = 90,
  TextCombineUpright = 91,
  TextDecoration = 92,
  TextDecorationColor = 93,
  TextDecorationLine = 94,
  TextDecorationStyle = 95,
  TextIndent = 96,
  TextJustify = 97,
  TextOrientation = 98,
  TextOverflow = 99,
  TextTransform = 100,
  Top = 101,
  UnicodeBidi = 102,
  VerticalAlign = 103,
  Visibility = 104,
  WhiteSpace = 105,
  Width = 106,
  WordBreak = 107,
  WordSpacing = 108,
  WordWrap = 109,
  WrapFlow = 110,
  WrapThrough = 111,
  WritingMode = 112,
  ZIndex = 113,
  Overflow = 114,
  Font = 115,
  BorderStyle = 116,
  BorderWidth = 117,
  BorderTopWidth = 118,
  BorderRightWidth = 119,
  BorderBottomWidth = 120,
  BorderLeftWidth = 121,
  BorderCollapse = 122,
  ListStyleType = 123,
  ListStyle = 124,
  BackgroundImage = 125,
  Content = 126,
  Transform = 127,
  Animation = 128,
  AnimationName = 129,
  AnimationDuration = 130,
  AnimationTimingFunction = 131,
  AnimationDelay = 132,
  AnimationIterationCount = 133,
  AnimationDirection = 134,
  AnimationFillMode = 135,
  AnimationPlayState = 136,
  Inset = 137,
  BackgroundSize = 138,
  TransformOrigin = 139,
  BorderTopStyle = 140,
  BorderRightStyle = 141,
  BorderBottomStyle = 142,
  BorderLeftStyle = 143,
};

inline constexpr uint16_t kPropertyCount = 144;

// Lower-case name of an id ("_undef" and "_custom" for 0 and 1); empty when out of range.
std::string_view property_name(uint16_t id);
// ASCII case-insensitive; PropertyId::Undefined for names not in the table (custom properties
// and unknown names included: the caller decides what such a declaration becomes).
PropertyId property_id_by_name(std::string_view name);

// The longhands the cascade resolves one by one. A longhand keeps its property's number (see
// longhand_of); the four border side styles are named here too, since the border-style and
// border shorthands set them. Shorthand numbers are never longhands.
enum class Longhand : uint16_t {
  BorderTopStyle = uint16_t(PropertyId::BorderTopStyle),
  BorderRightStyle,
  BorderBottomStyle,
  BorderLeftStyle,
};
inline constexpr uint16_t kLonghandCount = kPropertyCount;

constexpr Longhand longhand_of(PropertyId id) { return Longhand(uint16_t(id)); }
// The property of a longhand.
constexpr PropertyId property_of(Longhand l) {
  return uint16_t(l) < kPropertyCount ? PropertyId(uint16_t(l)) : PropertyId::Undefined;
}
// "margin-left", "border-top-style", ...; empty for numbers that are not longhands.
std::string_view longhand_name(Longhand l);
// True for the table's shorthands (margin, border, flex, font, ...; word-wrap, the legacy name of
// overflow-wrap, counts as one).
bool is_shorthand(PropertyId id);
// The longhands a declaration of `id` sets, in a fixed order: the property itself for a
// longhand, its parts for a shorthand, nothing for ids 0 and 1.
std::span<Longhand const> longhands_of(PropertyId id);

}  // namespace quorvex::css
