#include "css/property_id.hpp"

#include "text/text.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quorvex::css {
namespace {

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
};

// Names sorted for binary search; built once.
struct SortedNames {
  std::array<std::pair<std::string_view, uint16_t>, kPropertyCount - 2> entries;
  SortedNames() {
    for (uint16_t id = 2; id < kPropertyCount; ++id) entries[id - 2] = {kNames[id], id};
    std::sort(entries.begin(), entries.end());
  }
};

}  // namespace

std::string_view property_name(uint16_t id) { return id < kPropertyCount ? kNames[id] : std::string_view(); }

PropertyId property_id_by_name(std::string_view name) {
  static SortedNames const sorted;
  char buf[32];
  if (name.empty() || name.size() > sizeof buf) return PropertyId::Undefined;
  for (size_t i = 0; i < name.size(); ++i) buf[i] = detail::ascii_lower(name[i]);
  std::string_view key(buf, name.size());
  auto it = std::lower_bound(sorted.entries.begin(), sorted.entries.end(), key,
                             [](auto const& e, std::string_view k) { return e.first < k; });
  if (it == sorted.entries.end() || it->first != key) return PropertyId::Undefined;
  return PropertyId(it->second);
}

}  // namespace quorvex::css
