// Sections: 1 scanning, 2 content readers, 3 length and colour readers.
#include "framework/style/generated_content.hpp"

#include <algorithm>
#include <cmath>

#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/css_scan.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/number_list.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. Scanning.

// Cuts a pseudo-element suffix off `part`; false when it has none or nothing is left before it.
bool cut_pseudo_element(std::string_view& part, bool& after) {
  struct Suffix {
    std::string_view text;
    bool after;
  };
  static constexpr Suffix kSuffixes[] = {{"::before", false}, {":before", false}, {"::after", true}, {":after", true}};
  for (Suffix const& s : kSuffixes) {
    if (part.ends_with(s.text)) {
      part = trim_css_ws(part.substr(0, part.size() - s.text.size()));
      after = s.after;
      return !part.empty();
    }
  }
  return false;
}

// Reads 'A + B' into the sibling compound A and the selector text B; true without a "+".
bool split_sibling(std::string_view& base, GeneratedContentRule& record) {
  size_t plus = find_top_level(base, '+');
  if (plus == npos) return true;
  std::string_view left = trim_css_ws(base.substr(0, plus));
  std::string_view right = trim_css_ws(base.substr(plus + 1));
  AncestorList left_ancestors;
  uint8_t left_state = 0;
  if (left.empty() || right.empty()) return false;
  if (!parse_selector(left, record.sibling, left_ancestors, left_state)) return false;
  if (!left_ancestors.empty() || left_state != 0) return false;
  record.has_sibling = true;
  base = right;
  return true;
}

uint32_t generated_specificity(GeneratedContentRule const& record) {
  SpecificityCounts counts;
  counts.tags = 1;  // the pseudo element
  counts.add(record.subject);
  for (CompoundSelector const& a : record.ancestors) counts.add(a);
  if (record.has_sibling) counts.add(record.sibling);
  return counts.packed();
}

// The record a selector-list part gives, or false when the part is skipped.
bool read_part(std::string_view part, GeneratedContentRule& record) {
  uint8_t state = 0;
  return cut_pseudo_element(part, record.after) && split_sibling(part, record) &&
         parse_selector(part, record.subject, record.ancestors, state) && state == 0;
}

GeneratedContentRule raw_values(std::string_view body) {
  GeneratedContentRule r;
  r.content = find_decl_value(body, "content");
  r.display = find_decl_value(body, "display");
  r.color = find_decl_value(body, "color");
  r.background = find_decl_value(body, "background");
  r.background_color = find_decl_value(body, "background-color");
  r.padding_left = find_decl_value(body, "padding-left");
  r.padding_right = find_decl_value(body, "padding-right");
  return r;
}

bool names_pseudo_element(std::string_view part) {
  bool after = false;
  return cut_pseudo_element(part, after);
}

// `buffer` holds the selector text without comments when it had some.
void collect_rule(CssRuleText const& rule, std::string& buffer, std::vector<GeneratedContentRule>& list) {
  if (rule.selector.find("before") == npos && rule.selector.find("after") == npos) return;
  std::vector<std::string_view> parts =
      split_css_top_level(trim_css_ws(without_css_comments(rule.selector, buffer)), ',');
  // Most rules name no pseudo element: their bodies need not be read.
  if (std::none_of(parts.begin(), parts.end(), names_pseudo_element)) return;
  GeneratedContentRule values = raw_values(strip_css_comments(rule.body));
  for (std::string_view part : parts) {
    GeneratedContentRule record = values;
    if (part.empty() || !read_part(part, record)) continue;
    // The body is parsed once, on the rule's first record.
    if (!values.declarations)
      values.declarations = std::make_shared<css::Declarations const>(css::parse_declaration_list(rule.body));
    record.declarations = values.declarations;
    record.specificity = generated_specificity(record);
    record.source_order = uint32_t(list.size());
    list.push_back(std::move(record));
  }
}

// ---------------------------------------------------------------------------------------------
// 2. Content.

std::string substituted_trimmed(std::string_view value, ResolvedStyle const& style) {
  return std::string(trim_css_ws(substitute_style_vars(value, style)));
}

bool is_disabled_content(std::string_view text) { return text.empty() || text == "normal" || text == "none"; }

int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  c = ascii_lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Decodes the escape whose backslash is at `i` into `out`; returns the index past it.
size_t decode_escape(std::string_view text, size_t i, std::string& out) {
  size_t n = text.size();
  if (i + 1 >= n) return n;  // a backslash at the very end is dropped
  char next = text[i + 1];
  if (next == '\n' || next == '\f') return i + 2;
  if (next == '\r') return (i + 2 < n && text[i + 2] == '\n') ? i + 3 : i + 2;
  if (hex_value(next) < 0) {
    out += next;
    return i + 2;
  }
  uint32_t cp = 0;
  size_t j = i + 1;
  for (size_t digits = 0; digits < 6 && j < n && hex_value(text[j]) >= 0; ++digits, ++j)
    cp = cp * 16 + uint32_t(hex_value(text[j]));
  css::append_utf8(out, char32_t(cp));  // 0, surrogates and values above U+10FFFF become U+FFFD
  if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') return j + 2;
  if (j < n && is_css_ws(text[j])) return j + 1;
  return j;
}

// ---------------------------------------------------------------------------------------------
// 3. Lengths and colours.

uint8_t channel_byte(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(std::lround(v)); }

uint8_t alpha_byte(double a) {
  if (a <= 0) return 0;
  if (a <= 1) return uint8_t(std::lround(a * 255));
  return a >= 255 ? 255 : uint8_t(std::lround(a));
}

bool named_color(std::string_view lower, ResolvedStyle const& style, uint32_t& out) {
  if (lower == "currentcolor")
    out = style.animated.color;
  else if (lower == "transparent")
    out = 0x00000000;
  else if (lower == "black")
    out = 0x000000ff;
  else if (lower == "white")
    out = 0xffffffff;
  else if (lower == "gray" || lower == "grey")
    out = 0x808080ff;
  else
    return false;
  return true;
}

bool functional_rgb(std::string_view text, uint32_t& out) {
  size_t open = text.find('(');
  if (open == npos || !text.ends_with(')')) return false;
  std::string_view name = trim_css_ws(text.substr(0, open));
  if (!iequals_ascii(name, "rgb") && !iequals_ascii(name, "rgba")) return false;
  std::vector<double> numbers;
  parse_number_list(text.substr(open + 1, text.size() - open - 2), numbers);
  if (numbers.size() < 3) return false;
  uint8_t alpha = numbers.size() > 3 ? alpha_byte(numbers[3]) : 255;
  out = uint32_t(channel_byte(numbers[0])) << 24 | uint32_t(channel_byte(numbers[1])) << 16 |
        uint32_t(channel_byte(numbers[2])) << 8 | alpha;
  return true;
}

}  // namespace

void collect_generated_content_rules(std::string_view css, std::vector<GeneratedContentRule>& list) {
  collect_generated_content_rules(split_css_rules(css), list);
}

void collect_generated_content_rules(std::span<CssRuleText const> rules, std::vector<GeneratedContentRule>& list) {
  std::string buffer;
  for (CssRuleText const& rule : rules) collect_rule(rule, buffer, list);
  sort_by_specificity(list);
}

bool generated_content_enabled(std::string_view value, ResolvedStyle const& style) {
  return !is_disabled_content(substituted_trimmed(value, style));
}

std::string generated_content_text(std::string_view value, ResolvedStyle const& style) {
  std::string text = substituted_trimmed(value, style);
  if (is_disabled_content(text)) return {};
  std::string_view inner = unquote_css_string(text);
  std::string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size();) {
    if (inner[i] == '\\') {
      i = decode_escape(inner, i, out);
    } else {
      out += inner[i++];
    }
  }
  return out;
}

int32_t parse_generated_length_px(std::string_view value, ResolvedStyle const& style) {
  std::string text = substituted_trimmed(value, style);
  NumberRead number = read_number(text);
  std::string_view unit = trim_css_ws(std::string_view(text).substr(number.length));
  double px = 0;
  if (unit.empty() || unit == "px")
    px = number.value;
  else if (unit == "em")
    px = number.value * style.computed.font_size;
  else if (unit == "rem")
    px = number.value * 16;
  return round_saturate<int32_t>(px);
}

bool parse_generated_color(std::string_view value, ResolvedStyle const& style, uint32_t& out) {
  std::string text = substituted_trimmed(value, style);
  if (text.empty()) return false;
  std::string lower = ascii_lower(text);
  return named_color(lower, style, out) || parse_hex_color(text, out) || functional_rgb(text, out);
}

}  // namespace quorvex::detail
