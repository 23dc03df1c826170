// Moving sibling blocks in place: see block_move.hpp.
#include "framework/document/mutations/block_move.hpp"

#include <algorithm>
#include <vector>

#include "css/css.hpp"
#include "framework/document/collect/collect.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

namespace {

bool reads_position(css::SimpleSelector const& s) {
  if (s.kind != css::SimpleKind::PseudoClass) return false;
  switch (s.pseudo) {
    case css::PseudoClass::FirstChild:
    case css::PseudoClass::LastChild:
    case css::PseudoClass::OnlyChild:
    case css::PseudoClass::FirstOfType:
    case css::PseudoClass::LastOfType:
    case css::PseudoClass::OnlyOfType:
    case css::PseudoClass::NthChild:
    case css::PseudoClass::NthLastChild:
    case css::PseudoClass::NthOfType:
    case css::PseudoClass::NthLastOfType: return true;
    default: return false;
  }
}

bool list_reads_positions(css::SelectorList const& top) {
  std::vector<css::SelectorList const*> pending{&top};
  while (!pending.empty()) {
    css::SelectorList const* list = pending.back();
    pending.pop_back();
    for (css::ComplexSelector const& complex : list->selectors)
      for (css::Compound const& compound : complex.compounds) {
        if (compound.combinator == css::Combinator::NextSibling ||
            compound.combinator == css::Combinator::SubsequentSibling)
          return true;
        for (css::SimpleSelector const& s : compound.simples) {
          if (reads_position(s)) return true;
          if (s.list) pending.push_back(s.list);
        }
      }
  }
  return false;
}

// A block right under `parent_block` made for an element child of `parent`.
bool is_child_element_block(DocumentImpl const& doc, int32_t block, int32_t parent_block, dom::Node const* parent) {
  if (!valid_block_index(doc.model.blocks, block) || doc.model.blocks[size_t(block)].parent != parent_block) return false;
  dom::Element const* e = element_for_block(doc, block);
  return e && e->parent() == parent && block_index_for_exact_element(doc, e) == block;
}

// An element without a block that collection left out (hidden), not one flattened into text.
bool left_out(DocumentImpl const& doc, dom::Element const* e) {
  ElementId const id = doc.styles.style_store.lookup(e);
  return id.is_none() || (doc.styles.style_store.dirty(id) & kDirtyUnwritten);
}

int32_t remap(int32_t i, SiblingMove const& m) {
  int32_t const n = m.end - m.first;
  if (m.to <= m.first) {
    if (i >= m.to && i < m.first) return i + n;
    if (i >= m.first && i < m.end) return i - (m.first - m.to);
  } else {
    if (i >= m.first && i < m.end) return i + (m.to - m.end);
    if (i >= m.end && i < m.to) return i - n;
  }
  return i;
}

void remap_all(std::vector<int32_t>& v, SiblingMove const& m) {
  for (int32_t& i : v) i = remap(i, m);
}

}  // namespace

bool selectors_read_sibling_positions(DocumentImpl const& doc) {
  css::DocumentStyles const* styles = doc.model.dom ? css::DocumentStyles::find(*doc.model.dom) : nullptr;
  if (!styles) return false;
  for (size_t i = 0; i < styles->stylesheet_count(); ++i)
    for (css::Rule const& rule : styles->stylesheet(i).rules)
      if (rule.kind == css::Rule::Kind::Style && list_reads_positions(rule.style.selectors)) return true;
  return false;
}

bool plan_sibling_move(DocumentImpl const& doc, std::span<dom::Element* const> moving, dom::Node const* reference,
                       SiblingMove& out) {
  if (moving.empty() || !doc.model.dom || !css::DocumentStyles::find(*doc.model.dom)) return false;
  dom::Node const* const parent = moving.front()->parent();
  dom::Element const* const parent_element = parent ? parent->as_element() : nullptr;
  if (!parent_element || (reference && reference->parent() != parent)) return false;
  int32_t const parent_block = block_index_for_exact_element(doc, parent_element);
  if (parent_block < 0) return false;
  BlockList const& blocks = doc.model.blocks;
  // The moved blocks: one contiguous run of whole subtrees right under the parent's block.
  int32_t first = -1, end = -1;
  for (dom::Element const* e : moving) {
    if (e->parent() != parent) return false;
    int32_t const b = block_index_for_exact_element(doc, e);
    if (b < 0) {
      if (!left_out(doc, e)) return false;
      continue;
    }
    if (!is_child_element_block(doc, b, parent_block, parent) || (end >= 0 && b != end)) return false;
    if (first < 0) first = b;
    end = subtree_end(blocks, b);
  }
  // The destination: the block of the first element after the reference with one, else the end
  // of the last child block before it.
  std::vector<dom::Element*> const set(moving.begin(), moving.end());
  auto moved = [&](dom::Node const* n) { return std::find(set.begin(), set.end(), n) != set.end(); };
  int32_t to = -1;
  for (dom::Node const* n = reference; n && to < 0; n = n->next_sibling()) {
    dom::Element const* e = n->as_element();
    if (!e || moved(e)) continue;
    int32_t const b = block_index_for_exact_element(doc, e);
    if (b < 0 && !left_out(doc, e)) return false;
    if (b >= 0) {
      if (!is_child_element_block(doc, b, parent_block, parent)) return false;
      to = b;
    }
  }
  if (to < 0) {
    to = subtree_end(blocks, parent_block);
    // Nothing but element children may sit at the end of the parent's blocks (no generated
    // content after them).
    int32_t last = to - 1;
    while (last > parent_block && blocks[size_t(last)].parent != parent_block) last = blocks[size_t(last)].parent;
    if (last > parent_block && !is_child_element_block(doc, last, parent_block, parent)) return false;
  }
  if (first < 0) {
    out = {0, 0, 0};
    return true;
  }
  if (to > first && to < end) return false;
  out = {first, end, to};
  return true;
}

void apply_sibling_move(DocumentImpl& doc, SiblingMove const& m) {
  if (m.first >= m.end || m.to == m.first || m.to == m.end) return;
  BlockList& blocks = doc.model.blocks;
  int32_t const lo = std::min(m.first, m.to), hi = std::max(m.end, m.to);
  if (m.to < m.first)
    std::rotate(blocks.begin() + lo, blocks.begin() + m.first, blocks.begin() + m.end);
  else
    std::rotate(blocks.begin() + m.first, blocks.begin() + m.end, blocks.begin() + m.to);
  for (int32_t k = lo; k < hi; ++k) {
    Block& b = blocks[size_t(k)];
    b.parent = remap(b.parent, m);
    if (!b.element.is_none() && b.element.index < doc.model.block_of_slot.size()) {
      int32_t& slot = doc.model.block_of_slot[b.element.index];
      if (slot >= lo && slot < hi) slot = k;
    }
  }
  InputState& in = doc.input;
  for (int32_t* i : {&in.hovered_block, &in.active_block, &in.focused_block, &in.scrollbar_drag.block,
                     &in.text_drag_block, &in.last_click.block})
    *i = remap(*i, m);
  remap_all(in.hover_chain, m);
  remap_all(in.active_chain, m);
  remap_all(doc.frame.relayout_roots, m);
}

void rebuild_blocks_below(DocumentImpl& doc, int32_t block) {
  BlockList& blocks = doc.model.blocks;
  dom::Element* const element = element_for_block(doc, block);
  if (!element || !doc.styles.resolver) return;
  int32_t const end = subtree_end(blocks, block);
  // Indices into the old subtree are found again by element.
  InputState& in = doc.input;
  std::vector<int32_t*> singles = {&in.hovered_block, &in.active_block, &in.focused_block, &in.scrollbar_drag.block,
                                   &in.text_drag_block, &in.last_click.block};
  auto inside = [&](int32_t i) { return i > block && i < end; };
  std::vector<dom::Element*> single_elements;
  for (int32_t* i : singles) single_elements.push_back(inside(*i) ? element_for_block(doc, *i) : nullptr);

  auto const tail = int32_t(blocks.size());
  collect_blocks_in_place(doc, element, stored_style_of(doc, blocks[size_t(block)]), block);
  int32_t const made = int32_t(blocks.size()) - tail, removed = end - block - 1, delta = made - removed;
  std::rotate(blocks.begin() + end, blocks.begin() + tail, blocks.end());
  blocks.erase(blocks.begin() + block + 1, blocks.begin() + end);
  auto renumber = [&](int32_t i) {
    if (i >= tail) return i - tail + block + 1;  // a new block
    if (i >= end) return i + delta;
    return i;
  };
  for (int32_t k = block + 1; k < int32_t(blocks.size()); ++k) {
    Block& b = blocks[size_t(k)];
    b.parent = renumber(b.parent);
    if (!b.element.is_none() && b.element.index < doc.model.block_of_slot.size())
      doc.model.block_of_slot[b.element.index] = k;
  }
  for (size_t k = 0; k < singles.size(); ++k) {
    int32_t& i = *singles[k];
    if (inside(i))
      i = single_elements[k] ? block_index_for_exact_element(doc, single_elements[k]) : -1;
    else if (i >= end)
      i += delta;
  }
  // The chains follow their blocks (the state bits stay with the elements); relayout roots inside
  // go, the caller marks the block's area.
  in.hover_chain = build_hover_chain(blocks, in.hovered_block);
  in.active_chain = build_hover_chain(blocks, in.active_block);
  std::vector<int32_t>& roots = doc.frame.relayout_roots;
  roots.erase(std::remove_if(roots.begin(), roots.end(), inside), roots.end());
  for (int32_t& r : roots) r = r >= end ? r + delta : r;
  if (in.scrollbar_drag.block < 0) in.scrollbar_drag = {};
  if (in.last_click.block < 0) in.last_click = {};
  doc.styles.animated_block_count = count_animated_blocks(blocks);
}

}  // namespace quorvex::detail
