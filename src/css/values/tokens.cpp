// From component values (or text) to the flat value tokens the property parsers read.
#include "base/guard.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {
// Flattens nested component values into a token list and runs the two text entry points on it.
// value_tokens walks a sibling run in order, passes function names and plain tokens through
// value_token, and adds the CloseParen that the nested form only implies. The text and unit fields
// are views into the source tokens, so both entry points keep the component value list in scope
// until parsing is over.
ValueToken value_token(Token const& t) {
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

void value_tokens(ComponentValues const& values, uint32_t first, uint32_t last, std::vector<ValueToken>& out) {
  out.clear();
  // Subtree ends of the functions being walked; a small fixed stack covers ordinary values and
  // a vector takes over for deep nesting.
  uint32_t local_ends[16];
  std::vector<uint32_t> more_ends;
  size_t open = 0;
  auto push_end = [&](uint32_t end) {
    // The first 16 open functions are kept in local_ends and the 17th onward in more_ends; top_end
    // and pop_end test the same boundary, so the three must change together.
    if (open < 16)
      local_ends[open] = end;
    else
      more_ends.push_back(end);
    ++open;
  };
  auto top_end = [&] { return open <= 16 ? local_ends[open - 1] : more_ends.back(); };
  auto pop_end = [&] {
    if (open > 16) more_ends.pop_back();
    --open;
  };
  for (uint32_t i = first; i < last;) {
    // Several functions can end at one index: in "f(g(1)) x" both f and g end right after the 1,
    // so two CloseParen tokens go out before the next item is looked at.
    while (open > 0 && top_end() <= i) {
      out.push_back(ValueToken{ValueToken::CloseParen});
      pop_end();
    }
    ComponentValue const& cv = values[i];
    if (cv.is_function()) {
      out.push_back(value_token(cv.token));
      // A next that does not lie beyond i is taken to mean that the function runs to the end of
      // the range.
      push_end(cv.next > i ? cv.next : last);
      ++i;
    } else if (cv.is_block()) {
      out.push_back(ValueToken{ValueToken::Other});
      // Jumps over the contents of the block, which are never emitted. The fallback to last keeps
      // i moving forward, so the loop ends.
      i = cv.next > i ? cv.next : last;
    } else {
      if (cv.token.type != TokenType::Whitespace) out.push_back(value_token(cv.token));
      ++i;
    }
  }
  // Functions cut off by the end of the value close there, as CSS Syntax has it.
  while (open > 0) {
    out.push_back(ValueToken{ValueToken::CloseParen});
    pop_end();
  }
}

bool parse_property_value(PropertyId id, std::string_view text, PropertyValue& out) {
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    ComponentValueList values = parse_component_values(text);
    std::vector<ValueToken> tokens;
    value_tokens(values.values, 0, static_cast<uint32_t>(values.size()), tokens);
    return parse_property_value(id, std::span<ValueToken const>(tokens), out);
  });
}

std::optional<ColorValue> parse_color(std::string_view text) {
  return detail::or_on_failure<std::optional<ColorValue>>(
      std::optional<ColorValue>(), [&]() -> std::optional<ColorValue> {
        ComponentValueList values = parse_component_values(text);
        std::vector<ValueToken> tokens;
        value_tokens(values.values, 0, static_cast<uint32_t>(values.size()), tokens);
        TokenCursor c(tokens);
        ColorValue col;
        // NotColor and Error both become nullopt, and so does a colour with tokens after it: "red
        // blue" is refused because of the second word.
        if (read_color(c, col) != ColorRead::Color || !c.at_end()) return std::nullopt;
        return col;
      });
}

}  // namespace quorvex::css
