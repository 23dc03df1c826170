// Placeholder value layer: every declaration stays unparsed and serialises as written.
#include "css/declaration_value.hpp"

namespace quorvex::css {

bool parse_declaration_value(Declaration&) { return false; }

std::string serialize_declaration_value(const Declaration& d) { return d.raw; }

}  // namespace quorvex::css
