// Typed component handles: a widget of a View reached again by its widget name, with the outcome
// of the lookup that found it (View::component<T>). A handle is a small value, a weak WidgetRef
// plus a ComponentValidity; it owns no widget and keeps no View alive.
//
// The shared members (attached, id, kind, visible, attr, set_attr, text) work on whatever the
// reference resolves to now, whatever the validity. The class-specific members act only on a
// usable handle (Valid and resolving); on any other one reads answer neutral values and writes
// and registrations do nothing. Nothing here throws for a missing, mismatched or dead widget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quorvex/callback.hpp"
#include "quorvex/view.hpp"

namespace quorvex {

// What the lookup that made a handle found.
enum class ComponentValidity : int32_t { Valid = 0, WrongType = 1, NotPresent = 2 };

// The value behind every handle. A default handle has an empty reference and is NotPresent.
// `validity` is fixed when the handle is made; to see a widget appear, go or change kind, look
// it up again.
struct Component {
  WidgetRef ref;
  ComponentValidity validity = ComponentValidity::NotPresent;

  Component() = default;
  Component(WidgetRef widget, ComponentValidity found) : ref(std::move(widget)), validity(found) {}

  // Valid and resolving now (the View alive, the widget there).
  bool usable() const;
  explicit operator bool() const { return usable(); }
  // Resolving now, whatever the validity.
  bool attached() const;
  // The resolved widget's name, else the name the reference was made with.
  std::string id() const;
  // Root when nothing resolves.
  WidgetKind kind() const;
  // False while the widget has "hidden" (any value); true when nothing resolves.
  bool visible() const;
  // False writes "hidden" with the empty value, true removes it.
  void set_visible(bool visible);
  std::string attr(std::string_view name, std::string_view fallback = {}) const;
  void set_attr(std::string_view name, std::string_view value);
  std::string text() const;
  void set_text(std::string_view value);
  // The widget's change callback, on a usable handle only; otherwise the callback is dropped.
  void on_change(Callback<std::string_view> callback);
};

struct Button : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::Button; }
  std::string label() const;
  void set_label(std::string_view label);
  // True unless the widget has "disabled", whatever its value; false when not usable.
  bool enabled() const;
  void set_enabled(bool enabled);
  void on_click(Callback<> callback);
};

struct Checkbox : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::Checkbox; }
  // Exactly "aria-checked" == "true".
  bool checked() const;
  void set_checked(bool checked);
};

struct TextField : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::TextInput; }
  // The value of the inner control the builder made: an input's "value", a text area's text (a
  // widget without one keeps its own "value"). A write sets it there as a rebuild with that value
  // would (a Pellax number field's combo included), so the live control shows it and reports its
  // next edit from it; the widget's own "value" attribute is neither read nor written.
  std::string value() const;
  void set_value(std::string_view value);
};

struct Dropdown : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::Dropdown; }
  // The widget's "data-value": the value the View recorded from the last build or write. A
  // pick from the open menu changes the page, not that record, so after the user picks this
  // still reads the earlier value; the application learns the pick from the change callback
  // (on_change, or the builder's), which is the place to store it and ask for a rebuild.
  std::string selected() const;
  // Writes what a rebuild with `value` writes: "data-value", the select's "value", the matching
  // option's mark and the menu's chosen row, so the box and the menu show it (a value no option
  // has marks none). Like a rebuild, it compares with the View's record, not with the page: a
  // write of the value the record already holds changes nothing. set_attr("data-value", ...) on
  // a dropdown writes the same.
  void set_selected(std::string_view value);
};

struct Slider : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::Slider; }
  // "aria-valuenow", else "data-value", read as a number by the C library's rules for strtod in
  // the "C" locale (leading white space, decimal or hexadecimal, inf and nan, the rest ignored;
  // no number at the start gives 0). `fallback` when both are missing or empty, or when the
  // handle is not usable.
  double value(double fallback = 0.0) const;
};

struct ColorField : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::TextInput || kind == WidgetKind::Container; }
  // "data-value", else "value"; writes "data-value" only.
  std::string color() const;
  void set_color(std::string_view value);
};

struct DockPanel : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) {
    return kind == WidgetKind::Container || kind == WidgetKind::Panel || kind == WidgetKind::Card;
  }
  // "data-active-tab"; when the widget has none, the id of the panel its selected tab shows (the
  // tab's "data-plx-target" without the "#" and a "-body" suffix, as the document reads tabs).
  std::string active_tab() const;
  void set_active_tab(std::string_view tab);
};

struct Foldout : Component {
  using Component::Component;
  static bool accepts(WidgetKind kind) { return kind == WidgetKind::Container; }
  // False exactly when "aria-expanded" is "false"; when the attribute is missing, false while
  // the widget carries the foldout builder's collapsed class. False when not usable.
  bool open() const;
  void set_open(bool open);
};

namespace detail {
// strtod's reading of `text` in the "C" locale, on a bounded copy.
double read_c_double(std::string_view text);
}  // namespace detail

template <class T>
T View::component(std::string_view widget_name) {
  static_assert(std::is_base_of_v<Component, T> && sizeof(T) == sizeof(Component), "a component handle type");
  WidgetRef ref = find_widget(widget_name);
  WidgetNode const* const node = ref.node();
  if (!node) return T(std::move(ref), ComponentValidity::NotPresent);
  if (T::accepts(node->kind)) return T(std::move(ref), ComponentValidity::Valid);
  note_component_type_mismatch(widget_name);
  return T(std::move(ref), ComponentValidity::WrongType);
}

}  // namespace quorvex
