// The Python class View is registered in several routines, one per group of members, because its
// members come from several bindings and must appear in one fixed order: the View's core steers
// passes, settings and export (view.cpp); the builders live with their kind (view_content.cpp,
// and the files later groups add). view.cpp's bind_view calls the groups in the module's order.
#pragma once

#include <pybind11/pybind11.h>

#include <source_location>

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
// `to_html_fragment`, `to_html_document` (view.cpp).
void bind_view_export(ViewClass& view);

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
};

// The fixed location of a builder site (quorvex_py.cpp).
std::source_location builder_location(BuilderSite site);

}  // namespace quorvex::python
