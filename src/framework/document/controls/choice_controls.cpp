// Dropdowns and selectable lists: see choice_controls.hpp.
#include "framework/document/controls/choice_controls.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/overlay_placement.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {
namespace {

// Drives dropdowns and selectable lists from a block index under the pointer. Finder functions
// climb the block tree to the DOM elements involved, and update functions then write the new state
// as attributes and report it through a widget change. The selection is held in those attributes;
// the one thing kept outside the DOM here is the anchor row of each list, used for range
// selection. Attribute writers return whether something changed, and the results are combined with
// the call on the left of the or, so that an earlier change does not skip a later write.
constexpr std::string_view kSelectMenu = "qvx-select__menu";

// A parent must have a smaller index than its child. Anything else ends the walk with -1, so the
// climbing loops below move strictly downwards in index and terminate.
int32_t parent_of(BlockList const& blocks, int32_t i) {
  int32_t const p = blocks[size_t(i)].parent;
  return p < i ? p : -1;
}

bool valid_block(DocumentImpl const& doc, int32_t i) { return i >= 0 && size_t(i) < doc.model.blocks.size(); }

// The option button of a custom menu, as opposed to a native option element. All three conditions
// are needed, so a button without a value attribute is not selectable.
bool is_option_row(dom::Element const* e) {
  return tag_view(e) == "button" && e->has_attribute("value") && e->get_attribute("role") == "option";
}

bool is_select_row(dom::Element const* e) {
  return class_list_contains(e, "plx-list__item") || class_list_contains(e, "plx-tree__row");
}

// Hides the menu and drops the inline placement written when it was opened, so the next opening
// computes a new one. The removal stands left of the or, so it runs even when hiding already
// changed something.
bool close_menu(DocumentImpl& doc, dom::Element* menu) {
  bool changed = set_attribute_on_element(doc, menu, "hidden", "");
  return remove_attribute_on_element(doc, menu, "style") || changed;
}

// The explicit value wins; a row with a missing or empty one is reported by its id.
std::string_view row_value(dom::Element const* row) {
  std::string_view v = row->get_attribute("data-plx-value");
  return v.empty() ? row->get_attribute("id") : v;
}

}  // namespace

// ---- dropdowns ----

bool find_dropdown_control_at(DocumentImpl& doc, int32_t block, dom::Element*& dropdown, dom::Element*& select,
                              dom::Element*& option) {
  // Cleared on entry and again on failure, so a caller never sees an option or select without its
  // dropdown.
  dropdown = select = option = nullptr;
  // Climbs from the hit block and keeps the innermost enabled option and select met on the way.
  // The nearest dropdown ends the search either way: with neither found inside it, outer dropdowns
  // are not tried.
  for (int32_t i = block; valid_block(doc, i); i = parent_of(doc.model.blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    // Blocks without an element, such as anonymous text, are passed over and the climb goes on.
    if (!e) continue;
    bool const disabled = e->has_attribute("disabled");
    if (!option && !disabled && is_option_row(e)) option = e;
    if (!select && !disabled && tag_view(e) == "select") select = e;
    if (e->get_attribute("data-qvx-widget") == "dropdown") {
      if (select || option) {
        dropdown = e;
        return true;
      }
      break;
    }
  }
  dropdown = select = option = nullptr;
  return false;
}

std::string dropdown_menu_style(DocumentImpl& doc, dom::Element* dropdown, dom::Element* menu) {
  dom::Element* const select = first_descendant_tag(dropdown, "select");
  // The menu lines up with the select when there is one, since the dropdown element may be larger
  // than the visible control.
  dom::Element* const anchor_element = select ? select : dropdown;
  // Fallback when the anchor has no block: a 160 pixel wide strip at the origin.
  Rect anchor{0, 0, 160, 1};
  int width = 160;
  int32_t const block = block_index_for_element_or_ancestor(doc, anchor_element);
  if (valid_block(doc, block)) {
    anchor = block_border_visual_rect(doc, block);
    width = std::max(1, anchor.w);
  }
  int const height = overlay_height(doc, menu, 160);
  OverlayPlacement const p = place_overlay(doc, anchor, width, height, "bottom", 0);
  // Width, minimum and maximum all get the same number, so the content cannot widen or narrow the
  // menu: a 200 pixel select gives a menu of exactly 200 pixels.
  std::string const w = std::to_string(width);
  return "display:flex;position:fixed;left:" + std::to_string(p.x) + "px;top:" + std::to_string(p.y) + "px;width:" + w +
         "px;min-width:" + w + "px;max-width:" + w + "px;max-height:" + std::to_string(p.max_height) +
         "px;overflow:auto;flex-direction:column;align-items:stretch;z-index:400";
}

// The hidden attribute is the open state: its absence means open, so a second call closes the
// menu.
bool toggle_dropdown_menu(DocumentImpl& doc, dom::Element* dropdown) {
  dom::Element* const menu = first_descendant_with_class(dropdown, kSelectMenu);
  if (!menu) return false;
  if (!menu->has_attribute("hidden")) return close_menu(doc, menu);
  // Placement is worked out before the attribute writes below, so it is measured before this call
  // changes the document.
  std::string const style = dropdown_menu_style(doc, dropdown, menu);
  // Closes other open layers first; the menu is passed along as the layer this call is about to
  // open.
  bool changed = close_transient_layers(doc, menu);
  changed = remove_attribute_on_element(doc, menu, "hidden") || changed;
  return set_attribute_on_element(doc, menu, "style", style) || changed;
}

// Walks the whole subtree and makes each select, option and option button agree with the value.
// Every recursive call returns whether it changed something, and the results are gathered without
// cutting the walk short.
bool sync_dropdown_selection(DocumentImpl& doc, dom::Element* element, std::string_view value) {
  if (!element) return false;
  bool changed = false;
  std::string_view const tag = tag_view(element);
  if (tag == "select") {
    changed = set_attribute_on_element(doc, element, "value", value) || changed;
  } else if (tag == "option" && element->has_attribute("value")) {
    changed = (element->get_attribute("value") == value ? set_attribute_on_element(doc, element, "selected", "selected")
                                                        : remove_attribute_on_element(doc, element, "selected")) ||
              changed;
  } else if (is_option_row(element)) {
    // Exact comparison, so several buttons carrying the same value all become selected.
    bool const on = element->get_attribute("value") == value;
    changed = (on ? set_attribute_on_element(doc, element, "aria-selected", "true")
                  : remove_attribute_on_element(doc, element, "aria-selected")) ||
              changed;
    // The class is rewritten only when its state differs, and only on rows that already carry the
    // matching item class.
    if (class_list_contains(element, "dropdown-item") && class_list_contains(element, "active") != on)
      changed = set_attribute_on_element(doc, element, "class", class_list_set(element, "active", on)) || changed;
    if (class_list_contains(element, "plx-menu__item") && class_list_contains(element, "plx-menu__item--active") != on)
      changed = set_attribute_on_element(doc, element, "class", class_list_set(element, "plx-menu__item--active", on)) ||
                changed;
  }
  for (dom::Node* n = element->first_child(); n;) {
    // The sibling is fetched before the child is processed, so the loop does not depend on the
    // child's links after its attributes have been written.
    dom::Node* const next = n->next_sibling();
    if (dom::Element* child = n->as_element()) changed = sync_dropdown_selection(doc, child, value) || changed;
    n = next;
  }
  return changed;
}

bool update_dropdown_control(DocumentImpl& doc, dom::Element* dropdown, dom::Element* option) {
  if (!dropdown || !option) return false;
  // Copied into a string of its own, because the value is still needed after the attribute writes
  // that follow.
  std::string const value(option->get_attribute("value"));
  if (value.empty()) return false;
  bool changed = set_attribute_on_element(doc, dropdown, "data-value", value);
  changed = sync_dropdown_selection(doc, dropdown, value) || changed;
  if (dom::Element* menu = first_descendant_with_class(dropdown, kSelectMenu)) {
    // Closing the menu counts as a change: picking the already selected option in an open menu
    // still emits one widget change. With the menu closed and nothing altered, none is sent.
    if (close_menu(doc, menu)) {
      emit_widget_change(doc, dropdown, value, false);
      return true;
    }
  }
  if (!changed) return false;
  emit_widget_change(doc, dropdown, value, false);
  return true;
}

// ---- selectable lists and trees ----

bool find_plx_select_row_at(DocumentImpl& doc, int32_t block, dom::Element*& container, dom::Element*& row) {
  container = row = nullptr;
  for (int32_t i = block; valid_block(doc, i); i = parent_of(doc.model.blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    // The innermost row decides. If it is disabled or has no container, the search fails and does
    // not move on to an outer row.
    if (!e || !is_select_row(e)) continue;
    if (item_is_disabled(e)) return false;
    // From here the climb follows DOM parents, starting at the row itself, up to the nearest
    // element marked as a selection container.
    for (dom::Node* n = e; n; n = n->parent()) {
      dom::Element* const a = n->as_element();
      if (a && a->has_attribute("data-plx-select")) {
        container = a;
        row = e;
        return true;
      }
    }
    return false;
  }
  return false;
}

// Gathers enabled rows in document order, without the container itself. Range selection relies on
// this order, and disabled rows are never selected or cleared because they are absent from the
// list.
void collect_selectable_rows(dom::Element* element, std::vector<dom::Element*>& out) {
  if (!element) return;
  for (dom::Node* n = element->first_child(); n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && is_select_row(e) && !item_is_disabled(e)) out.push_back(e);
}

bool update_plx_select_control(DocumentImpl& doc, dom::Element* container, dom::Element* row, Event const& event) {
  if (!container || !row) return false;
  bool const command = event.ctrl || event.super;
  // A virtual list gets only a request and no attribute is written here. A shift-click on index 12
  // emits activate:12:range; ctrl or super takes precedence over shift and gives toggle.
  if (container->has_attribute("data-qvx-virtual")) {
    std::string_view const index = row->get_attribute("data-index");
    if (index.empty()) return false;
    char const* mode = command ? "toggle" : event.shift ? "range" : "replace";
    emit_widget_change(doc, container, "activate:" + std::string(index) + ":" + mode, false);
    return true;
  }
  std::vector<dom::Element*> rows;
  collect_selectable_rows(container, rows);
  auto const clicked = std::find(rows.begin(), rows.end(), row);
  // A row that is disabled or outside the container is rejected before any state changes.
  if (clicked == rows.end()) return false;
  bool const multi = container->get_attribute("data-plx-select") == "multi";
  auto& anchors = doc.controls.select_links;
  bool changed = false;
  auto set_selected = [&](dom::Element* r, bool on) {
    // Unselected rows get an explicit false, unlike dropdown buttons, where the attribute is
    // removed.
    changed = set_attribute_on_element(doc, r, "aria-selected", on ? "true" : "false") || changed;
  };
  auto select_only = [&]() {
    for (dom::Element* r : rows) set_selected(r, r == row);
    anchors[container] = row;
  };
  // A single-selection list ignores the modifiers, so each click selects just that row.
  if (!multi || (!command && !event.shift)) {
    select_only();
  } else if (command) {
    // A missing attribute differs from true, so the first toggle selects the row. The row becomes
    // the anchor even when it is toggled off.
    set_selected(row, row->get_attribute("aria-selected") != "true");
    anchors[container] = row;
  } else {
    // A stale anchor (gone, or no longer one of these rows) is ignored.
    auto const link = anchors.find(container);
    // The stored anchor is looked up among the current rows, so it is used only if it is still one
    // of them.
    auto const anchor = link == anchors.end() ? rows.end() : std::find(rows.begin(), rows.end(), link->second);
    if (anchor == rows.end()) {
      select_only();
    } else {
      // Both iterators point into the same vector, so they can be ordered whichever way the user
      // clicked. With rows A to E, anchor B and a click on D, rows B, C and D are selected and A
      // and E cleared. The anchor stays at B, so a following shift-click on A selects A and B.
      auto const first = std::min(anchor, clicked), last = std::max(anchor, clicked);
      for (auto it = rows.begin(); it != rows.end(); ++it) set_selected(*it, it >= first && it <= last);
    }
  }
  // The selection is read back from the attributes and joined with commas in row order, not click
  // order. Selected rows without a value or id are left out.
  std::string values;
  for (dom::Element* r : rows) {
    if (r->get_attribute("aria-selected") != "true") continue;
    std::string_view const v = row_value(r);
    if (v.empty()) continue;
    if (!values.empty()) values += ',';
    values += v;
  }
  // Sent even when no attribute changed, as when the only selected row is clicked again; the
  // return value alone tells whether the DOM was altered.
  emit_widget_change(doc, container, values, false);
  return changed;
}

}  // namespace quorvex::detail
