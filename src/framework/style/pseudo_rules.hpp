// Pseudo-class rules: style rules whose selector carries :hover, :active or :focus, which the
// cascade never matches. They are taken from each attached stylesheet in source order and laid
// over an element's resolved style when their selector matches the element in its current
// interaction state (the CSS library's matcher reads the states the document reports).
//
// Ownership: a rule shares ownership of the stylesheet its selector and declarations live in, so
// the list may outlive the document's own references to its sheets. Threading: UI thread (the
// states change there); collection is a pure function of the sheet. Nothing throws except the
// allocator.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "css/css.hpp"
#include "framework/style/declaration_applier.hpp"

namespace quorvex::detail {

struct PseudoRule {
  enum class Pseudo : uint8_t { Hover = 0, Active = 1, Focus = 2 };
  Pseudo kind = Pseudo::Hover;
  css::ComplexSelector const* selector = nullptr;         // kept alive by `declarations`
  std::shared_ptr<css::Declarations const> declarations;  // never null in a collected rule
};

// kStateHover, kStateActive or kStateFocus; 0 for any other value.
uint8_t pseudo_state_bit(PseudoRule::Pseudo pseudo);

// Appends one rule per complex selector of the sheet's top-level style rules that has the shape
// of a pseudo-class rule (rule_selectors.hpp): exactly one :hover, :active or :focus, otherwise
// only types, classes, ids, [name] and [name=value] joined by descendant or child combinators. A
// null sheet adds nothing.
void collect_pseudo_rules(std::shared_ptr<css::Stylesheet const> const& sheet, std::vector<PseudoRule>& list);

// Applies, in list order, every rule whose selector matches the element as it stands (its state
// included). Later rules override earlier ones whatever their specificity. :hover rules are
// skipped for an element marked selected (aria-checked or aria-selected "true"), so a selected
// row keeps its look under the pointer.
void apply_pseudo_overlay(std::span<PseudoRule const> rules, dom::Element const& element, ResolvedStyle& style,
                          DeclarationApplier apply);
// The same over the rules of `rules` at `indices` (ascending), the others known not to match.
void apply_pseudo_overlay(std::span<PseudoRule const> rules, std::span<uint32_t const> indices,
                          dom::Element const& element, ResolvedStyle& style, DeclarationApplier apply);

}  // namespace quorvex::detail
