// Moving sibling blocks in place: see block_move.hpp.
#include "framework/document/mutations/block_move.hpp"

#include <algorithm>
#include <vector>

#include "css/css.hpp"
#include "framework/document/collect/collect.hpp"
#include "framework/document/docking/dock_state.hpp"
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
  ++doc.frame.scene_version;  // blocks moved in the list: nothing derived from their places follows them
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
  restore_dock_drag_blocks(doc);
}

void rebuild_blocks_below(DocumentImpl& doc, std::vector<int32_t> roots) {
  BlockList& blocks = doc.model.blocks;
  if (!doc.styles.resolver) return;
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  // Roots with an element, none inside another's subtree; each with the end of its old subtree.
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t r : roots) {
    if (!element_for_block(doc, r) || (!spans.empty() && r < spans.back().second)) continue;
    spans.emplace_back(r, subtree_end(blocks, r));
  }
  if (spans.empty()) return;
  auto const old_count = int32_t(blocks.size());
  auto inside = [&](int32_t i) {
    auto it = std::upper_bound(spans.begin(), spans.end(), i, [](int32_t v, auto const& sp) { return v < sp.first; });
    return it != spans.begin() && i > std::prev(it)->first && i < std::prev(it)->second;
  };
  // Indices into the old subtrees are found again by element.
  InputState& in = doc.input;
  int32_t* const singles[] = {&in.hovered_block, &in.active_block, &in.focused_block, &in.scrollbar_drag.block,
                              &in.text_drag_block, &in.last_click.block};
  dom::Element* single_elements[std::size(singles)] = {};
  for (size_t k = 0; k < std::size(singles); ++k)
    if (inside(*singles[k])) single_elements[k] = element_for_block(doc, *singles[k]);
  // The new blocks of each root are collected after the list, then the list is made again in
  // one pass: each root followed by its new blocks instead of its old ones.
  std::vector<int32_t> made_from(spans.size() + 1);
  for (size_t k = 0; k < spans.size(); ++k) {
    made_from[k] = int32_t(blocks.size());
    int32_t const r = spans[k].first;
    collect_blocks_in_place(doc, element_for_block(doc, r), stored_style_of(doc, blocks[size_t(r)]), r);
  }
  made_from[spans.size()] = int32_t(blocks.size());
  std::vector<int32_t> index(blocks.size(), -1);  // old or collected position -> new one
  BlockList fresh;
  fresh.reserve(blocks.size());
  size_t k = 0;
  for (int32_t i = 0; i < old_count;) {
    index[size_t(i)] = int32_t(fresh.size());
    fresh.push_back(std::move(blocks[size_t(i)]));
    if (k < spans.size() && spans[k].first == i) {
      for (int32_t j = made_from[k]; j < made_from[k + 1]; ++j) {
        index[size_t(j)] = int32_t(fresh.size());
        fresh.push_back(std::move(blocks[size_t(j)]));
      }
      i = spans[k++].second;
      continue;
    }
    ++i;
  }
  blocks = std::move(fresh);
  ++doc.frame.scene_version;  // new blocks: nothing derived from the old ones follows them
  for (size_t n = 0; n < blocks.size(); ++n) {
    Block& b = blocks[n];
    if (b.parent >= 0) b.parent = index[size_t(b.parent)];
    if (!b.element.is_none() && b.element.index < doc.model.block_of_slot.size())
      doc.model.block_of_slot[b.element.index] = int32_t(n);
  }
  for (size_t n = 0; n < std::size(singles); ++n) {
    int32_t& i = *singles[n];
    if (single_elements[n] || inside(i))
      i = single_elements[n] ? block_index_for_exact_element(doc, single_elements[n]) : -1;
    else if (i >= 0 && i < old_count)
      i = index[size_t(i)];
  }
  // The chains follow their blocks (the state bits stay with the elements); relayout roots inside
  // the remade subtrees go, the caller marks their roots' areas.
  in.hover_chain = build_hover_chain(blocks, in.hovered_block);
  in.active_chain = build_hover_chain(blocks, in.active_block);
  std::vector<int32_t>& relayout = doc.frame.relayout_roots;
  relayout.erase(std::remove_if(relayout.begin(), relayout.end(), [&](int32_t r) { return r < 0 || r >= old_count || inside(r); }),
                 relayout.end());
  for (int32_t& r : relayout) r = index[size_t(r)];
  if (in.scrollbar_drag.block < 0) in.scrollbar_drag = {};
  if (in.last_click.block < 0) in.last_click = {};
  restore_dock_drag_blocks(doc);
  doc.styles.animated_blocks = animated_blocks_of(blocks);
  doc.styles.running_animations = doc.styles.animated_blocks;
  doc.styles.animated_block_count = int32_t(doc.styles.animated_blocks.size());
}

}  // namespace quorvex::detail
