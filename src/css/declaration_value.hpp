// The seam between the syntax layer and the typed value parsers.
#pragma once

#include <string>

#include "css/declaration.hpp"

namespace quorvex::css {

// Parses `d.value` for `d.id` and stores the result in `d.parsed`. Returns false, leaving the
// declaration unparsed, when the property has no parser or the value does not parse.
bool parse_declaration_value(Declaration& d);

// The value as text: the parsed value's serialisation, or the raw text of an unparsed one.
std::string serialize_declaration_value(Declaration const& d);

}  // namespace quorvex::css
