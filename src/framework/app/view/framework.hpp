// The View's own helpers around the framework personalities (view_framework.hpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvex/view.hpp"
#include "quorvex/view_framework.hpp"

namespace quorvex::detail {

// The stylesheet link of a page: the personality's file for the pinned version, or for its own
// version when none is pinned; empty for a personality without a stylesheet.
std::string framework_bundle_href(ViewFramework const& framework, std::string_view pinned_version);

// Sets `name` to `value` in place, or appends it.
void upsert_attr(std::vector<WidgetAttribute>& attrs, std::string_view name, std::string_view value);

}  // namespace quorvex::detail
