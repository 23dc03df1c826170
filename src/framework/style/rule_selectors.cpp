/*
 * Decides which selectors the style code takes for each use, and narrows taken rules down to those
 * worth matching against an element. take_selector checks a parsed selector's shape and reports
 * its state bit, which fill_specificity needs to leave the state out of the packed value.
 * SubjectIndex files a rule's number under one key of the selector's last compound, and candidates
 * gathers the numbers an element could match. Passing that filter is no match yet: the full
 * selector still has to be tested.
 */
#include "framework/style/rule_selectors.hpp"

#include "framework/style/css_readers.hpp"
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
  // A pseudo-element must be present for generated content and absent for the other uses.
  if (generated != !selector.pseudo_element.empty()) return false;
  if (generated && selector.pseudo_element != "before" && selector.pseudo_element != "after") return false;
  out.after = selector.pseudo_element == "after";
  size_t const subject = compounds.size() - 1;
  for (size_t k = 0; k < compounds.size(); ++k) {
    css::Combinator const c = compounds[k].combinator;
    // "a + b::before" passes, "a b + c::before" does not.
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
          // For a fill, "[open] .a" passes but ".a[open]" does not, as attributes on the subject
          // are refused.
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
    // A state needs company in its own compound: ".row:hover" passes, ":hover .row" does not.
    // Outside generated content the subject needs it too, state or not.
    if ((state != 0 || (k == subject && !generated)) && !other) return false;
    if (k == subject && generated && !other && !has_universal(compounds[k])) return false;
  }
  return use != RuleUse::PseudoClassRule || out.state != 0;
}

uint32_t fill_specificity(css::ComplexSelector const& selector, TakenSelector const& taken) {
  // take_selector lets through one state at most, so one unit (1 << 9, that is 512) comes off
  // once; ".a:hover" then ties with ".a" and source order decides.
  return taken.state != 0 ? selector.specificity - (1u << 9) : selector.specificity;
}

void SubjectIndex::add(css::ComplexSelector const& selector, uint32_t index) {
  // One key is enough, since a matching element must carry it. "div.a.b" is filed under class "a":
  // a class outranks a type, and the strict comparison keeps the first of equals. Without a key
  // the rule goes to any_, which is offered to every element.
  css::SimpleSelector const* key = nullptr;
  auto rank = [](css::SimpleSelector const& s) {
    return s.kind == css::SimpleKind::Id      ? 3
           : s.kind == css::SimpleKind::Class ? 2
           : s.kind == css::SimpleKind::Type  ? 1
                                              : 0;
  };
  if (!selector.compounds.empty())
    for (css::SimpleSelector const& s : selector.compounds.back().simples)
      if (rank(s) > (key ? rank(*key) : 0)) key = &s;
  if (!key)
    any_.push_back(index);
  else if (key->kind == css::SimpleKind::Id)
    by_id_[std::string(key->name)].push_back(index);
  else if (key->kind == css::SimpleKind::Class)
    by_class_[std::string(key->name)].push_back(index);
  else
    by_tag_[std::string(key->lower_name)].push_back(index);
}

void SubjectIndex::take(Map const& map, std::string_view key, std::vector<uint32_t>& out) const {
  if (auto it = map.find(key); it != map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void SubjectIndex::candidates(dom::Element const& element, std::vector<uint32_t>& out) const {
  out.clear();
  dom::Document const* owner = element.owner_document();
  // Quirks mode matches ids and classes without regard to case, while the maps compare exactly, so
  // the lookup is skipped and all numbers are offered.
  if (owner && owner->quirks_mode() == dom::QuirksMode::Quirks) {
    for (uint32_t i = 0; i < size_; ++i) out.push_back(i);
    return;
  }
  std::string_view id = element.id();
  if (!id.empty() && !by_id_.empty()) take(by_id_, id, out);
  if (!by_class_.empty()) {
    // The tokens as the matcher reads them: split at HTML white space.
    std::string_view classes = element.class_name();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    for (size_t i = 0; i < classes.size();) {
      while (i < classes.size() && space(classes[i])) ++i;
      size_t start = i;
      while (i < classes.size() && !space(classes[i])) ++i;
      if (i > start) take(by_class_, classes.substr(start, i - start), out);
    }
  }
  if (!by_tag_.empty()) {
    // Tag keys are in lower case, so a name such as SVG's "linearGradient" has to be lowered to
    // find its bucket.
    if (element.is_html())
      take(by_tag_, element.local_name(), out);
    else
      take(by_tag_, ascii_lower(element.local_name()), out);
  }
  out.insert(out.end(), any_.begin(), any_.end());
  // The buckets arrive one after another, so sorting restores list order, which decides the rule
  // that wins. It also brings repeats together for unique: class="a a" takes the same bucket
  // twice.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace quorvex::detail
