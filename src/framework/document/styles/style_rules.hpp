// The style engine's own rules as the document applies them: the engine's selector model
// matched against the block list (with the interaction state bits of the style store), the
// pseudo-class overlay, the rule fills, and compounds matched against DOM elements for generated
// content.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/style/selector_model.hpp"

namespace quorvex::detail {

// The block list as the selector matchers read it, optionally followed by one block that is not
// in the list yet (at index blocks.size()), as collection styles an element before appending it.
class BlockSelectorTree final : public SelectorTree {
 public:
  explicit BlockSelectorTree(DocumentImpl const& doc, Block const* pending = nullptr) : doc_(doc), pending_(pending) {}

  int32_t size() const override;
  int32_t parent(int32_t index) const override { return at(index).parent; }
  bool is_inline_run(int32_t index) const override { return at(index).inline_run; }
  ElementView element(int32_t index) const override;
  uint8_t state_bits(int32_t index) const override;

 private:
  Block const& at(int32_t index) const;
  DocumentImpl const& doc_;
  Block const* pending_;
};

// Rules by the id, class or tag their subject compound requires (one of them is enough: an
// element must hold every simple selector of the subject), so that an element is tested only
// against the rules that can match it. Built over a rule list that must not change meanwhile.
class SubjectIndex {
 public:
  SubjectIndex() = default;
  template <class Rule>
  explicit SubjectIndex(std::vector<Rule> const& rules) {
    for (size_t i = 0; i < rules.size(); ++i) add(rules[i].subject, uint32_t(i));
  }
  // The rules an element with this tag, id and classes may match, in list order.
  void candidates(std::string_view tag, std::string_view id, std::span<std::string const> classes,
                  std::vector<uint32_t>& out) const;
  // The same for a DOM element.
  void candidates(dom::Element const* element, std::vector<uint32_t>& out) const;

 private:
  using Map = std::unordered_map<std::string, std::vector<uint32_t>, StringHash, std::equal_to<>>;
  void add(CompoundSelector const& subject, uint32_t index);
  void take(Map const& map, std::string_view key, std::vector<uint32_t>& out) const;
  void finish(std::string_view tag, std::vector<uint32_t>& out) const;
  Map by_id_, by_class_, by_tag_;
  std::vector<uint32_t> any_;  // subjects without an id, class or tag
};

// Lays the matching :hover, :active and :focus rules over `style` by the state bits of the block
// and its ancestors. `block` is a block of the list or one about to be appended (its parent must
// be in the list). Nothing without a resolver.
void apply_pseudo_overlay(DocumentImpl& doc, Block const& block, ResolvedStyle& style);

// Applies the rule fills that match an element with this tag, id and classes under the block
// `parent_index`, with the given state bits; tracks are written only when both outputs are given.
// With an index of the document's fills, only its candidates are tested.
void apply_font_family_fills(DocumentImpl& doc, std::string_view tag, std::string_view id,
                             std::span<std::string const> classes, int32_t parent_index, uint8_t state_bits,
                             ResolvedStyle& style, GridTrackHints* tracks, uint8_t* track_count,
                             SubjectIndex const* index = nullptr);

// The hints the program reads from an element's "style" attribute itself, beside the cascade:
// the cursor, resize and background-clip keywords (written over `computed`) and the column tracks of an inline
// grid-template-columns (replacing `tracks` and `count` when the declaration is there).
void apply_inline_cursor_and_resize(dom::Element const* element, ComputedStyle& computed);
void apply_inline_grid_tracks(dom::Element const* element, GridTrackHints& tracks, uint8_t& count);

// Every simple selector of the compound holds for the DOM element (tag, class, id, attribute);
// false for null, true for an empty compound.
bool element_matches_compound(dom::Element const* element, CompoundSelector const& compound);

}  // namespace quorvex::detail
