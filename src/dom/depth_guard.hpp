// A quick pre-scan of HTML markup that limits element nesting (see ParseOptions::max_depth).
#pragma once

#include <cstdint>
#include <string_view>

#include "dom/dom.hpp"

namespace quorvex::dom::detail {

// Returns `html` itself when no element nests deeper than `max_depth`; otherwise fills
// `rewritten` with the markup in which every deeper element is closed right after its start
// tag (and its own end tag dropped), and returns a view of it. Throws std::bad_alloc.
// `foreign` starts the scan inside SVG or MathML content (fragments in such a context).
std::string_view limit_nesting(std::string_view html, uint32_t max_depth, bool foreign, String& rewritten);

}  // namespace quorvex::dom::detail
