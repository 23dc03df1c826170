/*
 * Maps property ids to their CSS names and back, and tells for each id which longhands it sets.
 * Names sit in an array indexed by id, which a lazily built index searches in reverse. A second
 * table, also filled on first use, gives an ordinary property itself as its single longhand and a
 * shorthand its list of parts. The order inside those lists is a contract: longhand_value() finds
 * a longhand's position there and passes it to part(), which picks the matching field of the
 * parsed record.
 */
#include "css/property_id.hpp"

#include "base/name_index.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include "base/guard.hpp"

namespace quorvex::css {
namespace {

// Indexed directly by PropertyId, so a name's position must equal its id. The list is not sorted
// throughout: overflow and font follow z-index. A surplus name fails to compile, but a missing one
// leaves an empty view at the end.
constexpr std::array<std::string_view, kPropertyCount> kNames = {
    "_undef",
    "_custom",
    "align-content",
    "align-items",
    "align-self",
    "alignment-baseline",
    "background",
    "background-color",
    "baseline-shift",
    "baseline-source",
    "border",
    "border-bottom",
    "border-bottom-color",
    "border-bottom-left-radius",
    "border-bottom-right-radius",
    "border-color",
    "border-left",
    "border-left-color",
    "border-radius",
    "border-right",
    "border-right-color",
    "border-top",
    "border-top-color",
    "border-top-left-radius",
    "border-top-right-radius",
    "bottom",
    "box-shadow",
    "box-sizing",
    "clear",
    "color",
    "column-gap",
    "direction",
    "display",
    "dominant-baseline",
    "flex",
    "flex-basis",
    "flex-direction",
    "flex-flow",
    "flex-grow",
    "flex-shrink",
    "flex-wrap",
    "float",
    "float-defer",
    "float-offset",
    "float-reference",
    "font-family",
    "font-size",
    "font-stretch",
    "font-style",
    "font-weight",
    "gap",
    "hanging-punctuation",
    "height",
    "hyphens",
    "inset-block-end",
    "inset-block-start",
    "inset-inline-end",
    "inset-inline-start",
    "justify-content",
    "left",
    "letter-spacing",
    "line-break",
    "line-height",
    "margin",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "margin-top",
    "max-height",
    "max-width",
    "min-height",
    "min-width",
    "opacity",
    "order",
    "overflow-block",
    "overflow-inline",
    "overflow-wrap",
    "overflow-x",
    "overflow-y",
    "padding",
    "padding-bottom",
    "padding-left",
    "padding-right",
    "padding-top",
    "position",
    "right",
    "row-gap",
    "tab-size",
    "text-align",
    "text-align-all",
    "text-align-last",
    "text-combine-upright",
    "text-decoration",
    "text-decoration-color",
    "text-decoration-line",
    "text-decoration-style",
    "text-indent",
    "text-justify",
    "text-orientation",
    "text-overflow",
    "text-transform",
    "top",
    "unicode-bidi",
    "vertical-align",
    "visibility",
    "white-space",
    "width",
    "word-break",
    "word-spacing",
    "word-wrap",
    "wrap-flow",
    "wrap-through",
    "writing-mode",
    "z-index",
    "overflow",
    "font",
    "border-style",
    "border-width",
    "border-top-width",
    "border-right-width",
    "border-bottom-width",
    "border-left-width",
    "border-collapse",
    "list-style-type",
    "list-style",
    "background-image",
    "content",
    "transform",
    "animation",
    "animation-name",
    "animation-duration",
    "animation-timing-function",
    "animation-delay",
    "animation-iteration-count",
    "animation-direction",
    "animation-fill-mode",
    "animation-play-state",
    "inset",
    "background-size",
    "transform-origin",
    "border-top-style",
    "border-right-style",
    "border-bottom-style",
    "border-left-style",
};

}  // namespace

// Takes a raw number and gives an empty view when it is out of range. Ids 0 and 1 still return
// their placeholder names, which longhand_name() filters out.
std::string_view property_name(uint16_t id) { return id < kPropertyCount ? kNames[id] : std::string_view(); }

// An unknown name gives Undefined, so callers compare against that value. The index is built once,
// on the first call, and shared afterwards.
PropertyId property_id_by_name(std::string_view name) {
  return detail::or_on_failure<PropertyId>(PropertyId::Undefined, [&]() -> PropertyId {
    // Ids 0 and 1 ("_undef", "_custom") are not names a declaration can use.
    static detail::NameIndex const index(std::span<std::string_view const>(kNames).subspan(2), 2);
    return PropertyId(index.find(name, uint32_t(PropertyId::Undefined)));
  });
}

}  // namespace quorvex::css

// ---- longhands ---------------------------------------------------------------------------

namespace quorvex::css {
namespace {

using P = PropertyId;
constexpr Longhand L(PropertyId id) { return longhand_of(id); }

struct Shorthand {
  PropertyId id;
  std::span<Longhand const> longhands;
};

// Top, right, bottom, left, the order of the local array in part(FourSides). For example
// margin-right is at position 1, which reads v.right; swapping entries here would silently swap
// sides.
constexpr Longhand kMargin[] = {L(P::MarginTop), L(P::MarginRight), L(P::MarginBottom), L(P::MarginLeft)};
constexpr Longhand kPadding[] = {L(P::PaddingTop), L(P::PaddingRight), L(P::PaddingBottom), L(P::PaddingLeft)};
constexpr Longhand kInset[] = {L(P::Top), L(P::Right), L(P::Bottom), L(P::Left)};
constexpr Longhand kBorderColor[] = {L(P::BorderTopColor), L(P::BorderRightColor), L(P::BorderBottomColor),
                                     L(P::BorderLeftColor)};
constexpr Longhand kBorderStyle[] = {Longhand::BorderTopStyle, Longhand::BorderRightStyle, Longhand::BorderBottomStyle,
                                     Longhand::BorderLeftStyle};
constexpr Longhand kBorderWidth[] = {L(P::BorderTopWidth), L(P::BorderRightWidth), L(P::BorderBottomWidth),
                                     L(P::BorderLeftWidth)};
// Each side: width, style, colour.
constexpr Longhand kBorderTop[] = {L(P::BorderTopWidth), Longhand::BorderTopStyle, L(P::BorderTopColor)};
constexpr Longhand kBorderRight[] = {L(P::BorderRightWidth), Longhand::BorderRightStyle, L(P::BorderRightColor)};
constexpr Longhand kBorderBottom[] = {L(P::BorderBottomWidth), Longhand::BorderBottomStyle, L(P::BorderBottomColor)};
// With three entries per side, part(BorderSide) can use i % 3 for both these lists and the
// twelve-entry border list. There border-bottom-style is at position 7, and 7 % 3 = 1 selects the
// style.
constexpr Longhand kBorderLeft[] = {L(P::BorderLeftWidth), Longhand::BorderLeftStyle, L(P::BorderLeftColor)};
// Sides in the order top, right, bottom, left; each side width, style, colour.
constexpr Longhand kBorder[] = {
    L(P::BorderTopWidth),       Longhand::BorderTopStyle, L(P::BorderTopColor),      L(P::BorderRightWidth),
    Longhand::BorderRightStyle, L(P::BorderRightColor),   L(P::BorderBottomWidth),   Longhand::BorderBottomStyle,
    L(P::BorderBottomColor),    L(P::BorderLeftWidth),    Longhand::BorderLeftStyle, L(P::BorderLeftColor),
};
// Clockwise from the top left, matching the index into v.corners.
constexpr Longhand kBorderRadius[] = {L(P::BorderTopLeftRadius), L(P::BorderTopRightRadius),
                                      L(P::BorderBottomRightRadius), L(P::BorderBottomLeftRadius)};
// Row comes first: part(Gap) reads position 0 as the row and the other as the column.
constexpr Longhand kGap[] = {L(P::RowGap), L(P::ColumnGap)};
constexpr Longhand kFlex[] = {L(P::FlexGrow), L(P::FlexShrink), L(P::FlexBasis)};
constexpr Longhand kFlexFlow[] = {L(P::FlexDirection), L(P::FlexWrap)};
constexpr Longhand kOverflow[] = {L(P::OverflowX), L(P::OverflowY)};
// Position 2, the size, gets its initial value from part(Background), so setting the shorthand
// resets background-size.
constexpr Longhand kBackground[] = {L(P::BackgroundColor), L(P::BackgroundImage), L(P::BackgroundSize)};
// font-stretch has no field read from the Font record; it is listed so that the shorthand resets
// it to its initial value.
constexpr Longhand kFont[] = {L(P::FontStyle), L(P::FontWeight), L(P::FontStretch),
                              L(P::FontSize),  L(P::LineHeight), L(P::FontFamily)};
constexpr Longhand kTextDecoration[] = {L(P::TextDecorationLine), L(P::TextDecorationStyle), L(P::TextDecorationColor)};
// The part() overload for Animation ignores the position and hands the whole record to each of
// these longhands.
constexpr Longhand kAnimation[] = {
    L(P::AnimationName),           L(P::AnimationDuration),  L(P::AnimationTimingFunction), L(P::AnimationDelay),
    L(P::AnimationIterationCount), L(P::AnimationDirection), L(P::AnimationFillMode),       L(P::AnimationPlayState)};
constexpr Longhand kListStyle[] = {L(P::ListStyleType)};
// word-wrap is handled as a shorthand with one part, so its value lands on overflow-wrap and the
// two names compete for the same longhand.
constexpr Longhand kWordWrap[] = {L(P::OverflowWrap)};

// Entries may stand in any order, since the table below files them by id. A shorthand left out
// here would count as its own longhand, and one whose record type has no part() overload reaches
// the template that returns false.
constexpr Shorthand kShorthands[] = {
    {P::Margin, kMargin},
    {P::Padding, kPadding},
    {P::Inset, kInset},
    {P::BorderColor, kBorderColor},
    {P::BorderStyle, kBorderStyle},
    {P::BorderWidth, kBorderWidth},
    {P::BorderTop, kBorderTop},
    {P::BorderRight, kBorderRight},
    {P::BorderBottom, kBorderBottom},
    {P::BorderLeft, kBorderLeft},
    {P::Border, kBorder},
    {P::BorderRadius, kBorderRadius},
    {P::Gap, kGap},
    {P::Flex, kFlex},
    {P::FlexFlow, kFlexFlow},
    {P::Overflow, kOverflow},
    {P::Background, kBackground},
    {P::Font, kFont},
    {P::TextDecoration, kTextDecoration},
    {P::Animation, kAnimation},
    {P::ListStyle, kListStyle},
    {P::WordWrap, kWordWrap},
};

// Every property id's longhands: a shorthand's parts, or the property itself.
struct LonghandTable {
  // For ordinary properties these spans point into self of the same object, so a copied table
  // would still refer to the original's storage.
  std::array<std::span<Longhand const>, kPropertyCount> of{};
  std::array<Longhand, kPropertyCount> self{};
  std::array<bool, kPropertyCount> shorthand{};
  LonghandTable() {
    // Starts at 2 so that the two placeholder ids keep empty spans, which makes longhand_value()
    // return false for them.
    for (uint16_t id = 2; id < kPropertyCount; ++id) {
      self[id] = Longhand(id);
      of[id] = std::span<Longhand const>(&self[id], 1);
    }
    // Must run after the loop above, because it replaces the one-entry span a shorthand was given
    // there. The span for margin, for instance, grows from itself to its four sides.
    for (Shorthand const& s : kShorthands) {
      of[size_t(s.id)] = s.longhands;
      shorthand[size_t(s.id)] = true;
    }
  }
};

// Built in place on first use and handed out by reference, so the spans into self stay valid and
// calls made during static initialisation also see a filled table.
LonghandTable const& longhand_table() {
  static LonghandTable const table;
  return table;
}

}  // namespace

// The range check comes first and short-circuits, so an out-of-range id is simply not a shorthand.
bool is_shorthand(PropertyId id) { return uint16_t(id) < kPropertyCount && longhand_table().shorthand[size_t(id)]; }

std::span<Longhand const> longhands_of(PropertyId id) {
  return uint16_t(id) < kPropertyCount ? longhand_table().of[size_t(id)] : std::span<Longhand const>();
}

// Gives an empty view for the placeholders, out-of-range values and shorthand ids, since a
// Longhand can be cast from any number. Value 2 yields align-content, while the number of margin
// yields nothing.
std::string_view longhand_name(Longhand l) {
  auto const n = uint16_t(l);
  if (n < 2 || n >= kPropertyCount || is_shorthand(PropertyId(n))) return {};
  return property_name(n);
}

}  // namespace quorvex::css
