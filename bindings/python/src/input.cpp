// The input enums, the Event value object and the HoverInfo snapshot: what a Python program
// builds to drive dispatch, and what the App's event handlers receive. Every record is owned by
// its Python object alone; events and hover chains the library hands out are copies.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>

#include "body.hpp"
#include "conduit.hpp"
#include "py_text.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "type_doc.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

// The native button and event-kind enums are wider than the one byte these types have for
// Python: the constructor takes 0..255 only, listed member or not.
template <class Enum>
void one_byte_constructor(py::enum_<Enum>& type) {
  // The enum_ constructor has already defined an __init__ over the enum's full underlying type,
  // and a further def under the same name in the same class joins it as an overload. Deleting the
  // attribute first leaves the narrow constructor as the sole one; without this step a value such
  // as 256 would fail the new overload and still be accepted by the old one.
  py::delattr(type, "__init__");
  // The range check is the argument conversion to uint8_t: 200 becomes an enum value even if no
  // member has it, while 256 or -1 matches no overload and raises TypeError before the cast runs.
  type.def(py::init([](uint8_t value) { return static_cast<Enum>(value); }), py::arg("value"));
}

}  // namespace

// The three enums are registered ahead of Event because the binding library writes property
// signatures at definition time; a type not yet registered would appear there under its C++ name.
void bind_input_types(py::module_& m) {
  py::enum_<MouseButton> button(m, "MouseButton");
  button.value("Left", MouseButton::Left).value("Right", MouseButton::Right).value("Middle", MouseButton::Middle);
  set_enum_doc(button, "Mouse button carried by MouseDown/MouseUp events.");
  one_byte_constructor(button);
  add_conduit(button);

  // Key does not go through one_byte_constructor, so it keeps the constructor enum_ gave it, whose
  // range is that of the native underlying type.
  py::enum_<Key> key(m, "Key");
  key.value("Unknown", Key::Unknown)
      .value("Escape", Key::Escape)
      .value("Tab", Key::Tab)
      .value("Enter", Key::Enter)
      .value("Backspace", Key::Backspace)
      .value("Delete", Key::Delete)
      .value("ArrowLeft", Key::ArrowLeft)
      .value("ArrowRight", Key::ArrowRight)
      .value("ArrowUp", Key::ArrowUp)
      .value("ArrowDown", Key::ArrowDown)
      .value("Home", Key::Home)
      .value("End", Key::End);
  static char const* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  // Only the position links name and value, so the native enum must keep A to Z consecutive and in
  // this order: i = 2 binds "C" to Key::A + 2. A member inserted between them would shift every
  // later letter without a compile error.
  for (int i = 0; i < 26; ++i) key.value(kLetters[i], static_cast<Key>(static_cast<int>(Key::A) + i));
  static char const* const kDigits[] = {"Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
                                        "Digit5", "Digit6", "Digit7", "Digit8", "Digit9"};
  // The same rule holds for Digit0 to Digit9: i = 7 binds "Digit7" to Key::Digit0 + 7. The prefix
  // is needed in Python, where a bare digit cannot be an attribute name.
  for (int i = 0; i < 10; ++i) key.value(kDigits[i], static_cast<Key>(static_cast<int>(Key::Digit0) + i));
  key.value("Space", Key::Space)
      .value("Minus", Key::Minus)
      .value("Equal", Key::Equal)
      .value("BracketLeft", Key::BracketLeft)
      .value("BracketRight", Key::BracketRight);
  set_enum_doc(key, "Portable non-text key code. Printable text arrives as TextInput.");
  add_conduit(key);

  py::enum_<EventType> type(m, "EventType");
  // None is a Python keyword, so EventType.None is a syntax error there; callers reach this member
  // with getattr(EventType, "None") or through __members__.
  type.value("None", EventType::None)
      .value("MouseMove", EventType::MouseMove)
      .value("MouseDown", EventType::MouseDown)
      .value("MouseUp", EventType::MouseUp)
      .value("MouseWheel", EventType::MouseWheel)
      .value("KeyDown", EventType::KeyDown)
      .value("KeyUp", EventType::KeyUp)
      .value("TextInput", EventType::TextInput)
      .value("Resize", EventType::Resize)
      .value("FocusLost", EventType::FocusLost)
      .value("FocusGained", EventType::FocusGained)
      .value("Composition", EventType::Composition);
  set_enum_doc(type, "Event kind accepted by App.dispatch and Document.dispatch.");
  one_byte_constructor(type);
  add_conduit(type);

  py::class_<Event> event(m, "Event");
  set_type_doc(event, "Value object used to drive Quorvex from tests, custom hosts, or Python-native event loops.");
  // The constructor takes no arguments, so Python code creates an Event and then assigns the
  // fields it needs. The text setter receives its own std::string, which is why it can move it
  // into the event.
  event.def(py::init<>())
      .def_readwrite("type", &Event::type)
      .def_readwrite("pos", &Event::pos)
      .def_readwrite("button", &Event::button)
      .def_readwrite("wheel_dx", &Event::wheel_dx)
      .def_readwrite("wheel_dy", &Event::wheel_dy)
      .def_readwrite("key", &Event::key)
      .def_readwrite("key_code", &Event::key_code)
      .def_property(
          "text", [](Event const& e) { return py_text(e.text); },
          [](Event& e, std::string text) { e.text = std::move(text); })
      .def_readwrite("composition_cursor", &Event::composition_cursor)
      .def_readwrite("composition_clause_begin", &Event::composition_clause_begin)
      .def_readwrite("composition_clause_end", &Event::composition_clause_end)
      .def_readwrite("shift", &Event::shift)
      .def_readwrite("ctrl", &Event::ctrl)
      .def_readwrite("alt", &Event::alt)
      .def_readwrite("super", &Event::super);
  add_conduit(event);
}

void bind_hover_info(py::module_& m) {
  // No init is defined, so calling HoverInfo() from Python raises TypeError; instances come from
  // native code alone.
  py::class_<Document::HoverInfo> hover(m, "HoverInfo");
  set_type_doc(hover, "Snapshot describing one hovered element in the DOM chain.");
  hover.def_readonly("valid", &Document::HoverInfo::valid)
      .def_property_readonly("tag", [](Document::HoverInfo const& h) { return py_text(h.tag); })
      .def_property_readonly("elem_id", [](Document::HoverInfo const& h) { return py_text(h.elem_id); })
      .def_property_readonly("classes", [](Document::HoverInfo const& h) { return py_texts(h.classes); })
      .def_property_readonly("attrs",
                             [](Document::HoverInfo const& h) {
                               // Each read of attrs builds a new list, so changing the returned
                               // list leaves the snapshot as it was; with no attributes the list
                               // is empty.
                               py::list out;
                               // Pairs in a list, not a dict, keep the native order and any
                               // repeated name.
                               for (auto const& [name, value] : h.attrs)
                                 out.append(py::make_tuple(py_text(name), py_text(value)));
                               return out;
                             })
      .def_readonly("bounds", &Document::HoverInfo::bounds);
  add_conduit(hover);
}

}  // namespace quorvex::python
