// Pseudo-class rules: style rules whose selector carries :hover, :active or :focus, which the
// cascade never matches. They are taken from each attached stylesheet in source order and laid
// over an element's resolved style according to the interaction state bits of the element and
// its ancestors.
//
// Ownership: a rule shares ownership of the stylesheet its declarations live in, so the list may
// outlive the document's own references to its sheets. Threading: UI thread (the state bits
// change there); collection is a pure function of the sheet. Nothing throws except the
// allocator.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "css/css.hpp"
#include "framework/style/declaration_applier.hpp"
#include "framework/style/selector_model.hpp"

namespace quorvex::detail {

struct PseudoRule {
  enum class Pseudo : uint8_t { Hover = 0, Active = 1, Focus = 2 };
  Pseudo kind = Pseudo::Hover;
  CompoundSelector subject;
  AncestorList ancestors;           // nearest first
  CompoundSelector state_compound;  // the compound that carried the pseudo class, without it
  bool state_on_subject = false;
  std::shared_ptr<css::Declarations const> declarations;  // never null in a collected rule
};

// kStateHover, kStateActive or kStateFocus; 0 for any other value.
uint8_t pseudo_state_bit(PseudoRule::Pseudo pseudo);

// Appends one rule per complex selector of the sheet's top-level style rules that carries
// exactly one :hover, :active or :focus and otherwise only tags, classes, ids, [name] and
// [name=value] joined by descendant or child combinators. Type names are lower-cased, as HTML
// element names are. A null sheet adds nothing.
void collect_pseudo_rules(std::shared_ptr<css::Stylesheet const> const& sheet, std::vector<PseudoRule>& list);

// Applies, in list order, every rule that matches the element at `index` and whose state holds
// (on the element itself, or on the nearest matching ancestor for a state compound left of the
// subject). Later rules override earlier ones whatever their specificity. :hover rules are
// skipped for an element marked selected (aria-checked or aria-selected "true"), so a selected
// row keeps its look under the pointer.
void apply_pseudo_overlay(std::span<PseudoRule const> rules, SelectorTree const& tree, int32_t index,
                          ResolvedStyle& style, DeclarationApplier apply);

}  // namespace quorvex::detail
