// The CSS byte classes and the parenthesis scan shared by every hand-written CSS reader of the
// style engine. One definition each, so that every reader agrees on what white space, a word
// boundary and a top-level byte are; the ASCII rules under them are the framework's
// (framework/core/ascii.hpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/core/ascii.hpp"

namespace quorvex::detail {

// CSS white space is the ASCII white space of core/ascii.hpp; the style engine's readers name it
// as CSS does.
constexpr bool is_css_ws(char c) { return is_ascii_ws(c); }
constexpr std::string_view trim_css_ws(std::string_view text) { return trim_ascii_ws(text); }
// A byte that continues a CSS word: a function name is not found right after one of these.
constexpr bool is_word_byte(char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '_'; }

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
