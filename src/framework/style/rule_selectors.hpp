// Which selectors of a parsed stylesheet the engine's own rules take (pseudo-class rules, rule
// fills, generated content), what they carry, and the order rule lists are applied in. Matching
// is the CSS library's (css::matches, css::matches_originating), which reads :hover, :active and
// :focus from the states the document reports.
//
// The shapes taken: compounds of type, class, id and attribute selectors ("[name]" and
// "[name=value]", without a case flag) joined by descendant and child combinators. On top of
// that, per use:
//   pseudo-class rule   exactly one :hover, :active or :focus, anywhere, in a compound that has
//                       another simple selector; no pseudo-element, no universal selector;
//   rule fill           at most one :hover, :active or :focus, on the subject, which has another
//                       simple selector but no attribute selector (those never match a fill's
//                       subject); no pseudo-element, no universal selector;
//   generated content   no pseudo-class; a ::before or ::after (also with one colon) ending the
//                       subject, which has another simple selector (a written "*" counts); a
//                       next-sibling combinator is allowed between the first two compounds
//                       ("li + li::before"). A selector with a written "*" is taken but matches
//                       no element, as the other uses do not take it at all.
// Threading: pure functions. Nothing throws except the allocator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/css.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

enum class RuleUse : uint8_t { PseudoClassRule, RuleFill, GeneratedContent };

struct TakenSelector {
  uint8_t state = 0;             // kStateHover, kStateActive or kStateFocus; 0 without one
  bool after = false;            // generated content: ::after rather than ::before
  bool matches_nothing = false;  // generated content: it has a written "*"
};

// Whether the selector has the shape `use` takes (see above); `out` says what it carries.
bool take_selector(css::ComplexSelector const& selector, RuleUse use, TakenSelector& out);

// The packed specificity of a rule fill: the selector's own without its state pseudo-class.
uint32_t fill_specificity(css::ComplexSelector const& selector, TakenSelector const& taken);

// Stable sort of records by (specificity, source_order) ascending, so that applying them in
// order lets the most specific, then the latest, win.
template <class Record>
void sort_by_specificity(std::vector<Record>& list) {
  std::stable_sort(list.begin(), list.end(), [](Record const& a, Record const& b) {
    return a.specificity != b.specificity ? a.specificity < b.specificity : a.source_order < b.source_order;
  });
}

// Rules by the id, class or type their subject compound requires (one of them is enough: an
// element must hold every simple selector of the subject), so that an element is tested only
// against the rules that can match it. Built over a rule list that must not change meanwhile;
// each rule has a `selector` (a pointer or shared pointer to a css::ComplexSelector). Names are
// compared exactly, so an element of a quirks-mode document (whose classes and ids match
// whatever their case) gets every rule.
class SubjectIndex {
 public:
  SubjectIndex() = default;
  template <class Rule>
  explicit SubjectIndex(std::vector<Rule> const& rules) {
    for (size_t i = 0; i < rules.size(); ++i) add(*rules[i].selector, uint32_t(i));
    size_ = uint32_t(rules.size());
  }
  // The rules the element may match, in list order.
  void candidates(dom::Element const& element, std::vector<uint32_t>& out) const;

 private:
  using Map = std::unordered_map<std::string, std::vector<uint32_t>, StringHash, std::equal_to<>>;
  void add(css::ComplexSelector const& selector, uint32_t index);
  void take(Map const& map, std::string_view key, std::vector<uint32_t>& out) const;
  Map by_id_, by_class_, by_tag_;
  std::vector<uint32_t> any_;  // subjects without an id, class or type
  uint32_t size_ = 0;
};

}  // namespace quorvex::detail
