// The demo's docking workspace: a View page with a menu bar, a document area holding the widget
// gallery (and a painted "Wave" document as a second tab), docked Files (a virtual string list,
// with an Outline tab), Properties (form widgets) and Console panels, a floating Inspector and a
// status bar. Its four dock providers read the App's document, so whatever the user arranges with
// the mouse (docking, tabbing, floating, pane sizes, selected tabs) is what every rebuild emits;
// File > Reset Workspace goes back to the declared seed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gallery.hpp"
#include "quorvex/app.hpp"
#include "quorvex/view.hpp"
#include "quorvex/virtual_list.hpp"

namespace quorvex::demo {

struct Workspace {
  Workspace();
  Workspace(Workspace const&) = delete;
  Workspace& operator=(Workspace const&) = delete;

  gallery::State gallery;          // the document area; its theme is the workspace's
  std::vector<std::string> files;  // the Files list
  IndexSelection file_selection;   // held weakly by the list
  std::string selected;            // the file last picked
  std::string name = "Wave";
  double amplitude = 0.6, frequency = 3.0;
  bool filled = true;
  std::string blend = "Normal";
  std::vector<std::string> console;  // the last lines logged

  // The document whose dock state the providers replay; null builds the declared seed.
  Document* document = nullptr;
  bool reset_pending = false;  // the next build starts from the seed
  // Set by install(): asks the App for a rebuild, repaints the wave, quits.
  std::function<void()> request_rebuild, repaint_wave, quit;

  void log(std::string line);
  // Forgets the user's arrangement; the next build emits the declared seed.
  void reset_arrangement();
};

// The workspace page into `view` (inside a build pass).
void build(View& view, Workspace& ws);

// Shows the workspace in `app`: the custom paints, the callbacks of `ws` and the view builder,
// with the dock providers wired to the App's document. `ws` must outlive the App's loop.
void install(App& app, Workspace& ws);

// The custom paints: the gallery's level meter, and the wave the Properties panel shapes.
void paint_meter(Painter& painter, Rect const& r);
void paint_wave(Workspace const& ws, Painter& painter, Rect const& r);

}  // namespace quorvex::demo
