// The clickable two-state and one-shot controls: checkbox and radio inputs and the framework's
// check, radio and switch elements (toggled on the press), buttons (activated on a release over
// the pressed one), button groups (one option selected on the release) and the headers of
// collapsible subpanels and foldouts. State lives in the DOM only (attributes and classes the
// style sheets draw from), written through the document's attribute setters; what the
// application must hear is queued as a widget change or an activated widget name.
#include <string>
#include <string_view>

#include "framework/core/ascii.hpp"
#include "framework/core/framework_names.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/toggle_controls.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {

namespace {

constexpr std::string_view kSwitch = "plx-switch";

// A disabled control takes no clicks; inputs cache the flag, other elements are read directly.
bool block_enabled(DocumentImpl const& doc, Block const& b) {
  // Both sources count: the block's cached flag or a "disabled" attribute is enough to refuse the
  // click.
  return !b.disabled && !block_has_attr(doc, b, "disabled");
}

// A missing attribute never matches, not even an empty value, so absent and empty stay distinct
// here.
bool block_attr_is(DocumentImpl const& doc, Block const& b, std::string_view name, std::string_view value) {
  std::optional<std::string_view> const v = block_attr_value(doc, b, name);
  return v && *v == value;
}

// Reads the classes from the DOM element, while block_has_check_class asks through the block. The
// toggle uses this one for wrappers it reaches in the tree, which it knows only as elements.
bool has_check_class(dom::Element const* e) {
  return class_list_contains(e, names::kCheck) || class_list_contains(e, names::kRadio) ||
         class_list_contains(e, kSwitch);
}

bool block_has_check_class(DocumentImpl const& doc, Block const& b) {
  return block_has_class(doc, b, names::kCheck) || block_has_class(doc, b, names::kRadio) ||
         block_has_class(doc, b, kSwitch);
}

// A radio is known by its class or by its input type. The group walk needs both forms, because
// they keep their checked state in different attributes.
bool is_radio_element(dom::Element const* e) {
  return class_list_contains(e, names::kRadio) || (tag_view(e) == "input" && e->get_attribute("type") == "radio");
}

char const* state_text(bool on) { return on ? "true" : "false"; }

// The parent of a block, or -1 at the root and for a list that would loop.
int32_t parent_of(BlockList const& blocks, int32_t i) {
  // A parent counts only when its index is lower than the child's, so each step up lowers the
  // index and the walks below must end. Block 7 with parent 3 goes to 3; with parent 9 it gives
  // -1, which ends the walk.
  int32_t const p = blocks[size_t(i)].parent;
  return p < i ? p : -1;
}

// An option of a button group: a button with a value or the framework's button class.
bool is_group_option(dom::Element const* e) {
  // The presence of a value attribute is enough, even an empty one; option_value_text then falls
  // back to the text.
  return tag_view(e) == "button" &&
         (e->has_attribute("value") || e->has_attribute(names::kAttrValue) || class_list_contains(e, "plx-btn"));
}

}  // namespace

// ---- checkboxes and radios ----

dom::Element* nearest_checkbox_wrapper(dom::Element* element) {
  // Remembers the first styled element on the way up but keeps climbing, since a "checkbox" widget
  // above it takes precedence. The result is null only for a null element.
  dom::Element* styled = nullptr;
  for (dom::Element* e = element; e; e = e->parent_element()) {
    if (e->get_attribute(names::kQvxAttrWidget) == "checkbox") return e;
    if (!styled && has_check_class(e)) styled = e;
  }
  return styled ? styled : element;
}

std::string radio_group_name(dom::Element const* control, dom::Element const* input) {
  // An empty name falls through to the next source just as a missing one does. An empty result
  // means an unnamed group, which uncheck_radio_group limits to siblings of the pressed radio.
  if (input && !input->get_attribute("name").empty()) return std::string(input->get_attribute("name"));
  if (!control) return {};
  if (std::string_view const n = control->get_attribute("data-plx-name"); !n.empty()) return std::string(n);
  return std::string(control->get_attribute("name"));
}

// Unchecks the radios of the pressed radio's group in the subtree of `root`.
bool uncheck_radio_group(DocumentImpl& doc, dom::Element* root, dom::Element* pressed, std::string const& group) {
  bool changed = false;
  // Needed for radios without a group name: only those sharing this direct parent count as the
  // group, so unnamed radios nested deeper in the subtree keep their state.
  dom::Element const* const pressed_parent = pressed->parent_element();
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* e = n->as_element();
    // Only the pressed element itself is skipped. An input nested inside it can still match the
    // group and lose "checked", which is why the caller checks that input after this walk.
    if (!e || e == pressed || !is_radio_element(e)) continue;
    bool const input = tag_view(e) == "input";
    // An input offers its own "name" first; a styled element has no input to pass and is matched
    // by its attributes alone.
    bool const member =
        group.empty() ? e->parent_element() == pressed_parent : radio_group_name(e, input ? e : nullptr) == group;
    if (!member) continue;
    // The write stands left of the "||" so that it runs for each member; with "changed" first, the
    // walk would stop writing after the first change. Inputs lose the attribute, since its
    // presence means checked, while styled elements state "false".
    changed = (input ? remove_attribute_on_element(doc, e, "checked")
                     : set_attribute_on_element(doc, e, "aria-checked", "false")) ||
              changed;
  }
  return changed;
}

bool find_checkbox_control_at(DocumentImpl& doc, int32_t hovered, int32_t& index, dom::Element*& element) {
  BlockList const& blocks = doc.model.blocks;
  // A disabled control, or one without a DOM element, does not end the search, so an enabled
  // control farther up can still be taken. The outputs are written only on success.
  for (int32_t i = hovered; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    Block const& b = blocks[size_t(i)];
    bool const input = b.tag == "input" && (b.type() == "checkbox" || b.type() == "radio");
    bool const qualifies = input || block_attr_is(doc, b, names::kQvxAttrWidget, "checkbox") || block_has_check_class(doc, b);
    if (!qualifies || !block_enabled(doc, b)) continue;
    if (dom::Element* e = element_for_block(doc, i)) {
      index = i;
      element = e;
      return true;
    }
  }
  return false;
}

bool toggle_checkbox_control(DocumentImpl& doc, int32_t index, dom::Element* el) {
  if (!el || !valid_block_index(doc.model.blocks, index)) return false;
  Block const block = doc.model.blocks[size_t(index)];  // a copy: the writes below may restyle
  // Three parts may carry the state: the input that holds "checked", the styled wrapper and the
  // drawn box. The element found by the probe may be any one of them, or a plain widget around
  // them.
  dom::Element* const input = block.tag == "input" ? el : first_descendant_input(el);
  dom::Element* wrapper = has_check_class(el) ? el : nullptr;
  // The element itself was preferred above; among descendants a check comes before a radio and a
  // radio before a switch, whatever their order in the tree.
  for (std::string_view cls : {names::kCheck, names::kRadio, kSwitch})
    if (!wrapper) wrapper = first_descendant_with_class(el, cls);
  dom::Element* box = first_descendant_with_class(el, names::kCheckBox);
  // Without a box of its own, a check or radio element serves as the box. Only after that is a
  // check element looked for inside, and box may stay null.
  if (!box && (block_has_class(doc, block, names::kCheck) || block_has_class(doc, block, names::kRadio))) box = el;
  if (!box) box = first_descendant_with_class(el, names::kCheck);

  bool const radio = (input && input->get_attribute("type") == "radio") || block_has_class(doc, block, names::kRadio) ||
                     class_list_contains(el, names::kRadio) || class_list_contains(wrapper, names::kRadio);
  bool checked = true;  // a click never unchecks a radio
  bool changed = false;
  // The presence of "checked" on the input is the state, whatever its value. An input without it
  // becomes checked and "true" is reported; one with it loses it and "false" is reported.
  if (!radio && input) {
    checked = !input->has_attribute("checked");
    changed = checked ? set_attribute_on_element(doc, input, "checked", "checked")
                      : remove_attribute_on_element(doc, input, "checked");
  } else if (!radio) {
    // Without an input, "aria-checked" on the wrapper is the state. A switch at "true" gives false
    // here, and the writes below then carry that to the wrapper, the box and the element.
    checked = !element_attr_true(wrapper ? wrapper : el, "aria-checked");
  }
  if (radio) {
    std::string const group = radio_group_name(el, input);
    // The group is cleared before the pressed input is checked. In the other order, an input
    // nested in the pressed element could be unchecked again by the walk. The search covers only
    // the subtree of the element's parent.
    if (dom::Element* parent = el->parent_element()) changed = uncheck_radio_group(doc, parent, el, group) || changed;
    if (input) changed = set_attribute_on_element(doc, input, "checked", "checked") || changed;
  }
  // A bare input with no "aria-checked", check class or widget attribute keeps its state in
  // "checked" alone, so it is not given an aria attribute it never had.
  bool const write_own = el != input || el->has_attribute("aria-checked") || block_has_check_class(doc, block) ||
                         block_has_attr(doc, block, names::kQvxAttrWidget);
  if (write_own) changed = set_attribute_on_element(doc, el, "aria-checked", state_text(checked)) || changed;
  // Wrapper and box can be the element itself, which was dealt with above, or null; both cases are
  // skipped.
  for (dom::Element* part : {wrapper, box})
    if (part && part != el)
      changed = set_attribute_on_element(doc, part, "aria-checked", state_text(checked)) || changed;
  dom::Element* const w = nearest_checkbox_wrapper(el);
  // A checkbox widget farther up mirrors the state too, but there unchecked is shown by removing
  // "aria-checked" rather than by writing "false".
  if (w != el && w->get_attribute(names::kQvxAttrWidget) == "checkbox")
    changed = (checked ? set_attribute_on_element(doc, w, "aria-checked", "true")
                       : remove_attribute_on_element(doc, w, "aria-checked")) ||
              changed;
  // No write altered the DOM, so the application hears nothing.
  if (!changed) return false;
  // The change is queued after the writes and for the outermost wrapper found, not for the part
  // that was pressed.
  emit_widget_change(doc, w, state_text(checked), false);
  return true;
}

// ---- buttons ----

bool find_button_control_at(DocumentImpl& doc, int32_t hovered, dom::Element*& element) {
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = hovered; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    Block const& b = blocks[size_t(i)];
    bool const qualifies = b.tag == "button" || block_attr_is(doc, b, "role", "button") ||
                           block_attr_is(doc, b, names::kQvxAttrWidget, "button") || block_has_attr(doc, b, "data-qvx-clickable");
    // As with checkboxes, a disabled button is passed over and an enabled clickable element around
    // it can take the click.
    if (!qualifies || !block_enabled(doc, b)) continue;
    if (dom::Element* e = element_for_block(doc, i)) {
      element = e;
      return true;
    }
  }
  return false;
}

bool activate_button_control(DocumentImpl& doc, dom::Element* element) {
  return queue_widget_activation(doc, element);
}

// ---- button groups ----

std::string option_value_text(dom::Element const* element) {
  if (!element) return {};
  // Attributes win over text only when not empty: a button with value="" and the text " Day "
  // yields "Day".
  if (std::string_view const v = element->get_attribute("value"); !v.empty()) return std::string(v);
  if (std::string_view const v = element->get_attribute(names::kAttrValue); !v.empty()) return std::string(v);
  return std::string(trim_ascii_ws(element->text_content()));
}

bool find_button_group_option_at(DocumentImpl& doc, int32_t hovered, dom::Element*& group, dom::Element*& option) {
  // Cleared first, so a failed search leaves no pointer from an earlier call.
  group = option = nullptr;
  dom::Element* candidate = nullptr;
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = hovered; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    Block const& b = blocks[size_t(i)];
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    // Only the first enabled option on the way up counts; its group must lie at or above it.
    if (!option && b.tag == "button" && block_enabled(doc, b) && is_group_option(e)) option = e;
    if (block_attr_is(doc, b, names::kQvxAttrWidget, "button-group")) {
      // A group widget ends the walk either way. A press between its options finds no option and
      // must not select one in a group farther out.
      if (!option) return false;
      group = e;
      return true;
    }
    // Only a candidate: the walk goes on, since a "button-group" widget higher up takes precedence
    // over a nearer styled row.
    if (!candidate && block_has_class(doc, b, "plx-btn-group")) candidate = e;
  }
  // A named button in a styled row is a button of its own, not an option.
  if (!candidate || !option || !option->get_attribute("data-qvx-name").empty()) {
    option = nullptr;
    return false;
  }
  group = candidate;
  return true;
}

bool update_button_group_options(DocumentImpl& doc, dom::Element* group, std::string const& value) {
  bool changed = false;
  for (dom::Node* n = group; n; n = n->next_in_tree(group)) {
    dom::Element* e = n->as_element();
    if (!e || !is_group_option(e)) continue;
    // Options are compared by value, not by identity, so two options with the same value are both
    // shown as selected.
    bool const selected = option_value_text(e) == value;
    changed = set_attribute_on_element(doc, e, "aria-pressed", state_text(selected)) || changed;
    if (class_list_contains(e, "btn"))
      changed = set_attribute_on_element(doc, e, "class", selected ? "btn btn-primary" : "btn btn-outline-primary") ||
                changed;
    // Only the primary modifier is switched here, unlike the "btn" case above, which writes the
    // complete class attribute.
    if (class_list_contains(e, "plx-btn")) changed = set_element_class(doc, e, "plx-btn--primary", selected) || changed;
  }
  return changed;
}

bool update_button_group_control(DocumentImpl& doc, dom::Element* group, dom::Element* option) {
  if (!group || !option) return false;
  std::string const value = option_value_text(option);
  // An option with neither value nor text cannot be told from no selection, so it is refused
  // before anything is written.
  if (value.empty()) return false;
  bool changed = set_attribute_on_element(doc, group, "data-value", value);
  // Runs even when "data-value" already matched, so options whose pressed state or classes differ
  // from the value are brought back in line.
  changed = update_button_group_options(doc, group, value) || changed;
  if (!changed) return false;
  emit_widget_change(doc, group, value, false);
  return true;
}

// ---- collapse headers ----

bool toggle_pellax_collapse_control(DocumentImpl& doc, int32_t hovered) {
  // The class names one kind of collapsible panel uses, so that the same walk and writes serve
  // both subpanels and foldouts.
  struct Kind {
    std::string_view header, panel, chevron, collapsed, open;
  };
  static constexpr Kind kSubpanel{"plx-subpanel__header", "plx-subpanel", "plx-subpanel__chevron",
                                  "plx-subpanel--collapsed", "plx-subpanel__chevron--open"};
  static constexpr Kind kFoldout{"plx-foldout__header", "plx-foldout", "plx-foldout__chevron", "plx-foldout--collapsed",
                                 "plx-foldout__chevron--open"};
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = hovered; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    // Tested before the header on each level: the walk starts inside the header, so a press on the
    // close button or the tools meets them first and leaves the panel as it is.
    if (class_list_contains(e, "plx-subpanel__close") || class_list_contains(e, "plx-foldout__tools")) return false;
    Kind const* kind = class_list_contains(e, kSubpanel.header)  ? &kSubpanel
                       : class_list_contains(e, kFoldout.header) ? &kFoldout
                                                                 : nullptr;
    if (!kind) continue;
    dom::Element* const panel = nearest_ancestor_with_class(e, kind->panel);
    // A header outside a panel of its own kind ends the search instead of toggling something
    // farther up.
    if (!panel) return false;
    dom::Element* const chevron = first_descendant_with_class(panel, kind->chevron);
    // Panel and chevron take opposite classes from this one value. A collapsed panel loses the
    // collapsed class, its chevron gains the open class and "open" is queued; an open panel goes
    // the other way and queues "closed".
    bool const was_collapsed = class_list_contains(panel, kind->collapsed);
    bool changed =
        set_attribute_on_element(doc, panel, "class", class_list_set(panel, kind->collapsed, !was_collapsed));
    // The chevron is optional; a panel without one still toggles and reports.
    if (chevron)
      changed = set_attribute_on_element(doc, chevron, "class", class_list_set(chevron, kind->open, was_collapsed)) ||
                changed;
    emit_widget_change(doc, panel, was_collapsed ? "open" : "closed", false);
    return changed;
  }
  return false;
}

}  // namespace quorvex::detail
