/*
 * Turns DOM names and attribute text into the values that SVG painting computes with. A single
 * attribute passes through svg_attr and then svg_number; a painted element's set is gathered in
 * one pass over its attribute list, and SvgAttributes::number later sends those views through the
 * same svg_number, so both routes read a text alike. Nothing is kept between calls, and values are
 * handed out as views, so the element must keep its attributes while they are in use.
 */
#include "framework/layout/svg/svg_dom.hpp"

#include "dom/dom.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

void svg_lower_name(dom::Element const& element, std::string& out) {
  std::string_view const name = element.qualified_name();
  out.resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) out[i] = ascii_lower(name[i]);
}

std::string_view svg_attr(dom::Element const& element, std::string_view name) {
  std::string_view const value = element.get_attribute(name);
  // An attribute written empty and an absent one give the same default view, so callers need only
  // test empty().
  return value.empty() ? std::string_view{} : value;
}

double svg_attr_number(dom::Element const& element, std::string_view name, double fallback) {
  return svg_number(svg_attr(element, name), fallback);
}

double svg_number(std::string_view text, double fallback) {
  text = trim_c_space(text);
  NumberRead const number = read_number(text);
  if (number.length == 0) return fallback;
  // The length is checked first because the number may end the text. "50%" gives 0.5, while "50 %"
  // gives 50, since the sign must touch the number.
  bool const percent = number.length < text.size() && text[number.length] == '%';
  return percent ? number.value / 100 : number.value;
}

namespace {

// The attribute a name stands for; Count for every other name. HTML elements store their
// names in lower case and the parser gives SVG elements these names in lower case too, so an
// exact comparison finds what get_attribute finds.
SvgAttr svg_attr_of(std::string_view n) {
  using A = SvgAttr;
  // The switch reads n[0], which an empty name does not have.
  if (n.empty()) return A::Count;
  switch (n[0]) {
    case 'd': return n == "d" ? A::D : A::Count;
    case 'c': return n == "cx" ? A::Cx : n == "cy" ? A::Cy : A::Count;
    case 'r': return n == "r" ? A::R : n == "rx" ? A::Rx : n == "ry" ? A::Ry : A::Count;
    case 'x': return n == "x" ? A::X : n == "x1" ? A::X1 : n == "x2" ? A::X2 : A::Count;
    case 'y': return n == "y" ? A::Y : n == "y1" ? A::Y1 : n == "y2" ? A::Y2 : A::Count;
    case 'w': return n == "width" ? A::Width : A::Count;
    case 'h': return n == "height" ? A::Height : A::Count;
    case 'p': return n == "points" ? A::Points : A::Count;
    case 'f': return n == "fill" ? A::Fill : n == "fill-opacity" ? A::FillOpacity : A::Count;
    case 'o': return n == "opacity" ? A::Opacity : A::Count;
    case 't': return n == "transform" ? A::Transform : A::Count;
    case 's':
      if (n == "stroke") return A::Stroke;
      if (n == "stroke-opacity") return A::StrokeOpacity;
      if (n == "stroke-width") return A::StrokeWidth;
      if (n == "stroke-linecap") return A::StrokeLinecap;
      if (n == "stroke-linejoin") return A::StrokeLinejoin;
      return A::Count;
    default: return A::Count;
  }
}

}  // namespace

void gather_svg_attributes(dom::Element const& element, SvgAttributes& out) {
  // Drops the views of an element gathered earlier into the same object.
  out = {};
  bool seen[size_t(SvgAttr::Count)] = {};
  for (dom::Attribute const& a : element.attributes()) {
    SvgAttr const which = svg_attr_of(a.name());
    // An empty first value also marks its name as seen; testing the stored value for emptiness
    // instead would let a later duplicate replace it.
    if (which == SvgAttr::Count || seen[size_t(which)]) continue;  // the first of a name counts
    seen[size_t(which)] = true;
    out.values[size_t(which)] = a.value();
  }
}

}  // namespace quorvex::detail
