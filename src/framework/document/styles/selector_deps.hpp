// How far an attribute change can reach through the selectors of the attached stylesheets, so
// that a mutation does the least work that keeps styles right:
//   referenced      some selector tests the attribute at all (else: repaint only);
//   element only    every test of it applies to the element being matched (else: re-match the
//                   subtree, not just the element);
//   spares siblings no test of it sits in a selector with a sibling combinator (else: restyle
//                   from the parent, so following siblings are reached);
//   reaches up      a test of it sits inside :has() (then: re-match the whole document, since an
//                   ancestor or an earlier sibling's subtree can change);
//   generated       a ::before / ::after rule can start or stop applying to this very element.
//
// A test is a class selector for "class", an id selector for "id", an attribute selector for its
// name (ASCII case-insensitive, as HTML attribute names are), and a pseudo-class that reads the
// attribute (:checked reads "checked" and "selected", :disabled and :enabled read "disabled",
// ...). Tests nested in :not(), :is(), :where(), :has() and "of S" arguments count. The state
// pseudo-classes depend on other elements too (a fieldset disables its controls, a radio group
// shares one checked button), so their attributes count as neither element-only nor
// sibling-safe.
//
// The first four answers depend on the name and the attached sheets only: one walk over every
// selector answers all four for a name, cached until the set of attached sheets changes
// (StyleState::forget_selector_answers). The generated-content answer is computed per change from
// the engine's own generated-content rules.
//
// Threading: UI thread. Nothing throws except the allocator; nothing recurses on selector
// nesting (the parser caps it, and the walk keeps its own stack anyway).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "framework/style/selector_model.hpp"

namespace quorvex::detail {

bool attr_referenced_by_selectors(DocumentImpl& doc, std::string_view name);
bool attr_change_matches_element_only(DocumentImpl& doc, std::string_view name);
bool attr_change_spares_siblings(DocumentImpl& doc, std::string_view name);
bool attr_change_reaches_ancestors(DocumentImpl& doc, std::string_view name);

// Whether changing the attribute from `old_value` to `new_value` on `element` can change which
// ::before / ::after rules apply to it (as their subject, previous sibling or ancestor). A class
// change is judged by the tokens it adds or removes: reordering or repeating tokens is no change.
bool generated_content_depends_on_attr(DocumentImpl& doc, std::string_view name, dom::Element const* element,
                                       std::string_view old_value, std::string_view new_value);

// The compound tests the attribute: an id selector for "id", an attribute selector of that name,
// or a class selector for one of the `changed` class tokens when the name is "class".
bool compound_tests_attr(CompoundSelector const& compound, std::string_view name, std::span<std::string const> changed);
// Every simple selector holds for the element, those testing the attribute `name` passing
// without a test (as if the attribute could take any value). An empty name ignores nothing.
bool compound_matches_ignoring_attr(dom::Element const* element, CompoundSelector const& compound,
                                    std::string_view name);

}  // namespace quorvex::detail
