// Operations the framework controls share.
#include "framework/core/framework_names.hpp"
#include "framework/document/controls/control_values.hpp"

#include <algorithm>
#include <charconv>

#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {

// ---- values ----

void emit_widget_change(DocumentImpl& doc, dom::Element const* element, std::string_view value, bool live) {
  std::string name = widget_name_for_element(element);
  uint64_t const node = view_node_acted_on(doc, element);
  // A change with neither a name nor a view node has nothing to identify it and is dropped. The
  // record stores the inverse of live, so true marks a final change.
  if (!name.empty() || node != 0) doc.queues.widget_changes.push_back({std::move(name), std::string(value), !live, node});
}

// Takes the view node of the element itself, without the climb that view_node_acted_on makes for
// changes.
bool queue_widget_activation(DocumentImpl& doc, dom::Element const* element) {
  std::string_view const name = element_widget_name(element);
  uint64_t const node = doc.mutations.view_node_of(element);
  if (name.empty() && node == 0) return false;
  doc.queues.activated_widgets.push_back({std::string(name), node});
  return true;
}

// Climbs to the nearest view node. At each level the node is tested before the name, so an element
// with both gives its node, while a named element without one ends the climb with 0.
uint64_t view_node_acted_on(DocumentImpl const& doc, dom::Element const* element) {
  for (dom::Element const* e = element; e; e = parent_element(e)) {
    if (uint64_t const node = doc.mutations.view_node_of(e)) return node;
    if (!element_widget_name(e).empty()) return 0;
  }
  return 0;
}

double element_attr_double(dom::Element const* element, std::string_view name, double fallback) {
  if (!element) return fallback;
  std::string_view v = element->get_attribute(name);
  if (v.empty()) return fallback;
  NumberRead n = read_leading_number(v);
  // A number at the start is enough; it need not fill the whole text. Without one the fallback
  // applies.
  return n.length > 0 ? n.value : fallback;
}

bool element_attr_true(dom::Element const* element, std::string_view name) {
  if (!element) return false;
  // Looks up the attribute itself because an empty one means true and an absent one false. Other
  // texts, such as "false" or "TRUE", are false.
  dom::Attribute const* a = element->find_attribute(name);
  if (!a) return false;
  std::string_view const v = a->value();
  return v.empty() || v == "true" || v == "checked" || v == "1";
}

bool is_body_element(DocumentImpl const& doc, dom::Element const* element) {
  return element && doc.model.dom && doc.model.dom->body() == element;
}

// ---- formatting ----

std::string compact_number(double x, int decimals) {
  char buffer[400];  // fixed notation of the largest double with nine decimals fits
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, std::clamp(decimals, 0, 9));
  if (ec != std::errc{}) return "0";
  std::string text(buffer, end);
  // Text without a point must leave before zeros are stripped, or 100 with no decimals would
  // become "1". With a point, "2.50" becomes "2.5" and "3.00" becomes "3".
  if (text.find('.') == std::string::npos) return text;
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string percent_string(double fraction) {
  // Fractions outside 0..1 are held at the ends; 210 / 360 gives "58.33%".
  double percent = fraction < 0 ? 0 : fraction > 1 ? 100 : 100 * fraction;
  return compact_number(percent, 2) + "%";
}

double normalized_control_value(double value, double min, double max) {
  // Written as a negation so that an empty or reversed range, or a NaN bound, gives 0 before the
  // division. For 5 in 0..20 the result is 0.25.
  if (!(min < max)) return 0;
  return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

// ---- class tokens ----

bool class_list_contains(dom::Element const* element, std::string_view token) {
  return element && class_tokens_contain(element->class_name(), token);
}

// Builds the new class text without touching the element, with tokens joined by single spaces. A
// null element counts as having no classes, and an empty token is not added.
std::string class_list_set(dom::Element const* element, std::string_view token, bool present) {
  std::vector<std::string> tokens = split_classes(element ? element->get_attribute("class") : std::string_view{});
  auto const found = std::find(tokens.begin(), tokens.end(), token);
  if (present && found == tokens.end() && !token.empty()) tokens.emplace_back(token);
  if (!present && found != tokens.end()) tokens.erase(found);
  std::string text;
  for (std::string const& t : tokens) {
    if (!text.empty()) text += ' ';
    text += t;
  }
  return text;
}

bool set_element_class(DocumentImpl& doc, dom::Element* element, std::string_view token, bool present) {
  // Returns early when the token is already as wanted, so the attribute is not rewritten just to
  // tidy its spacing.
  if (!element || class_list_contains(element, token) == present) return false;
  return set_attribute_on_element(doc, element, "class", class_list_set(element, token, present));
}

bool hide_layer_element(DocumentImpl& doc, dom::Element* element) {
  if (!element) return false;
  bool changed = set_attribute_on_element(doc, element, "hidden", "");
  if (element->has_attribute(names::kAttrBaseStyle)) {
    // Copied into a string because the attribute it is read from is removed below. An empty saved
    // style means there was none to restore, so "style" is removed.
    std::string const base(element->get_attribute(names::kAttrBaseStyle));
    changed = (base.empty() ? remove_attribute_on_element(doc, element, "style")
                            : set_attribute_on_element(doc, element, "style", base)) ||
              changed;
    // The call stands left of the "||" on purpose: the other way round, an earlier change would
    // skip it.
    changed = remove_attribute_on_element(doc, element, names::kAttrBaseStyle) || changed;
  } else {
    changed = remove_attribute_on_element(doc, element, "style") || changed;
  }
  return changed;
}

int count_menu_items(dom::Element const* element) {
  if (!element) return 0;
  int count = 0;
  // Starts below the element, so a menu does not count itself. An item that matches by class and
  // by role counts once.
  for (dom::Node const* n = element->first_child(); n; n = n->next_in_tree(element)) {
    dom::Element const* e = n->as_element();
    if (!e) continue;
    std::string_view const role = e->get_attribute("role");
    if (class_list_contains(e, "plx-menu__item") || class_list_contains(e, "dropdown-item") || role == "option" ||
        role == "menuitem")
      ++count;
  }
  return count;
}

bool item_is_disabled(dom::Element const* element) {
  if (!element) return false;
  // The "disabled" attribute counts with any value, "aria-disabled" only as "true". Ancestors are
  // not consulted.
  return element->has_attribute("disabled") || element->get_attribute("aria-disabled") == "true" ||
         class_list_contains(element, "plx-list__item--disabled") ||
         class_list_contains(element, "plx-tree__row--disabled");
}

dom::Element* first_descendant_with_class(dom::Element* element, std::string_view token) {
  // The walk starts at the element itself, so it can be its own match; otherwise the first in
  // document order wins.
  for (dom::Node* n = element; n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && class_list_contains(e, token)) return e;
  return nullptr;
}

dom::Element* first_element_with_attribute(DocumentImpl const& doc, std::string_view name, std::string_view value) {
  dom::Node* root = document_dom_root(doc);
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    // Finding the attribute first keeps an element without it from matching an empty value.
    dom::Attribute const* a = e->find_attribute(name);
    if (a && a->value() == value) return e;
  }
  return nullptr;
}

dom::Element* find_trigger_for_target(DocumentImpl const& doc, std::string_view target, dom::Element const* layer) {
  if (target.empty()) return nullptr;
  // Several triggers may name the same target, so the one directly before the layer is preferred
  // over the first in the document.
  if (dom::Element* const before = layer ? layer->previous_element_sibling() : nullptr) {
    dom::Attribute const* const a = before->find_attribute(names::kAttrTarget);
    if (a && a->value() == target) return before;
  }
  return first_element_with_attribute(doc, names::kAttrTarget, target);
}

}  // namespace quorvex::detail
