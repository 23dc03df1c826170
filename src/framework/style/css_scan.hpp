// Structural scanning of raw stylesheet text, shared by the rule splitter and the raw at-rule
// scanners (font faces, keyframes, media blocks, rule fills, generated content).
//
// Strings, comments and escaped bytes are skipped as the CSS tokenizer would, so a brace, a
// comma or an at-keyword inside "a{b" or /* } */ never counts. A string runs to its closing quote
// (a backslash escapes the byte after it) or ends unclosed at a line break or the end of the
// text; a comment never closed runs to the end. Nothing here recurses on the nesting of its
// input, keeps state or throws (except on allocation).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/ascii.hpp"  // ascii_lower of a whole text, for the callers

namespace quorvex::detail {

// Past the CSS string whose quote is at `i`.
size_t skip_css_string(std::string_view text, size_t i);
// Past the comment that opens at `i` ("/*"); npos when it is never closed.
size_t skip_css_comment(std::string_view text, size_t i);
// Past white space and comments from `i`; npos when an unclosed comment ends the text.
size_t skip_css_ws_and_comments(std::string_view text, size_t i);

// The first byte of `targets` at or after `i` outside strings, comments and escapes; npos when
// there is none or an unclosed comment ends the text first.
size_t find_css_structural(std::string_view text, size_t i, std::string_view targets);
// The "}" that closes the block whose "{" is at `open`, counting nested blocks; npos when none.
size_t find_css_block_end(std::string_view text, size_t open);

// The text with every comment (outside strings) replaced by one space; the text itself when it
// holds none. An unclosed comment is dropped to the end.
std::string strip_css_comments(std::string_view text);
// The same as a view: `text` itself when it holds no comment, else the stripped copy kept in
// `buffer`.
std::string_view without_css_comments(std::string_view text, std::string& buffer);

// Splits at every `separator` outside strings, comments and parentheses; each part trimmed of
// CSS white space; empty parts are kept (callers skip them).
std::vector<std::string_view> split_css_top_level(std::string_view text, char separator);

// One top-level rule of a stylesheet text, as offsets into that text.
struct CssRuleSpan {
  size_t begin = 0;  // the rule's first byte ("@" for an at-rule)
  size_t stop = 0;   // its "{" (or the ";" that ends an at-rule without a block)
  size_t close = 0;  // the "}" that closes its block; npos without a block
  bool at_rule = false;
};

// Calls `fn(span)` for every top-level rule in source order, skipping the contents of every
// block. A rule whose block never closes, or a style rule without a block, ends the walk and is
// not reported.
template <class Fn>
void for_each_css_rule(std::string_view css, Fn fn) {
  constexpr size_t npos = std::string_view::npos;
  for (size_t i = skip_css_ws_and_comments(css, 0); i != npos && i < css.size(); i = skip_css_ws_and_comments(css, i)) {
    CssRuleSpan span{i, npos, npos, css[i] == '@'};
    span.stop = find_css_structural(css, i, span.at_rule ? ";{" : "{");
    if (span.stop == npos) return;
    if (css[span.stop] == '{') {
      span.close = find_css_block_end(css, span.stop);
      if (span.close == npos) return;
    }
    fn(span);
    i = (span.close == npos ? span.stop : span.close) + 1;
  }
}

// One top-level at-rule of a stylesheet text, as views into that text.
struct CssAtRuleText {
  std::string_view name;     // after "@", as written
  std::string_view prelude;  // between the name and the "{" or ";", trimmed
  std::string_view block;    // between the braces; empty without a block
  bool has_block = false;
};

// The top-level at-rules of a stylesheet text in source order, skipping style rules and the
// contents of every block, so an at-rule nested in another block is not listed. An at-rule or
// style rule whose block never closes ends the scan: the unclosed rule is dropped.
std::vector<CssAtRuleText> split_css_at_rules(std::string_view css);

// The text without one pair of surrounding quotes: a text of two or more bytes that starts and
// ends with the same quote character (double or single) loses them. Escapes are not decoded.
std::string_view unquote_css_string(std::string_view text);

}  // namespace quorvex::detail
