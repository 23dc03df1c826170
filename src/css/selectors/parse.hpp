// Selector parsing into an arena, for the stylesheet builder and the public parse call.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstdint>

#include "base/arena.hpp"
#include "css/selector.hpp"

namespace quorvex::css::detail {

// Parses the selector list in the sibling run [first, last) of `v`; every part of the result
// is allocated in `arena`. False when the list is invalid (see css/selector.hpp). Throws
// std::bad_alloc when memory runs out.
bool parse_selector_list(ComponentValues const& v, uint32_t first, uint32_t last, Arena& arena, SelectorList& out);

}  // namespace quorvex::css::detail
