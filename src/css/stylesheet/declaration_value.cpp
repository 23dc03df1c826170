// The value layer behind declarations: every property with a parser gets its value record;
// a value that does not parse leaves the declaration unparsed with its id and raw text.
#include "css/declaration.hpp"

#include "quorvex/memory.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {

bool parse_declaration_value(Declaration& d) {
  d.parsed.reset();
  if (!has_value_parser(d.id)) return false;
  std::vector<ValueToken> tokens = value_tokens(d.value);
  PropertyValue value;
  if (!parse_property_value(d.id, std::span<ValueToken const>(tokens), value)) return false;
  d.parsed = std::allocate_shared<ParsedValue>(mem::StdAllocator<ParsedValue>(), ParsedValue{std::move(value)});
  return true;
}

std::string serialize_declaration_value(Declaration const& d) {
  if (!d.parsed) return d.raw;
  return serialize_property_value(d.id, d.parsed->value);
}

}  // namespace quorvex::css
