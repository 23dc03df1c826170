// Sections: 1 the ":root" custom properties of a sheet, 2 reading one rule, 3 collection,
// 4 application.
#include "framework/style/rule_fills.hpp"

#include "framework/style/custom_properties.hpp"
#include "framework/style/rule_selectors.hpp"

namespace quorvex::detail {
namespace {

// ---------------------------------------------------------------------------------------------
// 1. Custom properties declared by ":root" rules of the same sheet.

bool selects_root(css::SelectorList const& list) {
  // One selector of the list that is exactly ":root" is enough: ":root, .dark" passes, while
  // "html:root" and ":root .dark" do not.
  for (css::ComplexSelector const& sel : list.selectors)
    if (sel.compounds.size() == 1 && sel.compounds[0].simples.size() == 1 &&
        sel.compounds[0].simples[0].kind == css::SimpleKind::PseudoClass &&
        sel.compounds[0].simples[0].pseudo == css::PseudoClass::Root)
      return true;
  return false;
}

// Rules are read in source order and a later declaration of a name replaces an earlier one. An
// empty value is ignored, so "--a: 1px" followed by "--a:" leaves 1px.
CustomPropertyMap root_custom_properties(css::Stylesheet const& sheet) {
  CustomPropertyMap map;
  for (css::Rule const& rule : sheet.rules) {
    if (rule.kind != css::Rule::Kind::Style || !selects_root(rule.style.selectors)) continue;
    for (css::Declaration const& d : rule.style.declarations) {
      if (!d.name.starts_with("--")) continue;
      std::string_view value = trim_css_ws(d.raw);
      if (!value.empty()) map.insert_or_assign(std::string(d.name), std::string(value));
    }
  }
  return map;
}

// ---------------------------------------------------------------------------------------------
// 2. The five values of one rule.

// The value of the rule's first declaration of `name`; empty when it has none.
std::string_view first_value(css::Declarations const& declarations, std::string_view name) {
  for (css::Declaration const& d : declarations)
    if (d.name == name) return d.raw;
  return {};
}

std::string_view before_bang(std::string_view text) { return trim_css_ws(text.substr(0, text.find('!'))); }

// The family list of a font shorthand: what follows its size (a number with a unit, or a
// percentage) and the optional "/line-height". Empty when the value has no such size.
std::string_view font_shorthand_family(std::string_view font) {
  // Walks the words until one is a size. In "italic 700 16px/20px Arial", "italic" does not start
  // with a digit and "700" has no unit, so both are passed over; "16px/20px" is the size and
  // "Arial" is left.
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
      // The line height ends at the next white space: "16px / 20px Arial" has come down to "20px
      // Arial" here and leaves "Arial". With nothing after it there is no family.
      size_t const end = rest.find_first_of(" \t\n");
      rest = end == std::string_view::npos ? std::string_view() : trim_css_ws(rest.substr(end));
    }
    return rest;
  }
  return {};
}

// The values; false when the rule sets none of them.
bool read_fill_values(css::Declarations const& declarations, CustomPropertyMap const& vars, RuleFill& r) {
  auto value = [&](std::string_view name) { return substitute_vars(first_value(declarations, name), vars); };
  // The family is copied into the record at once, because the view may point into text that lives
  // only until the end of this statement.
  r.font_family = std::string(declared_font_family(value("font-family"), value("font")));
  uint16_t resize = parse_resize_keyword(value("resize"));
  // The recognised bit decides, not the value, so a recognised keyword whose low byte is 0 still
  // counts as set.
  r.resize_set = (resize & kResizeRecognised) != 0;
  r.resize = uint8_t(resize & 0xff);
  std::string cursor = value("cursor");
  r.cursor_set = !trim_css_ws(cursor).empty();
  r.cursor = r.cursor_set ? parse_cursor_keyword(trim_css_ws(cursor)) : 0;
  std::string clip = value("background-clip");
  std::string_view clip_text = trim_css_ws(clip);
  r.background_clip_set = !clip_text.empty();
  // Any other text, "border-box" included, gives 0 and still counts as set, so it can replace a
  // value from an earlier record.
  r.background_clip = clip_text == "padding-box" ? 1 : clip_text == "content-box" ? 2 : 0;
  r.track_count = parse_grid_template_columns(value("grid-template-columns"), r.tracks);
  return r.resize_set || r.cursor_set || r.background_clip_set || !r.font_family.empty() || r.track_count > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 3. One record per taken selector of a rule.

std::vector<RuleFill> scan_rule_fills(std::shared_ptr<css::Stylesheet const> const& sheet) {
  std::vector<RuleFill> list;
  if (!sheet) return list;
  // Gathered over the whole sheet first, so a rule can use a property that a later ":root" rule
  // declares.
  CustomPropertyMap vars = root_custom_properties(*sheet);
  for (css::Rule const& rule : sheet->rules) {
    if (rule.kind != css::Rule::Kind::Style) continue;
    // The values are worked out once per rule and copied for each taken selector: ".a, .b:hover {
    // cursor: pointer }" as the first rule gives records 0 and 1, the second with the hover bit in
    // its mask.
    RuleFill values;
    if (!read_fill_values(rule.style.declarations, vars, values)) continue;
    for (css::ComplexSelector const& selector : rule.style.selectors.selectors) {
      TakenSelector taken;
      if (!take_selector(selector, RuleUse::RuleFill, taken)) continue;
      RuleFill& record = list.emplace_back(values);
      // Points at the selector while sharing ownership of the sheet, so the record stays valid
      // after the caller drops the sheet.
      record.selector = {sheet, &selector};
      record.state_mask = taken.state;
      record.specificity = fill_specificity(selector, taken);
      record.source_order = uint32_t(list.size() - 1);
    }
  }
  return list;
}

// `records` must not be a view of `list`, as appending can move the list's storage. The length is
// taken before each append, so with 3 records present the next two get 3 and 4, replacing the
// numbers the scan gave them.
void append_rule_fills(std::span<RuleFill const> records, std::vector<RuleFill>& list) {
  for (RuleFill const& r : records) {
    auto const order = uint32_t(list.size());
    list.emplace_back(r).source_order = order;
  }
  sort_by_specificity(list);
}

void collect_rule_fills(std::shared_ptr<css::Stylesheet const> const& sheet, std::vector<RuleFill>& list) {
  append_rule_fills(scan_rule_fills(sheet), list);
}

void collect_rule_fills(std::string_view css, std::vector<RuleFill>& list) {
  // Nothing here holds the parsed sheet after the call; the selectors of the records do, and it
  // stays alive at least as long as the last of them.
  collect_rule_fills(css::Stylesheet::parse(css), list);
}

std::string_view declared_font_family(std::string_view font_family, std::string_view font) {
  std::string_view const family = before_bang(trim_css_ws(font_family));
  return family.empty() ? font_shorthand_family(before_bang(trim_css_ws(font))) : family;
}

// ---------------------------------------------------------------------------------------------
// 4. Application.

bool rule_fill_matches(RuleFill const& fill, dom::Element const& element, uint8_t state) {
  // The mask is tested first, which spares the selector match for a record whose state is absent.
  if (fill.state_mask != 0 && (fill.state_mask & state) == 0) return false;
  return fill.selector && css::matches(*fill.selector, element);
}

void apply_rule_fill(RuleFill const& fill, StyleStore& store, ResolvedStyle& style, GridTrackHints* tracks_out,
                     uint8_t* count_out) {
  ComputedStyle& computed = style.computed;
  // Only the values the record sets are written, so one with just a cursor leaves the family from
  // an earlier record in place.
  if (!fill.font_family.empty()) computed.font_family = store.intern_font_family(fill.font_family);
  if (fill.resize_set) computed.resize = ComputedStyle::Resize(fill.resize & 3);
  if (fill.cursor_set) computed.cursor = ComputedStyle::Cursor(fill.cursor & 7);
  if (fill.background_clip_set) computed.background_clip = ComputedStyle::BackgroundClip(fill.background_clip & 3);
  if (fill.track_count > 0 && tracks_out && count_out) {
    *tracks_out = fill.tracks;
    *count_out = fill.track_count;
  }
}

void apply_font_family_fills(std::span<RuleFill const> fills, dom::Element const& element, uint8_t state,
                             StyleStore& store, ResolvedStyle& style, GridTrackHints* tracks_out, uint8_t* count_out) {
  for (RuleFill const& fill : fills)
    if (rule_fill_matches(fill, element, state)) apply_rule_fill(fill, store, style, tracks_out, count_out);
}

}  // namespace quorvex::detail
