// Block accessors and the lookups between elements and blocks.
//
// Addressing: an index is valid when 0 <= index < the list size; every operation that takes one
// answers -1, null, false or empty for any other, and parent walks stop at -1 or at an index
// outside the list. Element-to-block lookups use the slot index the list keeps (append_block),
// so they cost one hash lookup instead of a scan.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- addressing ----
inline bool valid_block_index(BlockList const& blocks, int32_t index) {
  return index >= 0 && size_t(index) < blocks.size();
}

// ---- one block ----
// The element's own id, classes and attributes are read from the DOM element of the block's slot,
// so they are the element's current ones. Anonymous and generated blocks, and a block whose
// element has gone, have none: the reads give null, empty or absent.
dom::Element const* block_dom_element(DocumentImpl const& doc, Block const& block);
std::string_view block_id(DocumentImpl const& doc, Block const& block);
// The "class" attribute as written.
std::string_view block_class_name(DocumentImpl const& doc, Block const& block);
// Whether one of the class tokens equals `name` (exact bytes).
bool block_has_class(DocumentImpl const& doc, Block const& block, std::string_view name);
// Every attribute in parser order.
std::span<dom::Attribute const> block_attrs(DocumentImpl const& doc, Block const& block);
// Records what the document-wide class flags (ModelState::has_vec_blocks) need of a block that
// was appended or whose classes changed.
void note_block_classes(DocumentImpl& doc, Block const& block);
// The value of the first attribute of that name (exact bytes), or nothing.
std::optional<std::string_view> block_attr_value(DocumentImpl const& doc, Block const& block, std::string_view name);
bool block_has_attr(DocumentImpl const& doc, Block const& block, std::string_view name);
// A base-10 integer from the value's leading digits, clamped to [min, max]; the fallback
// (unclamped) when the attribute is absent, empty or has no digits.
int32_t block_attr_int(DocumentImpl const& doc, Block const& block, std::string_view name, int32_t fallback,
                       int32_t min, int32_t max);
// A number from the value's leading part; the fallback when absent, empty or not numeric.
double block_attr_double(DocumentImpl const& doc, Block const& block, std::string_view name, double fallback);
// The same reads of a value already found (nothing: absent).
int32_t attr_value_int(std::optional<std::string_view> value, int32_t fallback, int32_t min, int32_t max);
double attr_value_double(std::optional<std::string_view> value, double fallback);

// Re-reads the attribute-derived fields a block keeps of its element (per tag src, placeholder,
// type, role, checked, disabled, accepts_text); the tag, text, styles and geometry stay. Null
// does nothing.
void refresh_block_metadata_from_element(Block& block, dom::Element const* element);

// ---- the list ----
// From `index` up the parent chain, the first block whose tag equals `tag` (an empty tag finds
// the nearest inline run); -1 when none.
int32_t nearest_block_with_tag(BlockList const& blocks, int32_t index, std::string_view tag);
// Appends a block, keeping the element-to-block index; returns its index.
int32_t append_block(DocumentImpl& doc, Block&& block);
// Appends a default block for the slot, built in place (blocks are large to move); returns its
// index.
int32_t append_empty_block(DocumentImpl& doc, ElementId element);
// Blocks whose animation is enabled and names an animation.
std::vector<int32_t> animated_blocks_of(BlockList const& blocks);
// Empties the list and the element-to-block index.
void clear_blocks(DocumentImpl& doc);

// ---- elements and blocks ----
int32_t block_index_for_exact_element(DocumentImpl const& doc, dom::Element const* element);
dom::Element* element_for_block(DocumentImpl const& doc, int32_t index);
dom::Element* element_for_block_or_ancestor(DocumentImpl const& doc, int32_t index);
int32_t block_index_for_element_or_ancestor(DocumentImpl const& doc, dom::Node const* node);
// The first element in document order with that id inside the body (the whole document when it
// has none), found through the DOM's index of ids; null for an empty id or without a DOM.
dom::Element* find_dom_element_by_id(DocumentImpl const& doc, std::string_view id);

// The DOM root for walks: the body when there is one, else the document node; null without DOM.
dom::Node* document_dom_root(DocumentImpl const& doc);

}  // namespace quorvex::detail
