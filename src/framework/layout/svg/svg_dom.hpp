// How inline SVG reads the DOM: element names, attributes and the nesting it follows.
//
// Attribute values are views into the DOM's storage, valid while the attribute is unchanged
// (painting changes nothing, so they stay valid for the whole paint of an svg element).
// Walks over a drawing are loops, never recursion, and stop descending at kMaxSvgNesting, so
// hostile nesting costs neither stack nor unbounded state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dom/dom.hpp"

namespace quorvex::detail {

// Elements nested deeper than this below an svg element (its children are at depth 1) are
// neither painted nor searched for gradients. Real drawings stay far below it.
inline constexpr int kMaxSvgNesting = 256;

// The element's name lower-cased into `out` (the parser keeps SVG's camel case, such as
// "linearGradient"); `out` is reused so that walking a drawing allocates nothing per element.
void svg_lower_name(dom::Element const& element, std::string& out);

// The attribute's value; empty when absent or empty.
std::string_view svg_attr(dom::Element const& element, std::string_view name);

// The attribute read as a number (leading white space allowed), divided by 100 when a "%"
// follows it directly; `fallback` when absent, empty or not starting with a number.
double svg_attr_number(dom::Element const& element, std::string_view name, double fallback);
// The same reading of an attribute's text.
double svg_number(std::string_view text, double fallback);

// The attributes read from every painted element on every frame: the geometry attributes in
// the order of the path cache's key hash, then the presentation attributes.
enum class SvgAttr : uint8_t {
  D,
  Cx,
  Cy,
  R,
  Rx,
  Ry,
  X,
  Y,
  Width,
  Height,
  X1,
  Y1,
  X2,
  Y2,
  Points,
  Fill,
  Stroke,
  Opacity,
  FillOpacity,
  StrokeOpacity,
  StrokeWidth,
  StrokeLinecap,
  StrokeLinejoin,
  Transform,
  Count
};
inline constexpr size_t kSvgGeometryAttrCount = size_t(SvgAttr::Points) + 1;

// Those attributes of one element, gathered in a single pass over its attribute list instead of
// a search per name. Values as svg_attr gives them: empty when absent or empty.
struct SvgAttributes {
  std::string_view values[size_t(SvgAttr::Count)];

  std::string_view operator[](SvgAttr a) const { return values[size_t(a)]; }
  double number(SvgAttr a, double fallback) const { return svg_number(values[size_t(a)], fallback); }
};

void gather_svg_attributes(dom::Element const& element, SvgAttributes& out);

// Visits the element descendants of `root` in document order. `enter(element)` returns whether
// the walk goes into the element's children; for each element it entered, `leave(element)` is
// called once its children are done (at once when it has none or lies at kMaxSvgNesting).
template <class Enter, class Leave>
void walk_svg_elements(dom::Element const& root, Enter&& enter, Leave&& leave) {
  dom::Node const* node = root.first_child();
  int depth = 1;
  while (node) {
    dom::Element const* element = node->as_element();
    if (element && enter(*element)) {
      if (depth < kMaxSvgNesting && element->first_child()) {
        node = element->first_child();
        ++depth;
        continue;
      }
      leave(*element);
    }
    // Climb out of every finished element; only entered elements have children under way.
    while (!node->next_sibling()) {
      node = node->parent();
      --depth;
      if (node == &root) return;
      leave(*node->as_element());
    }
    node = node->next_sibling();
  }
}

}  // namespace quorvex::detail
