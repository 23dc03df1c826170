// The form-widget builders of the View: buttons, check boxes and switches, numeric drag fields,
// colour fields, text inputs, dropdowns, button groups, sliders and knobs. Each passes the native
// builder its arguments in order and its own fixed source location (view_binding.hpp), and
// returns a new WidgetRef. Numbers pass as doubles; the native View writes them locale-free.
// Option lists convert into a new list of strings; the binding library refuses a str there.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <string_view>
#include <vector>

#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

// Registers the form and range widgets on the Python View as thin forwarders: pybind11 converts
// the arguments, a lambda calls the native builder, and the WidgetRef goes back to Python. No
// builder here opens a scope or calls Python code, so the open-element depth needs no care. Values
// are passed on as given, without a check of ranges or selections. The parameters of each lambda
// and its py::arg list must keep the same order, because pybind11 pairs them by position; swapping
// two of one type would compile and silently exchange their meaning.
void bind_view_form_builders(ViewClass& view) {
  view.def(
          "button",
          [](View& v, std::string_view label, bool primary, std::string_view key) {
            return v.button(label, primary, key, builder_location(BuilderSite::Button));
          },
          py::arg("label"), py::arg("primary") = false, py::arg("key") = "",
          "Add a button. The returned WidgetRef weakly invalidates when the View is destroyed.")
      .def(
          "checkbox",
          [](View& v, std::string_view label, bool checked, std::string_view key) {
            // The state has no default, so a call must give it; leaving it out is a TypeError,
            // whereas button falls back to primary=False.
            return v.checkbox(label, checked, key, builder_location(BuilderSite::Checkbox));
          },
          py::arg("label"), py::arg("checked"), py::arg("key") = "",
          "Add a checkbox and return a WidgetRef tied to this View.")
      .def(
          "toggle",
          [](View& v, std::string_view label, bool on, std::string_view key) {
            return v.toggle(label, on, key, builder_location(BuilderSite::Toggle));
          },
          py::arg("label"), py::arg("on"), py::arg("key") = "",
          "Add an on/off switch (checkbox semantics, slide presentation).")
      .def(
          "combo",
          [](View& v, std::string_view label, double value, double step, std::string_view key, bool linear) {
            // linear comes after key, so a fifth positional argument sets linear, not the key.
            // Python integers are accepted for value and step and arrive as doubles, for example 2
            // as 2.0.
            return v.combo(label, value, step, key, linear, builder_location(BuilderSite::Combo));
          },
          py::arg("label"), py::arg("value"), py::arg("step") = 0.01, py::arg("key") = "", py::arg("linear") = false,
          "Add a bare drag-scrub numeric combo (no field/label wrapper). linear=True scrubs at a constant "
          "step/pixel (for rotation degrees etc.); the default accelerates with the value's magnitude.")
      .def(
          "colorfield",
          [](View& v, std::string_view label, std::string_view value, std::string_view key) {
            // The colour is passed as text and is not parsed here.
            return v.colorfield(label, value, key, builder_location(BuilderSite::Colorfield));
          },
          py::arg("label"), py::arg("value") = "", py::arg("key") = "",
          "Add the Pellax color field (chip + editable hex + picker popover). Degrades to a native color input "
          "off-Pellax.")
      .def(
          "input",
          [](View& v, std::string_view label, std::string_view value, std::string_view type, std::string_view key) {
            // The type is forwarded as plain text, with no list of accepted types at this level.
            return v.input(label, value, type, key, builder_location(BuilderSite::Input));
          },
          py::arg("label"), py::arg("value") = "", py::arg("type") = "text", py::arg("key") = "",
          "Add a text-like input and return a WidgetRef tied to this View.")
      .def(
          "password",
          [](View& v, std::string_view label, std::string_view value, std::string_view key) {
            return v.password(label, value, key, builder_location(BuilderSite::Password));
          },
          py::arg("label"), py::arg("value") = "", py::arg("key") = "",
          "Add a password input and return a WidgetRef tied to this View.")
      .def(
          "textarea",
          [](View& v, std::string_view label, std::string_view value, int rows, std::string_view key) {
            // rows is a C++ int, so pybind11 refuses a float such as 3.5 with a TypeError instead
            // of rounding it.
            return v.textarea(label, value, rows, key, builder_location(BuilderSite::Textarea));
          },
          py::arg("label"), py::arg("value") = "", py::arg("rows") = 3, py::arg("key") = "",
          "Add a textarea and return a WidgetRef tied to this View.")
      .def(
          "dropdown",
          [](View& v, std::string_view label, std::vector<std::string> const& options, std::string_view selected,
             std::string_view key) {
            // The options are a copy made for this call, so changing the Python list afterwards
            // does not reach them. Whether selected is among the options is not tested here.
            return v.dropdown(label, options, selected, key, builder_location(BuilderSite::Dropdown));
          },
          py::arg("label"), py::arg("options"), py::arg("selected") = "", py::arg("key") = "",
          "Add a dropdown/select and return a WidgetRef tied to this View.")
      .def(
          "button_group",
          [](View& v, std::string_view label, std::vector<std::string> const& options, std::string_view selected,
             std::string_view key) {
            // Takes the same arguments as dropdown but passes its own site, so a keyless group and
            // a keyless dropdown have different source locations.
            return v.button_group(label, options, selected, key, builder_location(BuilderSite::ButtonGroup));
          },
          py::arg("label"), py::arg("options"), py::arg("selected") = "", py::arg("key") = "",
          "Add a mutually-exclusive button group and return a WidgetRef.");
}

// Kept apart from the form builders because the module registers the virtual lists between the two
// groups. Slider and knob share the default range 0.0 to 1.0.
void bind_view_range_builders(ViewClass& view) {
  view.def(
          "slider",
          [](View& v, std::string_view label, double value, double min, double max, std::string_view key) {
            // Nothing is clamped or ordered here: with the default range a value of 1.5 is handed
            // to the native builder as 1.5, and min and max go on exactly as given.
            return v.slider(label, value, min, max, key, builder_location(BuilderSite::Slider));
          },
          py::arg("label"), py::arg("value"), py::arg("min") = 0.0, py::arg("max") = 1.0, py::arg("key") = "",
          "Add a slider and return a WidgetRef tied to this View.")
      .def(
          "knob",
          [](View& v, std::string_view label, double value, double min, double max, bool bipolar,
             std::string_view key) {
            // bipolar stands before key, so the fifth positional argument differs from slider's,
            // where it is the key. Passing key by name works the same for both.
            return v.knob(label, value, min, max, bipolar, key, builder_location(BuilderSite::Knob));
          },
          py::arg("label"), py::arg("value"), py::arg("min") = 0.0, py::arg("max") = 1.0, py::arg("bipolar") = false,
          py::arg("key") = "", "Add a rotary knob and return a WidgetRef tied to this View.");
}

}  // namespace quorvex::python
