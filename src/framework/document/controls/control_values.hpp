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
// Queues {widget name, value, committed = !live, View node} when the element or an ancestor has
// a name ("data-qvx-name", else "id") or a View built the element or one around it (see
// view_node_acted_on); nothing otherwise.
void emit_widget_change(DocumentImpl& doc, dom::Element const* element, std::string_view value, bool live);
// Queues the click of the element: its own name and the View node it was built from. False, and
// nothing queued, when it has neither.
bool queue_widget_activation(DocumentImpl& doc, dom::Element const* element);
// The View node a change of `element` belongs to: the element's own when a View built it, else
// that of the nearest ancestor a View built, unless an element with a name comes first (markup
// of the application's own inside a View answers by that name, as without a View). 0: none.
uint64_t view_node_acted_on(DocumentImpl const& doc, dom::Element const* element);
// The attribute read as the C library's strtod reads a decimal prefix ("12px" gives 12); the
// fallback when the element is null or the attribute absent, empty or not numeric.
double element_attr_double(dom::Element const* element, std::string_view name, double fallback);
// The attribute is present and empty, "true", "checked" or "1" (exact); false otherwise.
bool element_attr_true(dom::Element const* element, std::string_view name);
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
// The element's class text with the token added at the end (when absent) or its first
// occurrence removed, tokens joined by single spaces. Writes nothing.
std::string class_list_set(dom::Element const* element, std::string_view token, bool present);
// Adds or removes the token through the attribute setter (restyle and repaint follow); false
// for a null element or when the token is already as asked.
bool set_element_class(DocumentImpl& doc, dom::Element* element, std::string_view token, bool present);
// The element itself or the first descendant element, depth first in document order, whose
// class tokens hold the token; null for a null element.
dom::Element* first_descendant_with_class(dom::Element* element, std::string_view token);
// Closes a transient layer: "hidden" set, its own inline style (saved in "data-plx-base-style"
// when it was opened) restored or removed. True when a write changed something.
bool hide_layer_element(DocumentImpl& doc, dom::Element* element);
// The descendant elements (not the element) that are menu items, nested ones included.
int count_menu_items(dom::Element const* element);
// "disabled" present, "aria-disabled" exactly "true", or a disabled list or tree row class.
bool item_is_disabled(dom::Element const* element);
// The first element from the DOM root (the root first) whose attribute `name` equals `value`
// exactly; null when none.
dom::Element* first_element_with_attribute(DocumentImpl const& doc, std::string_view name, std::string_view value);
// The trigger of `layer` (may be null) among the elements whose "data-plx-target" equals the
// text exactly: the element right before the layer when it is one (a trigger's own layer
// follows it, as plx_target_for_trigger prefers), else the first from the DOM root (the root
// first); null for an empty text.
dom::Element* find_trigger_for_target(DocumentImpl const& doc, std::string_view target, dom::Element const* layer);

}  // namespace quorvex::detail
