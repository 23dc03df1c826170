// Choice controls: dropdowns (a native "select", its options and a listbox menu of option rows,
// opened as a transient layer) and selectable lists and trees ("data-plx-select" containers whose
// rows carry "aria-selected", with ranges and toggles in multi-select containers). Virtual
// containers leave selection to the application and only report the clicked row index.
//
// UI thread only; null elements, bad indices and disabled parts find nothing and change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

// ---- dropdowns ----
// Walks up from the block: the first enabled option row and select on the way, ending at the
// dropdown control; true when the control holds a select or an option row found on the way.
bool find_dropdown_control_at(DocumentImpl& doc, int32_t block, dom::Element*& dropdown, dom::Element*& select,
                              dom::Element*& option);
// Opens (closing every other layer) or closes the control's listbox menu.
bool toggle_dropdown_menu(DocumentImpl& doc, dom::Element* dropdown);
std::string dropdown_menu_style(DocumentImpl& doc, dom::Element* dropdown, dom::Element* menu);
// Chooses the row's value: "data-value", the select, options and rows, the menu closed, and a
// change queued (also for an unchanged value when the menu closed).
bool update_dropdown_control(DocumentImpl& doc, dom::Element* dropdown, dom::Element* option);
// Brings the element and its subtree to the value; true when an attribute changed.
bool sync_dropdown_selection(DocumentImpl& doc, dom::Element* element, std::string_view value);

// ---- selectable lists and trees ----
bool find_plx_select_row_at(DocumentImpl& doc, int32_t block, dom::Element*& container, dom::Element*& row);
// Selects for a click with the event's modifiers (command: ctrl or super) and queues the selected
// values; true when an "aria-selected" changed (a virtual container: when the click was reported).
bool update_plx_select_control(DocumentImpl& doc, dom::Element* container, dom::Element* row, Event const& event);
// The enabled list and tree rows under the element, in document order.
void collect_selectable_rows(dom::Element* element, std::vector<dom::Element*>& out);

}  // namespace quorvex::detail
