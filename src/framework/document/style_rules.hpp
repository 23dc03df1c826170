// The style engine's own rules as the document applies them to its elements: the pseudo-class
// overlay, the rule fills and the index that narrows both fills and generated content to the
// rules an element may match. Matching itself is the CSS library's, with the interaction states
// of the style store (element_state_of).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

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

// Lays the :hover, :active and :focus rules that match the block's element in its current state
// (and that of its ancestors) over `style`. `block` is a block of the list or one about to be
// appended. Nothing without a resolver or for a block without an element.
void apply_pseudo_overlay(DocumentImpl& doc, Block const& block, ResolvedStyle& style);

// The interaction state bits of an element as the style store keeps them (0 for an element
// without a current slot): the reader the document's cascade hands the CSS matcher, with the
// document record as `document`.
uint8_t element_state_of(dom::Element const& element, void* document);

// Applies the rule fills that match the element in the state `state_bits` (0 leaves out every
// fill with a pseudo-class); tracks are written only when both outputs are given. With an index
// of the document's fills, only its candidates are tested.
void apply_font_family_fills(DocumentImpl& doc, dom::Element const& element, uint8_t state_bits, ResolvedStyle& style,
                             GridTrackHints* tracks, uint8_t* track_count, SubjectIndex const* index = nullptr);

// The hints the program reads from an element's "style" attribute itself, beside the cascade:
// the cursor and resize keywords (written over `computed`) and the column tracks of an inline
// grid-template-columns (replacing `tracks` and `count` when the declaration is there).
void apply_inline_cursor_and_resize(dom::Element const* element, ComputedStyle& computed);
void apply_inline_grid_tracks(dom::Element const* element, GridTrackHints& tracks, uint8_t& count);

}  // namespace quorvex::detail
