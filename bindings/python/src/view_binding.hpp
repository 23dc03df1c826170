// The Python class View is registered in several routines, one per group of members, because its
// members come from several bindings and must appear in one fixed order: the View's core steers
// passes, settings and export (view.cpp); the builders live with their kind (view_content.cpp,
// and the files later groups add). view.cpp's bind_view calls the groups in the module's order.
#pragma once

#include <pybind11/pybind11.h>

#include <source_location>
#include <string>
#include <string_view>

#include "quorvex/view.hpp"

namespace quorvex::python {

using ViewClass = pybind11::class_<View>;

// `__init__`, `clear`, `selector`, `begin`, `end`, `set_theme`, `diagnostics`,
// `clear_diagnostics` (view.cpp).
void bind_view_passes(ViewClass& view);
// `heading`, `paragraph`, `text` (view_content.cpp).
void bind_view_text_builders(ViewClass& view);
// `set_framework_version`, `framework_version` (view.cpp).
void bind_view_framework_version(ViewClass& view);
// `html` (view_content.cpp).
void bind_view_raw_html(ViewClass& view);
// `button`, `checkbox`, `toggle`, `combo`, `colorfield`, `input`, `password`, `textarea`,
// `dropdown`, `button_group` (view_widgets.cpp).
void bind_view_form_builders(ViewClass& view);
// `virtual_list`, `virtual_tree`, `virtual_string_list` (providers.cpp).
void bind_view_virtual_lists(ViewClass& view);
// `slider`, `knob` (view_widgets.cpp).
void bind_view_range_builders(ViewClass& view);
// `container`, `canvas`, `panel`, `element`, `card`, `foldout`, `find_widget`
// (view_containers.cpp).
void bind_view_nesting_builders(ViewClass& view);
// `toolbar`, `toolbar_separator`, `icon_button`, `menu_bar`, `menu_button` (both forms), `menu`,
// `menu_item`, `menu_item_custom`, `menu_separator`, `submenu`, `menu_brand`, `menu_spacer`,
// `menu_meta` (view_containers.cpp).
void bind_view_menu_builders(ViewClass& view);
// `dock_panel`: a pane in dock styling outside a workspace (view_containers.cpp).
void bind_view_dock_panel(ViewClass& view);
// `document_view`, `document`, `dockpanel` and the four dock provider setters (docking.cpp).
void bind_view_docking(ViewClass& view);
// `splitter`, `tree`, `tree_row`, `status_bar`, `color_field` (view_containers.cpp).
void bind_view_small_controls(ViewClass& view);
// `to_html_fragment`, `to_html_document` (view.cpp).
void bind_view_export(ViewClass& view);

// `button_at` .. `foldout_at`: the typed lookups (components.cpp).
void bind_view_component_lookups(ViewClass& view);

// Misuse the bindings refuse on top of the native View's own checks (view_checks.cpp); each
// refusal is recorded in the View's diagnostics, like the View's own.
void note_diagnostic(View& view, std::string message);
// A name the HTML tokenizer reads back as one attribute name: not empty, no white space, control
// characters, quotes, "<", ">", "/", "=" or "`".
bool valid_attribute_name(std::string_view name);
// An HTML tag name: an ASCII letter, then ASCII letters, digits and "-".
bool valid_tag_name(std::string_view name);
// True when `node` is on the View's open-element stack (an open scope stands in it or below it).
bool node_is_open(View const& view, WidgetNode const& node);
// True when an element besides the root is open: a builder scope is running.
bool scope_open(View const& view);

// Calls `build(view)` with the View's own Python object, refusing nesting that would exhaust the
// machine stack (RecursionError); the result is dropped and errors pass on (view_containers.cpp).
void call_view_build(View& view, pybind11::handle build);

// The stand-in a lent View's wrapper moves onto when its callback returns (bridge.hpp): a View
// that nothing else sees, kept for the life of the process.
View& retired_view();

// The builder bindings, one site each. A builder passes its site's location to the native
// builder: the location names this module's bindings source, and its line and column differ from
// every other builder's and stay put for the life of the process, so keyless widgets get stable
// identities of their own per builder.
enum class BuilderSite {
  Heading,
  Paragraph,
  Text,
  Html,
  Button,
  Checkbox,
  Toggle,
  Combo,
  Colorfield,
  Input,
  Password,
  Textarea,
  Dropdown,
  ButtonGroup,
  Slider,
  Knob,
  Container,
  ContainerBuild,
  Canvas,
  Panel,
  PanelBuild,
  Element,
  ElementBuild,
  Card,
  Foldout,
  Toolbar,
  ToolbarSeparator,
  IconButton,
  MenuBar,
  MenuButton,
  MenuButtonBuild,
  Menu,
  MenuItem,
  MenuItemCustom,
  MenuSeparator,
  Submenu,
  MenuBrand,
  MenuSpacer,
  MenuMeta,
  Splitter,
  Tree,
  TreeRow,
  StatusBar,
  ColorField,
  DockPanel,
  DocumentView,
  DockDocument,
  Dockpanel,
};

// The fixed location of a builder site (quorvex_py.cpp).
std::source_location builder_location(BuilderSite site);

}  // namespace quorvex::python
