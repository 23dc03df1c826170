// Hover and active chains.
//
// Sections: 1 chain refresh, 2 focusable ancestors and the focus, 3 the chain summary.
#include "framework/document/input/hover.hpp"

#include <algorithm>

#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/restyle.hpp"
#include "framework/document/text_edit/text_editing.hpp"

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

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool has_class_token(std::string_view classes, std::string_view token) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  for (size_t i = 0; i < classes.size();) {
    while (i < classes.size() && space(classes[i])) ++i;
    size_t const start = i;
    while (i < classes.size() && !space(classes[i])) ++i;
    if (i > start && ascii_iequals(classes.substr(start, i - start), token)) return true;
  }
  return false;
}

// Whether the compound can hold for the element in some interaction state: its type, id and
// class selectors are tested (without case: a wider answer only restyles more), every other
// simple selector passes.
bool compound_may_hold(css::Compound const& compound, dom::Element const& element) {
  for (css::SimpleSelector const& s : compound.simples) {
    switch (s.kind) {
      case css::SimpleKind::Type:
        if (!ascii_iequals(s.name, element.local_name())) return false;
        break;
      case css::SimpleKind::Id:
        if (!ascii_iequals(s.name, element.id())) return false;
        break;
      case css::SimpleKind::Class:
        if (!has_class_token(element.class_name(), s.name)) return false;
        break;
      default: break;
    }
  }
  return true;
}

bool tests_state(css::Compound const& compound, uint8_t bit) {
  for (css::SimpleSelector const& s : compound.simples) {
    if (s.kind != css::SimpleKind::PseudoClass) continue;
    if ((s.pseudo == css::PseudoClass::Hover && bit == kStateHover) ||
        (s.pseudo == css::PseudoClass::Active && bit == kStateActive) ||
        (s.pseudo == css::PseudoClass::Focus && bit == kStateFocus))
      return true;
  }
  return false;
}

// What a change of one state bit on one element can restyle. The rules that read the bits are
// the pseudo-class rules and the fills with a state (the cascade never matches one), whose
// compounds are joined by descendant and child combinators only: a rule whose state sits on the
// subject can restyle the element itself, one whose state sits further left only elements below
// it that its subject can match.
struct StateReach {
  bool self = false;
  std::vector<css::Compound const*> below;  // subjects of the rules reaching below
};

void add_reach(css::ComplexSelector const& selector, uint8_t bit, dom::Element const& element, StateReach& reach) {
  auto const& compounds = selector.compounds;
  for (size_t k = 0; k < compounds.size(); ++k) {
    if (!tests_state(compounds[k], bit)) continue;
    if (!compound_may_hold(compounds[k], element)) return;
    if (k + 1 == compounds.size())
      reach.self = true;
    else
      reach.below.push_back(&compounds.back());
    return;
  }
}

StateReach state_reach(DocumentImpl const& doc, dom::Element const& element, uint8_t bit) {
  StateReach reach;
  for (PseudoRule const& rule : doc.styles.rules.pseudo_rules)
    if (rule.selector && pseudo_state_bit(rule.kind) == bit) add_reach(*rule.selector, bit, element, reach);
  if (doc.styles.rules.has_state_fills)
    for (RuleFill const& fill : doc.styles.rules.rule_fills)
      if (fill.selector && (fill.state_mask & bit)) add_reach(*fill.selector, bit, element, reach);
  return reach;
}

bool any_may_hold(std::vector<css::Compound const*> const& subjects, dom::Element const& element) {
  for (css::Compound const* c : subjects)
    if (compound_may_hold(*c, element)) return true;
  return false;
}

// An HTML element that collection left out hidden, under a parent with a block, is displayed
// when styled now under that parent with the pseudo-class overlay.
bool hidden_child_now_displays(DocumentImpl& doc, dom::Element* element) {
  if (!element->is_html() || element->local_name() == "svg" || !doc.styles.resolver) return false;
  int32_t const parent = block_index_for_exact_element(doc, element->parent_element());
  if (parent < 0) return false;
  ResolvedStyle style = doc.styles.resolver->resolve(element, stored_style_of(doc, doc.model.blocks[size_t(parent)]));
  // The overlay read straight from the element: a probe slot would count it as styled.
  StyleResolver& resolver = *doc.styles.resolver;
  std::vector<uint32_t> candidates;
  doc.styles.rules.pseudo_index.candidates(*element, candidates);
  apply_pseudo_overlay(doc.styles.rules.pseudo_rules, candidates, *element, style,
                       [&resolver](css::Declarations const& list, ResolvedStyle& target) {
                         resolver.apply_declarations(&list, target);
                       });
  return style.computed.display != ComputedStyle::Display::None;
}

// Restyles what the changed bits can reach: each changed block whose element a rule with the bit
// on its subject can match, and the blocks below a changed one that a rule with the bit further
// left can match; below those only what their new styles reach (restyle_marked_blocks). Marks
// the areas dirty. True when hidden content may now be displayed: a hidden element a rule reaches,
// or a restyle that reached below a block with hidden children.
bool restyle_state_reach(DocumentImpl& doc, std::vector<int32_t> const& changed, uint8_t bit) {
  BlockList const& blocks = doc.model.blocks;
  std::vector<RestyleMark> marks;
  bool revealed = false;
  for (int32_t b : changed) {
    dom::Element* const element = element_for_block(doc, b);
    if (!element) continue;
    StateReach const reach = state_reach(doc, *element, bit);
    if (reach.self) marks.push_back({b, false});
    if (reach.below.empty()) continue;
    // Walked in the DOM: a matching element without a block of its own but styled (flattened
    // into its container's runs) restyles the nearest block above it whole; one left out hidden
    // may now be displayed (its descendants wait for it).
    for (dom::Node* n = element->first_child(); n;) {
      dom::Element* const e = n->as_element();
      if (!e) {
        n = n->next_in_tree(element);
        continue;
      }
      bool const may = any_may_hold(reach.below, *e);
      if (int32_t const j = block_index_for_exact_element(doc, e); j >= 0) {
        if (may) marks.push_back({j, false});
      } else if (ElementId const id = doc.styles.style_store.lookup(e);
                 id.is_none() || (doc.styles.style_store.dirty(id) & kDirtyUnwritten)) {
        if (may && !revealed && hidden_child_now_displays(doc, e)) revealed = true;
        n = n->next_skipping_children(element);
        continue;
      } else if (int32_t const up = may ? block_index_for_element_or_ancestor(doc, e) : -1; up >= 0) {
        marks.push_back({up, true});
      }
      n = n->next_in_tree(element);
    }
  }
  if (marks.empty()) return revealed;
  sort_restyle_marks(marks);
  // The areas before the change, of the marks that are not below another.
  std::vector<std::pair<int32_t, Rect>> before;
  int32_t open_end = -1;
  for (RestyleMark const& m : marks) {
    if (m.block < open_end) continue;
    open_end = subtree_end(blocks, m.block);
    before.emplace_back(m.block, subtree_visual_rect(doc, m.block));
  }
  // The resolver keeps an element's style whatever its parent's: the stated blocks' new
  // inherited values must reach their descendants' resolutions.
  if (doc.styles.resolver) doc.styles.resolver->clear_cache();
  std::vector<RestyledBlock> restyled;
  std::vector<RestyledRoot> const roots = restyle_marked_blocks(doc, marks, &restyled);
  for (RestyledRoot const& r : roots) {
    auto const at = std::find_if(before.begin(), before.end(), [&](auto const& p) { return p.first == r.block; });
    mark_live_mutation_dirty(doc, r.block, at != before.end() ? at->second : Rect{}, r.layout);
  }
  return restyled_blocks_reveal(doc, restyled) || revealed;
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
  }
  bool const reveals = restyle_state_reach(doc, changed, bit);
  if (revealed && reveals) *revealed = true;
  chain = std::move(fresh);
  return true;
}

void restyle_after_selection_change(DocumentImpl& doc, dom::Element* element) {
  if (doc.styles.rules.pseudo_rules.empty() || doc.input.hover_chain.empty() || !doc.styles.resolver) return;
  int32_t const block = block_index_for_exact_element(doc, element);
  if (block < 0) return;
  BlockList const& blocks = doc.model.blocks;
  bool under_hover = false;
  for (int32_t i = block, below = INT32_MAX; valid_block_index(blocks, i) && i < below && !under_hover;
       below = i, i = blocks[size_t(i)].parent) {
    ElementId const id = blocks[size_t(i)].element;
    under_hover = doc.styles.style_store.is_current(id) && (doc.styles.style_store.state_bits(id) & kStateHover);
  }
  if (!under_hover) return;
  Rect const before = subtree_visual_rect(doc, block);
  doc.styles.resolver->clear_cache();
  for (RestyledRoot const& r : restyle_marked_blocks(doc, {{block, false}}, nullptr))
    mark_live_mutation_dirty(doc, r.block, before, r.layout);
}

bool refresh_hover_chain(DocumentImpl& doc, bool* revealed) {
  return refresh_state_chain(doc, doc.input.hover_chain, doc.input.hovered_block, kStateHover, revealed);
}

bool refresh_active_chain(DocumentImpl& doc, bool* revealed) {
  return refresh_state_chain(doc, doc.input.active_chain, doc.input.active_block, kStateActive, revealed);
}

// ---------------------------------------------------------------------------------------------
// 2. Focusable ancestors and the focus.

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

bool block_shown(DocumentImpl const& doc, int32_t block) {
  BlockList const& blocks = doc.model.blocks;
  if (!valid_block_index(blocks, block)) return false;
  StyleStore const& store = doc.styles.style_store;
  if (store.computed(blocks[size_t(block)].element).visibility != ComputedStyle::Visibility::Visible) return false;
  for (int32_t i = block, below = INT32_MAX; valid_block_index(blocks, i) && i < below;
       below = i, i = blocks[size_t(i)].parent) {
    dom::Element const* const e = element_for_block(doc, i);
    if (!e) continue;  // an anonymous inline run is displayed with its container
    if (store.computed(blocks[size_t(i)].element).display == ComputedStyle::Display::None) return false;
    // A closed layer hides what it holds whatever the sheets say of its "hidden" attribute.
    if (is_closed_transient_layer(e)) return false;
  }
  return true;
}

namespace {

void set_focus_bit(DocumentImpl& doc, int32_t block, bool on) {
  if (!valid_block_index(doc.model.blocks, block)) return;
  Rect const before = subtree_visual_rect(doc, block);
  uint8_t& bits = doc.styles.style_store.state_bits(doc.model.blocks[size_t(block)].element);
  bits = on ? uint8_t(bits | kStateFocus) : uint8_t(bits & ~kStateFocus);
  bool const layout = restyle_subtree(doc, block);
  mark_live_mutation_dirty(doc, block, before, layout);
}

}  // namespace

bool set_focus(DocumentImpl& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) block = -1;
  if (block == doc.input.focused_block) return false;
  clear_text_composition(doc);
  clear_text_edit_history(doc);
  int32_t const old = doc.input.focused_block;
  doc.input.focused_block = block;
  reset_caret_blink(doc, block);
  set_focus_bit(doc, old, false);
  set_focus_bit(doc, block, true);
  return true;
}

bool blur_focus_if_hidden(DocumentImpl& doc) {
  int32_t const focused = doc.input.focused_block;
  if (focused < 0 || doc.mutations.batch_active || block_shown(doc, focused)) return false;
  return set_focus(doc, -1);
}

// ---------------------------------------------------------------------------------------------
// 3. The chain summary.

namespace {

constexpr int kSummaryBlocks = 8, kSummaryClasses = 3;

void append_piece(DocumentImpl const& doc, std::string& out, Block const& b) {
  out += b.tag.empty() ? std::string_view("?") : b.tag.view();
  if (std::string_view const id = block_id(doc, b); !id.empty()) out.append("#").append(id);
  if (std::optional<std::string_view> const name = block_attr_value(doc, b, "data-qvx-name"))
    out.append("[").append(*name).append("]");
  int classes = 0;
  for_each_class_token(block_class_name(doc, b), [&](std::string_view c) {
    out.append(".").append(c);
    return ++classes == kSummaryClasses;
  });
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
    append_piece(doc, out, doc.model.blocks[size_t(i)]);
  }
  return out;
}

}  // namespace quorvex::detail
