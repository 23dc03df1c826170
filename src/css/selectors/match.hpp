// The matcher's entry points inside the library: matching with a context that the cascade
// computes once per element walk.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include "css/selector.hpp"
#include "dom/dom.hpp"

namespace quorvex::css {
class DocumentStyles;
}

namespace quorvex::css::detail {

class SiblingPositions;

struct MatchContext {
  // Quirks-mode documents match class and id selectors ASCII case-insensitively.
  bool quirks = false;
  // The element a :has() argument is being matched for.
  dom::Element const* anchor = nullptr;
  // Remembered sibling positions, valid for the tree as it stands; null: count every time.
  SiblingPositions* positions = nullptr;
  // Where :hover, :active and :focus read the element's states; null (as in the cascade's own
  // matching): they never match.
  DocumentStyles const* states = nullptr;
  // A pseudo-element matches: the selector is matched against the element it belongs to.
  bool originating = false;
};

bool is_quirks(dom::Document const& document);
// The cascade's context for the element: no states.
MatchContext context_for(dom::Element const& e);
// The context of the public calls: with the states of the element's document.
MatchContext context_with_states(dom::Element const& e);
bool matches_complex(MatchContext const& ctx, ComplexSelector const& sel, dom::Element const& element);
bool matches_any(MatchContext const& ctx, SelectorList const& list, dom::Element const& element);

}  // namespace quorvex::css::detail
