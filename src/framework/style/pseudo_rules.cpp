#include "framework/style/pseudo_rules.hpp"

#include "framework/style/css_scan.hpp"

namespace quorvex::detail {
namespace {

// A complex selector of the CSS library turned into the engine's model, or rejected.
struct ConvertedSelector {
  std::vector<CompoundSelector> compounds;  // left to right
  std::vector<bool> child_before;
  PseudoRule::Pseudo pseudo = PseudoRule::Pseudo::Hover;
  size_t pseudo_compound = 0;
  bool has_pseudo = false;
};

bool convert_pseudo_class(css::PseudoClass pc, size_t compound, ConvertedSelector& out) {
  if (out.has_pseudo) return false;
  switch (pc) {
    case css::PseudoClass::Hover: out.pseudo = PseudoRule::Pseudo::Hover; break;
    case css::PseudoClass::Active: out.pseudo = PseudoRule::Pseudo::Active; break;
    case css::PseudoClass::Focus: out.pseudo = PseudoRule::Pseudo::Focus; break;
    default: return false;
  }
  out.has_pseudo = true;
  out.pseudo_compound = compound;
  return true;
}

bool convert_simple(css::SimpleSelector const& s, size_t compound, ConvertedSelector& out, CompoundSelector& into) {
  switch (s.kind) {
    case css::SimpleKind::Type: into.simple.push_back({SimpleSelector::kTag, ascii_lower(s.name)}); return true;
    case css::SimpleKind::Id: into.simple.push_back({SimpleSelector::kId, std::string(s.name)}); return true;
    case css::SimpleKind::Class: into.simple.push_back({SimpleSelector::kClass, std::string(s.name)}); return true;
    case css::SimpleKind::Attribute:
      if (s.case_insensitive || (s.op != css::AttrOp::Exists && s.op != css::AttrOp::Equals)) return false;
      into.simple.push_back({SimpleSelector::kAttribute, std::string(s.lower_name),
                             s.op == css::AttrOp::Equals ? std::string(s.value) : std::string(),
                             s.op == css::AttrOp::Equals});
      return true;
    case css::SimpleKind::PseudoClass: return convert_pseudo_class(s.pseudo, compound, out);
    default: return false;  // the universal selector and pseudo elements
  }
}

bool convert_selector(css::ComplexSelector const& selector, ConvertedSelector& out) {
  for (css::Compound const& compound : selector.compounds) {
    bool first = out.compounds.empty();
    if (!first && compound.combinator != css::Combinator::Descendant && compound.combinator != css::Combinator::Child)
      return false;
    out.child_before.push_back(!first && compound.combinator == css::Combinator::Child);
    CompoundSelector& into = out.compounds.emplace_back();
    for (css::SimpleSelector const& s : compound.simples)
      if (!convert_simple(s, out.compounds.size() - 1, out, into)) return false;
  }
  return out.has_pseudo && !out.compounds.empty() && !out.compounds.back().simple.empty() &&
         !out.compounds[out.pseudo_compound].simple.empty();
}

PseudoRule make_rule(ConvertedSelector&& converted, std::shared_ptr<css::Declarations const> const& declarations) {
  PseudoRule rule;
  size_t last = converted.compounds.size() - 1;
  rule.kind = converted.pseudo;
  rule.state_compound = converted.compounds[converted.pseudo_compound];
  rule.state_on_subject = converted.pseudo_compound == last;
  rule.subject = std::move(converted.compounds[last]);
  for (size_t i = last; i-- > 0;) {
    converted.compounds[i].child = converted.child_before[i + 1];
    rule.ancestors.push_back(std::move(converted.compounds[i]));
  }
  rule.declarations = declarations;
  return rule;
}

bool is_selected(ElementView const& element) {
  if (!element.attrs) return false;
  for (auto const& [name, value] : *element.attrs)
    if ((name == "aria-checked" || name == "aria-selected") && value == "true") return true;
  return false;
}

bool state_holds(PseudoRule const& rule, SelectorTree const& tree, int32_t index, uint8_t bit) {
  if (rule.state_on_subject) return block_has_state(tree, index, rule.state_compound, bit);
  return ancestor_has_state(tree, tree.parent(index), rule.state_compound, bit);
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
      ConvertedSelector converted;
      if (!convert_selector(selector, converted)) continue;
      if (!declarations) declarations = {sheet, &rule.style.declarations};
      list.push_back(make_rule(std::move(converted), declarations));
    }
  }
}

void apply_pseudo_overlay(std::span<PseudoRule const> rules, SelectorTree const& tree, int32_t index,
                          ResolvedStyle& style, DeclarationApplier apply) {
  if (index < 0 || index >= tree.size()) return;
  ElementView element = tree.element(index);
  bool selected = is_selected(element);
  int32_t parent = tree.parent(index);
  for (PseudoRule const& rule : rules) {
    uint8_t bit = pseudo_state_bit(rule.kind);
    if (bit == 0 || (selected && rule.kind == PseudoRule::Pseudo::Hover)) continue;
    if (!compound_matches(rule.subject, element) || !ancestor_chain_matches(rule.ancestors, parent, tree)) continue;
    if (!state_holds(rule, tree, index, bit) || !rule.declarations) continue;
    apply(*rule.declarations, style);
  }
}

}  // namespace quorvex::detail
