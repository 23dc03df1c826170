// The docking workspace's read-only DOM queries.
#include "framework/document/docking/dock_queries.hpp"

#include <climits>
#include <cmath>
#include <charconv>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"

namespace quorvex::detail {

// The null check here lets callers pass on a parent, sibling or block element without testing it
// first.
bool element_has_class(dom::Element const* element, std::string_view token) {
  return element && class_tokens_contain(element->class_name(), token);
}

dom::Element* ancestor_with_class(dom::Element* element, std::string_view token) {
  for (dom::Element* e = element; e; e = e->parent_element())
    if (element_has_class(e, token)) return e;
  return nullptr;
}

// Passing `element` to next_in_tree as the root keeps the walk inside its subtree. The walk also
// meets nodes that are not elements, hence the as_element test.
dom::Element* self_or_descendant_with_class(dom::Element* element, std::string_view token) {
  for (dom::Node* n = element; n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && element_has_class(e, token)) return e;
  return nullptr;
}

dom::Element* child_with_class(dom::Element* element, std::string_view token) {
  if (!element) return nullptr;
  for (dom::Element* c = element->first_element_child(); c; c = c->next_element_sibling())
    if (element_has_class(c, token)) return c;
  return nullptr;
}

dom::Element* pane_tab_strip(dom::Element* pane) {
  if (!pane) return nullptr;
  // A tab bar without a strip in it does not end the search: the pane's own children are tried
  // next.
  if (dom::Element* bar = child_with_class(pane, "plx-dockpane__tabbar"))
    if (dom::Element* strip = child_with_class(bar, "plx-dockpane__tabs")) return strip;
  return child_with_class(pane, "plx-dockpane__tabs");
}

dom::Element* pane_title_tab(dom::Element* pane) {
  // A null pane needs no test here, since child_with_class returns null for it.
  dom::Element* bar = child_with_class(pane, "plx-dockpane__titlebar");
  if (!bar) return nullptr;
  for (dom::Element* c = bar->first_element_child(); c; c = c->next_element_sibling())
    if (element_has_class(c, "plx-dockpane__tab") && c->has_attribute("data-plx-title-tab")) return c;
  return nullptr;
}

// Does not stop at a match, so a floating panel nested in another is listed too, after the outer
// one. Earlier entries of `out` are kept.
void collect_floating_panels(dom::Element* element, std::vector<dom::Element*>& out) {
  for (dom::Node* n = element; n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && element_has_class(e, "plx-panel--floating")) out.push_back(e);
}

namespace {

// Appends every element of the subtree (document order) that `keep` accepts; iterative.
template <class Keep>
void collect_in_subtree(dom::Element* element, std::vector<dom::Element*>& out, Keep keep) {
  for (dom::Node* n = element; n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && keep(e)) out.push_back(e);
}

}  // namespace

void collect_dock_splits(dom::Element* element, std::vector<dom::Element*>& out) {
  collect_in_subtree(element, out, [](dom::Element* e) { return element_has_class(e, "plx-dock"); });
}

void collect_tab_toolbars(dom::Element* element, std::vector<dom::Element*>& out) {
  collect_in_subtree(element, out, [](dom::Element* e) { return e->has_attribute("data-plx-tabtoolbar"); });
}

void collect_toolbars_for_target(dom::Element* element, std::string_view target, std::vector<dom::Element*>& out) {
  collect_in_subtree(element, out, [target](dom::Element* e) {
    // An absent attribute reads as empty text, so without the has_attribute test an empty `target`
    // would match every element that has no such attribute.
    return e->has_attribute("data-plx-tabtoolbar") && e->get_attribute("data-plx-tabtoolbar") == target;
  });
}

dom::Element* find_element_with_attr_value(dom::Element* element, std::string_view name, std::string_view value) {
  for (dom::Node* n = element; n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && e->get_attribute(name) == value) return e;
  return nullptr;
}

// Looks only at direct children of the title bar and the strip, so tabs of a pane nested deeper
// are not listed. The layout snapshot takes its tab order from here.
std::vector<dom::Element*> dock_tabs(dom::Element* pane) {
  std::vector<dom::Element*> tabs;
  if (!pane) return tabs;
  if (dom::Element* title = pane_title_tab(pane)) tabs.push_back(title);
  if (dom::Element* strip = pane_tab_strip(pane))
    for (dom::Element* c = strip->first_element_child(); c; c = c->next_element_sibling())
      if (element_has_class(c, "plx-dockpane__tab")) tabs.push_back(c);
  return tabs;
}

std::string dock_kind_of(dom::Element const* pane) {
  if (!pane) return "panels";
  std::string_view const kind = pane->get_attribute("data-plx-dock-kind");
  if (!kind.empty()) return std::string(kind);
  return element_has_class(pane, "plx-dockpane--center") ? "documents" : "panels";
}

std::string dockpane_tab_panel_id(dom::Element const* tab) {
  if (!tab) return {};
  std::string_view target = tab->get_attribute("data-plx-target");
  // Traced: "#files-body" becomes "files-body" here and "files" on the next line.
  if (!target.empty() && target.front() == '#') target.remove_prefix(1);
  // The length test leaves a target that is just "-body" as it is, so stripping the suffix cannot
  // produce an empty id.
  if (target.size() > 5 && target.ends_with("-body")) target.remove_suffix(5);
  return std::string(target);
}

std::string pane_panel_id(dom::Element const* pane) {
  if (!pane) return {};
  std::string_view const name = pane->get_attribute("data-qvx-name");
  // The name decides before any panel or tab is looked at: "pane-files" gives "files". The bare
  // name "pane-" also ends here, with an empty id.
  if (name.size() > 4 && name.starts_with("pane-")) return std::string(name.substr(5));
  // The nearest enclosing floating panel that names its dock panel.
  for (dom::Element const* e = pane; e; e = e->parent_element())
    if (element_has_class(e, "plx-panel--floating"))
      if (std::string_view const id = e->get_attribute("data-plx-dock-id"); !id.empty()) return std::string(id);
  // The pane's tabs, wherever they sit in its subtree: the selected one, else the first.
  dom::Element const* first = nullptr;
  for (dom::Node const* n = pane; n; n = n->next_in_tree(pane)) {
    dom::Element const* e = n->as_element();
    if (!e || !element_has_class(e, "plx-dockpane__tab")) continue;
    // The first selected tab ends the walk even if its id is empty. This differs from the layout
    // snapshot, where the last selected tab with an id wins.
    if (e->get_attribute("aria-selected") == "true") return dockpane_tab_panel_id(e);
    if (!first) first = e;
  }
  // `first` is still null when the subtree has no tab, which gives the empty id.
  return dockpane_tab_panel_id(first);
}

std::string dock_side_name(int32_t side) {
  // The position in this table is the side's number, so the order must not change. A value outside
  // it, such as -1, is written as "-1" instead of reading past the table.
  static char const* const kNames[] = {"left", "right", "top", "bottom", "tab"};
  return side >= 0 && side < 5 ? kNames[side] : std::to_string(side);
}

// Goes through the blocks, not the DOM, so a tab without a block is not reported, unlike in
// dock_tabs.
std::vector<std::string> pane_tab_panel_ids(DocumentImpl const& doc, dom::Element const* pane) {
  std::vector<std::string> ids;
  if (!pane) return ids;
  for (int32_t i = 0; size_t(i) < doc.model.blocks.size(); ++i) {
    dom::Element* e = element_for_block(doc, i);
    // Comparing the nearest enclosing pane leaves out the tabs of a pane nested inside this one.
    if (!element_has_class(e, "plx-dockpane__tab") || ancestor_with_class(e, "plx-dockpane") != pane) continue;
    std::string id = dockpane_tab_panel_id(e);
    if (id.empty()) continue;
    bool seen = false;
    // A repeated id keeps its first place. The scan is linear over the ids found so far.
    for (std::string const& have : ids) seen = seen || have == id;
    if (!seen) ids.push_back(std::move(id));
  }
  return ids;
}

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_ws(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ws(text.back())) text.remove_suffix(1);
  return text;
}

// Returns the text's size when only white space is left, so callers must check the index before
// reading.
size_t skip_ws(std::string_view text, size_t i) {
  while (i < text.size() && is_ws(text[i])) ++i;
  return i;
}

// The first ";" outside quotes and parentheses from `i`, else the end (also for an unclosed
// quote).
size_t value_end(std::string_view text, size_t i) {
  // Holds the quote character that opened the string, so that the other kind of quote inside it
  // does not close it.
  char quote = 0;
  size_t depth = 0;
  for (; i < text.size(); ++i) {
    char const c = text[i];
    if (quote) {
      // Skips the escaped character, so \" does not end the string. A backslash at the very end
      // moves `i` past the text, which simply ends the loop.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // The depth is unsigned: a stray ")" must not take it below zero, or no later ";" would
      // count as the end.
      if (depth) --depth;
    } else if (c == ';' && depth == 0) {
      return i;
    }
  }
  return text.size();
}

}  // namespace

std::string find_decl_value(std::string_view style, std::string_view property) {
  if (property.empty()) return {};
  // A hit that is only part of another name is passed over and the search goes on one character
  // later. The first real declaration ends it, even with an empty value.
  for (size_t at = style.find(property); at != std::string_view::npos; at = style.find(property, at + 1)) {
    // Checks the left edge of the name: looking for "left" in "margin-left:4px;left:9px" skips the
    // first hit, which follows a "-", and returns "9px".
    if (at != 0 && style[at - 1] != ';' && !is_ws(style[at - 1])) continue;
    size_t const colon = skip_ws(style, at + property.size());
    // Checks the right edge: "flex" in "flex-grow:1;flex:2" is followed by "-" at the first hit,
    // so only the second one counts. White space before the colon is allowed.
    if (colon >= style.size() || style[colon] != ':') continue;
    size_t const begin = colon + 1;
    return std::string(trim(style.substr(begin, value_end(style, begin) - begin)));
  }
  return {};
}

int32_t read_int_prefix(std::string_view text, int32_t fallback) {
  size_t i = skip_ws(text, 0);
  bool negative = false;
  // The increment steps over either sign, while only "-" sets the flag.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  size_t const first = i;
  // Once the value is above 2147483648 further digits are read but not added, so the 64-bit sum
  // cannot overflow however long the number is. That bound still lets "-2147483648" through
  // exactly, and "99999999999" ends up clamped to INT32_MAX.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value <= int64_t(INT32_MAX) + 1) value = value * 10 + (text[i] - '0');  // saturates below
  // Text such as "auto" or a lone "-" has no digit and gives the fallback.
  if (i == first) return fallback;
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

int32_t int_attr(dom::Element const* element, std::string_view name, int32_t fallback) {
  if (!element) return fallback;
  std::string_view const value = element->get_attribute(name);
  return value.empty() ? fallback : read_int_prefix(value, fallback);
}

DeclInt decl_int_value(std::string_view declarations, std::string_view property) {
  std::string const value = find_decl_value(declarations, property);
  if (value.empty()) return {};
  // Reads the leading integer and ignores what follows, so "300px" gives 300. A value without a
  // number, such as "auto", still counts as given and reads as 0.
  return {read_int_prefix(value, 0), true};
}

// Only the first number counts: "2 1 0px" gives 2, and "auto" gives 0.
double inline_flex_value(dom::Element const* element) {
  if (!element) return 0;
  std::string const value = find_decl_value(element->get_attribute("style"), "flex");
  if (value.empty()) return 0;
  // from_chars: no locale, no leading "+" or white space (the value is trimmed).
  double number = 0;
  auto const [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars also accepts "inf" and "nan", so the finite test is needed to keep them out of the
  // callers' arithmetic.
  return error != std::errc() || !std::isfinite(number) ? 0 : number;
}

}  // namespace quorvex::detail
