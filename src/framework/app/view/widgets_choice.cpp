// Choice and text controls: checkbox, toggle, text area, input (and password), dropdown and
// button group. Their state attributes are what the document's controls read and update.
#include <charconv>
#include <cmath>
#include <string>

#include "framework/app/view/widgets.hpp"
#include "framework/core/framework_names.hpp"

namespace quorvex {

using detail::branch;
using detail::close_and_ref;
using detail::leaf;
using detail::role_spec;
using detail::set_attr_when;
using detail::text_leaf;

namespace {

// The value of a Pellax number field: the text read as a number (leading white space and a plus
// sign allowed), 0 when nothing could be read or the number is out of range. Independent of the
// C locale.
double number_value(std::string_view text) {
  // std::from_chars skips no leading white space, so it is passed over here; the range from '\t'
  // to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  // std::from_chars rejects a leading plus, so it is stepped over, but not before a minus: "+5"
  // reads as 5, while "+-5" keeps its plus, fails to parse and gives 0.
  if (i < text.size() && text[i] == '+' && (i + 1 == text.size() || text[i + 1] != '-')) ++i;
  double v = 0;
  // Parsing stops at the first character that does not belong to the number and that is no error,
  // so "12px" reads as 12.
  auto const [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
  (void)end;
  return ec == std::errc() ? v : 0.0;
}

// "__input" of a checkbox: "checked" set while checked.
void check_input(View& view, bool checked, bool hidden, SourceLocation const& loc) {
  ElementSpec const spec = role_spec(view, MarkupRole::CheckInput);
  WidgetNode& input = leaf(view, WidgetKind::Checkbox, spec.tag, spec.classes, "__input", loc);
  view.set_attr(input, "type", "checkbox");
  // A theme that draws its own box keeps the native input in the tree to carry the state, but out
  // of sight.
  if (hidden) view.set_attr(input, "style", "display:none");
  // Removed when unchecked, not set to "false": the mere presence of "checked" ticks an HTML
  // checkbox.
  set_attr_when(view, input, "checked", "checked", checked);
}

}  // namespace

// The range reaches 1 to either side of the value: "2.5" gives 2.5, 1.5 and 3.5. A text that
// cannot be read counts as 0 and gives 0, -1 and 1.
detail::NumberFieldParts detail::number_field_parts(std::string_view value) {
  double const v = number_value(value);
  return {format_number(v), format_number(v - 1), format_number(v + 1)};
}

// The result holds views, so the texts put in it must live as long as the program, as string
// literals do. Themes other than Pellax and Plain share the last set.
detail::DropdownMenuClasses detail::dropdown_menu_classes(ViewTheme theme) {
  if (theme == ViewTheme::Pellax)
    return {"plx-menu plx-menu--select qvx-select__menu", "plx-menu__item", "plx-menu__item--active"};
  if (theme == ViewTheme::Plain) return {names::kQvxSelectMenu, "qvx-select__item", {}};
  return {"dropdown-menu qvx-select__menu", "dropdown-item", "active"};
}

// A chosen Pellax row gets "plx-menu__item plx-menu__item--active". Under Plain the active token
// is empty, and join_classes then adds no trailing space.
std::string detail::dropdown_row_classes(DropdownMenuClasses const& classes, bool chosen) {
  return chosen ? join_classes(classes.item, classes.active) : std::string(classes.item);
}

// The checked state is written on the outer node and on the native input, and under Pellax on the
// drawn "__check" too. A change to how it is stored has to reach all of them.
WidgetRef View::checkbox(std::string_view label, bool checked, std::string_view key, Location loc) {
  ElementSpec const field = role_spec(*this, MarkupRole::CheckField);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::CheckLabel);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Checkbox, field.tag, field.classes, key, loc);
  // Kept for close_and_ref, which looks the node up by id if it no longer stands at `depth`.
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "checkbox");
  set_attr_when(*this, outer, "aria-checked", "true", checked);
  switch (theme()) {
    case ViewTheme::Pellax: {
      text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
      // Left open on purpose: the drawn box and the hidden input both become its children.
      WidgetNode& check = branch(*this, WidgetKind::Checkbox, "div", names::kCheck, "__check", loc);
      set_attr(check, "role", "checkbox");
      set_attr_when(*this, check, "aria-checked", "true", checked);
      branch(*this, WidgetKind::Container, "div", names::kCheckBox, "__box", loc);
      leaf(*this, WidgetKind::Container, "i", "qxi qxi-check", "__icon", loc);
      // Closes "__box" alone, so the input that follows sits beside the box in "__check" and not
      // inside it.
      close_node();
      check_input(*this, checked, true, loc);
      break;
    }
    case ViewTheme::Plain:
      // Here the input comes before its label; the other themes build the label first.
      check_input(*this, checked, false, loc);
      text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
      break;
    default:
      text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
      // Wrapping the input in a label element makes a click on the wrapper toggle it.
      branch(*this, WidgetKind::Container, "label", "form-check qvx-bs-check", "__check", loc);
      check_input(*this, checked, false, loc);
      break;
  }
  // Also closes "__check", which the Pellax and default branches leave open.
  return close_and_ref(*this, depth, &outer, id);
}

WidgetRef View::toggle(std::string_view label, bool on, std::string_view key, Location loc) {
  // Themes without switch markup get a checkbox, so the outer node then names its widget
  // "checkbox" and not "toggle".
  if (theme() != ViewTheme::Pellax) return checkbox(label, on, key, loc);
  ElementSpec const field = role_spec(*this, MarkupRole::CheckField);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::CheckLabel);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Checkbox, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "toggle");
  // The state is repeated on the switch and the hidden input below, and the three must agree.
  set_attr_when(*this, outer, "aria-checked", "true", on);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  WidgetNode& sw = branch(*this, WidgetKind::Checkbox, "div", "plx-switch", "__switch", loc);
  set_attr(sw, "role", "switch");
  set_attr_when(*this, sw, "aria-checked", "true", on);
  WidgetNode& input = leaf(*this, WidgetKind::Checkbox, "input", {}, "__input", loc);
  set_attr(input, "type", "checkbox");
  set_attr(input, "style", "display:none");
  set_attr_when(*this, input, "checked", "checked", on);
  return close_and_ref(*this, depth, &outer, id);
}

WidgetRef View::textarea(std::string_view label, std::string_view value, int rows, std::string_view key,
                         Location loc) {
  ElementSpec const field = role_spec(*this, MarkupRole::Field);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  ElementSpec const area = role_spec(*this, MarkupRole::TextArea);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::TextArea, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "textarea");
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  WidgetNode& input = leaf(*this, WidgetKind::TextArea, area.tag, area.classes, "__input", loc);
  // Zero or negative rows become 1, as HTML wants a number above zero here.
  set_attr(input, "rows", std::to_string(rows < 1 ? 1 : rows));
  // The field carries a name only when the caller gave a key; a rebuild without one removes it.
  set_attr_when(*this, input, "data-qvx-name", key, !key.empty());
  // A textarea takes its initial value from its text content, not from a "value" attribute.
  set_text(input, value);
  return close_and_ref(*this, depth, &outer, id);
}

WidgetRef View::input(std::string_view label, std::string_view value, std::string_view type, std::string_view key,
                      Location loc) {
  // Settled before anything reads the type, so both the outer node and the inner input carry
  // "text" and not an empty type.
  if (type.empty()) type = "text";
  bool const pellax = theme() == ViewTheme::Pellax;
  // Handed over before any node is opened, so the color field builds its own outer node from the
  // same key and location.
  if (pellax && type == "color") return colorfield(label, value, key, loc);
  ElementSpec const field = role_spec(*this, MarkupRole::Field);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::TextInput, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "input");
  set_attr(outer, names::kQvxAttrType, type);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  if (pellax && type == "number") {
    // The combo carries the normalised number while the inner input keeps the caller's text: for
    // "+2.50" the combo says 2.5 and the input's value stays "+2.50".
    detail::NumberFieldParts const parts = detail::number_field_parts(value);
    WidgetNode& combo = branch(*this, WidgetKind::Container, "div", names::kCombo, "__combo", loc);
    set_attr(combo, "role", "spinbutton");
    set_attr(combo, "aria-valuenow", parts.shown);
    set_attr(combo, names::kAttrCombo, "");
    set_attr(combo, "data-value", parts.shown);
    set_attr(combo, "data-step", "0.01");
    // Gives "--fill:50%". The fill range runs from value - 1 to value + 1, so the value always
    // starts in the middle of it.
    set_attr(combo, "style", "--fill:" + format_percent(0.5));
    leaf(*this, WidgetKind::Container, "div", "plx-combo__fill", "__fill", loc);
    WidgetNode& inner = leaf(*this, WidgetKind::TextInput, "input", names::kComboValue, "__input", loc);
    set_attr(inner, "type", "number");
    set_attr(inner, "value", value);
    set_attr(inner, "data-fill-min", parts.fill_min);
    set_attr(inner, "data-fill-max", parts.fill_max);
    set_attr_when(*this, inner, "data-qvx-name", key, !key.empty());
    // Returns early because the plain input below would otherwise be added as a second "__input".
    return close_and_ref(*this, depth, &outer, id);
  }
  ElementSpec const text_input = role_spec(*this, MarkupRole::TextInput);
  std::string classes(text_input.classes);
  // The extra class is for the themes that are neither Pellax nor Plain, and only for color
  // inputs.
  if (theme() != ViewTheme::Plain && !pellax && type == "color") classes += " form-control-color";
  WidgetNode& inner = leaf(*this, WidgetKind::TextInput, text_input.tag, classes, "__input", loc);
  set_attr(inner, "type", type);
  set_attr(inner, "value", value);
  // The resize cursor is removed again when a rebuild turns a number field into another type.
  set_attr_when(*this, inner, "style", "cursor:ew-resize", type == "number");
  set_attr_when(*this, inner, "data-qvx-name", key, !key.empty());
  return close_and_ref(*this, depth, &outer, id);
}

// The outer node is marked as an "input" widget; its type attribute is what tells a password field
// from the others.
WidgetRef View::password(std::string_view label, std::string_view value, std::string_view key, Location loc) {
  return input(label, value, "password", key, loc);
}

// Builds the options twice inside one shell: as a native select and as a menu of buttons. Both
// loops run over the same list with the same comparison, so index i means the same option in both.
WidgetRef View::dropdown(std::string_view label, std::vector<std::string> const& options, std::string_view selected,
                         std::string_view key, Location loc) {
  ElementSpec const field = role_spec(*this, MarkupRole::Field);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  ElementSpec const select = role_spec(*this, MarkupRole::Select);
  detail::DropdownMenuClasses const menu_classes = detail::dropdown_menu_classes(theme());
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Dropdown, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "dropdown");
  // Written as passed, even if no option equals it; in that case no option and no row is marked as
  // chosen.
  set_attr(outer, "data-value", selected);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  branch(*this, WidgetKind::Container, "div", "qvx-select", "__select-shell", loc);
  WidgetNode& sel = branch(*this, WidgetKind::Dropdown, select.tag, select.classes, "__select", loc);
  set_attr(sel, "value", selected);
  set_attr_when(*this, sel, "data-qvx-name", key, !key.empty());
  std::string part;
  for (size_t i = 0; i < options.size(); ++i) {
    // Keys use the index and not the text, so equal texts stay apart: {"A", "A"} gives
    // "__option-0" and "__option-1".
    part = "__option-" + std::to_string(i);
    WidgetNode& option = leaf(*this, WidgetKind::Container, "option", {}, part, loc);
    set_attr(option, "value", options[i]);
    // The comparison is exact, including case, and options with equal texts are all marked.
    set_attr_when(*this, option, "selected", "selected", options[i] == selected);
    set_text(option, options[i]);
  }
  // With the select closed, the shell is the innermost open node, and the menu becomes the
  // select's sibling in it.
  close_node();  // __select
  WidgetNode& menu = branch(*this, WidgetKind::Container, "div", menu_classes.menu, "__menu", loc);
  // The menu starts closed; the attribute hides it by being present, whatever its value.
  set_attr(menu, "hidden", "");
  set_attr(menu, "role", "listbox");
  for (size_t i = 0; i < options.size(); ++i) {
    bool const chosen = options[i] == selected;
    part = "__menu-option-" + std::to_string(i);
    // Asked anew for each row, so a rebuild with another selection moves the active class along
    // with "aria-selected".
    std::string const classes = detail::dropdown_row_classes(menu_classes, chosen);
    WidgetNode& row = leaf(*this, WidgetKind::Button, "button", classes, part, loc);
    set_attr(row, "type", "button");
    set_attr(row, "role", "option");
    set_attr(row, "value", options[i]);
    set_attr_when(*this, row, "aria-selected", "true", chosen);
    set_text(row, options[i]);
  }
  // Closes the menu, the shell and the outer node in one step.
  return close_and_ref(*this, depth, &outer, id);
}

WidgetRef View::button_group(std::string_view label, std::vector<std::string> const& options,
                             std::string_view selected, std::string_view key, Location loc) {
  // The outer classes are chosen by theme here, while the label, the group and its buttons take
  // theirs from roles.
  std::string_view outer_classes = theme() == ViewTheme::Pellax ? names::kField
                                   : theme() == ViewTheme::Plain ? ""
                                                                 : "qvx-bs-field";
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  ElementSpec const group = role_spec(*this, MarkupRole::ButtonGroup);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::ButtonGroup, "div", outer_classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "button-group");
  // Holds the selected text for the group as a whole; the buttons below show the same choice
  // through their classes and "aria-pressed".
  set_attr(outer, "data-value", selected);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  branch(*this, WidgetKind::ButtonGroup, group.tag, group.classes, "__group", loc);
  std::string part;
  for (size_t i = 0; i < options.size(); ++i) {
    bool const chosen = options[i] == selected;
    // The chosen state is passed as role_spec's `primary` flag, so the spec is fetched inside the
    // loop and may differ between buttons.
    ElementSpec const spec = role_spec(*this, MarkupRole::GroupButton, chosen);
    part = "__option-" + std::to_string(i);
    WidgetNode& option = leaf(*this, WidgetKind::Button, spec.tag, spec.classes, part, loc);
    set_attr(option, "type", "button");
    set_attr(option, "value", options[i]);
    // Removed from buttons that are not chosen, so after a rebuild the previous choice does not
    // stay pressed.
    set_attr_when(*this, option, "aria-pressed", "true", chosen);
    set_text(option, options[i]);
  }
  // The group was left open for its buttons and is closed here together with the outer node.
  return close_and_ref(*this, depth, &outer, id);
}

}  // namespace quorvex
