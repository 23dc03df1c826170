#include "framework/layout/svg/svg_dom.hpp"

#include "dom/dom.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

void svg_lower_name(dom::Element const& element, std::string& out) {
  std::string_view const name = element.qualified_name();
  out.resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) out[i] = ascii_lower(name[i]);
}

std::string_view svg_attr(dom::Element const& element, std::string_view name) {
  std::string_view const value = element.get_attribute(name);
  return value.empty() ? std::string_view{} : value;
}

double svg_attr_number(dom::Element const& element, std::string_view name, double fallback) {
  std::string_view const text = trim_isspace(svg_attr(element, name));
  NumberRead const number = read_number(text);
  if (number.length == 0) return fallback;
  bool const percent = number.length < text.size() && text[number.length] == '%';
  return percent ? number.value / 100 : number.value;
}

}  // namespace quorvex::detail
