// Built-in stylesheets: the user-agent sheet every document attaches first, and the theme presets.
// All are static text; every function may be called from any thread and cannot fail.
#pragma once

#include <string_view>

namespace quorvex::theme {

// The user-agent stylesheet: page margins, body font and colours, headings, paragraphs, links,
// lists, form controls, table display types, the dock split layout and the "hidden" attribute
// (1,131 bytes of minified CSS).
std::string_view ua_default();

// Theme presets; empty for now.
std::string_view material_dark();
std::string_view material_light();
std::string_view bootstrap_dark();
std::string_view bootstrap_light();

}  // namespace quorvex::theme
