// Small operations the framework controls share: queueing a widget's value change, reading
// numeric attributes, the body test of the attribute setters, the formatting of numbers and
// percentages written into attributes and inline styles, and the element tests by class token.
//
// Rules: null elements give the fallback, false or null; nothing throws except the allocator;
// numbers are read and written independently of the locale. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- values ----
// Queues {widget name, value, committed = !live} when the element or an ancestor has a name
// ("data-qvx-name", else "id"); nothing otherwise.
void emit_widget_change(DocumentImpl& doc, dom::Element const* element, std::string_view value, bool live);
// The attribute read as the C library's strtod reads a decimal prefix ("12px" gives 12); the
// fallback when the element is null or the attribute absent, empty or not numeric.
double element_attr_double(dom::Element const* element, std::string_view name, double fallback);
// The element is the body of the document's DOM.
bool is_body_element(DocumentImpl const& doc, dom::Element const* element);

// ---- formatting ----
// Fixed notation with `decimals` digits, then trailing zeros after the point and a bare point
// removed: 12.50 -> "12.5", 3.0 -> "3", -0.001 with 2 -> "-0".
std::string compact_number(double x, int decimals);
// The fraction clamped to 0..1 as a percentage with at most two decimals: 0.5 -> "50%".
std::string percent_string(double fraction);
// (value - min) / (max - min) clamped to 0..1; 0 when min >= max.
double normalized_control_value(double value, double min, double max);

// ---- class tokens ----
bool class_list_contains(dom::Element const* element, std::string_view token);
// The element itself or the first descendant element, depth first in document order, whose
// class tokens hold the token; null for a null element.
dom::Element* first_descendant_with_class(dom::Element* element, std::string_view token);
// The first element from the DOM root (the root first) whose attribute `name` equals `value`
// exactly; null when none.
dom::Element* first_element_with_attribute(DocumentImpl const& doc, std::string_view name, std::string_view value);
// The first element from the DOM root (the root first) whose "data-plx-target" equals the text
// exactly; null for an empty text.
dom::Element* find_trigger_for_target(DocumentImpl const& doc, std::string_view target);

}  // namespace quorvex::detail
