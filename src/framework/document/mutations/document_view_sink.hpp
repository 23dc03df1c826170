// The document's ViewSink: applies a View's widget-tree changes to the live DOM at once and keeps
// maps from the View's element ids ("qvx-" + 16 hex digits, opaque here) to the DOM nodes it made.
// It styles nothing and collects no blocks: structural changes only record where they happened
// (record_structure_root), attribute and text changes go through the mutation path, and the open
// mutation batch settles everything once (batch.hpp).
//
// Rules:
//  - Nodes of the View's root ("parent" null) go under the element whose id is "qvx-root", looked
//    up on every call. A create always appends (the View creates only last children).
//  - A lookup that misses makes the operation a silent no-op; nothing is reported.
//  - An element's text is its own text node, its first child, before the children the View
//    creates under it: writing it touches no other child, so the page stays what a fresh build
//    of the View's tree would make.
//  - The maps point into the DOM without owning: the DOM's destroy hook tells the sink of every
//    destroyed node (forget_node), so no entry outlives its node, whoever destroyed it.
//  - Destroying the sink or reset_mappings frees the maps only, never DOM nodes.
//  - No walk recurses on the depth of the widget tree or the DOM.
//  - A text control made again by a rebuild keeps what the user left in it, and the focused
//    control stays focused: the View replaces every node from its first difference on, so a
//    message inserted before a form removes its inputs and creates them anew under the same
//    element ids (the same identities). The removal takes the focus and the text state of every
//    control that has some (value, caret, selection, scroll, size, composition, undo history)
//    along; the element created under that id in the same batch takes them over when the batch
//    ends (settle_carried_focus). A value the rebuild gives the new control that differs from
//    the View's record of the old one is a new value, as a write to a kept control would be: the
//    control shows it with the caret at its end, and the composition goes. Else it shows what
//    the user left in it.
//  - An open layer (menu, popover, select menu) that a removal takes away stays open when the
//    batch makes it again under the same identity and makes its trigger again under the trigger's
//    identity (or keeps that trigger): the rebuild makes it from the View's record, where it is
//    closed, and the user's picker or menu would close under the pointer, with the focus carried
//    into it (settle_carried_layers). Without its trigger it stays closed, and the focus that
//    came into it leaves at the end of the batch.
//
// One sink per document, created by the first Document::begin_view_mutations and owned by the
// document record. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/widget_node.hpp"

namespace quorvex::detail {

class DocumentViewSink final : public ViewSink {
 public:
  explicit DocumentViewSink(DocumentImpl& doc) : doc_(doc) {}

  void reset_mappings() override;
  void create_element(WidgetNode const& node, WidgetNode const* parent, std::size_t index) override;
  void create_text(WidgetNode const& node, WidgetNode const* parent, std::size_t index) override;
  void remove(WidgetNode const& node) override;
  void set_text(WidgetNode const& node, std::string_view text) override;
  void set_attribute(WidgetNode const& node, std::string_view name, std::string_view value) override;
  void remove_attribute(WidgetNode const& node, std::string_view name) override;
  void create_raw_html(WidgetNode const& node, WidgetNode const* parent, std::size_t index) override;
  void set_raw_html(WidgetNode const& node, std::string_view html) override;

  // The node is about to be destroyed: every entry that points at it goes.
  void forget_node(dom::Node const* node);
  // The end of a batch: a control made again in it takes over the focus, and the text state,
  // that one of its removals took away; what no control took over is dropped.
  void settle_carried_focus();
  // The end of a batch, while it is still open (the writes settle with it): a layer made again
  // in it opens again as the open one a removal took away was, when its trigger is that one's
  // or one made again under its identity; what no layer took over is dropped.
  void settle_carried_layers();

  // The StableId of the View node whose element this is (one the sink created, not one of a
  // raw-HTML node's); 0 for any other element.
  uint64_t view_node_of(dom::Element const* element) const;
  // The View node's own and those of the elements around its element, nearest first, up to the
  // first the sink did not make; empty when it made no element for the node. A walk up the DOM: it
  // costs the element's depth, not the size of the View.
  std::vector<uint64_t> view_nodes_around(uint64_t node) const;

  // The maps, for tests and diagnostics.
  std::unordered_map<std::string, dom::Element*> const& elements() const { return element_by_id_; }
  std::unordered_map<std::string, dom::Node*> const& texts() const { return text_by_id_; }
  std::unordered_map<std::string, std::vector<dom::Node*>> const& raw_nodes() const { return raw_nodes_by_id_; }
  std::unordered_map<std::string, std::string> const& raw_parents() const { return raw_parent_by_id_; }

 private:
  // The element a created node goes under; null when it is unknown or there is no DOM.
  dom::Element* container_for(WidgetNode const* parent) const;
  dom::Element* element_of(WidgetNode const& node) const { return element_of_id(node.element_id); }
  dom::Element* element_of_id(std::string const& id) const;
  void remember(dom::Node* node, std::string const& id);
  // Erases the node's id and its descendants' from every map (the DOM is not touched).
  void forget_subtree(WidgetNode const& node);
  void forget_id(std::string const& id);
  // Destroys the nodes a raw-HTML node made; returns the node that followed the last of them.
  dom::Node* destroy_raw_nodes(std::vector<dom::Node*>& nodes);
  // Puts an empty text node before `before` (null: at the end) as the raw-HTML node's content.
  void hold_raw_place(dom::Element* container, dom::Node* before, std::string const& id,
                      std::vector<dom::Node*>& nodes);
  void set_node_text(WidgetNode const& node, std::string_view text);
  // An element's own text: its first child when that is a text node no View node made; null
  // when it has none.
  dom::Node* own_text_of(dom::Element* e) const;
  // True when the element has a child besides its own text.
  bool holds_other_children(dom::Element* e) const;
  // Writes the element's own text (an empty text removes the node), leaving its other children.
  void set_own_text(dom::Element* e, std::string_view text);
  // `removed` is about to be destroyed: when it is or holds the focused element, one the sink
  // made, the focus is kept for its successor.
  void carry_focus_out_of(dom::Element const* removed);
  // `removed`, built as `removed_node`, is about to be destroyed: the text state of each text
  // control in it that the sink made and the user left something in is kept for its successor.
  void carry_texts_out_of(WidgetNode const& removed_node, dom::Element const* removed);
  void settle_carried_texts();
  // `removed` is about to be destroyed: the open layers in it that the sink made are kept, with
  // their state and their trigger's identity, for their successors.
  void carry_layers_out_of(dom::Element* removed);

  // The focused control a removal took away, waiting for its successor.
  struct CarriedFocus {
    std::string id;   // its element id: the successor is created under the same one
    std::string tag;  // and with the same tag
    dom::Element* successor = nullptr;
  };
  // A text control's state a removal took away, waiting for the element made under its id.
  struct CarriedText {
    std::string tag;       // the successor has the same tag
    std::string recorded;  // the value the View's record gave the removed control
    TextControlCarry text;
  };

  // An open layer a removal took away, waiting for its successor.
  struct CarriedLayer {
    std::string id;       // its element id: the successor is created under the same one
    std::string tag;      // and with the same tag
    std::string trigger;  // its trigger's element id; empty when the sink did not make it
    Document::TransientState::Layer state;
    dom::Element* successor = nullptr;
  };

  DocumentImpl& doc_;
  std::unordered_map<std::string, dom::Element*> element_by_id_;
  std::unordered_map<std::string, dom::Node*> text_by_id_;
  std::unordered_map<std::string, std::vector<dom::Node*>> raw_nodes_by_id_;
  std::unordered_map<std::string, std::string> raw_parent_by_id_;  // "" = the root mount
  // Every node the maps above point at, with its id: how the destroy hook finds its entries.
  std::unordered_map<dom::Node const*, std::string> id_by_node_;
  std::optional<CarriedFocus> carried_focus_;
  std::unordered_map<std::string, CarriedText> carried_texts_;  // by element id
  std::vector<CarriedLayer> carried_layers_;
};

// Records where a structural change happened: the nearest element with a block, from `node` up,
// joins the batch's structure roots; without one (or always, with QUORVEX_SETTLE_GLOBAL set) the
// batch is marked for a whole-document settle.
void record_structure_root(DocumentImpl& doc, dom::Node const* node);
// Drops the resolver's cached style of every element of the subtree.
void invalidate_style_cache_subtree(DocumentImpl& doc, dom::Node const* node);

}  // namespace quorvex::detail
