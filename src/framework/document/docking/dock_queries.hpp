// The read-only queries of the docking workspace: a pane's identity, kind and tabs, the small
// class lookups every dock gesture and the layout snapshot share, and the readers of numbers
// in attributes and inline styles. All take possibly-null elements (null gives the empty
// result) and never change the DOM. No walk recurses on the DOM's depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dom/dom.hpp"

namespace quorvex::detail {

struct DocumentImpl;

// ---- class lookups ----
bool element_has_class(dom::Element const* element, std::string_view token);
// The element itself or its nearest ancestor element with the class.
dom::Element* ancestor_with_class(dom::Element* element, std::string_view token);
// The element itself or its first descendant in document order with the class.
dom::Element* self_or_descendant_with_class(dom::Element* element, std::string_view token);
// The first direct child element with the class.
dom::Element* child_with_class(dom::Element* element, std::string_view token);
// The "plx-dockpane__tabs" child of the pane's first "plx-dockpane__tabbar" child, else a
// "plx-dockpane__tabs" child of the pane itself.
dom::Element* pane_tab_strip(dom::Element* pane);
// In the pane's first "plx-dockpane__titlebar" child, the first "plx-dockpane__tab" child that
// carries "data-plx-title-tab".
dom::Element* pane_title_tab(dom::Element* pane);
// Appends the element and its descendants with class "plx-panel--floating", document order.
void collect_floating_panels(dom::Element* element, std::vector<dom::Element*>& out);
// Appends the element and its descendants with class "plx-dock", document order.
void collect_dock_splits(dom::Element* element, std::vector<dom::Element*>& out);
// Appends the element and its descendants carrying "data-plx-tabtoolbar", document order.
void collect_tab_toolbars(dom::Element* element, std::vector<dom::Element*>& out);
// Appends the element and its descendants whose "data-plx-tabtoolbar" equals `target`.
void collect_toolbars_for_target(dom::Element* element, std::string_view target, std::vector<dom::Element*>& out);
// The first element of the subtree (the element included, document order) whose attribute text
// equals `value` byte for byte; an absent attribute reads as the empty text.
dom::Element* find_element_with_attr_value(dom::Element* element, std::string_view name, std::string_view value);

// ---- pane identity ----
// The title tab first, then every "plx-dockpane__tab" child of the tab strip.
std::vector<dom::Element*> dock_tabs(dom::Element* pane);
// "data-plx-dock-kind" when not empty, else "documents" for "plx-dockpane--center", else
// "panels" (also for a null pane).
std::string dock_kind_of(dom::Element const* pane);
// The tab's "data-plx-target" without one leading "#" and, when more than five characters are
// left, without a trailing "-body".
std::string dockpane_tab_panel_id(dom::Element const* tab);
// The pane's panel id: the rest of a "pane-" name, else the "data-plx-dock-id" of an enclosing
// floating panel, else the id of its first selected tab (or of its first tab); empty when none.
std::string pane_panel_id(dom::Element const* pane);
// "left", "right", "top", "bottom", "tab" for the Dock values 0 to 4, else the decimal value.
std::string dock_side_name(int32_t side);
// The distinct non-empty panel ids of the tabs (in block order) whose nearest "plx-dockpane"
// is `pane`.
std::vector<std::string> pane_tab_panel_ids(DocumentImpl const& doc, dom::Element const* pane);

// ---- numbers ----
// The value text of the first declaration of `property` in a declaration list (the name at the
// start or after ";" or white space, then ":"), up to the next ";" outside quotes and
// parentheses, trimmed; empty when absent.
std::string find_decl_value(std::string_view style, std::string_view property);
// A decimal integer prefix (optional sign, leading white space skipped), clamped to 32 bits;
// `fallback` when no digit is read.
int32_t read_int_prefix(std::string_view text, int32_t fallback);
// The attribute read by read_int_prefix; the fallback for a null element or an absent or
// empty attribute.
int32_t int_attr(dom::Element const* element, std::string_view name, int32_t fallback);
struct DeclInt {
  int32_t value = 0;
  bool given = false;  // false when the declaration is absent or its value empty
};
DeclInt decl_int_value(std::string_view declarations, std::string_view property);
// The number at the start of the element's inline "flex" declaration; 0 when absent or not a
// number.
double inline_flex_value(dom::Element const* element);

}  // namespace quorvex::detail
