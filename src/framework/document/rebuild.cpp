// Rebuilding from the DOM the document already has.
#include "framework/document/rebuild.hpp"

#include <utility>
#include <vector>

#include "framework/document/blocks.hpp"
#include "framework/document/collect.hpp"
#include "framework/document/dom_access.hpp"
#include "framework/document/scroll_state.hpp"
#include "framework/document/style_rules.hpp"
#include "framework/document/stylesheets.hpp"

namespace quorvex::detail {

void refresh_root_style(DocumentImpl& doc) {
  doc.root_style = ResolvedStyle{};
  doc.root_style.computed.font_size = 16;
  doc.root_style.computed.font_weight = 400;
  doc.root_style.animated.color = 0xdcdce6ffu;
  dom::Element* body = doc.dom ? doc.dom->body() : nullptr;
  if (!body || !doc.resolver) return;
  ResolvedStyle parent = doc.root_style;
  if (dom::Node* up = body->parent(); up && up->is_element()) parent = doc.resolver->resolve(up->as_element(), parent);
  doc.root_style = doc.resolver->resolve(body, parent);
  apply_font_family_fills(doc, *body, 0, doc.root_style, nullptr, nullptr);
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

// Chains from the carried bits, in document order; the focused block found again from its bit.
void rebuild_interaction_indices(DocumentImpl& doc) {
  doc.hovered_block = doc.active_block = doc.focused_block = -1;
  doc.hover_chain.clear();
  doc.active_chain.clear();
  for (size_t i = 0; i < doc.blocks.size(); ++i) {
    ElementId id = doc.blocks[i].element;
    if (!doc.style_store.element_of(id)) continue;
    uint8_t& bits = doc.style_store.state_bits(id);
    if (bits & kStateHover) doc.hover_chain.push_back(int32_t(i));
    if (bits & kStateActive) doc.active_chain.push_back(int32_t(i));
    if (bits & kStateFocus) {
      // One focused block; a second focus bit would style an element focus has left.
      if (doc.focused_block < 0)
        doc.focused_block = int32_t(i);
      else
        bits &= uint8_t(~kStateFocus);
    }
  }
}

// A focus bit whose element lost its block (removed from the tree) is dropped with it.
void drop_focus_without_block(DocumentImpl& doc, std::vector<CarriedState> const& carried) {
  for (CarriedState const& c : carried) {
    if (!(c.bits & kStateFocus)) continue;
    ElementId id = doc.style_store.lookup(c.element);
    if (!id.is_none() && block_index_for_exact_element(doc, c.element) < 0)
      doc.style_store.state_bits(id) &= uint8_t(~kStateFocus);
  }
}

}  // namespace

void recollect_blocks_from_current_dom(DocumentImpl& doc) {
  if (!doc.dom || !doc.resolver) return;
  std::vector<ScrollStateEntry> scroll = snapshot_scroll_state(doc, true);
  std::vector<CarriedState> carried = take_state_bits(doc.style_store);
  clear_blocks(doc);
  doc.style_store.reset();
  for (CarriedState const& c : carried) doc.style_store.state_bits(doc.style_store.acquire(c.element)) = c.bits;
  doc.animated_block_count = 0;
  doc.resolver->clear_cache();
  refresh_root_style(doc);
  collect_blocks(doc, document_dom_root(doc), doc.root_style, -1);
  restore_scroll_state(doc, scroll);
  doc.animated_block_count = count_animated_blocks(doc.blocks);
  doc.relayout_roots.clear();
  doc.content_size = {};
  drop_focus_without_block(doc, carried);
  rebuild_interaction_indices(doc);
  doc.paint_dirty = true;
}

void attach_matching_media_blocks_for_viewport(DocumentImpl& doc) {
  if (!doc.dom || !doc.resolver || doc.viewport_width <= 0) return;
  sync_media_blocks(doc);
  doc.resolver = make_style_resolver(doc.dom, doc.viewport_width, doc.viewport_height);
  doc.media_signature = media_match_signature(doc, doc.viewport_width);
  recollect_blocks_from_current_dom(doc);
}

void apply_viewport_size(DocumentImpl& doc, int32_t width, int32_t height) {
  if ((width == doc.viewport_width && height == doc.viewport_height) || doc.html.empty()) return;
  bool was_unknown = doc.viewport_width < 1 || doc.viewport_height < 1;
  uint16_t changed = (width != doc.viewport_width ? 1 : 0) | (height != doc.viewport_height ? 256 : 0);
  doc.viewport_width = width;
  doc.viewport_height = height;
  if (was_unknown || media_match_signature(doc, width) != doc.media_signature) {
    // Also for a document loaded from HTML: a rebuild keeps what a reload would lose (text typed
    // into controls, focus, scroll positions).
    attach_matching_media_blocks_for_viewport(doc);
    return;
  }
  if (!doc.resolver) return;
  if (doc.resolver->viewport_dependency() & changed) {
    doc.resolver = make_style_resolver(doc.dom, width, height);
    recollect_blocks_from_current_dom(doc);
  } else {
    doc.resolver->set_viewport(width, height);
  }
}

}  // namespace quorvex::detail
