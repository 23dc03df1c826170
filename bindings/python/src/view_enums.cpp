// ViewTheme and WidgetKind: the framework a View emits for, and the kind of a widget node.
#include <pybind11/pybind11.h>

#include "body.hpp"
#include "conduit.hpp"
#include "quorvex/types.hpp"
#include "quorvex/widget_node.hpp"

namespace py = pybind11;

namespace quorvex::python {

// Publishes two native enums as Python enums and then passes each one to add_conduit. As pybind11
// converts default arguments at registration, this must run before any binding that uses one of
// these values as a default.
void bind_view_enums(py::module_& m) {
  // The values are not exported to the module, so Python reaches them through the type, as in
  // ViewTheme.Plain.
  py::enum_<ViewTheme> theme(m, "ViewTheme");
  theme.value("Plain", ViewTheme::Plain).value("Bootstrap", ViewTheme::Bootstrap).value("Pellax", ViewTheme::Pellax);
  add_conduit(theme);

  py::enum_<WidgetKind> kind(m, "WidgetKind");
  // Each name is tied to its native value, so the order of this chain does not affect the numbers.
  kind.value("Root", WidgetKind::Root)
      .value("Container", WidgetKind::Container)
      .value("Text", WidgetKind::Text)
      .value("RawHtml", WidgetKind::RawHtml)
      .value("Heading", WidgetKind::Heading)
      .value("Panel", WidgetKind::Panel)
      .value("Button", WidgetKind::Button)
      .value("Checkbox", WidgetKind::Checkbox)
      .value("Slider", WidgetKind::Slider)
      .value("Knob", WidgetKind::Knob)
      .value("TextInput", WidgetKind::TextInput)
      .value("TextArea", WidgetKind::TextArea)
      .value("Dropdown", WidgetKind::Dropdown)
      .value("ButtonGroup", WidgetKind::ButtonGroup)
      .value("VirtualList", WidgetKind::VirtualList)
      .value("Card", WidgetKind::Card);
  add_conduit(kind);
}

}  // namespace quorvex::python
