// Byte classes, ASCII case rules and the parenthesis scan shared by every hand-written CSS reader
// of the style engine. One definition each, so that every reader agrees on what white space, a
// word boundary and a top-level byte are.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvex::detail {

// CSS white space: space, tab, line feed, form feed, carriage return (not vertical tab).
constexpr bool is_css_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// The C library's isspace set in the "C" locale: CSS white space plus vertical tab.
constexpr bool is_c_space(char c) { return is_css_ws(c) || c == '\v'; }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// A byte that continues a CSS word: a function name is not found right after one of these.
constexpr bool is_word_byte(char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '_'; }

constexpr bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}
constexpr bool istarts_with_ascii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals_ascii(text.substr(0, prefix.size()), prefix);
}
constexpr bool iends_with_ascii(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && iequals_ascii(text.substr(text.size() - suffix.size()), suffix);
}

// Text without leading and trailing CSS white space.
constexpr std::string_view trim_css_ws(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_css_ws(text[b])) ++b;
  while (e > b && is_css_ws(text[e - 1])) --e;
  return text.substr(b, e - b);
}
// Text without leading and trailing bytes of the C library's isspace set.
constexpr std::string_view trim_isspace(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_c_space(text[b])) ++b;
  while (e > b && is_c_space(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Scans `text` from `from` and returns the first position whose byte satisfies
// `stop(byte, depth)`, where depth counts the parentheses open at that byte (after it, for "("
// and ")"); a ")" at depth 0 is an ordinary byte. With `skip_quotes`, a double or single quote
// runs to the next byte equal to it and nothing inside counts; a quote never closed ends the scan.
// Returns npos when nothing stops it.
template <class Stop>
size_t scan_parenthesized(std::string_view text, size_t from, bool skip_quotes, Stop stop) {
  size_t depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (skip_quotes && (c == '"' || c == '\'')) {
      i = text.find(c, i + 1);
      if (i == std::string_view::npos) return i;
      continue;
    }
    if (c == '(')
      ++depth;
    else if (c == ')' && depth > 0)
      --depth;
    if (stop(c, depth)) return i;
  }
  return std::string_view::npos;
}

// The first `target` outside parentheses and quotes, or npos.
inline size_t find_top_level(std::string_view text, char target) {
  return scan_parenthesized(text, 0, true, [target](char c, size_t depth) { return c == target && depth == 0; });
}

}  // namespace quorvex::detail
