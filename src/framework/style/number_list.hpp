// The number-list reader shared by inline SVG (view boxes, point lists, transform arguments)
// and the style engine's rgb() / rgba() reader of generated content.
#pragma once

#include <string_view>
#include <vector>

namespace quorvex::detail {

// Appends the numbers of a text, separated by CSS white space, "," and "/" (empty entries are
// ignored), to `list`. A "%" after a number (white space allowed between) is skipped and the
// number kept as written. Returns false at the first token that does not begin with a number
// (the numbers read before it stay in the list); otherwise whether the list is not empty.
bool parse_number_list(std::string_view text, std::vector<double>& list);

}  // namespace quorvex::detail
