/*
 * Collects state rules from a stylesheet and lays their declarations over a resolved style.
 * collect_pseudo_rules keeps the selectors that take_selector accepts for this use and turns the
 * state bit it reports into the record's kind. apply_pseudo_overlay then hands the declarations of
 * each matching record to the caller's applier, walking the whole list or only the given indices.
 * Records point into the sheet, so its rules must not move or change while records exist.
 */
#include "framework/style/pseudo_rules.hpp"

#include "framework/style/rule_selectors.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {
namespace {

PseudoRule::Pseudo pseudo_of(uint8_t state) {
  if (state == kStateActive) return PseudoRule::Pseudo::Active;
  if (state == kStateFocus) return PseudoRule::Pseudo::Focus;
  return PseudoRule::Pseudo::Hover;
}

bool is_selected(dom::Element const& element) {
  for (std::string_view name : {"aria-checked", "aria-selected"})
    if (element.get_attribute(name) == "true") return true;
  return false;
}

bool applies(PseudoRule const& rule, dom::Element const& element, bool selected) {
  if (!rule.selector || !rule.declarations || (selected && rule.kind == PseudoRule::Pseudo::Hover)) return false;
  return css::matches(*rule.selector, element);
}

}  // namespace

uint8_t pseudo_state_bit(PseudoRule::Pseudo pseudo) {
  switch (pseudo) {
    case PseudoRule::Pseudo::Hover: return kStateHover;
    case PseudoRule::Pseudo::Active: return kStateActive;
    case PseudoRule::Pseudo::Focus: return kStateFocus;
  }
  return 0;
}

void collect_pseudo_rules(std::shared_ptr<css::Stylesheet const> const& sheet, std::vector<PseudoRule>& list) {
  if (!sheet) return;
  for (css::Rule const& rule : sheet->rules) {
    if (rule.kind != css::Rule::Kind::Style) continue;
    std::shared_ptr<css::Declarations const> declarations;  // shared by the rule's records
    for (css::ComplexSelector const& selector : rule.style.selectors.selectors) {
      TakenSelector taken;
      if (!take_selector(selector, RuleUse::PseudoClassRule, taken)) continue;
      // The pointer aims at the declarations but counts as an owner of the whole sheet, which also
      // keeps the raw selector pointer valid.
      if (!declarations) declarations = {sheet, &rule.style.declarations};
      list.push_back({pseudo_of(taken.state), &selector, declarations});
    }
  }
}

void apply_pseudo_overlay(std::span<PseudoRule const> rules, dom::Element const& element, ResolvedStyle& style,
                          DeclarationApplier apply) {
  // Read once, as the answer holds for the whole list.
  bool const selected = is_selected(element);
  for (PseudoRule const& rule : rules)
    if (applies(rule, element, selected)) apply(*rule.declarations, style);
}

void apply_pseudo_overlay(std::span<PseudoRule const> rules, std::span<uint32_t const> indices,
                          dom::Element const& element, ResolvedStyle& style, DeclarationApplier apply) {
  bool const selected = is_selected(element);
  // An index past the end of `rules` is passed over.
  for (uint32_t i : indices)
    if (i < rules.size() && applies(rules[i], element, selected)) apply(*rules[i].declarations, style);
}

}  // namespace quorvex::detail
