// A canonical text for a parsed selector: equal texts mean selectors that match the same
// elements with the same specificity, so the rule index matches each distinct selector once
// however many rules repeat it.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <string>

#include "css/selector.hpp"

namespace quorvex::css::detail {

// Appends the selector's canonical text to `out`. Nested argument lists recurse, as deep as
// parsing allowed (kMaxSelectorNesting).
void append_canonical(ComplexSelector const& selector, std::string& out);

}  // namespace quorvex::css::detail
