// Internal to the resolver: the one seam between the CSS cascade and style resolution. It reads
// an element's cascaded declarations and hands back, for every longhand some declaration sets,
// the declaration that wins it, so that nothing else in the engine depends on how the cascade
// stores or ranks declarations.
//
// Winners: the cascade ranks every longhand on its own against all declarations that set it
// (importance, specificity, then source order), so the later of two equally specific
// declarations wins whether it is a shorthand or a longhand. A declaration the CSS parser could
// not read and that holds no var() or calc() is invalid, as a browser drops it while parsing:
// the longhand's next declaration in precedence wins instead.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "css/css.hpp"

namespace quorvex::detail {

struct CascadeItem {
  css::Longhand longhand{};
  // The winner: the longhand itself or a shorthand that sets it. Unparsed (no record) when its
  // value holds var() or calc().
  css::Declaration const* declaration = nullptr;
  // The longhand's value: the winner's record, or its part of a shorthand's record; null when the
  // winner is unparsed.
  css::PropertyValue const* value = nullptr;
};

struct CustomDeclaration {
  std::string_view name;   // "--x"
  std::string_view value;  // as written, leading white space kept
};

// An element's winners; the views stay valid until the element is rematched or freed, the
// values taken out of shorthands until the next collect_cascade.
struct ElementCascade {
  ElementCascade() { parts.reserve(css::kLonghandCount); }  // so that items may point into it
  std::vector<CascadeItem> items;                           // in ascending longhand number
  std::vector<CustomDeclaration> customs;
  std::vector<css::PropertyValue> parts;  // longhand values taken out of shorthands
  void clear() {
    items.clear();
    customs.clear();
    parts.clear();
  }
};

// True when an unparsed value is kept for substitution: it calls var() or calc().
bool holds_var_or_calc(std::string_view raw);

// Replaces `out` with the element's winners (nothing for an element the cascade never matched).
void collect_cascade(dom::Element const& element, ElementCascade& out);

}  // namespace quorvex::detail
