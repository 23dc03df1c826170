// Structural scanning of raw stylesheet text: strings, comments, blocks, top-level splits and
// top-level at-rules.
#include "framework/style/css_scan.hpp"

#include <algorithm>

#include "framework/style/css_chars.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

bool starts_comment(std::string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == '/' && text[i + 1] == '*';
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// Past the at-keyword name that starts at `i` (just after "@").
size_t skip_at_name(std::string_view text, size_t i) {
  // Bytes from 0x80 up count as name characters, so UTF-8 names stay whole; the cast is needed
  // because char may be signed.
  while (i < text.size()) {
    char c = text[i];
    if (c == '\\') {
      i += 2;
    } else if (is_word_byte(c) || uint8_t(c) >= 0x80) {
      ++i;
    } else {
      break;
    }
  }
  // An escape at the very end moves `i` one past the size, so the result is clamped to stay usable
  // as an offset.
  return i < text.size() ? i : text.size();
}

}  // namespace

size_t skip_css_string(std::string_view text, size_t i) {
  // `i` must index the opening quote; it is read without a bounds check, and whatever byte is
  // there becomes the closing one.
  char quote = text[i];
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    // Stepping over the escaped byte keeps \" from closing the string and lets an escaped line
    // feed continue it.
    if (c == '\\')
      ++i;
    else if (c == quote)
      return i + 1;
    else if (c == '\n')
      return i;
  }
  return text.size();
}

size_t skip_css_comment(std::string_view text, size_t i) {
  size_t close = text.find("*/", i + 2);
  return close == npos ? npos : close + 2;
}

size_t skip_css_ws_and_comments(std::string_view text, size_t i) {
  // White space and comments may alternate, so both are retried until neither matches. Reaching
  // the end normally returns the text's size, which callers can tell from npos.
  for (;;) {
    while (i < text.size() && is_css_ws(text[i])) ++i;
    if (!starts_comment(text, i)) return i;
    i = skip_css_comment(text, i);
    if (i == npos) return npos;
  }
}

// Quotes, comment openings and backslashes are tested before the targets, so a quote or backslash
// in `targets` would never be found.
size_t find_css_structural(std::string_view text, size_t i, std::string_view targets) {
  while (i < text.size()) {
    char c = text[i];
    if (is_quote(c)) {
      i = skip_css_string(text, i);
    } else if (starts_comment(text, i)) {
      i = skip_css_comment(text, i);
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

size_t find_css_block_end(std::string_view text, size_t open) {
  // The brace at `open` is already counted, so in "{a{}b}" the depth goes 1, 2, 1, 0 and the last
  // brace is returned.
  size_t depth = 1;
  for (size_t i = find_css_structural(text, open + 1, "{}"); i != npos; i = find_css_structural(text, i + 1, "{}")) {
    if (text[i] == '{')
      ++depth;
    else if (--depth == 0)
      return i;
  }
  return npos;
}

std::string strip_css_comments(std::string_view text) {
  if (text.find("/*") == npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // Start of the text not yet written out. Strings and escapes only advance `i`, so they are
  // copied unchanged with the run around them.
  size_t copied = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (is_quote(c)) {
      i = skip_css_string(text, i);
    } else if (starts_comment(text, i)) {
      out.append(text.substr(copied, i - copied));
      out += ' ';
      i = skip_css_comment(text, i);
      if (i == npos) return out;
      copied = i;
    } else {
      i += c == '\\' ? 2 : 1;
    }
  }
  out.append(text.substr(copied));
  return out;
}

// The view may point into `buffer`, so the caller must keep `buffer` alive and unchanged while
// using it. Without a comment `buffer` is left untouched.
std::string_view without_css_comments(std::string_view text, std::string& buffer) {
  if (text.find("/*") == npos) return text;
  buffer = strip_css_comments(text);
  return buffer;
}

std::vector<std::string_view> split_css_top_level(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t depth = 0, begin = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (is_quote(c)) {
      i = skip_css_string(text, i);
      continue;
    }
    if (starts_comment(text, i)) {
      i = skip_css_comment(text, i);
      // The unclosed comment stays in the last part, since `begin` has not moved.
      if (i == npos) break;
      continue;
    }
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray ")" is ignored; letting the unsigned depth wrap would stop all later splits.
      if (depth > 0) --depth;
    } else if (c == separator && depth == 0) {
      parts.push_back(trim_css_ws(text.substr(begin, i - begin)));
      begin = i + 1;
    }
    ++i;
  }
  // The remainder is added even when empty, so an empty text gives one empty part and "a," gives
  // two.
  parts.push_back(trim_css_ws(text.substr(std::min(begin, text.size()))));
  return parts;
}

// For "@media print{a{}}" the name is "media", the prelude "print" and the block "a{}". All are
// views into `css`, which must outlive the result.
std::vector<CssAtRuleText> split_css_at_rules(std::string_view css) {
  std::vector<CssAtRuleText> rules;
  for_each_css_rule(css, [&](CssRuleSpan const& span) {
    if (!span.at_rule) return;
    // Limiting the name to the rule's stop keeps the prelude length below from wrapping around.
    size_t name_end = std::min(skip_at_name(css, span.begin + 1), span.stop);
    CssAtRuleText rule;
    rule.name = css.substr(span.begin + 1, name_end - span.begin - 1);
    rule.prelude = trim_css_ws(css.substr(name_end, span.stop - name_end));
    if (span.close != npos) {
      // An empty block view alone cannot tell "@x{}" from "@x;", so the flag records the
      // difference.
      rule.has_block = true;
      rule.block = css.substr(span.stop + 1, span.close - span.stop - 1);
    }
    rules.push_back(rule);
  });
  return rules;
}

std::string_view unquote_css_string(std::string_view text) {
  if (text.size() >= 2 && is_quote(text.front()) && text.back() == text.front()) return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace quorvex::detail
