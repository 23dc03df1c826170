// From component values (or text) to the flat value tokens the property parsers read.
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

ValueToken convert(Token const& t) {
  ValueToken v;
  v.is_float = !t.integer;
  v.number = t.number;
  v.delim = t.delim;
  switch (t.type) {
    case TokenType::Ident:
      v.kind = ValueToken::Ident;
      v.text = t.value;
      break;
    case TokenType::Function:
      v.kind = ValueToken::Function;
      v.text = t.value;
      break;
    case TokenType::String:
      v.kind = ValueToken::String;
      v.text = t.value;
      break;
    case TokenType::Url:
      v.kind = ValueToken::Url;
      v.text = t.value;
      break;
    case TokenType::Hash:
      v.kind = ValueToken::Hash;
      v.text = t.value;
      v.hash_is_id = t.id_hash;
      break;
    case TokenType::Delim: v.kind = ValueToken::Delim; break;
    case TokenType::Number: v.kind = ValueToken::Number; break;
    case TokenType::Percentage: v.kind = ValueToken::Percentage; break;
    case TokenType::Dimension:
      v.kind = ValueToken::Dimension;
      v.unit = t.value;
      break;
    case TokenType::Comma: v.kind = ValueToken::Comma; break;
    default: v.kind = ValueToken::Other; break;  // stray closers, colons, bad strings, ...
  }
  return v;
}

}  // namespace

std::vector<ValueToken> value_tokens(ComponentValues const& values) {
  std::vector<ValueToken> out;
  out.reserve(values.size());
  std::vector<uint32_t> open_ends;  // subtree ends of the functions being walked
  uint32_t const n = uint32_t(values.size());
  for (uint32_t i = 0; i < n;) {
    while (!open_ends.empty() && open_ends.back() <= i) {
      out.push_back(ValueToken{ValueToken::CloseParen});
      open_ends.pop_back();
    }
    ComponentValue const& cv = values[i];
    if (cv.is_function()) {
      out.push_back(convert(cv.token));
      open_ends.push_back(cv.next > i ? cv.next : n);
      ++i;
    } else if (cv.is_block()) {
      out.push_back(ValueToken{ValueToken::Other});
      i = cv.next > i ? cv.next : n;
    } else {
      if (cv.token.type != TokenType::Whitespace) out.push_back(convert(cv.token));
      ++i;
    }
  }
  // Functions cut off by the end of the value close there, as CSS Syntax has it.
  for (size_t k = open_ends.size(); k > 0; --k) out.push_back(ValueToken{ValueToken::CloseParen});
  return out;
}

bool parse_property_value(PropertyId id, std::string_view text, PropertyValue& out) {
  ComponentValues values = parse_component_values(text);
  std::vector<ValueToken> tokens = value_tokens(values);
  return parse_property_value(id, std::span<ValueToken const>(tokens), out);
}

std::optional<ColorValue> parse_color(std::string_view text) {
  ComponentValues values = parse_component_values(text);
  std::vector<ValueToken> tokens = value_tokens(values);
  TokenCursor c(tokens);
  ColorValue col;
  if (read_color(c, col) != ColorRead::Color || !c.at_end()) return std::nullopt;
  return col;
}

}  // namespace quorvex::css
