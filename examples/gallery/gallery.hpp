// The widget gallery: one View page that shows every builder of the widget library under the
// Pellax framework, in the dark theme or the light one ("lighter"), with a menu and a colour
// popover shown open. The demo shows it alone (`quorvex_demo --gallery`) and as the document of
// its workspace, the Pellax tests compare its screenshots with goldens and check its markup
// against the stylesheet, and a benchmark times its page.
#pragma once

#include <functional>
#include <string>

#include "quorvex/view.hpp"

namespace quorvex::gallery {

struct State {
  bool light = false;  // the light theme
  // Menus and popovers are layers the document opens on a click; the gallery shows one of each
  // open from the start, placed where the click would have placed it.
  bool open_layers = true;
  // Values the controls show; changes made in the page are written back here.
  bool enabled = true, wireframe = false, snap = true;
  std::string name = "Cube.001";
  std::string quality = "Medium";
  std::string align = "Center";
  double volume = 6, gain = 0.65, pan = -0.35;
  std::string tint = "#3d8bfd";
  // Asked for a rebuild when a control changes what the page shows (the theme switch).
  std::function<void()> request_rebuild;
};

// The whole page into `view` (inside a build pass): menu bar, toolbar, sections, status bar.
void build(View& view, State& state);
// Its parts, for a host that frames them itself (the demo's workspace): the toolbar with the
// theme switch, and the grid of section cards that holds every other widget.
void toolbar(View& view, State& state);
void sections(View& view, State& state);

// The page of a fresh Pellax View built with `state`, as the App would load it.
std::string page_html(State& state);

}  // namespace quorvex::gallery
