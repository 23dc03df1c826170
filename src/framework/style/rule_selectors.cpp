#include "framework/style/rule_selectors.hpp"

#include "framework/style/style_store.hpp"

namespace quorvex::detail {
namespace {

uint8_t state_bit(css::PseudoClass pseudo) {
  switch (pseudo) {
    case css::PseudoClass::Hover: return kStateHover;
    case css::PseudoClass::Active: return kStateActive;
    case css::PseudoClass::Focus: return kStateFocus;
    default: return 0;
  }
}

bool has_universal(css::Compound const& c) {
  for (css::SimpleSelector const& s : c.simples)
    if (s.kind == css::SimpleKind::Universal) return true;
  return false;
}

bool plain_attribute(css::SimpleSelector const& s) {
  return !s.case_insensitive && (s.op == css::AttrOp::Exists || s.op == css::AttrOp::Equals);
}

}  // namespace

bool take_selector(css::ComplexSelector const& selector, RuleUse use, TakenSelector& out) {
  out = {};
  auto const& compounds = selector.compounds;
  if (compounds.empty() || selector.relative || selector.no_namespace) return false;
  bool const generated = use == RuleUse::GeneratedContent;
  if (generated != !selector.pseudo_element.empty()) return false;
  if (generated && selector.pseudo_element != "before" && selector.pseudo_element != "after") return false;
  out.after = selector.pseudo_element == "after";
  size_t const subject = compounds.size() - 1;
  for (size_t k = 0; k < compounds.size(); ++k) {
    css::Combinator const c = compounds[k].combinator;
    bool const sibling_ok = generated && k == 1 && c == css::Combinator::NextSibling;
    if (k > 0 && c != css::Combinator::Descendant && c != css::Combinator::Child && !sibling_ok) return false;
    bool other = false;  // a simple selector besides the state pseudo-class and the pseudo-element
    uint8_t state = 0;
    for (css::SimpleSelector const& s : compounds[k].simples) {
      switch (s.kind) {
        case css::SimpleKind::Type:
        case css::SimpleKind::Id:
        case css::SimpleKind::Class: other = true; break;
        case css::SimpleKind::Attribute:
          if (!plain_attribute(s) || (use == RuleUse::RuleFill && k == subject)) return false;
          other = true;
          break;
        case css::SimpleKind::PseudoClass:
          state = state_bit(s.pseudo);
          if (generated || state == 0 || out.state != 0) return false;
          if (use == RuleUse::RuleFill && k != subject) return false;
          out.state = state;
          break;
        case css::SimpleKind::PseudoElement: break;  // the parser keeps it at the very end
        case css::SimpleKind::Universal:
          if (!generated) return false;
          out.matches_nothing = true;
          break;
      }
    }
    if ((state != 0 || (k == subject && !generated)) && !other) return false;
    if (k == subject && generated && !other && !has_universal(compounds[k])) return false;
  }
  return use != RuleUse::PseudoClassRule || out.state != 0;
}

uint32_t fill_specificity(css::ComplexSelector const& selector, TakenSelector const& taken) {
  return taken.state != 0 ? selector.specificity - (1u << 9) : selector.specificity;
}

}  // namespace quorvex::detail
