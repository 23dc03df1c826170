// Readers over the DOM that the document model and later subsystems share: tag and attribute
// readers, numeric attributes, class tokens, siblings and parents, and the two text functions of
// block collection (white-space bytes and text-transform).
//
// Rules: the readers that take an element directly (tag_name, tag_view, attr_string, attr_view,
// has_attr, elem_attr_num, attr_number_or_percent) and the sibling functions need a non-null
// argument; every other one accepts null and answers empty, false or null. Nothing throws except
// the allocator; numbers are read locale-independently. Nothing keeps a node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/dom.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

using AttrPairs = std::vector<std::pair<std::string, std::string>>;

// ---- tags and attributes ----
std::string tag_name(dom::Element const* element);
std::string_view tag_view(dom::Element const* element);
// Empty when the attribute is absent or empty.
std::string attr_string(dom::Element const* element, std::string_view name);
std::string_view attr_view(dom::Element const* element, std::string_view name);
bool has_attr(dom::Element const* element, std::string_view name);
// Every attribute as (name, value) in parser order; names without a prefix, empty names skipped.
AttrPairs element_attrs(dom::Element const* element);
// Whether the element's attribute `name` holds a password value that nothing may show in clear
// (core/secret_values.hpp).
bool is_secret_attribute(dom::Element const& element, std::string_view name);

// The number at the start of the text after C white space and an optional "+", as the C
// library's strtod reads decimal numbers (no hexadecimal, infinities or NaN); length 0 when none.
NumberRead read_leading_number(std::string_view text);
// The attribute as a number read from its first 47 bytes (leading white space and "+" allowed,
// trailing text ignored); the fallback when absent, empty or not numeric.
double elem_attr_num(dom::Element const* element, std::string_view name, double fallback);
// The attribute as a number, divided by 100 when a "%" directly follows it; the fallback when
// absent, empty or not numeric.
double attr_number_or_percent(dom::Element const* element, std::string_view name, double fallback);

// ---- class tokens (core/ascii.hpp: class_tokens_contain, for_each_class_token) ----
std::vector<std::string> split_classes(std::string_view class_string);

// ---- tree ----
// A text node whose content is non-empty and only is_c_space bytes (tab, line feed, vertical
// tab, form feed, carriage return and space).
bool node_is_collapsible_whitespace(dom::Node const* node);
dom::Element* previous_element_sibling(dom::Node const* node);
dom::Element* next_element_sibling(dom::Node const* node);
dom::Element* parent_element(dom::Node const* node);
bool element_has_element_child(dom::Element const* element);

// ---- text ----
// Upper-, lower-case or capitalise the ASCII bytes of the text (other bytes stay).
std::string apply_text_transform(std::string text, ComputedStyle::TextTransform transform);

// The thirty-nine tags that always get a block of their own (exact, case-sensitive).
bool is_block_tag(std::string_view tag);

// ---- lookups in a DOM subtree ----
// The node itself or the first element of its subtree in document order whose "id" equals id;
// null for a null node or an empty id.
dom::Element* find_dom_element_by_id(dom::Node* node, std::string_view id);
// The element or its nearest ancestor element whose class list holds the class.
dom::Element* nearest_ancestor_with_class(dom::Element* element, std::string_view class_name);
// The first non-empty "data-qvx-name", else "id", from the element up; empty when none.
std::string widget_name_for_element(dom::Element const* element);
// The element's own "data-qvx-name", else its own "id", without looking at ancestors: what a
// click activates (a nameless button or menu item inside a named container is not that
// container). Empty for a null element or when it has neither.
std::string_view element_widget_name(dom::Element const* element);

}  // namespace quorvex::detail
