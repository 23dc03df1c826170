// Generated-content rules: the ::before and ::after rules of the attached stylesheets, which the
// cascade does not produce boxes for. Each selector of such a rule that has the shape of a
// generated-content rule (rule_selectors.hpp) becomes one record with the rule's parsed
// declarations (shared by the records of one rule) and the values, as written, of the seven
// properties the pseudo-element builder reads itself (each the first declaration of its
// property). The four readers turn those values into values, with custom properties taken from
// the style passed in (the element that owns the pseudo element).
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
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

struct GeneratedContentRule {
  bool after = false;  // false: ::before
  // Ends in the pseudo-element; matched with css::matches_originating. Shares its sheet.
  std::shared_ptr<css::ComplexSelector const> selector;
  bool matches_nothing = false;  // the selector has a written "*" (rule_selectors.hpp)
  uint32_t specificity = 0;      // the selector's, the pseudo element counting as a type
  uint32_t source_order = 0;
  // The values as written ("!important" left out; var() left in place); empty when absent.
  std::string content, display, color, background, background_color, padding_left, padding_right;
  std::shared_ptr<css::Declarations const> declarations;  // the whole block, shared by the rule's records
};

// The records of the sheet's top-level style rules in source order, numbered from 0; none for a
// null sheet.
std::vector<GeneratedContentRule> scan_generated_content_rules(std::shared_ptr<css::Stylesheet const> const& sheet);
// Appends records in their order, numbered on from the list's length, and re-sorts the whole
// list (stable) by specificity, then source order.
void append_generated_content_rules(std::span<GeneratedContentRule const> records,
                                    std::vector<GeneratedContentRule>& list);
// Both: the sheet's records appended to the list.
void collect_generated_content_rules(std::shared_ptr<css::Stylesheet const> const& sheet,
                                     std::vector<GeneratedContentRule>& list);
// The same over a stylesheet text, parsed for the call.
void collect_generated_content_rules(std::string_view css, std::vector<GeneratedContentRule>& list);

// Whether the record gives the element a ::after (`after`) or ::before pseudo element.
bool generated_rule_matches(GeneratedContentRule const& rule, dom::Element const& element, bool after);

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
