// The View's heading, paragraph and text builders as the widget library defines them, made
// through the View's node operations while the library's own builders are not part of it yet:
// a closed node of the builder's kind and tag with its text, and a reference under the innermost
// panel. Plain native code, so benchmarks can run the very calls the bindings make.
#pragma once

#include <source_location>
#include <string_view>

#include "quorvex/view.hpp"

namespace quorvex::python {

// "h1" to "h6": levels below 1 give 1, above 6 give 6.
WidgetRef heading(View& v, int level, std::string_view text, std::string_view classes, std::string_view key,
                  std::source_location location);
// A "p" element.
WidgetRef paragraph(View& v, std::string_view text, std::string_view classes, std::string_view key,
                    std::source_location location);
// A bare text node.
WidgetRef text_node(View& v, std::string_view text, std::string_view key, std::source_location location);

}  // namespace quorvex::python
