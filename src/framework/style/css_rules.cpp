// The rule splitter of the raw stylesheet scanners. Strings, comments and escaped bytes are
// skipped as the CSS tokenizer would, so a brace inside "a{b" or /* } */ never closes a block.
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

bool starts_comment(std::string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == '/' && text[i + 1] == '*';
}

// Past the CSS string whose quote is at `i`: after its closing quote, or at the line break or
// end that ends an unclosed string. A backslash escapes the byte after it.
size_t skip_string(std::string_view text, size_t i) {
  char quote = text[i];
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\')
      ++i;
    else if (c == quote)
      return i + 1;
    else if (c == '\n')
      return i;
  }
  return text.size();
}

// Past the comment that opens at `i`; npos when it is never closed.
size_t skip_comment(std::string_view text, size_t i) {
  size_t close = text.find("*/", i + 2);
  return close == npos ? npos : close + 2;
}

// The first byte of `targets` at or after `i` outside strings, comments and escapes; npos when
// there is none or an unclosed comment ends the text first.
size_t find_structural(std::string_view text, size_t i, std::string_view targets) {
  while (i < text.size()) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      i = skip_string(text, i);
    } else if (starts_comment(text, i)) {
      i = skip_comment(text, i);
      if (i == npos) return npos;
    } else if (c == '\\') {
      i += 2;
    } else if (targets.find(c) != npos) {
      return i;
    } else {
      ++i;
    }
  }
  return npos;
}

// The "}" that closes the block whose "{" is at `open`, counting nested blocks; npos when none.
size_t find_block_end(std::string_view text, size_t open) {
  size_t depth = 1;
  for (size_t i = find_structural(text, open + 1, "{}"); i != npos; i = find_structural(text, i + 1, "{}")) {
    if (text[i] == '{')
      ++depth;
    else if (--depth == 0)
      return i;
  }
  return npos;
}

// Past white space and comments from `i`; npos when an unclosed comment ends the text.
size_t skip_ws_and_comments(std::string_view text, size_t i) {
  for (;;) {
    while (i < text.size() && is_css_ws(text[i])) ++i;
    if (!starts_comment(text, i)) return i;
    i = skip_comment(text, i);
    if (i == npos) return npos;
  }
}

// Past an at-rule starting at `i`: after its ";" or after the block it opens; npos when it ends
// neither way.
size_t skip_at_rule(std::string_view text, size_t i) {
  size_t stop = find_structural(text, i, ";{");
  if (stop == npos) return npos;
  if (text[stop] == ';') return stop + 1;
  size_t end = find_block_end(text, stop);
  return end == npos ? npos : end + 1;
}

}  // namespace

std::vector<CssRuleText> split_css_rules(std::string_view css) {
  std::vector<CssRuleText> rules;
  size_t i = 0;
  for (;;) {
    i = skip_ws_and_comments(css, i);
    if (i == npos || i >= css.size()) break;
    if (css[i] == '@') {
      i = skip_at_rule(css, i);
      if (i == npos) break;
      continue;
    }
    size_t open = find_structural(css, i, "{");
    if (open == npos) break;
    size_t close = find_block_end(css, open);
    if (close == npos) break;
    rules.push_back({css.substr(i, open - i), css.substr(open + 1, close - open - 1)});
    i = close + 1;
  }
  return rules;
}

}  // namespace quorvex::detail
