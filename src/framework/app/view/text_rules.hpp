// The text rules of widget attributes: merging inline styles and the normal form of selector
// names.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::detail {

// Declarations of `later` replace those of `earlier` with the same property (the text before
// the first ':', trailing spaces dropped; case-sensitive) in place; new ones are appended.
// Pieces are split at ';', trimmed of spaces and tabs, empty ones skipped, and joined by ';'.
std::string merge_style(std::string_view earlier, std::string_view later);

// One "data-qvx-", "data-plx-" or "data-bs-" prefix dropped, ASCII letters lower-cased, runs of
// space, '-' and '_' written as one inner '-'; any other character gives an empty result.
std::string selector_normal_form(std::string_view name);

// A selector name is valid when its normal form, and the normal form of that, are not empty.
bool selector_name_valid(std::string_view name);

}  // namespace quorvex::detail
