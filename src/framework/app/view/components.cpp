// Typed component handles over WidgetRef. Reads copy out of the node, because a later edit of
// the View may move the attribute storage a view would point into.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/widgets.hpp"
#include "framework/core/framework_names.hpp"
#include "quorvex/component.hpp"

namespace quorvex {

using detail::has_class_token;

bool detail::has_class_token(WidgetNode const& node, std::string_view token) {
  WidgetAttribute const* const a = node.find_attr("class");
  if (!a) return false;
  std::string_view rest = a->value;
  while (!rest.empty()) {
    size_t const start = rest.find_first_not_of(" \t\n\f\r");
    if (start == std::string_view::npos) return false;
    rest.remove_prefix(start);
    size_t const end = std::min(rest.find_first_of(" \t\n\f\r"), rest.size());
    if (rest.substr(0, end) == token) return true;
    rest.remove_prefix(end);
  }
  return false;
}

namespace {

// A handle's View and node, resolved once per member: every resolution walks the tree.
struct Target {
  View* view = nullptr;
  WidgetNode* node = nullptr;
  explicit operator bool() const { return node != nullptr; }
};

Target resolve(WidgetRef const& ref) {
  Target t;
  t.view = ref.view_ref().get();
  if (t.view) t.node = t.view->resolve_widget_ref(ref);
  return t;
}

// The target of a usable handle (Valid and resolving), else an empty one.
Target usable_target(Component const& c) {
  return c.validity == ComponentValidity::Valid ? resolve(c.ref) : Target{};
}

std::string attr_of(WidgetNode const& node, std::string_view name) {
  WidgetAttribute const* const a = node.find_attr(name);
  return a ? a->value : std::string();
}

// Writes an attribute of a usable handle's node.
void set_usable_attr(Component const& c, std::string_view name, std::string_view value) {
  if (Target const t = usable_target(c)) t.view->set_attr(*t.node, name, value);
}

// Writes what a rebuild with the new value writes: the widget's "data-value", the select's
// "value" and the mark of its matching option, and the menu's chosen row, so the box and the menu
// show it. A value no option has marks none, as a rebuild with it would.
void write_dropdown_value(View& view, WidgetNode& widget, std::string_view value) {
  view.set_attr(widget, "data-value", value);
  detail::DropdownMenuClasses const classes = detail::dropdown_menu_classes(view.theme());
  detail::for_each_preorder(widget, [&](WidgetNode& node) {
    if (&node == &widget) return;
    if (node.kind == WidgetKind::Dropdown) {
      view.set_attr(node, "value", value);
      return;
    }
    WidgetAttribute const* const own = node.find_attr("value");
    bool const chosen = own && own->value == value;
    if (node.tag == "option") {
      detail::set_attr_when(view, node, "selected", "selected", chosen);
    } else if (node.kind == WidgetKind::Button && attr_of(node, "role") == "option") {
      view.set_attr(node, "class", detail::dropdown_row_classes(classes, chosen));
      detail::set_attr_when(view, node, "aria-selected", "true", chosen);
    }
  });
}

// The "C" locale, made once; null if the C library cannot make it.
locale_t c_locale() {
  static locale_t const locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

}  // namespace

double detail::read_c_double(std::string_view text) {
  std::string const copy(text);  // strtod needs a terminated string; the attribute is a view
  locale_t const locale = c_locale();
  if (!locale) return 0.0;
  return strtod_l(copy.c_str(), nullptr, locale);
}

// ---- shared members ----

bool Component::usable() const { return static_cast<bool>(usable_target(*this)); }
bool Component::attached() const { return static_cast<bool>(resolve(ref)); }
std::string Component::id() const { return std::string(ref.name()); }

WidgetKind Component::kind() const {
  Target const t = resolve(ref);
  return t ? t.node->kind : WidgetKind::Root;
}

bool Component::visible() const {
  Target const t = resolve(ref);
  return !t || !t.node->find_attr("hidden");
}

void Component::set_visible(bool visible) {
  Target const t = resolve(ref);
  if (!t) return;
  if (visible) {
    t.view->remove_attr(*t.node, "hidden");
  } else {
    t.view->set_attr(*t.node, "hidden", "");
  }
}

std::string Component::attr(std::string_view name, std::string_view fallback) const {
  Target const t = resolve(ref);
  WidgetAttribute const* const a = t ? t.node->find_attr(name) : nullptr;
  return std::string(a ? std::string_view(a->value) : fallback);
}

void Component::set_attr(std::string_view name, std::string_view value) {
  Target const t = resolve(ref);
  if (!t) return;
  // A dropdown's "data-value" is its chosen value: writing it alone would leave the box and the
  // menu showing the old option.
  if (t.node->kind == WidgetKind::Dropdown && name == "data-value") {
    write_dropdown_value(*t.view, *t.node, value);
    return;
  }
  t.view->set_attr(*t.node, name, value);
}

std::string Component::text() const {
  Target const t = resolve(ref);
  return t ? t.node->text : std::string();
}

void Component::set_text(std::string_view value) {
  if (Target const t = resolve(ref)) t.view->set_text(*t.node, value);
}

void Component::on_change(Callback<std::string_view> callback) {
  if (Target const t = usable_target(*this)) t.view->set_change_handler(*t.node, callback.to_function());
}

// ---- Button ----

std::string Button::label() const {
  Target const t = usable_target(*this);
  return t ? t.node->text : std::string();
}

void Button::set_label(std::string_view label) {
  if (Target const t = usable_target(*this)) t.view->set_text(*t.node, label);
}

bool Button::enabled() const {
  Target const t = usable_target(*this);
  return t && !t.node->find_attr("disabled");
}

void Button::set_enabled(bool enabled) {
  Target const t = usable_target(*this);
  if (!t) return;
  if (enabled) {
    t.view->remove_attr(*t.node, "disabled");
  } else {
    t.view->set_attr(*t.node, "disabled", "");
  }
}

void Button::on_click(Callback<> callback) {
  if (Target const t = usable_target(*this)) t.view->set_click_handler(*t.node, callback.to_function());
}

// ---- Checkbox ----

bool Checkbox::checked() const {
  Target const t = usable_target(*this);
  return t && attr_of(*t.node, "aria-checked") == "true";
}

void Checkbox::set_checked(bool checked) { set_usable_attr(*this, "aria-checked", checked ? "true" : "false"); }

// ---- TextField ----

namespace {

// Where a text field keeps its value: the inner control its builder made (the first text input or
// text area below the widget: an input's "value", a text area's text) and, for a Pellax number
// field, the combo around it that shows the number. A field without an inner control keeps the
// value itself.
struct ValueControl {
  WidgetNode* control = nullptr;
  WidgetNode* combo = nullptr;
};

ValueControl value_control(WidgetNode& field) {
  ValueControl found{&field, nullptr};
  detail::walk_children(
      field,
      [&found](WidgetNode& node, WidgetNode* parent, size_t) {
        if (node.kind != WidgetKind::TextInput && node.kind != WidgetKind::TextArea) return detail::WalkStep::Descend;
        found.control = &node;
        if (parent && parent->find_attr(names::kAttrCombo)) found.combo = parent;
        return detail::WalkStep::Stop;
      },
      [](WidgetNode&) {});
  return found;
}

}  // namespace

std::string TextField::value() const {
  Target const t = usable_target(*this);
  if (!t) return {};
  WidgetNode const& control = *value_control(*t.node).control;
  return control.kind == WidgetKind::TextArea ? control.text : attr_of(control, "value");
}

// Writes what a rebuild with the new value writes, so the control shows it (the document's sink
// hands a new value to the live control) and reports its edits from it.
void TextField::set_value(std::string_view value) {
  Target const t = usable_target(*this);
  if (!t) return;
  ValueControl const found = value_control(*t.node);
  if (found.control->kind == WidgetKind::TextArea) return t.view->set_text(*found.control, value);
  t.view->set_attr(*found.control, "value", value);
  if (!found.combo) return;
  detail::NumberFieldParts const parts = detail::number_field_parts(value);
  t.view->set_attr(*found.combo, "aria-valuenow", parts.shown);
  t.view->set_attr(*found.combo, "data-value", parts.shown);
  t.view->set_attr(*found.control, "data-fill-min", parts.fill_min);
  t.view->set_attr(*found.control, "data-fill-max", parts.fill_max);
}

// ---- Dropdown ----

std::string Dropdown::selected() const {
  WidgetNode const* const node = usable_target(*this).node;
  return node ? attr_of(*node, "data-value") : std::string();
}

void Dropdown::set_selected(std::string_view value) {
  if (Target const t = usable_target(*this)) write_dropdown_value(*t.view, *t.node, value);
}

// ---- Slider ----

double Slider::value(double fallback) const {
  WidgetNode const* const node = usable_target(*this).node;
  if (!node) return fallback;
  std::string text = attr_of(*node, "aria-valuenow");
  if (text.empty()) text = attr_of(*node, "data-value");
  if (text.empty()) return fallback;
  return detail::read_c_double(text);
}

// ---- ColorField ----

std::string ColorField::color() const {
  WidgetNode const* const node = usable_target(*this).node;
  if (!node) return {};
  std::string value = attr_of(*node, "data-value");
  return value.empty() ? attr_of(*node, "value") : value;
}

void ColorField::set_color(std::string_view value) { set_usable_attr(*this, "data-value", value); }

// ---- DockPanel ----

// No builder writes "data-active-tab": a pane without it answers the panel its selected tab
// shows, as the pane's own tab bar says. A tab targets its panel's body ("#files-body"); the rest
// of the docking API names the panel ("files").
std::string DockPanel::active_tab() const {
  WidgetNode const* const node = usable_target(*this).node;
  if (!node) return {};
  if (WidgetAttribute const* const own = node->find_attr("data-active-tab")) return own->value;
  for (WidgetNode const& child : node->children) {
    if (!has_class_token(child, "plx-dockpane__tabbar")) continue;
    WidgetNode const* const tab = detail::find_preorder(child, [](WidgetNode const& n) {
      WidgetAttribute const* const selected = n.find_attr("aria-selected");
      return n.kind == WidgetKind::Button && selected && selected->value == "true" && n.find_attr("data-plx-target");
    });
    if (!tab) return {};
    std::string_view target = tab->find_attr("data-plx-target")->value;
    if (!target.empty() && target.front() == '#') target.remove_prefix(1);
    if (target.size() > 5 && target.ends_with("-body")) target.remove_suffix(5);
    return std::string(target);
  }
  return {};
}

void DockPanel::set_active_tab(std::string_view tab) { set_usable_attr(*this, "data-active-tab", tab); }

// ---- Foldout ----

// The foldout builder marks a collapsed foldout with a class only; "aria-expanded", once
// written, decides.
bool Foldout::open() const {
  WidgetNode const* const node = usable_target(*this).node;
  if (!node) return false;
  if (WidgetAttribute const* const expanded = node->find_attr("aria-expanded")) return expanded->value != "false";
  return !has_class_token(*node, "plx-foldout--collapsed") && !has_class_token(*node, "qvx-foldout--collapsed");
}

void Foldout::set_open(bool open) { set_usable_attr(*this, "aria-expanded", open ? "true" : "false"); }

}  // namespace quorvex
