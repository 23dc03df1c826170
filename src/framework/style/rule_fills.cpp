// Sections: 1 the ":root" custom properties of a sheet, 2 reading one rule, 3 collection,
// 4 application.
#include "framework/style/rule_fills.hpp"

#include <algorithm>

#include "framework/style/css_scan.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. Custom properties declared by ":root" rules of the same text.

// Past the next ";" from `i`, or the end.
size_t after_semicolon(std::string_view text, size_t i) {
  size_t semi = text.find(';', i);
  return semi == npos ? text.size() : semi + 1;
}

void read_custom_declarations(std::string_view body, CustomPropertyMap& map) {
  size_t i = 0;
  while (i < body.size()) {
    while (i < body.size() && (is_css_ws(body[i]) || body[i] == ';')) ++i;
    if (i >= body.size()) break;
    if (body.substr(i, 2) != "--") {
      i = after_semicolon(body, i);
      continue;
    }
    size_t name_end = i;
    while (name_end < body.size() && body[name_end] != ':' && !is_css_ws(body[name_end])) ++name_end;
    size_t colon = name_end;
    while (colon < body.size() && is_css_ws(body[colon])) ++colon;
    if (colon >= body.size() || body[colon] != ':') {
      i = after_semicolon(body, i);
      continue;
    }
    std::string_view rest = body.substr(colon + 1);
    size_t value_end = std::min(find_top_level(rest, ';'), rest.size());
    std::string_view name = body.substr(i, name_end - i);
    std::string_view value = trim_css_ws(rest.substr(0, value_end));
    if (!value.empty()) map.insert_or_assign(std::string(name), std::string(value));
    i = colon + 1 + value_end + 1;
  }
}

bool selects_root(std::string_view selector_text) {
  auto parts = split_css_top_level(selector_text, ',');
  return std::find(parts.begin(), parts.end(), ":root") != parts.end();
}

CustomPropertyMap root_custom_properties(std::span<CssRuleText const> rules) {
  CustomPropertyMap map;
  std::string selector_buffer, body_buffer;
  for (CssRuleText const& rule : rules) {
    if (rule.selector.find(":root") == std::string_view::npos) continue;
    if (selects_root(without_css_comments(rule.selector, selector_buffer)))
      read_custom_declarations(without_css_comments(rule.body, body_buffer), map);
  }
  return map;
}

// ---------------------------------------------------------------------------------------------
// 2. The five values of one rule.

struct FillValues {
  RuleFill record;  // the values; selector members unset

  bool any() const {
    return record.resize_set || record.cursor_set || record.background_clip_set || !record.font_family.empty() ||
           record.track_count > 0;
  }
};

std::string_view before_bang(std::string_view text) { return trim_css_ws(text.substr(0, text.find('!'))); }

// The family list of a font shorthand: what follows its size (a number with a unit, or a
// percentage) and the optional "/line-height". Empty when the value has no such size.
std::string_view font_shorthand_family(std::string_view font) {
  size_t i = 0;
  while (i < font.size()) {
    while (i < font.size() && (font[i] == ' ' || font[i] == '\t' || font[i] == '\n')) ++i;
    size_t const start = i;
    while (i < font.size() && font[i] != ' ' && font[i] != '\t' && font[i] != '\n') ++i;
    std::string_view const word = font.substr(start, i - start);
    bool const numeric = !word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '.');
    bool const sized = numeric && word.find_first_not_of("0123456789.") != std::string_view::npos &&
                       word[word.find_first_not_of("0123456789.")] != '/';
    if (!sized) continue;
    std::string_view rest = trim_css_ws(font.substr(i));
    if (word.find('/') == std::string_view::npos && rest.starts_with('/')) {  // "16px / 20px"
      rest = trim_css_ws(rest.substr(1));
      size_t const end = rest.find_first_of(" \t\n");
      rest = end == std::string_view::npos ? std::string_view() : trim_css_ws(rest.substr(end));
    }
    return rest;
  }
  return {};
}

FillValues read_fill_values(std::string_view body, CustomPropertyMap const& vars) {
  auto value = [&](std::string_view name) { return substitute_vars(find_decl_value(body, name), vars); };
  FillValues v;
  RuleFill& r = v.record;
  r.font_family = std::string(before_bang(trim_css_ws(value("font-family"))));
  if (r.font_family.empty()) r.font_family = std::string(font_shorthand_family(before_bang(trim_css_ws(value("font")))));
  uint16_t resize = parse_resize_keyword(value("resize"));
  r.resize_set = (resize & kResizeRecognised) != 0;
  r.resize = uint8_t(resize & 0xff);
  std::string cursor = value("cursor");
  r.cursor_set = !trim_css_ws(cursor).empty();
  r.cursor = r.cursor_set ? parse_cursor_keyword(trim_css_ws(cursor)) : 0;
  std::string clip = value("background-clip");
  std::string_view clip_text = trim_css_ws(clip);
  r.background_clip_set = !clip_text.empty();
  r.background_clip = clip_text == "padding-box" ? 1 : clip_text == "content-box" ? 2 : 0;
  r.track_count = parse_grid_template_columns(value("grid-template-columns"), r.tracks);
  return v;
}

// ---------------------------------------------------------------------------------------------
// 3. One record per accepted selector of the rule.

void append_records(std::string_view selector_text, RuleFill const& values, std::vector<RuleFill>& list) {
  for (std::string_view part : split_css_top_level(trim_css_ws(selector_text), ',')) {
    if (part.empty()) continue;
    RuleFill record = values;
    if (!parse_selector(part, record.subject, record.ancestors, record.state_mask)) continue;
    record.specificity = selector_specificity(record.subject, record.ancestors);
    record.source_order = uint32_t(list.size());
    list.push_back(std::move(record));
  }
}

}  // namespace

void collect_rule_fills(std::string_view css, std::vector<RuleFill>& list) {
  collect_rule_fills(split_css_rules(css), list);
}

void collect_rule_fills(std::span<CssRuleText const> rules, std::vector<RuleFill>& list) {
  CustomPropertyMap vars = root_custom_properties(rules);
  std::string selector_buffer, body_buffer;
  for (CssRuleText const& rule : rules) {
    FillValues values = read_fill_values(without_css_comments(rule.body, body_buffer), vars);
    if (values.any()) append_records(without_css_comments(rule.selector, selector_buffer), values.record, list);
  }
  sort_by_specificity(list);
}

// ---------------------------------------------------------------------------------------------
// 4. Application.

void apply_font_family_fills(std::span<RuleFill const> fills, ElementView const& element, int32_t parent,
                             SelectorTree const& tree, uint8_t state, StyleStore& store, ResolvedStyle& style,
                             GridTrackHints* tracks_out, uint8_t* count_out) {
  ElementView subject_view = element;
  subject_view.attrs = nullptr;  // attribute tests on the subject never match here
  ComputedStyle& computed = style.computed;
  for (RuleFill const& fill : fills) {
    if (fill.state_mask != 0 && (fill.state_mask & state) == 0) continue;
    if (!compound_matches(fill.subject, subject_view) || !ancestor_chain_matches(fill.ancestors, parent, tree))
      continue;
    if (!fill.font_family.empty()) computed.font_family = store.intern_font_family(fill.font_family);
    if (fill.resize_set) computed.resize = ComputedStyle::Resize(fill.resize & 3);
    if (fill.cursor_set) computed.cursor = ComputedStyle::Cursor(fill.cursor & 7);
    if (fill.background_clip_set) computed.background_clip = ComputedStyle::BackgroundClip(fill.background_clip & 3);
    if (fill.track_count > 0 && tracks_out && count_out) {
      *tracks_out = fill.tracks;
      *count_out = fill.track_count;
    }
  }
}

}  // namespace quorvex::detail
