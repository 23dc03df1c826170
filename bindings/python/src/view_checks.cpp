// The misuse checks the bindings add to the native View: names that would change the markup of
// an export, and operations that would pull open elements out from under a running builder.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "framework/app/view/html_names.hpp"
#include "framework/app/view/view_state.hpp"
#include "view_binding.hpp"

namespace quorvex::python {

void note_diagnostic(View& view, std::string message) {
  detail::ViewAccess::state(view).diagnostics.push_back(std::move(message));
}

bool valid_attribute_name(std::string_view name) { return detail::valid_html_name(name, false); }

bool valid_tag_name(std::string_view name) {
  auto const letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; });
}

bool node_is_open(View const& view, WidgetNode const& node) {
  auto const& open = view.open_nodes();
  return std::find(open.begin(), open.end(), &node) != open.end();
}

bool scope_open(View const& view) { return view.open_nodes().size() > 1; }

}  // namespace quorvex::python
