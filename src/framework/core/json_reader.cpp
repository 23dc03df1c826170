/*
 * Recursive-descent parsing over one pair of pointers: the first byte of a value picks the routine
 * that reads it, and arrays and objects call back into parse_value for what they hold. Every
 * routine shares the Parser's cursor and depth, moving the cursor past what it accepted. A false
 * from any of them goes straight up through the callers with nothing rewound, so a failed Parser
 * must not be used again. Leftover text such as the second digit of "01" is caught by whoever
 * looks at the next byte: after_element inside a container, parse_document at the top.
 */
#include "framework/core/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "framework/core/ascii.hpp"

namespace quorvex::detail::json {
namespace {

// Longest number text accepted; a longer one fails the parse even when its grammar is right.
constexpr size_t kMaxNumberText = 63;

// Narrower than is_ascii_ws: JSON does not count form feed as white space.
bool is_whitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which parse_escape ensures. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// from_chars reports overflow and underflow alike; a grammar-checked number text is too large
// exactly when its leading digit sits above the units place after applying the exponent.
bool magnitude_at_least_one(std::string_view text) {
  size_t i = text[0] == '-' ? 1 : 0;
  // The value's leading digit stands at 10^(place - 1): "123" gives 3, "0.001" gives -2.
  long long place = 0;
  if (text[i] != '0') {
    while (i < text.size() && is_ascii_digit(text[i])) ++place, ++i;
  } else {
    ++i;
    if (i < text.size() && text[i] == '.') {
      for (++i; i < text.size() && text[i] == '0'; ++i) --place;
    }
  }
  size_t e = text.find_first_of("eE");
  long long exponent = 0;
  if (e != std::string_view::npos) {
    size_t j = e + 1;
    bool negative = text[j] == '-';
    if (text[j] == '-' || text[j] == '+') ++j;
    // The cap keeps a long exponent from overflowing. It cannot change the answer, since place is
    // bounded by the short number text.
    for (; j < text.size(); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000000LL);
    if (negative) exponent = -exponent;
  }
  // "0.001e400" gives -2 + 400, so it was an overflow; "123e-400" gives 3 - 400, an underflow.
  return place + exponent > 0;
}

}  // namespace

// A linear scan. The pointer refers into this value's own member list, so changing that list can
// invalidate it.
Value const* Value::find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (Member const& m : object)
    if (m.key == key) return &m.value;
  return nullptr;
}

bool parse_document(std::string_view text, int32_t depth_budget, Value& out) {
  detail_impl::Parser p{text.data(), text.data() + text.size(), depth_budget};
  if (!p.parse_value(out)) return false;
  p.skip_whitespace();
  return p.cursor == p.end;
}

namespace detail_impl {

void Parser::skip_whitespace() {
  while (cursor < end && is_whitespace(*cursor)) ++cursor;
}

bool Parser::parse_value(Value& out) {
  // Scalars need a level left too: a budget of 1 admits "5" and "[]" but not "[5]", whose element
  // is reached with depth 0.
  if (depth <= 0) return false;
  skip_whitespace();
  if (cursor >= end) return false;
  switch (*cursor) {
    case '"': out.kind = Value::Kind::String; return parse_string(out.string);
    case '[': return parse_array(out);
    case '{': return parse_object(out);
    case 't': out.kind = Value::Kind::Bool, out.boolean = true; return parse_literal("true");
    case 'f': out.kind = Value::Kind::Bool, out.boolean = false; return parse_literal("false");
    case 'n': out.kind = Value::Kind::Null; return parse_literal("null");
    // Any other byte lands here, including a stray ']' or ','; parse_number rejects what does not
    // start a number.
    default: out.kind = Value::Kind::Number; return parse_number(out.number);
  }
}

bool Parser::parse_literal(std::string_view word) {
  if (size_t(end - cursor) < word.size() || std::memcmp(cursor, word.data(), word.size()) != 0) return false;
  cursor += word.size();
  return true;
}

bool Parser::parse_number(double& out) {
  char const* start = cursor;
  auto digits = [&] {
    char const* from = cursor;
    while (cursor < end && is_ascii_digit(*cursor)) ++cursor;
    return cursor > from;
  };
  if (cursor < end && *cursor == '-') ++cursor;
  if (cursor >= end) return false;
  // A leading zero stands alone, so the digits after it are not consumed.
  if (*cursor == '0') {
    ++cursor;
  } else if (!digits()) {
    return false;
  }
  if (cursor < end && *cursor == '.') {
    ++cursor;
    if (!digits()) return false;
  }
  if (cursor < end && (*cursor == 'e' || *cursor == 'E')) {
    ++cursor;
    if (cursor < end && (*cursor == '+' || *cursor == '-')) ++cursor;
    if (!digits()) return false;
  }
  size_t length = size_t(cursor - start);
  if (length == 0 || length > kMaxNumberText) return false;
  char text[kMaxNumberText + 1];
  std::memcpy(text, start, length);
  text[length] = 0;
  auto result = std::from_chars(text, text + length, out);
  // from_chars leaves out untouched in this case, so it is set here: infinity for overflow, zero
  // for underflow, with the sign kept.
  if (result.ec == std::errc::result_out_of_range) {
    double magnitude = magnitude_at_least_one({text, length}) ? std::numeric_limits<double>::infinity() : 0.0;
    out = text[0] == '-' ? -magnitude : magnitude;
    return true;
  }
  return result.ec == std::errc() && result.ptr == text + length;
}

bool Parser::enter(char close) {
  ++cursor;
  --depth;
  skip_whitespace();
  if (cursor < end && *cursor == close) {
    // An empty container gives its level back here because after_element is never reached for it.
    ++cursor, ++depth;
    return true;
  }
  return false;
}

int Parser::after_element(char close) {
  skip_whitespace();
  if (cursor >= end) return -1;
  char c = *cursor++;
  if (c == close) {
    ++depth;
    return 1;
  }
  return c == ',' ? 0 : -1;
}

bool Parser::parse_array(Value& out) {
  out.kind = Value::Kind::Array;
  if (enter(']')) return true;
  for (;;) {
    // After a comma a value must follow, so "[1,]" fails here on the ']'.
    if (!parse_value(out.array.emplace_back())) return false;
    if (int next = after_element(']'); next != 0) return next > 0;
  }
}

bool Parser::parse_object(Value& out) {
  out.kind = Value::Kind::Object;
  if (enter('}')) return true;
  for (;;) {
    skip_whitespace();
    // The reference stays valid while the value is parsed, as this list grows only on the next
    // round.
    Member& member = out.object.emplace_back();
    if (!parse_string(member.key)) return false;
    skip_whitespace();
    if (cursor >= end || *cursor != ':') return false;
    ++cursor;
    if (!parse_value(member.value)) return false;
    if (int next = after_element('}'); next != 0) return next > 0;
  }
}

bool Parser::parse_string(std::string& out) {
  if (cursor >= end || *cursor != '"') return false;
  ++cursor;
  out.clear();
  while (cursor < end) {
    char c = *cursor;
    if (c == '"') {
      ++cursor;
      return true;
    }
    if (c == '\\') {
      ++cursor;
      if (!parse_escape(out)) return false;
      continue;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    out.push_back(c);
    ++cursor;
  }
  return false;
}

// The cursor stands after the backslash.
bool Parser::parse_escape(std::string& out) {
  if (cursor >= end) return false;
  char c = *cursor++;
  switch (c) {
    case '"':
    case '\\':
    case '/': out.push_back(c); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return false;
  }
  uint32_t cp = 0;
  if (!parse_hex4(cp)) return false;
  // A low surrogate is valid only as the second half of a pair.
  if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    uint32_t low = 0;
    if (end - cursor < 2 || cursor[0] != '\\' || cursor[1] != 'u') return false;
    cursor += 2;
    if (!parse_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    cp = (cp - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
  }
  append_utf8(out, cp);
  return true;
}

bool Parser::parse_hex4(uint32_t& out) {
  if (end - cursor < 4) return false;
  out = 0;
  for (int i = 0; i < 4; ++i) {
    int v = hex_value(cursor[i]);
    if (v < 0) return false;
    out = out * 16 + uint32_t(v);
  }
  // Moves only once all four digits have proved valid.
  cursor += 4;
  return true;
}

}  // namespace detail_impl
}  // namespace quorvex::detail::json
