// Element states from the HTML standard's definitions, read from attributes and tree position
// only (there is no script, no user input and no visited history here).
//
// Sections: 1 helpers, 2 links and definedness, 3 form controls, 4 language and direction.
#include "selectors/html_state.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace quorvex::css::detail {

namespace {

// ---- 1. helpers --------------------------------------------------------------------------

bool has_attr(dom::Element const& e, std::string_view name) { return e.has_attribute(name); }

template <size_t N>
bool one_of(std::string_view value, std::string_view const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [&](std::string_view n) { return ascii_iequals(value, n); });
}

// The input's type as its state: missing and unknown values are the Text state.
std::string_view input_type(dom::Element const& e) {
  constexpr std::string_view kTypes[] = {
      "hidden", "text",  "search",         "tel",    "url",   "email", "password", "date",  "month",
      "week",   "time",  "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
      "submit", "image", "reset",          "button",
  };
  std::string_view const type = e.get_attribute("type");
  for (std::string_view t : kTypes)
    if (ascii_iequals(type, t)) return t;
  return "text";
}

bool is_input_of(dom::Element const& e, std::string_view type) { return is_html(e, "input") && input_type(e) == type; }

// The nearest ancestor form: the form owner of controls without a form attribute.
dom::Element const* form_owner(dom::Element const& e) {
  for (dom::Element const* a = e.parent_element(); a; a = a->parent_element())
    if (is_html(*a, "form")) return a;
  return nullptr;
}

dom::Node const* tree_root(dom::Node const& n) {
  dom::Node const* r = &n;
  while (r->parent()) r = r->parent();
  return r;
}

// Calls fn(radio) for every radio button of e's group in tree order (e included) until fn
// returns true; the result says whether it did. A group is the radios of one form owner (or of
// no form, in one tree) that share a non-empty name; a radio without a name is alone.
template <class Fn>
bool any_radio_in_group(dom::Element const& e, Fn fn) {
  std::string_view const name = e.get_attribute("name");
  if (name.empty()) return fn(e);
  dom::Element const* owner = form_owner(e);
  dom::Node const* root = owner ? static_cast<dom::Node const*>(owner) : tree_root(e);
  for (dom::Node const* n = root; n; n = n->next_in_tree(root)) {
    dom::Element const* r = n->as_element();
    if (!r || !is_input_of(*r, "radio") || r->get_attribute("name") != name || form_owner(*r) != owner) continue;
    if (fn(*r)) return true;
  }
  return false;
}

// ---- 2. links and definedness ------------------------------------------------------------

bool is_valid_custom_element_name(std::string_view name) {
  constexpr std::string_view kReserved[] = {
      "annotation-xml", "color-profile",    "font-face",      "font-face-src",
      "font-face-uri",  "font-face-format", "font-face-name", "missing-glyph",
  };
  if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z')) return false;
  if (name.find('-') == std::string_view::npos) return false;
  return std::find(std::begin(kReserved), std::end(kReserved), name) == std::end(kReserved);
}

// ---- 3. form controls --------------------------------------------------------------------

// The select an option belongs to: its parent, or its optgroup's parent.
dom::Element const* owning_select(dom::Element const& option) {
  dom::Element const* p = option.parent_element();
  if (p && is_html(*p, "optgroup")) p = p->parent_element();
  return p && is_html(*p, "select") ? p : nullptr;
}

// Calls fn(option) for the select's list of options in tree order until fn returns true.
template <class Fn>
bool any_option(dom::Element const& select, Fn fn) {
  for (dom::Element const* c = select.first_element_child(); c; c = c->next_element_sibling()) {
    if (is_html(*c, "option") && fn(*c)) return true;
    if (is_html(*c, "optgroup"))
      for (dom::Element const* o = c->first_element_child(); o; o = o->next_element_sibling())
        if (is_html(*o, "option") && fn(*o)) return true;
  }
  return false;
}

// A select's display size: its size attribute when a valid positive integer, else 4 for a
// multiple select and 1 otherwise.
uint32_t display_size(dom::Element const& select) {
  std::string_view const size = trim_html_space(select.get_attribute("size"));
  uint64_t v = 0;
  bool digits = !size.empty();
  for (char c : size) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    v = std::min<uint64_t>(v * 10 + uint64_t(c - '0'), UINT32_MAX);
  }
  if (digits && v > 0) return uint32_t(v);
  return has_attr(select, "multiple") ? 4 : 1;
}

// Selectedness as the HTML parser leaves it: the selected attribute, where a single select keeps
// only the last one, and a drop-down select without one selects its first enabled option.
bool is_selected_option(dom::Element const& option) {
  dom::Element const* select = owning_select(option);
  if (!select || has_attr(*select, "multiple")) return has_attr(option, "selected");
  dom::Element const* last_selected = nullptr;
  any_option(*select, [&](dom::Element const& o) {
    if (has_attr(o, "selected")) last_selected = &o;
    return false;
  });
  if (last_selected) return last_selected == &option;
  if (display_size(*select) != 1) return false;
  // An option disabled only by a disabled select around it still counts here, as in Chromium.
  dom::Element const* first_enabled = nullptr;
  any_option(*select, [&](dom::Element const& o) {
    dom::Element const* group = o.parent_element();
    if (has_attr(o, "disabled") || (is_html(*group, "optgroup") && has_attr(*group, "disabled"))) return false;
    first_enabled = &o;
    return true;
  });
  return first_enabled == &option;
}

bool is_checked_radio(dom::Element const& e) {
  if (!has_attr(e, "checked")) return false;
  // Checking a radio unchecks the rest of its group, so the last checked one in tree order wins.
  bool seen_self = false, later_checked = false;
  any_radio_in_group(e, [&](dom::Element const& r) {
    if (&r == &e) {
      seen_self = true;
      return false;
    }
    later_checked = seen_self && has_attr(r, "checked");
    return later_checked;
  });
  return !later_checked;
}

bool is_submit_button(dom::Element const& e) {
  if (is_html(e, "button")) {
    std::string_view const type = e.get_attribute("type");
    return !type.data() || ascii_iequals(type, "submit") ||
           !(ascii_iequals(type, "reset") || ascii_iequals(type, "button"));
  }
  return is_input_of(e, "submit") || is_input_of(e, "image");
}

// The types whose input elements take the readonly attribute (and, with checkbox, radio and
// file, the required attribute).
constexpr std::string_view kTextLikeTypes[] = {
    "text", "search", "url", "tel", "email", "password", "date", "month", "week", "time", "datetime-local", "number",
};

bool in_disabled_fieldset(dom::Element const& e) {
  dom::Element const* below = &e;
  for (dom::Element const* a = e.parent_element(); a; below = a, a = a->parent_element()) {
    if (!is_html(*a, "fieldset") || !has_attr(*a, "disabled")) continue;
    dom::Element const* legend = a->first_element_child();
    while (legend && !is_html(*legend, "legend")) legend = legend->next_element_sibling();
    if (below != legend) return true;  // the first legend's contents stay enabled
  }
  return false;
}

}  // namespace

bool is_html(dom::Element const& e, std::string_view local_name) { return e.is(dom::Namespace::Html, local_name); }

bool is_link(dom::Element const& e) { return (is_html(e, "a") || is_html(e, "area")) && has_attr(e, "href"); }

bool is_defined(dom::Element const& e) {
  if (!e.is_html()) return true;
  if (is_valid_custom_element_name(e.local_name())) return false;
  std::string_view const is = e.get_attribute("is");
  return !(is.data() && is_valid_custom_element_name(is));
}

bool is_checked(dom::Element const& e) {
  if (is_html(e, "input")) {
    std::string_view const type = input_type(e);
    if (type == "checkbox") return has_attr(e, "checked");
    return type == "radio" && is_checked_radio(e);
  }
  return is_html(e, "option") && is_selected_option(e);
}

bool is_default(dom::Element const& e) {
  if (is_html(e, "input")) {
    std::string_view const type = input_type(e);
    if (type == "checkbox" || type == "radio") return has_attr(e, "checked");
  }
  if (is_html(e, "option")) return has_attr(e, "selected");
  if (!is_submit_button(e)) return false;
  // The default button: the first submit button of its form owner in tree order.
  dom::Element const* form = form_owner(e);
  if (!form) return false;
  for (dom::Node const* n = form; n; n = n->next_in_tree(form))
    if (dom::Element const* b = n->as_element(); b && is_submit_button(*b) && form_owner(*b) == form) return b == &e;
  return false;
}

bool is_indeterminate(dom::Element const& e) {
  if (is_html(e, "progress")) return !has_attr(e, "value");
  if (!is_input_of(e, "radio")) return false;
  return !any_radio_in_group(e, [](dom::Element const& r) { return is_checked(r); });
}

bool can_be_disabled(dom::Element const& e) {
  constexpr std::string_view kNames[] = {"button", "input", "select", "textarea", "optgroup", "option", "fieldset"};
  return e.is_html() && std::find(std::begin(kNames), std::end(kNames), e.local_name()) != std::end(kNames);
}

// Options and option groups also follow a disabled select around them, as in Chromium.
bool is_disabled(dom::Element const& e) {
  if (!can_be_disabled(e)) return false;
  if (has_attr(e, "disabled")) return true;
  std::string_view const name = e.local_name();
  if (name == "option" || name == "optgroup") {
    dom::Element const* p = e.parent_element();
    if (p && is_html(*p, "optgroup") && name == "option") {
      if (has_attr(*p, "disabled")) return true;
      p = p->parent_element();
    }
    return p && is_html(*p, "select") && is_disabled(*p);
  }
  return in_disabled_fieldset(e);
}

bool is_required(dom::Element const& e) {
  if (!(is_html(e, "input") || is_html(e, "select") || is_html(e, "textarea")) || !has_attr(e, "required"))
    return false;
  if (!is_html(e, "input")) return true;
  std::string_view const type = input_type(e);
  return one_of(type, kTextLikeTypes) || type == "checkbox" || type == "radio" || type == "file";
}

bool is_optional(dom::Element const& e) {
  bool const control = is_html(e, "input") || is_html(e, "select") || is_html(e, "textarea") || is_html(e, "button");
  return control && !is_required(e);
}

bool is_read_write(dom::Element const& e) {
  if (is_html(e, "input")) return one_of(input_type(e), kTextLikeTypes) && !has_attr(e, "readonly") && !is_disabled(e);
  if (is_html(e, "textarea")) return !has_attr(e, "readonly") && !is_disabled(e);
  // Editable content: the nearest contenteditable attribute with a known state decides.
  for (dom::Element const* a = &e; a; a = a->parent_element()) {
    if (!a->is_html()) continue;
    std::string_view const v = a->get_attribute("contenteditable");
    if (!v.data()) continue;
    if (v.empty() || ascii_iequals(v, "true") || ascii_iequals(v, "plaintext-only")) return true;
    if (ascii_iequals(v, "false")) return false;
  }
  return false;
}

bool is_placeholder_shown(dom::Element const& e) {
  constexpr std::string_view kTypes[] = {"text", "search", "url", "tel", "email", "password", "number"};
  if (!has_attr(e, "placeholder")) return false;  // an empty placeholder counts, as in Chromium
  if (is_html(e, "input")) return one_of(input_type(e), kTypes) && e.get_attribute("value").empty();
  if (!is_html(e, "textarea")) return false;
  for (dom::Node const* c = e.first_child(); c; c = c->next_sibling())
    if (c->is_text() && !c->as_character_data()->data().empty()) return false;
  return true;
}

// ---- 4. language and direction -----------------------------------------------------------

std::string_view language_of(dom::Element const& e) {
  for (dom::Element const* a = &e; a; a = a->parent_element()) {
    if (!a->is_html())
      for (dom::Attribute const& attr : a->attributes())
        if (attr.name_space() == dom::AttrNamespace::Xml && attr.local_name() == "lang") return attr.value();
    std::string_view const v = a->get_attribute("lang");
    if (v.data()) return v;
  }
  return {};
}

bool language_matches(std::string_view language, std::string_view range) {
  if (language.empty() || !starts_with(language, range, true)) return false;
  return language.size() == range.size() || language[range.size()] == '-';
}

namespace {

enum class Strong : uint8_t { None, Ltr, Rtl };

// The bidirectional class of a code point, coarsely: Hebrew, Arabic and the other right-to-left
// scripts are Rtl, letters elsewhere Ltr; digits, punctuation and spaces are not strong.
Strong strong_direction(char32_t cp) {
  if (cp < 0x80) return ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z') ? Strong::Ltr : Strong::None;
  if ((cp >= 0x0590 && cp <= 0x08ff) || (cp >= 0xfb1d && cp <= 0xfdff) || (cp >= 0xfe70 && cp <= 0xfeff) ||
      (cp >= 0x10800 && cp <= 0x10fff) || (cp >= 0x1e800 && cp <= 0x1efff))
    return Strong::Rtl;
  if (cp >= 0x2000 && cp <= 0x2bff) return Strong::None;  // punctuation, symbols, arrows
  return Strong::Ltr;
}

// dir=auto: the first strong character of the element's text, skipping elements that set
// their own direction and text that is not rendered text.
std::string_view auto_direction(dom::Element const& root) {
  for (dom::Node const* n = root.first_child(); n;) {
    dom::Element const* e = n->as_element();
    if (e && (e->has_attribute("dir") || is_html(*e, "bdi") || is_html(*e, "script") || is_html(*e, "style") ||
              is_html(*e, "textarea"))) {
      n = n->next_skipping_children(&root);
      continue;
    }
    if (n->is_text()) {
      std::string_view const text = n->as_character_data()->data();
      for (size_t i = 0; i < text.size();) {
        size_t const len = std::max<size_t>(utf8_sequence(text, i), 1);
        Strong const d = strong_direction(decode_utf8(text, i, len));
        if (d != Strong::None) return d == Strong::Rtl ? "rtl" : "ltr";
        i += len;
      }
    }
    n = n->next_in_tree(&root);
  }
  return "ltr";
}

}  // namespace

std::string_view direction_of(dom::Element const& e) {
  for (dom::Element const* a = &e; a; a = a->parent_element()) {
    std::string_view const v = a->get_attribute("dir");
    if (ascii_iequals(v, "rtl")) return "rtl";
    if (ascii_iequals(v, "ltr")) return "ltr";
    if (ascii_iequals(v, "auto") || (!v.data() && is_html(*a, "bdi"))) return auto_direction(*a);
  }
  return "ltr";
}

}  // namespace quorvex::css::detail
