// The View's compiled-in stylesheets, embedded in every exported page in this order: the base
// sheet (page structure and widget layout), the demo sheet, the icon and test-shell sheet and the
// test-page sheet. Static text; any thread.
#pragma once

#include <array>
#include <string_view>

namespace quorvex::detail {

std::array<std::string_view, 4> const& view_sheets();
// The four sheets' total length in bytes.
size_t view_sheets_size();

}  // namespace quorvex::detail
