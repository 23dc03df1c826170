// Password values: the attribute values that no path out of a control shows in clear (HTML
// export, remote patch JSON, hover information, the developer tools). Every such path asks this
// one rule of whatever element it holds, so a value cannot slip out by the element it sits on.
#pragma once

#include <string_view>

#include "framework/core/ascii.hpp"
#include "framework/core/framework_names.hpp"
#include "quorvex/widget_node.hpp"

namespace quorvex::detail {

// The "value" (any case) of a password input, or of a View password field's own element
// ("data-qvx-widget" "input", "data-qvx-type" "password"), where an attribute write through the
// field's handle or reference puts it. `attr(name)` answers the element's attribute value, empty
// when it has none.
template <class AttrOf>
bool is_secret_attribute(std::string_view tag, std::string_view name, AttrOf const& attr) {
  if (!iequals_ascii(name, "value")) return false;
  if (iequals_ascii(tag, "input") && iequals_ascii(attr("type"), "password")) return true;
  return attr(names::kQvxAttrWidget) == "input" && iequals_ascii(attr(names::kQvxAttrType), "password");
}

inline bool is_secret_attribute(WidgetNode const& node, std::string_view name) {
  return is_secret_attribute(node.tag, name, [&node](std::string_view n) {
    WidgetAttribute const* const a = node.find_attr(n);
    return a ? std::string_view(a->value) : std::string_view();
  });
}

}  // namespace quorvex::detail
