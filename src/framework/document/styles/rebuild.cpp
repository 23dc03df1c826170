// Rebuilding from the DOM the document already has.
#include "framework/document/styles/rebuild.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/document/collect/collect.hpp"
#include "framework/document/frame/scroll_state.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/style_rules.hpp"
#include "framework/document/styles/stylesheets.hpp"

namespace quorvex::detail {

void refresh_root_style(DocumentImpl& doc) {
  doc.styles.root_style = ResolvedStyle{};
  doc.styles.root_style.computed.font_size = 16;
  doc.styles.root_style.computed.font_weight = 400;
  doc.styles.root_style.animated.color = 0xdcdce6ffu;
  dom::Element* body = doc.model.dom ? doc.model.dom->body() : nullptr;
  if (!body || !doc.styles.resolver) return;
  ResolvedStyle parent = doc.styles.root_style;
  if (dom::Node* up = body->parent(); up && up->is_element())
    parent = doc.styles.resolver->resolve(up->as_element(), parent);
  doc.styles.root_style = doc.styles.resolver->resolve(body, parent);
  apply_font_family_fills(doc, *body, 0, doc.styles.root_style, nullptr, nullptr);
}

namespace {

struct CarriedState {
  dom::Element* element;
  uint8_t bits;
};

// The interaction state bits of live element slots, in slot order.
std::vector<CarriedState> take_state_bits(StyleStore const& store) {
  std::vector<CarriedState> out;
  for (uint32_t i = 0; i < store.slot_count(); ++i) {
    ElementId id = store.id_at(i);
    dom::Element* element = store.element_of(id);
    if (element && store.state_bits(id) != 0) out.push_back({element, store.state_bits(id)});
  }
  return out;
}

// The hovered (pressed) block found again from the carried bits: the deepest block that carries
// one (a parent comes before its children), with its chain innermost first as a hit builds it. A
// carried bit off that chain stays listed after it, so that the next refresh clears it.
void adopt_state_chain(BlockList const& blocks, std::vector<int32_t> const& carried, int32_t& block,
                       std::vector<int32_t>& chain) {
  block = carried.empty() ? -1 : carried.back();
  chain = build_hover_chain(blocks, block);
  for (int32_t b : carried)
    if (std::find(chain.begin(), chain.end(), b) == chain.end()) chain.push_back(b);
}

// The hovered and pressed blocks and their chains from the carried bits; the focused block
// found again from its bit.
void rebuild_interaction_indices(DocumentImpl& doc) {
  doc.input.focused_block = -1;
  std::vector<int32_t> hovered, active;
  for (size_t i = 0; i < doc.model.blocks.size(); ++i) {
    ElementId id = doc.model.blocks[i].element;
    if (!doc.styles.style_store.element_of(id)) continue;
    uint8_t& bits = doc.styles.style_store.state_bits(id);
    if (bits & kStateHover) hovered.push_back(int32_t(i));
    if (bits & kStateActive) active.push_back(int32_t(i));
    if (bits & kStateFocus) {
      // One focused block; a second focus bit would style an element focus has left.
      if (doc.input.focused_block < 0)
        doc.input.focused_block = int32_t(i);
      else
        bits &= uint8_t(~kStateFocus);
    }
  }
  adopt_state_chain(doc.model.blocks, hovered, doc.input.hovered_block, doc.input.hover_chain);
  adopt_state_chain(doc.model.blocks, active, doc.input.active_block, doc.input.active_chain);
}

// A focus bit whose element lost its block (removed from the tree) is dropped with it.
void drop_focus_without_block(DocumentImpl& doc, std::vector<CarriedState> const& carried) {
  for (CarriedState const& c : carried) {
    if (!(c.bits & kStateFocus)) continue;
    ElementId id = doc.styles.style_store.lookup(c.element);
    if (!id.is_none() && block_index_for_exact_element(doc, c.element) < 0)
      doc.styles.style_store.state_bits(id) &= uint8_t(~kStateFocus);
  }
}

}  // namespace

void recollect_blocks_from_current_dom(DocumentImpl& doc) {
  if (!doc.model.dom || !doc.styles.resolver) return;
  std::vector<ScrollStateEntry> scroll = snapshot_scroll_state(doc, true);
  std::vector<CarriedState> carried = take_state_bits(doc.styles.style_store);
  InputBlockElements const input_kept = input_block_elements(doc);
  clear_blocks(doc);
  doc.styles.style_store.reset();
  for (CarriedState const& c : carried)
    doc.styles.style_store.state_bits(doc.styles.style_store.acquire(c.element)) = c.bits;
  doc.styles.animated_block_count = 0;
  doc.styles.animated_blocks.clear();
  doc.styles.running_animations.clear();
  doc.styles.resolver->clear_cache();
  refresh_root_style(doc);
  collect_blocks(doc, document_dom_root(doc), doc.styles.root_style, -1);
  restore_scroll_state(doc, scroll);
  doc.styles.animated_blocks = animated_blocks_of(doc.model.blocks);
  doc.styles.running_animations = doc.styles.animated_blocks;
  doc.styles.animated_block_count = int32_t(doc.styles.animated_blocks.size());
  doc.frame.relayout_roots.clear();
  doc.frame.content_size = {};
  drop_focus_without_block(doc, carried);
  rebuild_interaction_indices(doc);
  restore_input_blocks(doc, input_kept);
  restore_dock_drag_blocks(doc);
  doc.frame.paint_dirty = true;
  ++doc.frame.scene_version;  // new blocks: nothing derived from the old ones follows them
}

void attach_matching_media_blocks_for_viewport(DocumentImpl& doc) {
  if (!doc.model.dom || !doc.styles.resolver || doc.styles.viewport_width <= 0) return;
  sync_media_blocks(doc);
  doc.styles.resolver = make_style_resolver(doc.model.dom, doc.styles.viewport_width, doc.styles.viewport_height);
  doc.styles.media_signature = media_match_signature(doc, doc.styles.viewport_width);
  recollect_blocks_from_current_dom(doc);
}

void apply_viewport_size(DocumentImpl& doc, int32_t width, int32_t height) {
  if ((width == doc.styles.viewport_width && height == doc.styles.viewport_height) || doc.model.html.empty()) return;
  bool was_unknown = doc.styles.viewport_width < 1 || doc.styles.viewport_height < 1;
  uint16_t changed = (width != doc.styles.viewport_width ? 1 : 0) | (height != doc.styles.viewport_height ? 256 : 0);
  doc.styles.viewport_width = width;
  doc.styles.viewport_height = height;
  if (was_unknown) {
    // The load styled the page for no viewport: no media block attached and viewport units
    // against zero. The blocks are collected again only when one of those made a difference.
    if (!doc.model.dom || !doc.styles.resolver) return;
    std::vector<uint8_t> const attached = doc.styles.media_attached;
    sync_media_blocks(doc);
    doc.styles.media_signature = media_match_signature(doc, width);
    if (doc.styles.media_attached != attached || doc.styles.resolver->viewport_dependency() != 0) {
      doc.styles.resolver = make_style_resolver(doc.model.dom, width, height);
      recollect_blocks_from_current_dom(doc);
    } else {
      doc.styles.resolver->set_viewport(width, height);
    }
    return;
  }
  if (media_match_signature(doc, width) != doc.styles.media_signature) {
    // Also for a document loaded from HTML: a rebuild keeps what a reload would lose (text typed
    // into controls, focus, scroll positions).
    attach_matching_media_blocks_for_viewport(doc);
    return;
  }
  if (!doc.styles.resolver) return;
  if (doc.styles.resolver->viewport_dependency() & changed) {
    doc.styles.resolver = make_style_resolver(doc.model.dom, width, height);
    recollect_blocks_from_current_dom(doc);
  } else {
    doc.styles.resolver->set_viewport(width, height);
  }
}

}  // namespace quorvex::detail
