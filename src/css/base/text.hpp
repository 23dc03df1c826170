// The CSS library's one set of text helpers: ASCII case folding and comparison, the white-space
// classes of CSS and HTML, token lists such as `class`, and UTF-8 checks.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::css::detail {

class Arena;

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool ascii_iequals(std::string_view a, std::string_view b);
void ascii_lower_in_place(std::string& s);
// True when `s` starts with `prefix`, compared as written or ASCII case-insensitively.
bool starts_with(std::string_view s, std::string_view prefix, bool case_insensitive);
bool ends_with(std::string_view s, std::string_view suffix, bool case_insensitive);
bool contains(std::string_view s, std::string_view part, bool case_insensitive);
// Equality without a library call: names and classes are short, and matching compares many.
inline bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
inline bool equals(std::string_view a, std::string_view b, bool case_insensitive) {
  return case_insensitive ? ascii_iequals(a, b) : same_text(a, b);
}

// The value of a hexadecimal digit, -1 for other characters.
constexpr int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// CSS white space after input normalisation: space, tab, line feed.
constexpr bool is_css_space(int c) { return c == ' ' || c == '\t' || c == '\n'; }
// HTML's ASCII white space, which separates the tokens of `class` and similar attributes.
constexpr bool is_html_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim_css_space(std::string_view s);
std::string_view trim_html_space(std::string_view s);

// Calls `fn(token)` for each non-empty token of an HTML white-space separated list.
template <class Fn>
void for_each_html_token(std::string_view list, Fn fn) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_html_space(list[i])) ++i;
    size_t const start = i;
    while (i < list.size() && !is_html_space(list[i])) ++i;
    if (i > start) fn(list.substr(start, i - start));
  }
}
inline bool has_html_token(std::string_view list, std::string_view token, bool case_insensitive) {
  if (token.empty()) return false;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_html_space(list[i])) ++i;
    size_t const start = i;
    while (i < list.size() && !is_html_space(list[i])) ++i;
    if (i - start == token.size() && equals(list.substr(start, i - start), token, case_insensitive)) return true;
  }
  return false;
}

// A 32-bit hash of `s` for hash tables, never 0. With `fold_case`, ASCII letters hash the same in
// either case (and so may a few other bytes: equal hashes are always checked by comparison).
uint32_t text_hash(std::string_view s, bool fold_case, uint32_t seed = 0);

// Length of the well-formed UTF-8 sequence at s[i] (1 for ASCII), 0 when malformed
// (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8_sequence(std::string_view s, size_t i);
// The code point of a sequence whose length utf8_sequence() gave.
char32_t decode_utf8(std::string_view s, size_t i, size_t n);
// Replaces line-break variants with LF, NUL and malformed UTF-8 with U+FFFD, into `arena`.
std::string_view normalize_css_input(Arena& arena, std::string_view input);

}  // namespace quorvex::css::detail
