// How inline SVG reads element names and attributes from the DOM.
//
// Attribute values are views into the DOM's storage, valid while the attribute is unchanged
// (painting changes nothing, so they stay valid for the whole paint of an svg element).
#pragma once

#include <string>
#include <string_view>

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

// The element's name lower-cased into `out` (the parser keeps SVG's camel case, such as
// "linearGradient"); `out` is reused so that walking a drawing allocates nothing per element.
void svg_lower_name(dom::Element const& element, std::string& out);

// The attribute's value; empty when absent or empty.
std::string_view svg_attr(dom::Element const& element, std::string_view name);

// The attribute read as a number (leading white space allowed), divided by 100 when a "%"
// follows it directly; `fallback` when absent, empty or not starting with a number.
double svg_attr_number(dom::Element const& element, std::string_view name, double fallback);

}  // namespace quorvex::detail
