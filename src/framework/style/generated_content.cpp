// Sections: 1 collection, 2 content readers, 3 length and colour readers.
#include "framework/style/generated_content.hpp"

#include <algorithm>
#include <cmath>

#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/number_list.hpp"
#include "framework/style/rule_selectors.hpp"

namespace quorvex::detail {
namespace {

// Collects the style rules that generate content before or after an element, and evaluates their
// values for a given resolved style. Scanning turns each accepted selector of a sheet into a
// record holding raw value text; appending merges such records into one list, renumbered and
// sorted. A caller then matches records against an element and passes their texts to the content,
// length and colour readers. Those readers substitute custom properties first, which is why the
// records stay unevaluated: one rule can give different results for different elements.
constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. Collection.

// The value of the rule's first declaration of `name`; empty when it has none.
std::string first_value(css::Declarations const& declarations, std::string_view name) {
  for (css::Declaration const& d : declarations)
    if (d.name == name) return std::string(d.raw);
  return {};
}

// Copies the texts as written; `declarations` stays unset here and is filled in by the scan, which
// uses it as a marker.
GeneratedContentRule values_of(css::Declarations const& d) {
  GeneratedContentRule r;
  r.content = first_value(d, "content");
  r.display = first_value(d, "display");
  r.color = first_value(d, "color");
  r.background = first_value(d, "background");
  r.background_color = first_value(d, "background-color");
  r.padding_left = first_value(d, "padding-left");
  r.padding_right = first_value(d, "padding-right");
  return r;
}

// ---------------------------------------------------------------------------------------------
// 2. Content.

std::string substituted_trimmed(std::string_view value, ResolvedStyle const& style) {
  // Trimming comes after substitution, so a variable that expands to white space alone counts as
  // empty.
  return std::string(trim_css_ws(substitute_style_vars(value, style)));
}

// The text still has its quotes here: a quoted "none" is ordinary content, and so is a pair of
// quotes with nothing between them.
bool is_disabled_content(std::string_view text) { return text.empty() || text == "normal" || text == "none"; }

// Gives -1 for any other character, so the callers also use it as the test for a hex digit.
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
  // An escaped line break continues the string on the next line and adds nothing; CR LF counts as
  // one break.
  if (next == '\n' || next == '\f') return i + 2;
  if (next == '\r') return (i + 2 < n && text[i + 2] == '\n') ? i + 3 : i + 2;
  // Any other character stands for itself. For a multi-byte UTF-8 character only the lead byte is
  // copied here, and the caller's loop copies the remaining bytes as plain text.
  if (hex_value(next) < 0) {
    out += next;
    return i + 2;
  }
  uint32_t cp = 0;
  size_t j = i + 1;
  // Six digits at most keep the value within 24 bits, so cp cannot overflow.
  for (size_t digits = 0; digits < 6 && j < n && hex_value(text[j]) >= 0; ++digits, ++j)
    cp = cp * 16 + uint32_t(hex_value(text[j]));
  css::append_utf8(out, char32_t(cp));  // 0, surrogates and values above U+10FFFF become U+FFFD
  // One white space character after the digits only ends the escape and is swallowed, with CR LF
  // taken as one: \41 B gives AB.
  if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') return j + 2;
  if (j < n && is_css_ws(text[j])) return j + 1;
  return j;
}

// ---------------------------------------------------------------------------------------------
// 3. Lengths and colours.

uint8_t channel_byte(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(std::lround(v)); }

// Alpha up to 1 is a fraction and anything larger is already a byte value: 0.5 and 128 both give
// 128.
uint8_t alpha_byte(double a) {
  if (a <= 0) return 0;
  if (a <= 1) return uint8_t(std::lround(a * 255));
  return a >= 255 ? 255 : uint8_t(std::lround(a));
}

// Expects lower-case text. Colours are packed as red, green, blue, alpha from the highest byte
// down, so opaque black is 0x000000ff; an unknown name leaves `out` unchanged.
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
  // The text ends in ")" after the "(", so the size is at least open + 2 and the subtraction
  // cannot wrap.
  parse_number_list(text.substr(open + 1, text.size() - open - 2), numbers);
  if (numbers.size() < 3) return false;
  uint8_t alpha = numbers.size() > 3 ? alpha_byte(numbers[3]) : 255;
  // For example rgba(255, 128, 0, 0.5) packs to 0xff800080.
  out = uint32_t(channel_byte(numbers[0])) << 24 | uint32_t(channel_byte(numbers[1])) << 16 |
        uint32_t(channel_byte(numbers[2])) << 8 | alpha;
  return true;
}

}  // namespace

std::vector<GeneratedContentRule> scan_generated_content_rules(std::shared_ptr<css::Stylesheet const> const& sheet) {
  std::vector<GeneratedContentRule> list;
  if (!sheet) return list;
  for (css::Rule const& rule : sheet->rules) {
    if (rule.kind != css::Rule::Kind::Style) continue;
    GeneratedContentRule values;  // read on the rule's first record
    // Each accepted selector of a list gets its own record, since each has its own specificity and
    // its own before or after side.
    for (css::ComplexSelector const& selector : rule.style.selectors.selectors) {
      TakenSelector taken;
      if (!take_selector(selector, RuleUse::GeneratedContent, taken)) continue;
      // Unset declarations mean the values have not been read yet, so a rule with no accepted
      // selector costs no string copies.
      if (!values.declarations) {
        values = values_of(rule.style.declarations);
        // The pointer into the sheet shares ownership of it, so the declarations stay valid as
        // long as a record does; the selector pointer below works the same way.
        values.declarations = {sheet, &rule.style.declarations};
      }
      GeneratedContentRule& record = list.emplace_back(values);
      record.after = taken.after;
      record.matches_nothing = taken.matches_nothing;
      record.selector = {sheet, &selector};
      record.specificity = selector.specificity;
      record.source_order = uint32_t(list.size() - 1);
    }
  }
  return list;
}

void append_generated_content_rules(std::span<GeneratedContentRule const> records,
                                    std::vector<GeneratedContentRule>& list) {
  // `records` must not view `list` itself, because emplace_back may move its storage.
  for (GeneratedContentRule const& r : records) {
    // Positions from a single sheet's scan would collide once lists are merged. Taking the current
    // size puts each new record after all those appended before it, even though the list has been
    // sorted in between.
    auto const order = uint32_t(list.size());
    list.emplace_back(r).source_order = order;
  }
  sort_by_specificity(list);
}

void collect_generated_content_rules(std::shared_ptr<css::Stylesheet const> const& sheet,
                                     std::vector<GeneratedContentRule>& list) {
  append_generated_content_rules(scan_generated_content_rules(sheet), list);
}

// The parsed sheet lives on through the records that point into it.
void collect_generated_content_rules(std::string_view css, std::vector<GeneratedContentRule>& list) {
  collect_generated_content_rules(css::Stylesheet::parse(css), list);
}

bool generated_rule_matches(GeneratedContentRule const& rule, dom::Element const& element, bool after) {
  // The cheap flags come first, and the selector pointer is checked before it is dereferenced.
  return rule.after == after && !rule.matches_nothing && rule.selector &&
         css::matches_originating(*rule.selector, element);
}

// Separate from the text reader because an empty text is ambiguous: content of two bare quotes is
// enabled, while none is not, and both read as an empty string.
bool generated_content_enabled(std::string_view value, ResolvedStyle const& style) {
  return !is_disabled_content(substituted_trimmed(value, style));
}

std::string generated_content_text(std::string_view value, ResolvedStyle const& style) {
  std::string text = substituted_trimmed(value, style);
  if (is_disabled_content(text)) return {};
  // `inner` is a view, so `text` must stay alive until the loop ends.
  std::string_view inner = unquote_css_string(text);
  std::string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size();) {
    if (inner[i] == '\\') {
      // The returned index is always past the backslash, so the loop advances even when the escape
      // adds no text.
      i = decode_escape(inner, i, out);
    } else {
      out += inner[i++];
    }
  }
  return out;
}

// With a font size of 20, 1.5em gives 30; rem always counts 16 pixels. Any other unit, per cent
// included, leaves the result at 0.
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
  // Only the name lookup needs the lower-case copy; the hex and rgb() readers get the substituted
  // text as it stands.
  return named_color(lower, style, out) || parse_hex_color(text, out) || functional_rgb(text, out);
}

}  // namespace quorvex::detail
