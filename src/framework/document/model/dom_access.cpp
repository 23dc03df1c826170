// DOM readers shared by the document model and the subsystems that act on the document.
#include "framework/document/model/dom_access.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "framework/core/ascii.hpp"
#include "framework/core/secret_values.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

// ---- tags and attributes ----

std::string tag_name(dom::Element const* element) { return std::string(element->qualified_name()); }

// Borrows the element's own name; use tag_name when the text must outlive the element.
std::string_view tag_view(dom::Element const* element) { return element->qualified_name(); }

std::string attr_string(dom::Element const* element, std::string_view name) {
  return std::string(element->get_attribute(name));
}

std::string_view attr_view(dom::Element const* element, std::string_view name) {
  std::string_view v = element->get_attribute(name);
  // An empty value comes back as a default view, so data() is null whether the attribute is empty
  // or absent.
  return v.empty() ? std::string_view{} : v;
}

bool has_attr(dom::Element const* element, std::string_view name) { return element->has_attribute(name); }

// Hands the shared rule a reader for this element's other attributes, so it can weigh them along
// with the tag and the name.
bool is_secret_attribute(dom::Element const& element, std::string_view name) {
  return is_secret_attribute(element.qualified_name(), name,
                             [&element](std::string_view n) { return element.get_attribute(n); });
}

AttrPairs element_attrs(dom::Element const* element) {
  AttrPairs out;
  if (!element) return out;
  auto attrs = element->attributes();
  out.reserve(attrs.size());
  for (dom::Attribute const& a : attrs) {
    // Dropping the prefix can make names collide: "href" and "xlink:href" give two pairs, both
    // named "href". Pairs are not merged.
    std::string_view name = a.local_name();
    if (name.empty()) continue;
    out.emplace_back(std::string(name), std::string(a.value()));
  }
  return out;
}

NumberRead read_leading_number(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && is_c_space(text[start])) ++start;
  std::string_view rest = text.substr(start);
  bool plus = !rest.empty() && rest[0] == '+';
  // The plus sign is stripped here because read_number gets the text from the digits or the minus
  // on.
  NumberRead n = read_number(plus ? rest.substr(1) : rest);
  // "+-1" is not a number.
  if (plus && n.length > 0 && (rest[1] == '-' || rest[1] == '+')) return {};
  // The length is counted from the start of `text`, skipped bytes included: "  +12px" gives 2 + 1
  // + 2 = 5, the position of the "p". attr_number_or_percent relies on this to look at the byte
  // after the number.
  if (n.length > 0) n.length += start + (plus ? 1 : 0);
  return n;
}

double elem_attr_num(dom::Element const* element, std::string_view name, double fallback) {
  std::string_view v = attr_view(element, name);
  if (v.empty()) return fallback;
  // Only the first 47 bytes count, as a fixed buffer would hold them.
  NumberRead n = read_leading_number(v.substr(0, std::min<size_t>(v.size(), 47)));
  return n.length > 0 ? n.value : fallback;
}

double attr_number_or_percent(dom::Element const* element, std::string_view name, double fallback) {
  std::string_view v = attr_view(element, name);
  if (v.empty()) return fallback;
  NumberRead n = read_leading_number(v);
  if (n.length == 0) return fallback;
  // "50%" gives 0.5, while "50 %" and "50" both give 50, because the sign must follow the last
  // digit directly.
  return n.length < v.size() && v[n.length] == '%' ? n.value / 100.0 : n.value;
}

// ---- class tokens ----

std::vector<std::string> split_classes(std::string_view class_string) {
  // The first pass only counts, so the vector is allocated once at its final size.
  size_t count = 0;
  for_each_class_token(class_string, [&count](std::string_view) { return ++count, false; });
  std::vector<std::string> out;
  out.reserve(count);
  for_each_class_token(class_string, [&out](std::string_view t) {
    out.emplace_back(t);
    return false;
  });
  return out;
}

// ---- tree ----

bool node_is_collapsible_whitespace(dom::Node const* node) {
  if (!node || !node->is_text()) return false;
  std::string_view data = node->as_text()->data();
  // all_of is true for an empty range, so the emptiness test is what makes an empty text node
  // answer false.
  return !data.empty() && std::all_of(data.begin(), data.end(), is_c_space);
}

dom::Element* previous_element_sibling(dom::Node const* node) { return node->previous_element_sibling(); }

dom::Element* next_element_sibling(dom::Node const* node) { return node->next_element_sibling(); }

dom::Element* parent_element(dom::Node const* node) {
  // Starts above the node itself and steps over parents that are not elements, such as the
  // document.
  for (dom::Node* p = node ? node->parent() : nullptr; p; p = p->parent())
    if (p->is_element()) return p->as_element();
  return nullptr;
}

bool element_has_element_child(dom::Element const* element) {
  return element && element->first_element_child() != nullptr;
}

// ---- text ----

std::string apply_text_transform(std::string text, ComputedStyle::TextTransform transform) {
  using T = ComputedStyle::TextTransform;
  // The C library's case functions in the "C" locale touch only ASCII letters.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  switch (transform) {
    case T::Uppercase:
      for (char& c : text) c = upper(c);
      break;
    case T::Lowercase:
      for (char& c : text) c = ascii_lower(c);
      break;
    case T::Capitalize: {
      // The first byte after white space uses up the word start even if it is no letter: "(abc"
      // stays as it is and "foo-bar baz" becomes "Foo-bar Baz". Later letters keep their case, so
      // "fOO" becomes "FOO".
      bool word_start = true;
      for (char& c : text) {
        if (is_c_space(c)) {
          word_start = true;
        } else if (word_start) {
          c = upper(c);
          word_start = false;
        }
      }
      break;
    }
    default: break;
  }
  return text;
}

bool is_block_tag(std::string_view tag) {
  static constexpr std::array<std::string_view, 39> kTags = {
      "h1",     "h2",     "h3",    "h4",       "h5",     "h6",     "p",          "div",    "section", "article",
      "header", "footer", "main",  "nav",      "aside",  "figure", "figcaption", "button", "input",   "textarea",
      "select", "label",  "form",  "fieldset", "legend", "ul",     "ol",         "li",     "a",       "span",
      "img",    "table",  "thead", "tbody",    "tfoot",  "tr",     "td",         "th",     "caption"};
  return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// ---- lookups in a DOM subtree ----

dom::Element* find_dom_element_by_id(dom::Node* node, std::string_view id) {
  if (!node || id.empty()) return nullptr;
  // Passing `node` to next_in_tree keeps the walk inside its subtree. This visits nodes one by
  // one, unlike the overload taking a document, which asks the DOM's id index.
  for (dom::Node* n = node; n; n = n->next_in_tree(node)) {
    dom::Element* e = n->as_element();
    if (e && e->id() == id) return e;
  }
  return nullptr;
}

dom::Element* nearest_ancestor_with_class(dom::Element* element, std::string_view class_name) {
  // The element itself is tested first, then its ancestors; a null element skips the loop.
  for (dom::Element* e = element; e; e = parent_element(e))
    if (class_tokens_contain(e->get_attribute("class"), class_name)) return e;
  return nullptr;
}

std::string widget_name_for_element(dom::Element const* element) {
  // Closeness wins over the kind of name: an "id" on the element beats a "data-qvx-name" on its
  // parent. Only on the same element does "data-qvx-name" come first.
  for (dom::Element const* e = element; e; e = parent_element(e)) {
    std::string_view name = e->get_attribute("data-qvx-name");
    if (!name.empty()) return std::string(name);
    std::string_view id = e->get_attribute("id");
    if (!id.empty()) return std::string(id);
  }
  return {};
}

// The view points into the element's attribute, so copy it before running anything that may change
// the DOM.
std::string_view element_widget_name(dom::Element const* element) {
  if (!element) return {};
  std::string_view const name = element->get_attribute("data-qvx-name");
  return name.empty() ? element->get_attribute("id") : name;
}

}  // namespace quorvex::detail
