// One declaration of a rule or an inline style, as the cascade stores it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "css/property_id.hpp"
#include "css/syntax.hpp"

namespace quorvex::css {

// The typed value of a declaration. Defined by the value parsers; the syntax layer only holds it.
struct ParsedValue;

struct Declaration {
  // The table's id; PropertyId::Custom for custom properties ("--x") and for every name the
  // table does not know (kept as written in `name`).
  PropertyId id = PropertyId::Undefined;
  std::string name;  // as written
  bool important = false;
  // The value text as written, `!important` and trailing whitespace excluded. Custom
  // properties keep their leading whitespace; other declarations have it trimmed.
  std::string raw;
  ComponentValues value;  // the value's component values, whitespace preserved
  // Set by parse_declaration_value when the value parses; null means the declaration is
  // unparsed (every var()/calc() value among them) and only `raw` and `value` describe it.
  std::shared_ptr<ParsedValue> parsed;

  bool is_custom() const { return id == PropertyId::Custom; }
  bool is_parsed() const { return parsed != nullptr; }
};

using Declarations = std::vector<Declaration, mem::StdAllocator<Declaration>>;

// Builds a declaration from its syntax (name lookup, raw text, then parse_declaration_value).
Declaration make_declaration(SyntaxDeclaration&& syntax, std::string_view source);

// Parses a declaration list such as an inline `style` attribute. At-rules and invalid
// declarations are dropped.
Declarations parse_declaration_list(std::string_view text);

// Parses `d.value` for `d.id` and stores the result in `d.parsed`. Returns false, leaving the
// declaration unparsed, when the property has no parser or the value does not parse.
bool parse_declaration_value(Declaration& d);

// The value as text: the parsed value's serialisation, or the raw text of an unparsed one.
std::string serialize_declaration_value(Declaration const& d);

}  // namespace quorvex::css
