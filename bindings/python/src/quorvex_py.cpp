#line 2 "bindings/python/src/quorvex_py.cpp"
// The extension module `_quorvex`: its definition for CPython's multi-phase initialisation and
// its exported entry, and the source locations of the View builder bindings. The line above fixes
// this file's name as the library sees it, whatever the build path.
#include <pybind11/pybind11.h>

#include <source_location>

#include "body.hpp"
#include "entry.hpp"
#include "view_binding.hpp"

// Each builder site's location is the line of its own `current()` call here. Those lines are
// what identify keyless widgets, so new sites go at the end of the switch and nothing is
// inserted above it.
std::source_location quorvex::python::builder_location(BuilderSite site) {
  switch (site) {
    case BuilderSite::Heading: return std::source_location::current();
    case BuilderSite::Paragraph: return std::source_location::current();
    case BuilderSite::Text: return std::source_location::current();
    case BuilderSite::Html: return std::source_location::current();
    case BuilderSite::Button: return std::source_location::current();
    case BuilderSite::Checkbox: return std::source_location::current();
    case BuilderSite::Toggle: return std::source_location::current();
    case BuilderSite::Combo: return std::source_location::current();
    case BuilderSite::Colorfield: return std::source_location::current();
    case BuilderSite::Input: return std::source_location::current();
    case BuilderSite::Password: return std::source_location::current();
    case BuilderSite::Textarea: return std::source_location::current();
    case BuilderSite::Dropdown: return std::source_location::current();
    case BuilderSite::ButtonGroup: return std::source_location::current();
    case BuilderSite::Slider: return std::source_location::current();
    case BuilderSite::Knob: return std::source_location::current();
    case BuilderSite::Container: return std::source_location::current();
    case BuilderSite::ContainerBuild: return std::source_location::current();
    case BuilderSite::Canvas: return std::source_location::current();
    case BuilderSite::Panel: return std::source_location::current();
    case BuilderSite::PanelBuild: return std::source_location::current();
    case BuilderSite::Element: return std::source_location::current();
    case BuilderSite::ElementBuild: return std::source_location::current();
    case BuilderSite::Card: return std::source_location::current();
    case BuilderSite::Foldout: return std::source_location::current();
    case BuilderSite::Toolbar: return std::source_location::current();
    case BuilderSite::ToolbarSeparator: return std::source_location::current();
    case BuilderSite::IconButton: return std::source_location::current();
    case BuilderSite::MenuBar: return std::source_location::current();
    case BuilderSite::MenuButton: return std::source_location::current();
    case BuilderSite::MenuButtonBuild: return std::source_location::current();
    case BuilderSite::Menu: return std::source_location::current();
    case BuilderSite::MenuItem: return std::source_location::current();
    case BuilderSite::MenuItemCustom: return std::source_location::current();
    case BuilderSite::MenuSeparator: return std::source_location::current();
    case BuilderSite::Submenu: return std::source_location::current();
    case BuilderSite::MenuBrand: return std::source_location::current();
    case BuilderSite::MenuSpacer: return std::source_location::current();
    case BuilderSite::MenuMeta: return std::source_location::current();
    case BuilderSite::Splitter: return std::source_location::current();
    case BuilderSite::Tree: return std::source_location::current();
    case BuilderSite::TreeRow: return std::source_location::current();
    case BuilderSite::StatusBar: return std::source_location::current();
    case BuilderSite::ColorField: return std::source_location::current();
    case BuilderSite::DockPanel: return std::source_location::current();
    case BuilderSite::DocumentView: return std::source_location::current();
    case BuilderSite::DockDocument: return std::source_location::current();
    case BuilderSite::Dockpanel: return std::source_location::current();
  }
  return std::source_location::current();
}

namespace {

// The execution slot: the body once per interpreter.
int pybind11_exec__quorvex(PyObject* module) {
  return quorvex::python::exec_module_once(module, quorvex::python::pybind11_init__quorvex);
}

PyModuleDef_Slot g_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(&quorvex::python::create_cached_module)},
    {Py_mod_exec, reinterpret_cast<void*>(&pybind11_exec__quorvex)},
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

// No docstring (the body sets __doc__, and a definition's docstring would overwrite it on every
// re-import), no per-module state, no method table.
PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_quorvex", nullptr, 0, nullptr, g_slots, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit__quorvex() { return quorvex::python::module_entry(&g_definition); }
