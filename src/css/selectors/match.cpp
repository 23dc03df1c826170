// Matching selectors against DOM elements, right to left, without recursion on the tree:
// combinator backtracking uses an explicit stack, and only :not/:is/:where nest (their depth
// is capped when the selector is parsed).
#include <string_view>
#include <vector>

#include "css/selector.hpp"
#include "dom/dom.hpp"
#include "text/text.hpp"

namespace quorvex::css {

namespace {

using detail::ascii_iequals;
using detail::contains;
using detail::ends_with;
using detail::has_html_token;
using detail::starts_with;

bool equal(std::string_view a, std::string_view b, bool ci) { return detail::equals(a, b, ci); }

dom::Attribute const* find_attribute(dom::Element const& e, std::string_view lower_name) {
  for (dom::Attribute const& a : e.attributes())
    if (ascii_iequals(a.name(), lower_name)) return &a;
  return nullptr;
}

bool match_attribute(SimpleSelector const& s, dom::Element const& e) {
  dom::Attribute const* attr = find_attribute(e, s.name);
  if (!attr) return false;
  std::string_view v = attr->value();
  bool ci = s.case_insensitive;
  switch (s.op) {
    case AttrOp::Exists: return true;
    case AttrOp::Equals: return equal(v, s.value, ci);
    case AttrOp::Includes:
      return s.value.find_first_of(" \t\n\r\f") == std::string::npos && has_html_token(v, s.value, ci);
    case AttrOp::DashMatch:
      return equal(v, s.value, ci) ||
             (starts_with(v, s.value, ci) && v.size() > s.value.size() && v[s.value.size()] == '-');
    case AttrOp::Prefix: return !s.value.empty() && starts_with(v, s.value, ci);
    case AttrOp::Suffix: return !s.value.empty() && ends_with(v, s.value, ci);
    case AttrOp::Substring: return !s.value.empty() && contains(v, s.value, ci);
  }
  return false;
}

bool same_type(dom::Element const& a, dom::Element const& b) {
  return a.name_space() == b.name_space() && a.local_name() == b.local_name();
}

// 1-based position among element siblings, from the start or the end, optionally by type.
int64_t sibling_index(dom::Element const& e, bool from_end, bool of_type) {
  int64_t n = 1;
  for (dom::Element const* s = from_end ? e.next_element_sibling() : e.previous_element_sibling(); s;
       s = from_end ? s->next_element_sibling() : s->previous_element_sibling())
    if (!of_type || same_type(*s, e)) ++n;
  return n;
}

bool nth_matches(int64_t a, int64_t b, int64_t index) {
  if (a == 0) return index == b;
  int64_t diff = index - b;
  return diff / a >= 0 && diff % a == 0;
}

bool is_form_control(dom::Element const& e) {
  if (!e.is_html()) return false;
  std::string_view n = e.local_name();
  return n == "button" || n == "input" || n == "select" || n == "textarea" || n == "optgroup" || n == "option" ||
         n == "fieldset";
}

bool is_checked(dom::Element const& e) {
  if (!e.is_html()) return false;
  if (e.local_name() == "input") {
    std::string_view type = e.get_attribute("type");
    return (ascii_iequals(type, "checkbox") || ascii_iequals(type, "radio")) && e.has_attribute("checked");
  }
  return e.local_name() == "option" && e.has_attribute("selected");
}

bool is_empty(dom::Element const& e) {
  for (dom::Node const* c = e.first_child(); c; c = c->next_sibling()) {
    if (c->is_element()) return false;
    if (c->is_text() && !c->as_character_data()->data().empty()) return false;
  }
  return true;
}

bool match_list_any(SelectorList const& list, dom::Element const& e) {
  for (ComplexSelector const& s : list.selectors)
    if (matches(s, e)) return true;
  return false;
}

bool match_pseudo(SimpleSelector const& s, dom::Element const& e) {
  switch (s.pseudo) {
    case PseudoClass::Not: return !match_list_any(*s.list, e);
    case PseudoClass::Is:
    case PseudoClass::Where: return match_list_any(*s.list, e);
    case PseudoClass::Root: return e.parent() && e.parent()->is_document();
    case PseudoClass::Empty: return is_empty(e);
    case PseudoClass::FirstChild: return !e.previous_element_sibling();
    case PseudoClass::LastChild: return !e.next_element_sibling();
    case PseudoClass::OnlyChild: return !e.previous_element_sibling() && !e.next_element_sibling();
    case PseudoClass::FirstOfType: return sibling_index(e, false, true) == 1;
    case PseudoClass::LastOfType: return sibling_index(e, true, true) == 1;
    case PseudoClass::OnlyOfType: return sibling_index(e, false, true) == 1 && sibling_index(e, true, true) == 1;
    case PseudoClass::NthChild: return nth_matches(s.a, s.b, sibling_index(e, false, false));
    case PseudoClass::NthLastChild: return nth_matches(s.a, s.b, sibling_index(e, true, false));
    case PseudoClass::NthOfType: return nth_matches(s.a, s.b, sibling_index(e, false, true));
    case PseudoClass::NthLastOfType: return nth_matches(s.a, s.b, sibling_index(e, true, true));
    case PseudoClass::Checked: return is_checked(e);
    case PseudoClass::Disabled: return is_form_control(e) && e.has_attribute("disabled");
    case PseudoClass::Enabled: return is_form_control(e) && !e.has_attribute("disabled");
    default: return false;  // interaction states and unknown pseudo-classes
  }
}

bool match_simple(SimpleSelector const& s, dom::Element const& e) {
  switch (s.kind) {
    case SimpleKind::Universal: return true;
    case SimpleKind::Type: return e.is_html() ? ascii_iequals(s.name, e.local_name()) : s.name == e.local_name();
    case SimpleKind::Id: {
      std::string_view id = e.id();
      return id.data() && id == s.name;
    }
    case SimpleKind::Class: return has_html_token(e.class_name(), s.name, false);
    case SimpleKind::Attribute: return match_attribute(s, e);
    case SimpleKind::PseudoClass: return match_pseudo(s, e);
    case SimpleKind::PseudoElement: return false;
  }
  return false;
}

bool match_compound(Compound const& c, dom::Element const& e) {
  for (SimpleSelector const& s : c.simples)
    if (!match_simple(s, e)) return false;
  return true;
}

}  // namespace

bool matches(ComplexSelector const& sel, dom::Element const& element) {
  if (sel.never_matches || sel.compounds.empty()) return false;
  auto const& c = sel.compounds;
  size_t last = c.size() - 1;
  if (!match_compound(c[last], element)) return false;
  // Each frame: compound k matched at `at`; `cursor` is the last candidate tried for k - 1.
  struct Frame {
    size_t k;
    dom::Element const* at;
    dom::Element const* cursor;
  };
  // Most selectors have a handful of compounds: keep their frames on the stack.
  Frame local[16];
  std::vector<Frame> heap;
  Frame* frames = local;
  if (c.size() > 16) {
    heap.resize(c.size());
    frames = heap.data();
  }
  size_t depth = 0;  // frames in use; never more than the number of compounds
  frames[depth++] = {last, &element, nullptr};
  while (depth > 0) {
    Frame& f = frames[depth - 1];
    if (f.k == 0) return true;
    Combinator comb = c[f.k].combinator;
    dom::Element const* cand = nullptr;
    switch (comb) {
      case Combinator::Child: cand = f.cursor ? nullptr : f.at->parent_element(); break;
      case Combinator::NextSibling: cand = f.cursor ? nullptr : f.at->previous_element_sibling(); break;
      case Combinator::Descendant:
        cand = (f.cursor ? f.cursor : f.at)->parent_element();
        // No ancestor left: any other choice further right has a subset of these
        // ancestors, so the whole selector fails (keeps hostile selectors linear).
        if (!cand) return false;
        break;
      case Combinator::SubsequentSibling: cand = (f.cursor ? f.cursor : f.at)->previous_element_sibling(); break;
      case Combinator::None: return true;
    }
    if (!cand) {
      --depth;
      continue;
    }
    f.cursor = cand;
    size_t k = f.k - 1;
    if (match_compound(c[k], *cand)) frames[depth++] = {k, cand, nullptr};
  }
  return false;
}

int64_t match_specificity(SelectorList const& list, dom::Element const& element) {
  int64_t best = -1;
  for (ComplexSelector const& s : list.selectors)
    if (s.specificity > best && matches(s, element)) best = s.specificity;
  return best;
}

}  // namespace quorvex::css
