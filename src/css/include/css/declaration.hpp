// Declarations: one property and value of a rule or an inline style, as the cascade stores it.
//
// A declaration's text and value record live in the storage of whatever parsed it (a
// Stylesheet, or a Declarations list); a Declaration is a small record of views into that
// storage, valid while its owner lives.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "css/property_id.hpp"
#include "css/syntax.hpp"

namespace quorvex::css {

// The typed value of a declaration (css/values.hpp).
struct ParsedValue;

struct Declaration {
  // The table's id; PropertyId::Custom for custom properties ("--x") and for every name the
  // table does not know (kept as written in `name`).
  PropertyId id = PropertyId::Undefined;
  bool important = false;
  std::string_view name;  // as written, escapes decoded
  // The value text as written, `!important` and trailing white space excluded. Custom
  // properties keep their leading white space; other declarations have it trimmed.
  std::string_view raw;
  // The value record when the value parses; null means the declaration is unparsed (every
  // var()/calc() value among them) and only `raw` describes it.
  ParsedValue const* parsed = nullptr;

  bool is_custom() const { return id == PropertyId::Custom; }
  bool is_parsed() const { return parsed != nullptr; }
};

// A declaration list that owns its storage, such as a parsed inline `style` attribute.
class Declarations {
 public:
  Declarations() = default;
  Declarations(TextStorage storage, std::span<Declaration const> items) : storage_(std::move(storage)), items_(items) {}

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  Declaration const& operator[](size_t i) const { return items_[i]; }
  Declaration const* data() const { return items_.data(); }
  Declaration const* begin() const { return items_.data(); }
  Declaration const* end() const { return items_.data() + items_.size(); }
  std::span<Declaration const> items() const { return items_; }

 private:
  TextStorage storage_;
  std::span<Declaration const> items_;
};

// Parses a declaration list such as an inline `style` attribute. At-rules and invalid
// declarations are dropped; an empty list when memory runs out.
Declarations parse_declaration_list(std::string_view text);

// The value as text: the parsed value's serialisation, or the raw text of an unparsed one.
std::string serialize_declaration_value(Declaration const& d);

}  // namespace quorvex::css
