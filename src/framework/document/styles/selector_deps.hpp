// How far an attribute change can reach through the selectors of the attached stylesheets, so
// that a mutation does the least work that keeps styles right:
//   referenced      some selector tests the attribute at all (else: repaint only);
//   element only    every test of it applies to the element being matched (else: re-match the
//                   subtree, not just the element);
//   spares siblings no test of it sits in a selector with a sibling combinator (else: restyle
//                   from the parent, so following siblings are reached);
//   reaches up      a test of it sits inside :has() (then: re-match the whole document, since an
//                   ancestor or an earlier sibling's subtree can change, unless every such
//                   :has() is tested on the subject without sibling relations: then the
//                   ancestors of the changed element are re-matched beside the other candidates);
//   generated       a ::before / ::after rule can start or stop applying to this very element.
//
// A test is a class selector for "class", an id selector for "id", an attribute selector for its
// name (ASCII case-insensitive, as HTML attribute names are), and a pseudo-class that reads the
// attribute (:checked reads "checked" and "selected", :disabled and :enabled read "disabled",
// ...); :empty tests the emptiness name (kEmptinessName). Tests nested in :not(), :is(),
// :where(), :has() and "of S" arguments count. The state pseudo-classes depend on other
// elements too (a fieldset disables its controls, a radio group shares one checked button), so
// their attributes count as neither element-only nor sibling-safe.
//
// The first four answers depend on the name and the attached sheets only: one walk over every
// selector answers all four for a name, cached until the set of attached sheets changes
// (StyleState::forget_selector_answers); so are the per-token answers and the candidates a
// change can re-match. The generated-content answer is computed per change from
// the engine's own generated-content rules.
//
// Threading: UI thread. Nothing throws except the allocator; nothing recurses on selector
// nesting (the parser caps it, and the walk keeps its own stack anyway).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// The name under which a text write that makes an element empty, or no longer empty, is asked
// about and settled: a change that only :empty tests (no attribute selector names it).
inline constexpr std::string_view kEmptinessName = ":empty";

bool attr_referenced_by_selectors(DocumentImpl& doc, std::string_view name);
bool attr_change_matches_element_only(DocumentImpl& doc, std::string_view name);
bool attr_change_spares_siblings(DocumentImpl& doc, std::string_view name);
bool attr_change_reaches_ancestors(DocumentImpl& doc, std::string_view name);
// Every test of it inside :has() sits in a :has() of a subject compound, with no sibling
// combinator in or around it (nor a state pseudo-class): a change reaches, through :has(), the
// ancestors of the changed element and nothing else. True when no :has() tests it.
bool attr_change_reaches_only_ancestors(DocumentImpl& doc, std::string_view name);

// What a change of an element's children can reach beyond its subtree (StructureReach), cached
// with the answers above.
StructureReach const& structure_change_reach(DocumentImpl& doc);

// The four answers for one change. For "class" and "id" they are asked per changed token (the
// class tokens added or removed, the old and the new id): a class no selector names reaches
// nothing, whatever other classes the sheets test. Attribute selectors of the name test every
// token, and a change of no token (reordered class tokens). Other names answer as above.
struct AttrReach {
  bool referenced = false;
  bool element_only = true;
  bool spares_siblings = true;
  bool reaches_ancestors = false;
  bool only_ancestors = true;  // what :has() reaches is the ancestors alone
};
AttrReach attr_change_reach(DocumentImpl& doc, std::string_view name, std::span<std::string const> tokens);
// The elements beside the changed one that the change can re-match (see RestyleCandidates): for
// "class" and "id" those of the changed tokens (merged), for other names (and for removals, by
// restyle_candidates_by_name) those of the name. Cached with the four answers. Whether they lie
// within its reach is the reach's business.
RestyleCandidates restyle_candidates(DocumentImpl& doc, std::string_view name, std::span<std::string const> tokens);
RestyleCandidates restyle_candidates_by_name(DocumentImpl& doc, std::string_view name);
// The element passes the candidates' tests (class tokens, id and local name without case, as
// quirks mode matches: a wider answer is only more work).
bool is_restyle_candidate(RestyleCandidates const& candidates, dom::Element const& element);

// The tokens a change of "class" (added or removed, not reordered) or "id" (old and new, when not
// empty) touches; empty for other names.
std::vector<std::string> changed_tokens(std::string_view name, std::string_view old_value, std::string_view new_value);

// Whether changing the attribute from `old_value` to `new_value` on `element` can change which
// ::before / ::after rules apply to it (as their subject, previous sibling or ancestor): some
// compound of a rule tests the attribute and could match the element whatever the attribute
// holds (css::compound_may_match). A class change is judged by the tokens it adds or removes:
// reordering or repeating tokens is no change.
bool generated_content_depends_on_attr(DocumentImpl& doc, std::string_view name, dom::Element const* element,
                                       std::string_view old_value, std::string_view new_value);

// The compound tests the attribute: an id selector for "id", an attribute selector of that name
// (ASCII case-insensitive), a class selector for one of the `changed` class tokens when the
// name is "class", or :empty for the emptiness name.
bool compound_tests_attr(css::Compound const& compound, std::string_view name, std::span<std::string const> changed);

}  // namespace quorvex::detail
