// Menus, menu bars, popovers and dropdown menus as transient layers. A layer is open exactly
// while it has no "hidden" attribute, and its trigger's "aria-expanded" mirrors it. Here are the
// trigger model, the probes dispatch uses to find a trigger or a menu item at a block, the press
// and choice of menu items, opening and closing with the placement styles, the menu-bar hover
// switch and the rule that closes open layers. Everything writes through the attribute setters
// (restyle and repaint follow) and returns true when it changed something.
//
// UI thread only; null elements, bad indices, unresolvable targets and targets of the wrong class
// find nothing and change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// ---- triggers and targets ----
// "data-plx-toggle" is "menu" ("popover") and no "disabled".
bool is_plx_menu_trigger(dom::Element const* element);
bool is_plx_popover_trigger(dom::Element const* element);
// "data-plx-target" (else "href") trimmed, "#" then an id that ends at the first white space.
dom::Element* plx_target_for_trigger(DocumentImpl const& doc, dom::Element const* trigger);

// ---- probes (outputs cleared first) ----
bool find_plx_menu_trigger_at(DocumentImpl& doc, int32_t block, dom::Element*& trigger, dom::Element*& menu);
bool find_plx_popover_trigger_at(DocumentImpl& doc, int32_t block, dom::Element*& trigger, dom::Element*& popover);
// The nearest menu item and its menu; false (both null) for a disabled item or one outside a menu.
bool find_plx_menu_item_at(DocumentImpl& doc, int32_t block, dom::Element*& menu, dom::Element*& item);

// ---- menu items ----
// Records the item (clearing any earlier press) and marks it active.
bool press_plx_menu_item(DocumentImpl& doc, dom::Element* item);
bool clear_pressed_plx_menu_item(DocumentImpl& doc);
// Chooses the item: a colour swatch sets its field, a value is queued on the root menu, and an
// item without a submenu is reported as activated and closes the root menu.
bool activate_plx_menu_item(DocumentImpl& doc, dom::Element* menu, dom::Element* item);

// ---- layers ----
bool toggle_plx_menu(DocumentImpl& doc, dom::Element* trigger, dom::Element* menu);
std::string menu_style(DocumentImpl& doc, dom::Element* trigger, dom::Element* menu);
bool toggle_plx_popover(DocumentImpl& doc, dom::Element* trigger, dom::Element* popover);
std::string popover_style(DocumentImpl& doc, dom::Element* trigger, dom::Element* popover);
// With a menu of the hovered trigger's bar open, opens the hovered trigger's menu instead.
bool hover_switch_plx_menubar_menu(DocumentImpl& doc, int32_t hovered);
dom::Element* find_open_menubar_sibling(DocumentImpl const& doc, dom::Element* bar, dom::Element* hovered_trigger);

// ---- the closing rule ----
// Closes every open dropdown menu, root menu and popover except `keep` (may be null) and resets
// the triggers' "aria-expanded". A DOM where it found nothing to close is not walked again until
// a node or an attribute of it changes, or another DOM is loaded.
bool close_transient_layers(DocumentImpl& doc, dom::Element* keep);
void collect_open_select_menus(DocumentImpl const& doc, std::vector<dom::Element*>& out);
void collect_open_menus(DocumentImpl const& doc, std::vector<dom::Element*>& out);
void collect_open_popovers(DocumentImpl const& doc, std::vector<dom::Element*>& out);
void collect_menu_triggers(DocumentImpl const& doc, std::vector<dom::Element*>& out);
void collect_popover_triggers(DocumentImpl const& doc, std::vector<dom::Element*>& out);
// Writes `value` into every menu trigger's "aria-expanded" that differs (for "false": only where
// present and not already "false").
bool set_menu_triggers_expanded(DocumentImpl& doc, std::string_view value);
// A click at the block or point that must leave the open layers alone (inside a layer, on a
// trigger, a dropdown or a select). While the closing rule is known to have nothing to close (it
// found nothing and the DOM has not changed since), only the hit block and its ancestors are
// looked at, not the other blocks under the point.
bool click_preserves_transient_layers(DocumentImpl& doc, int32_t block, Point point);
bool is_open_transient_layer(dom::Element const* element);
// A menu, popover or select menu with a "hidden" attribute.
bool is_closed_transient_layer(dom::Element const* element);

// ---- carried layers (transient_state.cpp) ----
// The element as Document::capture_transient_state records an open layer (occurrence 0): an open
// popover, top-level menu or select menu with an id; nothing for any other element.
std::optional<Document::TransientState::Layer> open_layer_state(dom::Element const* element);
// Opens `element` again as the recorded layer was, when it is of the same kind: its "hidden"
// attribute goes, its style and base style come back, its trigger is marked expanded and a
// colour field around a popover shows its colour in the picker again. True when that changed
// anything.
bool reopen_layer(DocumentImpl& doc, Document::TransientState::Layer const& layer, dom::Element* element);

}  // namespace quorvex::detail
