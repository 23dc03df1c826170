// The document's view sink.
//
// Sections: 1 shared helpers, 2 the maps, 3 creating, 4 removing, 5 text and attributes, 6 raw
// HTML, 7 the focus and the text state carried to a control made again, 8 the open layers
// carried to layers made again.
#include "framework/document/mutations/document_view_sink.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "framework/document/collect/element_text.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Shared helpers.

void record_structure_root(DocumentImpl& doc, dom::Node const* node) {
  static bool const settle_global = std::getenv("QUORVEX_SETTLE_GLOBAL") != nullptr;
  if (!settle_global) {
    for (dom::Node const* n = node; n && n->is_element(); n = n->parent()) {
      int32_t i = block_index_for_exact_element(doc, n->as_element());
      if (i >= 0) {
        doc.mutations.scoped_roots.push_back(i);
        return;
      }
    }
  }
  doc.mutations.batch_global = true;
}

void invalidate_style_cache_subtree(DocumentImpl& doc, dom::Node const* node) {
  if (!doc.styles.resolver || !node) return;
  for (dom::Node const* n = node; n; n = n->next_in_tree(node))
    if (dom::Element const* e = n->as_element()) doc.styles.resolver->invalidate(e);
}

namespace {

// Detaches and destroys a node with its subtree, its cached styles dropped first.
void destroy_with_styles(DocumentImpl& doc, dom::Node* node) {
  invalidate_style_cache_subtree(doc, node);
  dom::destroy(node);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 2. The maps.

void DocumentViewSink::reset_mappings() {
  carried_focus_.reset();
  carried_texts_.clear();
  carried_layers_.clear();
  element_by_id_.clear();
  text_by_id_.clear();
  raw_nodes_by_id_.clear();
  raw_parent_by_id_.clear();
  id_by_node_.clear();
}

void DocumentViewSink::remember(dom::Node* node, std::string const& id) { id_by_node_[node] = id; }

void DocumentViewSink::forget_node(dom::Node const* node) {
  if (id_by_node_.empty()) return;
  auto found = id_by_node_.find(node);
  if (found == id_by_node_.end()) return;
  std::string const& id = found->second;
  if (auto e = element_by_id_.find(id); e != element_by_id_.end() && e->second == node) element_by_id_.erase(e);
  if (auto t = text_by_id_.find(id); t != text_by_id_.end() && t->second == node) text_by_id_.erase(t);
  if (auto r = raw_nodes_by_id_.find(id); r != raw_nodes_by_id_.end()) std::erase(r->second, node);
  if (carried_focus_ && carried_focus_->successor == node) carried_focus_->successor = nullptr;
  for (CarriedLayer& layer : carried_layers_)
    if (layer.successor == node) layer.successor = nullptr;
  id_by_node_.erase(found);
}

void DocumentViewSink::forget_id(std::string const& id) {
  if (auto e = element_by_id_.find(id); e != element_by_id_.end()) {
    id_by_node_.erase(e->second);
    element_by_id_.erase(e);
  }
  if (auto t = text_by_id_.find(id); t != text_by_id_.end()) {
    id_by_node_.erase(t->second);
    text_by_id_.erase(t);
  }
  if (auto r = raw_nodes_by_id_.find(id); r != raw_nodes_by_id_.end()) {
    for (dom::Node* n : r->second) id_by_node_.erase(n);
    raw_nodes_by_id_.erase(r);
  }
  raw_parent_by_id_.erase(id);
}

void DocumentViewSink::forget_subtree(WidgetNode const& node) {
  std::vector<WidgetNode const*> pending{&node};
  while (!pending.empty()) {
    WidgetNode const* n = pending.back();
    pending.pop_back();
    forget_id(n->element_id);
    for (auto child = n->children.rbegin(); child != n->children.rend(); ++child) pending.push_back(&*child);
  }
}

uint64_t DocumentViewSink::view_node_of(dom::Element const* element) const {
  if (!element || id_by_node_.empty()) return 0;
  auto const found = id_by_node_.find(element);
  if (found == id_by_node_.end() || element_of_id(found->second) != element) return 0;
  // "qvx-" and the 16 hex digits of the id (every sink may rely on that form).
  std::string_view const id = found->second;
  constexpr std::string_view kPrefix = "qvx-";
  if (id.size() != kPrefix.size() + 16 || !id.starts_with(kPrefix)) return 0;
  uint64_t node = 0;
  auto const [end, ec] = std::from_chars(id.data() + kPrefix.size(), id.data() + id.size(), node, 16);
  return ec == std::errc() && end == id.data() + id.size() ? node : 0;
}

std::vector<uint64_t> DocumentViewSink::view_nodes_around(uint64_t node) const {
  // The element id the View gives the node, the form view_node_of reads: "qvx-" and 16 hex digits.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "qvx-0000000000000000";
  for (int i = 0; i < 16; ++i) id[size_t(4 + i)] = kHex[(node >> (60 - 4 * i)) & 0xf];
  std::vector<uint64_t> nodes;
  for (dom::Element const* e = element_of_id(id); e; e = parent_element(e)) {
    uint64_t const around = view_node_of(e);
    if (around == 0) break;
    nodes.push_back(around);
  }
  return nodes;
}

dom::Element* DocumentViewSink::container_for(WidgetNode const* parent) const {
  if (!doc_.model.dom) return nullptr;
  if (!parent) return find_dom_element_by_id(doc_, "qvx-root");
  return element_of(*parent);
}

dom::Element* DocumentViewSink::element_of_id(std::string const& id) const {
  auto found = element_by_id_.find(id);
  return found != element_by_id_.end() ? found->second : nullptr;
}

// ---------------------------------------------------------------------------------------------
// 3. Creating.

void DocumentViewSink::create_element(WidgetNode const& node, WidgetNode const* parent, std::size_t) {
  dom::Element* container = container_for(parent);
  if (!container) return;
  dom::Element* e = doc_.model.dom->create_element(node.tag);
  if (!e) return;
  for (WidgetAttribute const& a : node.attrs) e->set_attribute(a.name, a.value);
  if (!node.text.empty()) e->set_text_content(node.text);
  parse_inline_style_attr(e);
  if (!container->append_child(e)) {
    dom::destroy(e);
    return;
  }
  element_by_id_[node.element_id] = e;
  remember(e, node.element_id);
  if (carried_focus_ && !carried_focus_->successor && node.element_id == carried_focus_->id &&
      node.tag == carried_focus_->tag)
    carried_focus_->successor = e;
  for (CarriedLayer& layer : carried_layers_)
    if (!layer.successor && node.element_id == layer.id && node.tag == layer.tag) layer.successor = e;
  if (doc_.styles.resolver) doc_.styles.resolver->invalidate(e);
  record_structure_root(doc_, container);
}

void DocumentViewSink::create_text(WidgetNode const& node, WidgetNode const* parent, std::size_t) {
  dom::Element* container = container_for(parent);
  if (!container) return;
  dom::Text* t = doc_.model.dom->create_text(node.text);
  if (!t) return;
  if (!container->append_child(t)) {
    dom::destroy(t);
    return;
  }
  text_by_id_[node.element_id] = t;
  remember(t, node.element_id);
  record_structure_root(doc_, container);
}

// ---------------------------------------------------------------------------------------------
// 4. Removing.

dom::Node* DocumentViewSink::destroy_raw_nodes(std::vector<dom::Node*>& nodes) {
  dom::Node* after = nodes.empty() ? nullptr : nodes.back()->next_sibling();
  // The destroy hook erases each node from `nodes` as it goes: work on a copy.
  std::vector<dom::Node*> doomed = nodes;
  for (dom::Node* n : doomed) destroy_with_styles(doc_, n);
  nodes.clear();
  return after;
}

void DocumentViewSink::remove(WidgetNode const& node) {
  dom::Node* former_parent = nullptr;
  if (node.kind == WidgetKind::RawHtml) {
    if (auto r = raw_nodes_by_id_.find(node.element_id); r != raw_nodes_by_id_.end() && !r->second.empty()) {
      former_parent = r->second.front()->parent();
      destroy_raw_nodes(r->second);
    }
  } else if (node.kind == WidgetKind::Text) {
    if (auto t = text_by_id_.find(node.element_id); t != text_by_id_.end()) {
      former_parent = t->second->parent();
      dom::destroy(t->second);
    }
  } else if (dom::Element* e = element_of(node)) {
    former_parent = e->parent();
    carry_focus_out_of(e);
    carry_texts_out_of(node, e);
    carry_layers_out_of(e);
    destroy_with_styles(doc_, e);
  }
  forget_subtree(node);
  // A node the sink never made (or whose DOM node is gone) leaves no parent: a global settle.
  record_structure_root(doc_, former_parent);
}

// ---------------------------------------------------------------------------------------------
// 5. Text and attributes.

void DocumentViewSink::set_node_text(WidgetNode const& node, std::string_view text) {
  auto t = text_by_id_.find(node.element_id);
  if (t == text_by_id_.end()) return;
  dom::Node* text_node = t->second;
  dom::Node* p = text_node->parent();
  bool only_child = p && p->is_element() && p->first_child() == text_node && !text_node->next_sibling();
  // An empty text goes the slow way below: the element's text path would take the text node
  // away, and with it the entry, so that the node's later texts would never arrive.
  if (only_child && !text.empty()) {
    // Compared raw: a change of white space is a change.
    if (p->text_content() == text) return;
    std::string id = t->first;
    if (set_text_on_element(doc_, p->as_element(), text)) {
      // The old text node is gone (the destroy hook erased its entry); the new one takes its id.
      if (dom::Node* first = p->first_child()) {
        text_by_id_[id] = first;
        remember(first, id);
      }
      return;
    }
  }
  // A text beside other children (a label between widgets) changes its own block alone when
  // that block can be told; else its parent's blocks are collected again.
  if (dom::CharacterData* data = text_node->as_character_data(); data && set_text_beside_children(doc_, data, text))
    return;
  record_structure_root(doc_, p);
}

dom::Node* DocumentViewSink::own_text_of(dom::Element* e) const {
  dom::Node* first = e->first_child();
  return first && first->is_text() && !id_by_node_.contains(first) ? first : nullptr;
}

bool DocumentViewSink::holds_other_children(dom::Element* e) const {
  dom::Node* first = e->first_child();
  if (!first) return false;
  return first != own_text_of(e) || first->next_sibling();
}

void DocumentViewSink::set_own_text(dom::Element* e, std::string_view text) {
  dom::Node* own = own_text_of(e);
  if (!own) {
    if (text.empty()) return;
    dom::Text* t = doc_.model.dom->create_text(text);
    if (!t) return;
    if (!e->insert_before(t, e->first_child())) {
      dom::destroy(t);
      return;
    }
  } else if (text.empty()) {
    dom::destroy(own);
  } else {
    dom::CharacterData* data = own->as_character_data();
    if (data->data() == text) return;
    data->set_data(text);
  }
  record_structure_root(doc_, e);
}

namespace {

// What a text control shows before a write of its element: its block's value; nothing for an
// element without a block or one that takes no text.
std::optional<std::string> shown_text_value(DocumentImpl const& doc, dom::Element const* e) {
  int32_t const i = block_index_for_exact_element(doc, e);
  if (i < 0 || !doc.model.blocks[size_t(i)].accepts_text) return std::nullopt;
  return std::string(doc.model.blocks[size_t(i)].value());
}

// A new value of a text control (an input's "value", a textarea's text) is the View's value for
// the control (a rebuild's, or a handle's write): the control shows it, its caret at its end
// with no selection and no composition, and reports its next edit from it, whatever the user
// typed before. One that shows that text and showed it before the write (`shown`, when it was a
// text control then: a textarea's write reaches its block at once) keeps its caret and selection.
void follow_text_control_value(DocumentImpl& doc, dom::Element* e, std::string_view value,
                               std::optional<std::string> const& shown) {
  int32_t const i = block_index_for_exact_element(doc, e);
  if (i < 0) {
    // No block (hidden when the blocks were collected): collection reads the new value.
    doc.text.text_values.erase(e);
    return;
  }
  Block& b = doc.model.blocks[size_t(i)];
  if (!b.accepts_text || ((!shown || *shown == value) && b.value() == value)) return;
  set_live_text_value(doc, i, b, std::string(value));
  add_dirty_rect(doc, block_visual_rect(doc, i));
}

}  // namespace

void DocumentViewSink::set_text(WidgetNode const& node, std::string_view text) {
  if (node.kind == WidgetKind::Text) return set_node_text(node, text);
  dom::Element* e = element_of(node);
  if (!e) return;
  // The element's text is its own text node, before its children: a write beside children of
  // the View's (or any element) changes that node alone, so that the page keeps what the View
  // holds.
  if (holds_other_children(e)) return set_own_text(e, text);
  bool const textarea = e->qualified_name() == "textarea";
  std::optional<std::string> const shown = textarea ? shown_text_value(doc_, e) : std::nullopt;
  if (e->text_content() != text && !set_text_on_element(doc_, e, text)) {
    // No block for the element (hidden when the blocks were collected), or a failed write.
    e->set_text_content(text);
    record_structure_root(doc_, e);
  }
  // A textarea's text is its value, as it reads back.
  if (textarea) follow_text_control_value(doc_, e, textarea_raw_value(e), shown);
}

void DocumentViewSink::set_attribute(WidgetNode const& node, std::string_view name, std::string_view value) {
  dom::Element* e = element_of(node);
  if (!e) return;
  bool first_style = name == "style" && !e->has_attribute("style");
  bool const input_value = name == "value" && e->qualified_name() == "input";
  std::optional<std::string> const shown = input_value ? shown_text_value(doc_, e) : std::nullopt;
  set_attribute_on_element(doc_, e, name, value);
  if (first_style) parse_inline_style_attr(e);
  if (input_value) follow_text_control_value(doc_, e, value, shown);
}

void DocumentViewSink::remove_attribute(WidgetNode const& node, std::string_view name) {
  if (dom::Element* e = element_of(node)) remove_attribute_on_element(doc_, e, name);
}

// ---------------------------------------------------------------------------------------------
// 6. Raw HTML.

// A raw-HTML node holds its place among its siblings by a DOM node of its own: its content, or
// an empty text node while it has none. Its HTML may arrive after later siblings were created
// (a node whose HTML was empty, given some in a later build), and must still go before them.
void DocumentViewSink::hold_raw_place(dom::Element* container, dom::Node* before, std::string const& id,
                                      std::vector<dom::Node*>& nodes) {
  dom::Text* marker = doc_.model.dom->create_text({});
  if (!marker) return;
  if (!container->insert_before(marker, before)) {
    dom::destroy(marker);
    return;
  }
  nodes.push_back(marker);
  remember(marker, id);
}

void DocumentViewSink::create_raw_html(WidgetNode const& node, WidgetNode const* parent, std::size_t) {
  raw_parent_by_id_[node.element_id] = parent ? parent->element_id : std::string();
  std::vector<dom::Node*>& nodes = raw_nodes_by_id_[node.element_id];
  dom::Element* container = doc_.model.dom ? container_for(parent) : nullptr;
  if (container && nodes.empty()) hold_raw_place(container, nullptr, node.element_id, nodes);
}

namespace {

bool inside_svg(dom::Element const* e) {
  for (dom::Node const* n = e; n && n->is_element(); n = n->parent())
    if (n->as_element()->qualified_name() == "svg") return true;
  return false;
}

}  // namespace

void DocumentViewSink::set_raw_html(WidgetNode const& node, std::string_view html) {
  if (!doc_.model.dom) return;
  auto parent_id = raw_parent_by_id_.find(node.element_id);
  if (parent_id == raw_parent_by_id_.end()) return;  // HTML only after create_raw_html
  dom::Element* container =
      parent_id->second.empty() ? find_dom_element_by_id(doc_, "qvx-root") : element_of_id(parent_id->second);
  if (!container) return;
  std::vector<dom::Node*>& nodes = raw_nodes_by_id_[node.element_id];
  // The new content takes the old content's place among its siblings.
  dom::Node* anchor = destroy_raw_nodes(nodes);
  if (dom::Fragment* fragment = doc_.model.dom->parse_fragment(container, html)) {
    while (dom::Node* child = fragment->first_child()) {
      if (!container->insert_before(child, anchor)) {
        dom::destroy(child);
        continue;
      }
      parse_inline_styles_deep(child);
      nodes.push_back(child);
      remember(child, node.element_id);
    }
    dom::destroy(fragment);
  }
  if (nodes.empty()) hold_raw_place(container, anchor, node.element_id, nodes);
  if (!inside_svg(container)) return record_structure_root(doc_, container);
  // Inside SVG nothing gets blocks: a repaint of the drawing's block is enough.
  int32_t b = block_index_for_element_or_ancestor(doc_, container);
  if (b < 0)
    doc_.mutations.batch_global = true;
  else
    mark_live_mutation_dirty(doc_, b, subtree_visual_rect(doc_, b), false);
}

// ---------------------------------------------------------------------------------------------
// 7. The focus and the text state carried to a control made again.

namespace {

// The value a text control's element gives it: an input's "value", a textarea's raw text.
std::string control_value_of(dom::Element const* e) {
  if (e->qualified_name() == "textarea") return textarea_raw_value(e);
  return std::string(e->get_attribute("value"));
}

// The value the View's record gives the control it built as `node`: what it writes on creation.
std::string recorded_value_of(WidgetNode const& node) {
  if (node.tag == "textarea") return node.text;
  for (WidgetAttribute const& a : node.attrs)
    if (a.name == "value") return a.value;
  return {};
}

// Adds the element keys of a text-state map to `out`.
template <class Map>
void add_keys(Map const& map, std::vector<dom::Node const*>& out) {
  for (auto const& entry : map) out.push_back(entry.first);
}

}  // namespace

void DocumentViewSink::carry_focus_out_of(dom::Element const* removed) {
  if (carried_focus_ || !removed) return;
  int32_t const block = doc_.input.focused_block;
  dom::Element* const focused = element_for_block(doc_, block);
  if (!focused) return;
  dom::Node const* n = focused;
  while (n && n != removed) n = n->parent();
  if (!n) return;
  // Only an element the sink made has an identity a later creation can share.
  auto const id = id_by_node_.find(focused);
  if (id == id_by_node_.end() || element_of_id(id->second) != focused) return;
  CarriedFocus carry;
  carry.id = id->second;
  carry.tag = std::string(focused->qualified_name());
  carried_focus_ = std::move(carry);
}

void DocumentViewSink::carry_texts_out_of(WidgetNode const& removed_node, dom::Element const* removed) {
  // Only the controls the user left something in (a value, a caret, a selection, a scroll, a
  // size, a composition, the undo history) are looked at: the text state's maps hold no others.
  TextEditState& text = doc_.text;
  std::vector<dom::Node const*> holders;
  add_keys(text.text_values, holders);
  add_keys(text.text_carets, holders);
  add_keys(text.text_selections, holders);
  add_keys(text.text_scroll_offsets, holders);
  add_keys(text.user_textarea_sizes, holders);
  holders.push_back(text.composition.element);
  holders.push_back(text.text_history.owner);
  // Each under `removed` and made by the sink (only then has it an identity a later creation can
  // share), by its element id.
  std::unordered_map<std::string_view, dom::Element const*> inside;
  for (dom::Node const* n : holders) {
    if (!n || !n->is_element() || !removed->contains(n)) continue;
    auto const id = id_by_node_.find(n);
    if (id == id_by_node_.end() || element_of_id(id->second) != n) continue;
    inside.emplace(id->second, n->as_element());
  }
  if (inside.empty()) return;
  // One walk of the removed nodes finds what the View recorded for each: its successor shows the
  // user's text unless the rebuild gives it a new value, as a control kept in place would.
  std::vector<WidgetNode const*> pending{&removed_node};
  while (!pending.empty() && !inside.empty()) {
    WidgetNode const* n = pending.back();
    pending.pop_back();
    for (WidgetNode const& child : n->children) pending.push_back(&child);
    auto const found = inside.find(n->element_id);
    if (found == inside.end()) continue;
    dom::Element const* const e = found->second;
    inside.erase(found);
    CarriedText carry;
    carry.tag = std::string(e->qualified_name());
    carry.recorded = recorded_value_of(*n);
    carry.text = text.take_control(e);
    carried_texts_.insert_or_assign(n->element_id, std::move(carry));
  }
  // An element whose node was not found (not expected) keeps its state until it is destroyed.
}

void DocumentViewSink::settle_carried_focus() {
  settle_carried_texts();
  if (!carried_focus_) return;
  CarriedFocus carry = std::move(*carried_focus_);
  carried_focus_.reset();
  dom::Element* const e = carry.successor;
  if (!e) return;
  // The block list is collected again when the batch settles: it finds the focus by this bit.
  StyleStore& store = doc_.styles.style_store;
  store.state_bits(store.acquire(e)) |= kStateFocus;
}

void DocumentViewSink::settle_carried_texts() {
  if (carried_texts_.empty()) return;
  std::unordered_map<std::string, CarriedText> carried = std::move(carried_texts_);
  carried_texts_.clear();
  for (auto& [id, carry] : carried) {
    // The successor is the element made under the same id in this batch, with the same tag; a
    // control not made again takes its state with it.
    dom::Element* const e = element_of_id(id);
    if (!e || e->qualified_name() != carry.tag) continue;
    if (control_value_of(e) != carry.recorded) {
      // The rebuild gave the control a value of its own: it shows that, its caret at the end.
      carry.text.value.reset();
      carry.text.caret.reset();
      carry.text.selection.reset();
      carry.text.composition.reset();
    }
    doc_.text.give_control(e, std::move(carry.text));
  }
}

// ---------------------------------------------------------------------------------------------
// 8. The open layers carried to layers made again.

void DocumentViewSink::carry_layers_out_of(dom::Element* removed) {
  for (dom::Node* n = removed; n; n = n->next_in_tree(removed)) {
    dom::Element* const e = n->as_element();
    std::optional<Document::TransientState::Layer> state = open_layer_state(e);
    if (!state) continue;
    // Only an element the sink made has an identity a later creation can share.
    auto const id = id_by_node_.find(e);
    if (id == id_by_node_.end() || element_of_id(id->second) != e) continue;
    CarriedLayer layer;
    layer.id = id->second;
    layer.tag = std::string(e->qualified_name());
    if (dom::Element const* const trigger = find_trigger_for_target(doc_, state->trigger_target, e)) {
      auto const trigger_id = id_by_node_.find(trigger);
      if (trigger_id != id_by_node_.end() && element_of_id(trigger_id->second) == trigger)
        layer.trigger = trigger_id->second;
    }
    layer.state = std::move(*state);
    carried_layers_.push_back(std::move(layer));
  }
}

void DocumentViewSink::settle_carried_layers() {
  std::vector<CarriedLayer> const carried = std::exchange(carried_layers_, {});
  for (CarriedLayer const& layer : carried) {
    dom::Element* const e = layer.successor;
    if (!e || e->id() != layer.state.id) continue;
    // The trigger the user opened it with, kept or made again: without it the layer stays closed.
    dom::Element* const trigger = find_trigger_for_target(doc_, layer.state.trigger_target, e);
    if (!trigger || (!layer.trigger.empty() && element_of_id(layer.trigger) != trigger)) continue;
    reopen_layer(doc_, layer.state, e);
  }
}

}  // namespace quorvex::detail
