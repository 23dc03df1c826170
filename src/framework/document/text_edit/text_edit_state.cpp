// Text editing's part of the record: what a load and a removed node take from it.
#include "framework/document/text_edit/text_edit_state.hpp"

#include <utility>

namespace quorvex::detail {

namespace {
// Clears, drops or hands on what text editing remembers about a control: maps keyed by node
// address, plus one composition and one undo history for the whole document. A load empties the
// page's state, a removed node loses its entries, and a rebuild takes the state off one element
// and gives it to another. The carry between those two steps holds the values themselves, so the
// old element need not outlive the hand-over.
template <class Map>
void erase_node(Map& map, dom::Node const* node) {
  if (!map.empty()) map.erase(node);
}

template <class Map>
auto take_entry(Map& map, dom::Node const* node) -> std::optional<typename Map::mapped_type> {
  auto found = map.find(node);
  if (found == map.end()) return std::nullopt;
  // The value is moved out before the erase, because erasing destroys the entry it lives in.
  std::optional<typename Map::mapped_type> value = std::move(found->second);
  map.erase(found);
  return value;
}

template <class Map, class Value>
void give_entry(Map& map, dom::Node const* node, std::optional<Value>& value) {
  // Tested first because operator[] would create an entry, and an empty value is not the same as
  // no value.
  if (value) map[node] = std::move(*value);
}
}  // namespace

void TextEditState::reset_for_load() {
  text_values.clear();
  text_selections.clear();
  text_carets.clear();
  text_layouts.clear();
  text_layout_keys.clear();
  text_layout_previous_keys.clear();
  text_history = {};
  composition = {};
  text_scroll_offsets.clear();
}

void TextEditState::forget_node(dom::Node const* node) {
  erase_node(text_values, node);
  erase_node(text_selections, node);
  erase_node(text_carets, node);
  erase_node(text_scroll_offsets, node);
  erase_node(user_textarea_sizes, node);
  erase_node(text_layout_keys, node);
  erase_node(text_layout_previous_keys, node);
  // The maps need just the address, but this call reads the node, so it must still be alive here.
  dom::Element const* e = node->as_element();
  if (e && composition.element == e) composition = {};
  // The history holds whole values of its owner: they go with it, and a new element at the
  // same address never inherits them.
  if (e && text_history.owner == e) text_history = {};
}

TextControlCarry TextEditState::take_control(dom::Element const* element) {
  TextControlCarry carry;
  if (!element) return carry;
  carry.value = take_entry(text_values, element);
  carry.caret = take_entry(text_carets, element);
  carry.selection = take_entry(text_selections, element);
  carry.scroll_offset = take_entry(text_scroll_offsets, element);
  carry.user_size = take_entry(user_textarea_sizes, element);
  // The exchange leaves a composition with no element, so forgetting the old element later does
  // not touch what was handed on.
  if (composition.element == element) carry.composition = std::exchange(composition, {});
  if (text_history.owner == element) carry.history = std::exchange(text_history, {});
  return carry;
}

void TextEditState::give_control(dom::Element const* element, TextControlCarry carry) {
  if (!element) return;
  give_entry(text_values, element, carry.value);
  give_entry(text_carets, element, carry.caret);
  give_entry(text_selections, element, carry.selection);
  give_entry(text_scroll_offsets, element, carry.scroll_offset);
  give_entry(user_textarea_sizes, element, carry.user_size);
  if (carry.composition) {
    composition = std::move(*carry.composition);
    // The carried composition still names the element it was taken from, which may be gone by now.
    composition.element = element;
  }
  if (carry.history) {
    text_history = std::move(*carry.history);
    text_history.owner = element;
  }
}

}  // namespace quorvex::detail
