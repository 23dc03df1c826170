// The text of DOM subtrees as blocks show it: white-space processing and the chosen option of a
// select.
#pragma once

#include <string>
#include <vector>

#include "dom/dom.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

// The node's text content (all descendant text for an element) after white-space processing:
// pre, pre-wrap and pre-line turn CR LF and lone CR into LF and tabs into spaces; normal and
// nowrap drop leading white space, collapse each run to one space and drop a trailing space.
std::string node_text(dom::Node const* node, ComputedStyle::WhiteSpace ws);
// A text area's value as its markup gives it: the raw text content, each CR LF and lone CR a
// line feed, every other character kept (runs of spaces, tabs), whatever its white-space style.
std::string textarea_raw_value(dom::Element const* textarea);
// The text of the last option with "selected", else of the first option; options directly under
// the select and inside its optgroups count, in tree order. Empty without options.
std::string select_display_text(dom::Element const* select);
// The texts of all its options, in the same order, as select_display_text gives each: what the
// select's width is measured from.
std::vector<std::string> select_option_texts(dom::Element const* select);

}  // namespace quorvex::detail
