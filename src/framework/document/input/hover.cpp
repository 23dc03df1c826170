// Hover and active chains.
//
// Sections: 1 chain refresh, 2 focusable ancestors, 3 the chain summary.
#include "framework/document/input/hover.hpp"

#include <algorithm>

#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Chain refresh.

namespace {

bool contains(std::vector<int32_t> const& sorted, int32_t index) {
  return std::binary_search(sorted.begin(), sorted.end(), index);
}

std::vector<int32_t> sorted_copy(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A changed block is topmost when no other changed block is its ancestor. Walking up its parents
// against a sorted copy costs the chain's depth per block instead of the changed count.
bool is_topmost(BlockList const& blocks, std::vector<int32_t> const& changed_sorted, int32_t block) {
  for (int32_t i = blocks[size_t(block)].parent, below = block; valid_block_index(blocks, i) && i < below;
       below = i, i = blocks[size_t(i)].parent)
    if (contains(changed_sorted, i)) return false;
  return true;
}

void restyle_topmost(DocumentImpl& doc, std::vector<int32_t> const& changed) {
  std::vector<int32_t> sorted = sorted_copy(changed);
  for (int32_t b : changed) {
    if (!is_topmost(doc.model.blocks, sorted, b)) continue;
    Rect before = subtree_visual_rect(doc, b);
    bool layout = restyle_subtree(doc, b);
    mark_live_mutation_dirty(doc, b, before, layout);
  }
}

}  // namespace

std::vector<int32_t> build_hover_chain(BlockList const& blocks, int32_t index) {
  std::vector<int32_t> chain;
  if (!valid_block_index(blocks, index)) return chain;
  for (int32_t i = index; i >= 0; i = blocks[size_t(i)].parent < i ? blocks[size_t(i)].parent : -1) chain.push_back(i);
  return chain;
}

bool refresh_state_chain(DocumentImpl& doc, std::vector<int32_t>& chain, int32_t index, uint8_t bit, bool* revealed) {
  std::vector<int32_t> fresh = build_hover_chain(doc.model.blocks, index);
  if (fresh == chain) return false;
  std::vector<int32_t> old_sorted = sorted_copy(chain), fresh_sorted = sorted_copy(fresh);
  std::vector<int32_t> changed;
  for (int32_t b : chain) {
    if (contains(fresh_sorted, b) || !valid_block_index(doc.model.blocks, b)) continue;
    doc.styles.style_store.state_bits(doc.model.blocks[size_t(b)].element) &= uint8_t(~bit);
    changed.push_back(b);
  }
  for (int32_t b : fresh) {
    if (contains(old_sorted, b)) continue;
    doc.styles.style_store.state_bits(doc.model.blocks[size_t(b)].element) |= bit;
    changed.push_back(b);
    if (revealed && !*revealed && pseudo_state_reveals_hidden_subtree(doc, b)) *revealed = true;
  }
  restyle_topmost(doc, changed);
  chain = std::move(fresh);
  return true;
}

bool refresh_hover_chain(DocumentImpl& doc, bool* revealed) {
  return refresh_state_chain(doc, doc.input.hover_chain, doc.input.hovered_block, kStateHover, revealed);
}

bool refresh_active_chain(DocumentImpl& doc, bool* revealed) {
  return refresh_state_chain(doc, doc.input.active_chain, doc.input.active_block, kStateActive, revealed);
}

// ---------------------------------------------------------------------------------------------
// 2. Focusable ancestors.

namespace {

bool can_take_focus(DocumentImpl const& doc, int32_t block) {
  std::string_view const tag = doc.model.blocks[size_t(block)].tag;
  if (tag == "button" || tag == "input" || tag == "textarea" || tag == "select") return true;
  if (tag != "a") return false;
  dom::Element const* element = element_for_block(doc, block);
  return element && !attr_string(element, "href").empty();
}

}  // namespace

int32_t focusable_ancestor(DocumentImpl const& doc, int32_t block) {
  for (int32_t i = block, below = INT32_MAX; valid_block_index(doc.model.blocks, i) && i < below;
       below = i, i = doc.model.blocks[size_t(i)].parent)
    if (can_take_focus(doc, i)) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// 3. The chain summary.

namespace {

constexpr int kSummaryBlocks = 8, kSummaryClasses = 3;

void append_piece(std::string& out, Block const& b) {
  out += b.tag.empty() ? std::string_view("?") : b.tag.view();
  if (!b.id().empty()) out += "#" + b.id();
  if (std::string const* name = block_attr_value(b, "data-qvx-name")) out += "[" + *name + "]";
  for (size_t k = 0; k < b.classes().size() && k < size_t(kSummaryClasses); ++k) out += "." + b.classes()[k];
  out += "@(" + std::to_string(b.rect.x) + "," + std::to_string(b.rect.y) + "," + std::to_string(b.rect.w) + "x" +
         std::to_string(b.rect.h) + ")";
}

}  // namespace

std::string hit_chain_summary(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return "none";
  std::string out;
  int pieces = 0;
  for (int32_t i = block, below = INT32_MAX;
       valid_block_index(doc.model.blocks, i) && i < below && pieces < kSummaryBlocks;
       below = i, i = doc.model.blocks[size_t(i)].parent, ++pieces) {
    if (pieces > 0) out += " <- ";
    append_piece(out, doc.model.blocks[size_t(i)]);
  }
  return out;
}

}  // namespace quorvex::detail
