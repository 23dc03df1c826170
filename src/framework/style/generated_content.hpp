// Generated-content rules: the ::before and ::after rules of the attached stylesheets, which the
// cascade does not produce boxes for. Each selector of such a rule becomes one record with the
// selector in the engine's model, the rule's declarations parsed once (shared by the records of
// one rule) and the raw text of the seven properties the pseudo-element builder reads itself.
// The four readers turn those raw texts into values, with custom properties taken from the
// style passed in (the element that owns the pseudo element).
//
// The list is kept sorted by specificity and then source order; the pseudo-element builder
// applies matching records in that order, so the last matching record of each kind wins.
// Threading: pure functions. Nothing throws except the allocator; readers give false, 0 or "".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/css.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/selector_model.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

struct GeneratedContentRule {
  bool after = false;  // false: ::before
  CompoundSelector subject;
  AncestorList ancestors;  // nearest first
  bool has_sibling = false;
  CompoundSelector sibling;  // with has_sibling: the previous element sibling must match ("A + B::before")
  // Packed as selector_specificity, the pseudo element counting as one tag and the sibling
  // compound counted too.
  uint32_t specificity = 0;
  uint32_t source_order = 0;
  // Raw values as the rule body gives them (trimmed; var() and "!important" left in place).
  std::string content, display, color, background, background_color, padding_left, padding_right;
  std::shared_ptr<css::Declarations const> declarations;  // the whole body, shared by the rule's records
};

// Appends the records of one stylesheet text and re-sorts the whole list (stable) by
// specificity, then source order.
void collect_generated_content_rules(std::string_view css, std::vector<GeneratedContentRule>& list);
// The same over the rules of a text already split (split_css_rules).
void collect_generated_content_rules(std::span<CssRuleText const> rules, std::vector<GeneratedContentRule>& list);

// False for a value that is empty, "normal" or "none" after var() substitution; true otherwise
// (an empty string '""' enables the pseudo element).
bool generated_content_enabled(std::string_view value, ResolvedStyle const& style);
// The text of a content value: one pair of surrounding quotes removed and CSS string escapes
// decoded into UTF-8; several strings, attr() and counters stay as written.
std::string generated_content_text(std::string_view value, ResolvedStyle const& style);
// A length in whole px: unitless and px as written, em times the style's font size, rem times
// 16, rounded half away from zero; other units (percentages too) give 0.
int32_t parse_generated_length_px(std::string_view value, ResolvedStyle const& style);
// currentcolor, transparent, black, white, gray/grey, hex colours and rgb()/rgba(); false and
// `out` untouched for anything else.
bool parse_generated_color(std::string_view value, ResolvedStyle const& style, uint32_t& out);

}  // namespace quorvex::detail
