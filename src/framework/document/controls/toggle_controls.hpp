// The clickable two-state and one-shot controls: checkbox and radio inputs and the framework's
// check, radio and switch elements, buttons, button groups and the headers of collapsible
// subpanels and foldouts. Each has a probe that walks from a block towards the root (disabled
// controls are passed over) and an action that rewrites the DOM state through the attribute
// setters and queues what the application must hear: a widget change, or an activated widget
// name for click handlers. Input dispatch decides when they run (toggles on the press, the rest
// on the release).
//
// UI thread only; null elements and bad indices find nothing and change nothing.
#pragma once

#include <cstdint>
#include <string>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- checkboxes and radios ----
// The nearest enabled checkbox or radio input, "checkbox" widget, or check, radio or switch.
bool find_checkbox_control_at(DocumentImpl& doc, int32_t block, int32_t& index, dom::Element*& element);
// Toggles it (a radio only ever checks, unchecking the rest of its group inside its parent) and
// queues "true" or "false" for the nearest checkbox wrapper; false when nothing changed.
bool toggle_checkbox_control(DocumentImpl& doc, int32_t index, dom::Element* element);
// The nearest element, the element first, whose "data-qvx-widget" is "checkbox" (a widget further
// up wins over a nearer styled wrapper), else the nearest check, radio or switch, else the
// element itself.
dom::Element* nearest_checkbox_wrapper(dom::Element* element);
// The input's "name", else the control's "data-plx-name", else its "name" (may be empty).
std::string radio_group_name(dom::Element const* control, dom::Element const* input);

// ---- buttons ----
// The nearest enabled button, element with role "button", "button" widget or element with
// "data-qvx-clickable".
bool find_button_control_at(DocumentImpl& doc, int32_t block, dom::Element*& element);
// Queues the button's click for the application's click handlers: its own widget name
// ("data-qvx-name", else "id") and the View node it was built from; false with neither.
bool activate_button_control(DocumentImpl& doc, dom::Element* element);

// ---- button groups ----
// The option button at or above the block and its group (a "button-group" widget, else a
// "plx-btn-group" row holding an option without a name of its own); both null when none.
bool find_button_group_option_at(DocumentImpl& doc, int32_t block, dom::Element*& group, dom::Element*& option);
// Selects the option: the group's "data-value", every option's pressed state and classes, and a
// change queued for the group; false when it was already selected.
bool update_button_group_control(DocumentImpl& doc, dom::Element* group, dom::Element* option);
// An option's "value", else its "data-plx-value", else its trimmed text.
std::string option_value_text(dom::Element const* element);

// ---- collapse headers ----
// A press in a subpanel's or foldout's header (not its close button or tools) toggles the panel's
// collapsed class and its chevron's open class and queues "open" or "closed" for the panel.
bool toggle_pellax_collapse_control(DocumentImpl& doc, int32_t block);

}  // namespace quorvex::detail
