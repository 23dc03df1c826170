// The typed component handles: the View's lookups `button_at` .. `foldout_at`, the enum
// `ComponentValidity` and the eight handle classes, each with the shared members and then its
// own. A handle refers to its View weakly: every member answers, neutrally, once the View is gone.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <utility>

#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "py_text.hpp"
#include "quorvex/component.hpp"
#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

using detail::PyCallableRef;

// The stored click handler of Button.on_click. The View may drop this very function while it
// runs, so the call works on a local copy of the holder.
struct ComponentClickThunk {
  PyCallableRef ref;
  void operator()() const {
    // Keeps the callable alive until operator() returns, even when the handler replaces itself and
    // destroys ref halfway through. If this turns out to be the last copy, the release happens
    // after guarded_py_call has given up its hold on the interpreter lock, and the cell's deleter
    // takes the lock again by itself.
    PyCallableRef const self = ref;
    // The handler's return value is dropped, and an exception it raises is reported under this
    // context and goes no further, so a failing handler cannot unwind through the native code that
    // delivered the click.
    detail::guarded_py_call("Button.on_click", [&] { py::handle(self->object)(); });
  }
};

// The stored handler behind on_change, shared by the value handles. It keeps its callable alive
// during the call as ComponentClickThunk does; the context is what tells the classes apart in an
// error report.
struct ComponentChangeThunk {
  PyCallableRef ref;
  // Borrowed, not copied, so the text must outlive the handler stored in the View; the callers in
  // bind_components pass string literals, which last as long as the library.
  char const* context;
  void operator()(std::string_view value) const {
    PyCallableRef const self = ref;
    // The value is copied into a string before Python runs, because call_py_guarded takes a
    // std::string and because a handler that changes the component could otherwise alter the text
    // it is being given.
    detail::call_py_guarded(context, self, std::string(value));
  }
};

template <class T>
using HandleClass = py::class_<T>;

// The getter of a text property: the member's answer as a str.
template <class T>
auto text_reader(std::string (T::*member)() const) {
  // The member pointer is captured by value, since the getter is stored in the class and runs long
  // after this function has returned. Going through py_text instead of pybind11's own string
  // conversion keeps malformed UTF-8 from raising on a read.
  return [member](T const& handle) { return py_text((handle.*member)()); };
}

// The members every handle class carries, in their fixed order. They ignore the validity, except
// for the truth value and `valid`.
template <class T>
void register_component_methods(HandleClass<T>& cls) {
  // The truth value and `valid` both ask usable(); `validity` adds which ComponentValidity the
  // handle carries, which a plain bool cannot tell.
  cls.def("__bool__", [](T const& c) { return c.usable(); })
      .def_property_readonly("valid", [](T const& c) { return c.usable(); })
      .def_property_readonly("validity", [](T const& c) { return c.validity; })
      .def_property_readonly("attached", [](T const& c) { return c.attached(); })
      .def_property_readonly("id", [](T const& c) { return py_text(c.id()); })
      .def_property_readonly("kind", [](T const& c) { return c.kind(); })
      .def_property("visible", [](T const& c) { return c.visible(); }, [](T& c, bool v) { c.set_visible(v); })
      .def(
          "attr",
          [](T const& c, std::string_view name, std::string_view fallback) { return py_text(c.attr(name, fallback)); },
          py::arg("name"), py::arg("fallback") = "")
      .def(
          "set_attr",
          [](T& c, std::string_view name, std::string_view value) {
            // As WidgetRef.attr: a name that would not read back as one attribute of the exported
            // markup is refused with a diagnostic.
            if (!valid_attribute_name(name)) {
              // The note needs a living View to go to, so a handle whose View or node is gone
              // skips it. Either way the name is refused without an exception: set_attr returns
              // None just as it does after a write, and the caller learns of the refusal only from
              // the diagnostics.
              if (View* const view = c.ref.view_ref().get(); view && c.ref.node()) {
                note_diagnostic(*view, "Invalid attribute name: " + std::string(name));
              }
              return;
            }
            c.set_attr(name, value);
          },
          py::arg("name"), py::arg("value"))
      .def_property(
          "text", [](T const& c) { return py_text(c.text()); }, [](T& c, std::string_view v) { c.set_text(v); });
}

template <class T>
HandleClass<T> handle_class(py::module_& m, char const* name) {
  HandleClass<T> cls(m, name);
  cls.def(py::init<>());
  register_component_methods(cls);
  return cls;
}

// `on_change` of the five value handles, under the class's context name.
template <class T>
void def_on_change(HandleClass<T>& cls, char const* context) {
  // The py::function parameter makes pybind11 reject anything that is not callable with a
  // TypeError before the body runs. That includes None, so passing None is no way to clear a
  // handler.
  cls.def(
      "on_change",
      [context](T& c, py::function callback) {
        c.on_change(Callback<std::string_view>(ComponentChangeThunk{detail::share_py_callable(std::move(callback)), context}));
      },
      py::arg("callback"));
}

template <class T>
void finish(HandleClass<T>& cls) {
  add_conduit(cls);
}

}  // namespace

// Python has no template arguments, so each handle type gets a method name of its own. The
// returned classes are registered by bind_components, which has to run before a lookup is called,
// or pybind11 cannot convert the result and raises TypeError.
void bind_view_component_lookups(ViewClass& view) {
  view.def("button_at", [](View& v, std::string_view name) { return v.component<Button>(name); }, py::arg("name"))
      .def("checkbox_at", [](View& v, std::string_view name) { return v.component<Checkbox>(name); }, py::arg("name"))
      .def(
          "text_field_at", [](View& v, std::string_view name) { return v.component<TextField>(name); },
          py::arg("name"))
      .def("dropdown_at", [](View& v, std::string_view name) { return v.component<Dropdown>(name); }, py::arg("name"))
      .def("slider_at", [](View& v, std::string_view name) { return v.component<Slider>(name); }, py::arg("name"))
      .def(
          "color_field_at", [](View& v, std::string_view name) { return v.component<ColorField>(name); },
          py::arg("name"))
      .def(
          "dock_panel_at", [](View& v, std::string_view name) { return v.component<DockPanel>(name); },
          py::arg("name"))
      .def("foldout_at", [](View& v, std::string_view name) { return v.component<Foldout>(name); }, py::arg("name"));
}

void bind_components(py::module_& m) {
  py::enum_<ComponentValidity> validity(m, "ComponentValidity");
  validity.value("Valid", ComponentValidity::Valid)
      .value("WrongType", ComponentValidity::WrongType)
      .value("NotPresent", ComponentValidity::NotPresent);
  add_conduit(validity);

  auto button = handle_class<Button>(m, "Button");
  button.def_property("label", text_reader(&Button::label), [](Button& b, std::string_view v) { b.set_label(v); })
      .def_property("enabled", &Button::enabled, &Button::set_enabled)
      .def(
          "on_click",
          [](Button& b, py::function callback) {
            b.on_click(Callback<>(ComponentClickThunk{detail::share_py_callable(std::move(callback))}));
          },
          py::arg("callback"));
  finish(button);

  auto checkbox = handle_class<Checkbox>(m, "Checkbox");
  checkbox.def_property("checked", &Checkbox::checked, &Checkbox::set_checked);
  def_on_change(checkbox, "Checkbox.on_change");
  finish(checkbox);

  auto text_field = handle_class<TextField>(m, "TextField");
  text_field.def_property("value", text_reader(&TextField::value),
                          [](TextField& t, std::string_view v) { t.set_value(v); });
  def_on_change(text_field, "TextField.on_change");
  finish(text_field);

  auto dropdown = handle_class<Dropdown>(m, "Dropdown");
  dropdown.def_property(
      "selected", text_reader(&Dropdown::selected), [](Dropdown& d, std::string_view v) { d.set_selected(v); },
      "The value the View recorded for the dropdown (its data-value) from the last build or write. A pick "
      "from the open menu changes the page, not that record, so after the user picks this still reads the "
      "earlier value: the application learns the pick from the change callback (on_change, or the "
      "builder's), which is the place to store it and ask for a rebuild. Setting it writes what a rebuild "
      "with the value writes (data-value, the select's value, the matching option's mark and the menu's "
      "chosen row), so the box and the menu show it; like a rebuild, it compares with the View's record, so "
      "setting the value the record already holds changes nothing. set_attr(\"data-value\", ...) writes "
      "the same.");
  def_on_change(dropdown, "Dropdown.on_change");
  finish(dropdown);

  auto slider = handle_class<Slider>(m, "Slider");
  // A method and not a property because it takes an argument: slider.value() passes 0.0 as the
  // fallback and slider.value(5.0) passes 5.0. No setter is bound beside it.
  slider.def("value", &Slider::value, py::arg("fallback") = 0.0);
  def_on_change(slider, "Slider.on_change");
  finish(slider);

  auto color_field = handle_class<ColorField>(m, "ColorField");
  color_field.def_property("color", text_reader(&ColorField::color),
                           [](ColorField& c, std::string_view v) { c.set_color(v); });
  def_on_change(color_field, "ColorField.on_change");
  finish(color_field);

  auto dock_panel = handle_class<DockPanel>(m, "DockPanel");
  dock_panel.def_property("active_tab", text_reader(&DockPanel::active_tab),
                          [](DockPanel& d, std::string_view v) { d.set_active_tab(v); });
  finish(dock_panel);

  auto foldout = handle_class<Foldout>(m, "Foldout");
  foldout.def_property("open", &Foldout::open, &Foldout::set_open);
  finish(foldout);
}

}  // namespace quorvex::python
