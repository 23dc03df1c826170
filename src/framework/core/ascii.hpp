// The framework's one set of ASCII text rules: byte classes, case folding, case-insensitive
// comparison and trimming. Markup, style sheets, attribute values, font names and the developer
// tools all compare names this way, so every area uses these rather than a copy of its own
// (the engine libraries under src/dom and src/css keep theirs: they do not see the framework).
// Nothing here depends on the C locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvex::detail {

// ---- byte classes ----

// The white space of HTML and CSS: space, tab, line feed, form feed, carriage return (not
// vertical tab).
constexpr bool is_ascii_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// The C library's isspace set in the "C" locale: the white space above plus vertical tab.
constexpr bool is_c_space(char c) { return is_ascii_ws(c) || c == '\v'; }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ---- case ----

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// A lower-cased copy (ASCII letters only; other bytes as they are).
inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}
inline void ascii_lower_in_place(std::string& text) {
  for (char& c : text) c = ascii_lower(c);
}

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

// ---- trimming ----

// Text without leading and trailing bytes for which `is_space` holds.
template <class IsSpace>
constexpr std::string_view trim_ascii(std::string_view text, IsSpace is_space) {
  size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  return text.substr(b, e - b);
}
// Without HTML and CSS white space.
constexpr std::string_view trim_ascii_ws(std::string_view text) { return trim_ascii(text, is_ascii_ws); }
// Without the C library's isspace set.
constexpr std::string_view trim_c_space(std::string_view text) { return trim_ascii(text, is_c_space); }

// ---- class tokens (separators: tab, line feed and space only) ----
// Calls fn(token) for each token in order; stops and returns true when fn returns true.
template <class Fn>
bool for_each_class_token(std::string_view class_string, Fn fn) {
  auto separator = [](char c) { return c == '\t' || c == '\n' || c == ' '; };
  size_t i = 0;
  while (i < class_string.size()) {
    while (i < class_string.size() && separator(class_string[i])) ++i;
    size_t start = i;
    while (i < class_string.size() && !separator(class_string[i])) ++i;
    if (i > start && fn(class_string.substr(start, i - start))) return true;
  }
  return false;
}

inline bool class_tokens_contain(std::string_view class_string, std::string_view token) {
  if (token.empty() || class_string.empty()) return false;
  return for_each_class_token(class_string, [token](std::string_view t) { return t == token; });
}

}  // namespace quorvex::detail
