// The style engine's own selector model, for the rules it applies itself (pseudo-class rules,
// rule fills, generated content): compounds of tag, class, id and attribute tests joined by
// descendant and child combinators, the parser for raw selector text, specificity, and the
// matchers that test a compound against one element and an ancestor chain against a tree.
//
// The matchers see elements through SelectorTree, which the document's block list implements
// (BlockListTree below adapts any block record with the members tag, id, classes, attrs, parent,
// inline_run and element, and a StyleStore for the state bits).
//
// Rules: names compare byte for byte (tag, class and id case is preserved); a tag named "*"
// matches nothing. Walks up the tree stop at a parent index that is not below the current one,
// so a damaged tree cannot loop. Nothing throws except the allocator; nothing recurses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/style/style_store.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// Records.

struct SimpleSelector {
  static constexpr uint8_t kTag = 0, kClass = 1, kId = 2, kAttribute = 3;
  uint8_t kind = kTag;
  std::string name;        // tag, class, id or attribute name
  std::string value;       // attribute value to compare (attribute kind with has_value only)
  bool has_value = false;  // [name=value] rather than the presence test [name]
  friend bool operator==(SimpleSelector const&, SimpleSelector const&) = default;
};

struct CompoundSelector {
  std::vector<SimpleSelector> simple;  // all must hold; empty matches every element
  // In an ancestor list: the compound to its right must be a direct child (">") of the element
  // this one matches; false for any descendant. Always false on a subject.
  bool child = false;
  friend bool operator==(CompoundSelector const&, CompoundSelector const&) = default;
};

// The compounds left of a subject, nearest first.
using AncestorList = std::vector<CompoundSelector>;

// An element's attributes as (name, value) pairs in document order.
using AttributeList = std::vector<std::pair<std::string, std::string>>;

// ---------------------------------------------------------------------------------------------
// Parsing and specificity.

// Parses one complex selector (no commas) into its subject and ancestors, and the state bits of
// its single :hover (1), :active (2) or :focus (4), which must sit on the subject. Accepts tags,
// ".class", "#id", "[name]" and "[name=value]" (value quotes removed) joined by white space or
// ">"; rejects everything else (other pseudo classes, pseudo elements, other attribute
// operators, leading or trailing ">"). Outputs are cleared first; false when rejected.
bool parse_selector(std::string_view text, CompoundSelector& subject, AncestorList& ancestors, uint8_t& state);

// Packed specificity: (ids << 18) | (classes and attributes << 9) | tags, each capped at 511.
struct SpecificityCounts {
  uint32_t ids = 0, classes = 0, tags = 0;
  void add(CompoundSelector const& compound);  // tags named "*" do not count
  uint32_t packed() const;
};
uint32_t selector_specificity(CompoundSelector const& subject, AncestorList const& ancestors);

// Stable sort of records by (specificity, source_order) ascending, so that applying them in
// order lets the most specific, then the latest, win.
template <class Record>
void sort_by_specificity(std::vector<Record>& list) {
  std::stable_sort(list.begin(), list.end(), [](Record const& a, Record const& b) {
    return a.specificity != b.specificity ? a.specificity < b.specificity : a.source_order < b.source_order;
  });
}

// ---------------------------------------------------------------------------------------------
// Matching.

// What a matcher reads of one element.
struct ElementView {
  std::string_view tag;
  std::string_view id;
  std::span<std::string const> classes;
  AttributeList const* attrs = nullptr;  // null: every attribute test fails
};

// What the matchers read of a tree of elements addressed by index (-1 = none). parent(i) < i.
class SelectorTree {
 public:
  virtual ~SelectorTree() = default;
  virtual int32_t size() const = 0;
  virtual int32_t parent(int32_t index) const = 0;
  // An anonymous inline run: transparent to ancestor chains.
  virtual bool is_inline_run(int32_t index) const = 0;
  virtual ElementView element(int32_t index) const = 0;
  // Interaction state bits (kStateHover, kStateActive, kStateFocus).
  virtual uint8_t state_bits(int32_t index) const = 0;
};

// Every simple selector holds for the element, tested in order.
bool compound_matches(CompoundSelector const& compound, ElementView const& element);

// Greedy walk up from `index` (normally the parent of the element being styled), skipping inline
// runs: each ancestor compound, nearest first, must match the current element (child) or the
// first matching element above it (descendant); no backtracking. An empty list is always true.
bool ancestor_chain_matches(std::span<CompoundSelector const> ancestors, int32_t index, SelectorTree const& tree);

// The compound matches the element (its attributes included) and its state shares a bit with
// `bits`; false when `bits` is 0.
bool block_has_state(SelectorTree const& tree, int32_t index, CompoundSelector const& compound, uint8_t bits);
// The same for the first element from `index` up to the root (inline runs included) that
// matches; false when `bits` is 0.
bool ancestor_has_state(SelectorTree const& tree, int32_t index, CompoundSelector const& compound, uint8_t bits);

// `index`, its parent, ... up to the root; empty for a negative index.
std::vector<int32_t> build_hover_chain(SelectorTree const& tree, int32_t index);

// ---------------------------------------------------------------------------------------------
// The tree over a document's block list.

template <class BlockT>
class BlockListTree final : public SelectorTree {
 public:
  BlockListTree(std::span<BlockT const> blocks, StyleStore const& store) : blocks_(blocks), store_(&store) {}

  int32_t size() const override { return int32_t(blocks_.size()); }
  int32_t parent(int32_t index) const override { return blocks_[size_t(index)].parent; }
  bool is_inline_run(int32_t index) const override { return blocks_[size_t(index)].inline_run; }
  ElementView element(int32_t index) const override {
    BlockT const& b = blocks_[size_t(index)];
    return {b.tag, b.id, b.classes, &b.attrs};
  }
  uint8_t state_bits(int32_t index) const override {
    ElementId id = blocks_[size_t(index)].element;
    return store_->is_current(id) ? store_->state_bits(id) : 0;
  }

 private:
  std::span<BlockT const> blocks_;
  StyleStore const* store_;
};

}  // namespace quorvex::detail
