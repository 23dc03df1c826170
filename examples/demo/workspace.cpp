// The demo's docking workspace, declared with View::document_view. The declarations below are
// only the seed: once the user has moved something, the providers answer the live arrangement
// and the emission replays it, so rebuilds (a theme switch, a new console line) never undo it.
#include "workspace.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "quorvex/painter.hpp"

namespace quorvex::demo {
namespace {

// A project tree of a few hundred files: enough that the list builds only the rows it shows.
std::vector<std::string> project_files() {
  static char const* const folders[] = {"src/app", "src/dock", "src/document", "src/input", "src/layout",
                                        "src/paint", "src/style", "tests/app", "tests/view", "examples"};
  static char const* const stems[] = {"main", "view", "dock", "layout", "paint", "input", "style",
                                      "tree", "list", "menu", "panel", "theme"};
  std::vector<std::string> files{"README.md", "CMakeLists.txt"};
  // The order is fixed: README.md and CMakeLists.txt, then folder by folder, stem by stem, .cpp
  // before .hpp. That gives 2 + 10 * 12 * 2 = 242 entries, and index 2 is src/app/main.cpp, which
  // the Workspace constructor relies on for its first selection.
  for (char const* folder : folders)
    for (char const* stem : stems)
      for (char const* ext : {".cpp", ".hpp"}) files.push_back(std::string(folder) + "/" + stem + ext);
  return files;
}

std::string fixed(double value, int digits) {
  char out[32];
  std::snprintf(out, sizeof out, "%.*f", digits, value);
  return out;
}

// A string_view need not end in a null character, which strtod requires, hence the copy. Text that
// does not start with a number reads as 0.
double number(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

// ---- panels ----

void gallery_document(View& v, Workspace& ws) {
  // The gallery's toolbar (with its theme switch) stays on top; below it the cards scroll and wrap
  // to the width the docked panels leave. The document's tab panel is a pass-through viewport
  // (absolutely placed, taking no pointer input): the column fills it and takes the input back.
  auto column = v.container({}, "gallery-column");
  column.ref().attr("style", "position:absolute;inset:0;display:flex;flex-direction:column;pointer-events:auto");
  gallery::toolbar(v, ws.gallery);
  auto scroll = v.container({}, "gallery-scroll");
  // min-height:0 lets this flex item shrink below the height of its cards, so they scroll here
  // instead of stretching the column.
  scroll.ref().attr("style", "flex:1 1 0px;min-height:0;overflow:auto");
  gallery::sections(v, ws.gallery);
}

// The canvas name demo-wave is the key that ties this element to the paint callback and the
// repaint request set up in install; the three must stay the same.
void wave_document(View& v) {
  v.canvas("demo-wave", {}, "wave-canvas").attr("style", "flex:1 1 auto;width:100%;height:100%;min-height:120px");
}

void files_panel(View& v, Workspace& ws) {
  View::StringListOptions options;
  // The selection lives in the Workspace, not in the panel, so a rebuild of the list keeps it, and
  // its on_change handler set in the constructor sees the clicks.
  options.selection = &ws.file_selection;
  options.item_size = 24;
  v.virtual_list("files-list", ws.files, options).attr("style", "flex:1 1 auto;height:100%");
}

void outline_panel(View& v) {
  auto tree = v.tree("outline-tree");
  v.tree_row("Gallery", TreeRowOptions{0, false, "layers", true, true, false, {}}, "outline-gallery");
  char const* const sections[] = {"Form controls", "Values", "Colour", "Menus", "Tree and text", "Layout"};
  int i = 0;
  for (char const* title : sections)
    v.tree_row(title, TreeRowOptions{1, false, "file", false, false, false, {}}, "outline-" + std::to_string(i++));
  v.tree_row("Wave", TreeRowOptions{0, false, "image", false, false, false, {}}, "outline-wave");
}

void properties_panel(View& v, Workspace& ws) {
  auto form = v.container("plx-form", "props-form");
  form.ref().attr("style", "display:flex;flex-direction:column;gap:8px;padding:10px");
  v.input("Name", ws.name, "text", "prop-name").on_change([&ws](std::string_view value) {
    // The name is stored before the rebuild is requested, because the Inspector's text is made
    // from ws.name only when its panel is built again.
    ws.name = std::string(value);
    if (ws.request_rebuild) ws.request_rebuild();
  });
  // The wave follows the drag; the Inspector's text is rebuilt once the value is committed.
  v.slider("Amplitude", ws.amplitude, 0.0, 1.0, "prop-amplitude")
      .on_change([&ws](std::string_view value) {
        ws.amplitude = number(value);
        if (ws.repaint_wave) ws.repaint_wave();
      })
      .on_commit([&ws](std::string_view) {
        if (ws.request_rebuild) ws.request_rebuild();
      });
  v.slider("Frequency", ws.frequency, 1.0, 8.0, "prop-frequency")
      .on_change([&ws](std::string_view value) {
        ws.frequency = number(value);
        if (ws.repaint_wave) ws.repaint_wave();
      })
      .on_commit([&ws](std::string_view) {
        if (ws.request_rebuild) ws.request_rebuild();
      });
  v.checkbox("Filled", ws.filled, "prop-filled").on_change([&ws](std::string_view value) {
    // The value arrives as text, and anything other than "true" counts as off. Only the wave reads
    // this flag, so a repaint is enough and no rebuild is requested.
    ws.filled = value == "true";
    if (ws.repaint_wave) ws.repaint_wave();
  });
  v.dropdown("Blend", {"Normal", "Add", "Multiply"}, ws.blend, "prop-blend").on_change([&ws](std::string_view value) {
    ws.blend = std::string(value);
    // No rebuild is requested here because log does that itself.
    ws.log("blend " + ws.blend);
  });
}

void console_panel(View& v, Workspace& ws) {
  auto lines = v.container({}, "console-lines");
  lines.ref().attr("style", "font-family:'JetBrains Mono',monospace;padding:6px 10px;overflow:auto");
  // Keys follow a line's position, not its text. Once log starts dropping old lines, console-0
  // stays the first element but shows the next oldest line.
  for (std::size_t i = 0; i < ws.console.size(); ++i)
    v.element_ref("div", {}, "console-" + std::to_string(i)).text("> " + ws.console[i]);
}

void inspector_panel(View& v, Workspace& ws) {
  auto body = v.container({}, "inspect-body");
  body.ref().attr("style", "display:flex;flex-direction:column;gap:4px;padding:8px 10px");
  v.paragraph("Selected: " + ws.selected, {}, "inspect-selected");
  v.paragraph(ws.name + ": amplitude " + fixed(ws.amplitude, 2) + ", frequency " + fixed(ws.frequency, 1), {},
              "inspect-wave");
}

// ---- the page ----

void menus(View& v, Workspace& ws) {
  auto bar = v.menu_bar("ws-menubar");
  v.menu_brand("Quorvex", "pellax", "ws-brand");
  v.menu_button("File", [&ws](View& m) {
    m.menu_item("Reset Workspace", "refresh", {}, "ws-file-reset").on_click([&ws] { ws.reset_arrangement(); });
    m.menu_separator("ws-file-sep");
    m.menu_item("Quit", {}, "Ctrl+Q", "ws-file-quit").on_click([&ws] {
      if (ws.quit) ws.quit();
    });
  }, "ws-file");
  v.menu_button("View", [&ws](View& m) {
    // The label names the theme a click switches to, not the current one. The click only flips the
    // flag and asks for a rebuild; build then writes the selector that changes the page.
    m.menu_item(ws.gallery.light ? "Dark theme" : "Light theme", "sun", {}, "ws-view-theme").on_click([&ws] {
      ws.gallery.light = !ws.gallery.light;
      if (ws.request_rebuild) ws.request_rebuild();
    });
  }, "ws-view");
  v.menu_button("Help", [&ws](View& m) {
    m.menu_item("About", "info", {}, "ws-help-about").on_click([&ws] { ws.log("Quorvex docking workspace demo"); });
  }, "ws-help");
  v.menu_spacer("ws-menu-spacer");
  v.menu_meta(ws.selected, "ws-menu-meta");
}

// Every rebuild replays what the user did: the live layout when it holds every declared panel,
// else the recorded overrides, sizes and tabs over the declared seed.
void wire_dock_providers(View& v, Document& doc) {
  v.set_dock_layout_provider([&doc] { return doc.dock_layout(); });
  v.set_dock_placement_provider([&doc](std::string_view panel) { return doc.dock_override(panel); });
  v.set_dock_size_provider([&doc](std::string_view panel) {
    // A panel without a recorded size answers 0; a recorded one is cut to whole pixels.
    for (auto const& [id, px] : doc.dock_pane_sizes())
      if (id == panel) return int(px);
    return 0;
  });
  v.set_dock_active_tab_provider([&doc](std::string_view pane) { return doc.dock_active_tab(pane); });
}

// Empty providers leave the emission with nothing to replay, so the seed declared in build
// applies. build uses this when there is no document yet and for the one build after a reset.
void unwire_dock_providers(View& v) {
  v.set_dock_layout_provider({});
  v.set_dock_placement_provider({});
  v.set_dock_size_provider({});
  v.set_dock_active_tab_provider({});
}

void status(View& v, Workspace& ws) {
  auto bar = v.status_bar("ws-status");
  v.element_ref("span", "plx-statusbar__item", "ws-status-file").text(ws.selected);
  v.element_ref("span", "plx-statusbar__item", "ws-status-lines").text(std::to_string(ws.console.size()) +
                                                                       " console lines");
  v.element_ref("span", "plx-statusbar__item", "ws-status-theme").text(ws.gallery.light ? "Light theme" : "Dark theme");
}

}  // namespace

// The handlers set below capture this, so a Workspace must stay at the address where it was
// constructed; a copy or a moved object would carry handlers that point at the old one.
Workspace::Workspace() : files(project_files()) {
  // The menu and the colour picker the gallery shows open on its own page would cover the
  // workspace here; they open on a click instead.
  gallery.open_layers = false;
  selected = files[2];
  // Selected before on_change is assigned, so the initial choice, the same file as in selected,
  // does not add an "opened" line to the console.
  file_selection.apply(2, SelectMod::Replace);
  file_selection.on_change = [this] {
    // An emptied selection keeps the last opened file on show. The check below also skips an index
    // past the list and a file that is already open, so selecting it again logs nothing.
    if (file_selection.size() == 0) return;
    std::size_t const i = file_selection.indices().back();
    if (i >= files.size() || files[i] == selected) return;
    selected = files[i];
    log("opened " + selected);
  };
  // Forwards at call time instead of copying the function: request_rebuild is still empty here and
  // is filled in later by install.
  gallery.request_rebuild = [this] {
    if (request_rebuild) request_rebuild();
  };
  console.push_back("workspace started");
}

void Workspace::log(std::string line) {
  console.push_back(std::move(line));
  // Keeps the newest 8 lines: with 9 in the list, the range to erase is just the first one. The
  // size check matters, since end() - 8 would lie before the start of a shorter list.
  if (console.size() > 8) console.erase(console.begin(), console.end() - 8);
  if (request_rebuild) request_rebuild();
}

// Clears the document's record of the arrangement, then flags the next build to run without
// providers. The flag is set before log, because log requests the rebuild that has to see it.
void Workspace::reset_arrangement() {
  if (document) document->reset_dock_state();
  reset_pending = true;
  log("workspace reset");
}

void build(View& v, Workspace& ws) {
  if (ws.document && !ws.reset_pending)
    wire_dock_providers(v, *ws.document);
  else
    unwire_dock_providers(v);
  // The flag holds for one build only; the next one wires the providers again, so what the user
  // moves after a reset is kept.
  ws.reset_pending = false;
  // Set in both themes: a selector keeps its last value, so only writing the dark one (empty)
  // switches the page back from light.
  v.selector("dark", ws.gallery.light ? "lighter" : "");
  menus(v, ws);
  v.document_view("workspace", [&ws](View& w) {
    w.document([&ws](View& d) { gallery_document(d, ws); }, "Gallery", "layers");
    w.dockpanel("Wave", DockLocation::tab(), [](View& d) { wave_document(d); }, "image", "wave");
    // The handle is needed by the next declaration: Outline opens as a tab in the pane of Files,
    // so Files has to be declared first.
    DockHandle files = w.dockpanel("Files", DockLocation::docked(Dock::Left, 230),
                                   [&ws](View& p) { files_panel(p, ws); }, "folder", "files");
    w.dockpanel("Outline", DockLocation::tab().in(files), [](View& p) { outline_panel(p); }, "layers", "outline");
    w.dockpanel("Properties", DockLocation::docked(Dock::Right, 260), [&ws](View& p) { properties_panel(p, ws); },
                "sliders", "properties");
    w.dockpanel("Console", DockLocation::docked(Dock::Bottom, 140), [&ws](View& p) { console_panel(p, ws); },
                "terminal", "console");
    w.dockpanel("Inspector", DockLocation::floating(DockCorner::TopRight, {290, 60}, {260, 120}),
                [&ws](View& p) { inspector_panel(p, ws); }, "info", "inspector");
  });
  status(v, ws);
}

// Connects the workspace to the app in both directions. The callbacks hold references to both
// objects and ws.document points into the app, so both must stay alive and in place while the app
// runs.
void install(App& app, Workspace& ws) {
  ws.document = &app.document();
  ws.request_rebuild = [&app] { app.invalidate(); };
  ws.repaint_wave = [&app] { app.request_custom_repaint("demo-wave"); };
  ws.quit = [&app] { app.quit(0); };
  app.set_custom_paint("gallery-canvas", paint_meter);
  app.set_custom_paint("demo-wave", [&ws](Painter& painter, Rect const& r) { paint_wave(ws, painter, r); });
  app.set_view([&ws](View& view) { build(view, ws); });
}

void paint_meter(Painter& painter, Rect const& r) {
  Color const colours[] = {{61, 214, 138, 255}, {61, 214, 138, 255}, {255, 181, 71, 255}, {255, 95, 95, 255}};
  int const bars = 12, gap = 2;
  // The 11 gaps are taken off first, and the rest is shared by 12 bars: a width of 200 gives (200
  // - 22) / 12 = 14 pixels each, with the remainder left free at the right.
  int const w = std::max(1, (r.w - gap * (bars - 1)) / bars);
  for (int i = 0; i < bars; ++i) {
    // The heights are a fixed pattern of 3 to 12 twelfths of the rectangle: in a height of 120,
    // bar 0 is 30 high, bar 1 is 100 and bar 7 fills it. The colour index i * 4 / 12 moves on
    // every three bars, so six are green, three amber and three red.
    int const h = std::max(2, r.h * (3 + (i * 7) % 10) / 12);
    painter.fill_rect({r.x + i * (w + gap), r.y + r.h - h, w, h}, colours[std::min(3, i * 4 / bars)]);
  }
}

void paint_wave(Workspace const& ws, Painter& painter, Rect const& r) {
  if (r.w <= 0 || r.h <= 0) return;
  painter.fill_rect(r, {24, 26, 32, 255});
  Color const line{61, 139, 253, 255}, fill{61, 139, 253, 60};
  // One sample about every 4 pixels: a width of 400 gives 100 steps and 101 points. The minimum of
  // 2 keeps the divisions by steps valid on a very narrow canvas.
  int const mid = r.y + r.h / 2, steps = std::max(2, r.w / 4);
  double const pi = std::acos(-1.0);
  float last_x = 0, last_y = 0;
  for (int i = 0; i <= steps; ++i) {
    int const x = r.x + i * r.w / steps;
    // Screen y grows downwards, so the sine is subtracted to make positive values rise. The peak
    // is amplitude * 40% of the height: 0.5 in a height of 200 swings 40 pixels either side of the
    // middle. The frequency counts full waves across the width.
    int const y = mid - int(ws.amplitude * r.h * 0.4 * std::sin(ws.frequency * 2 * pi * i / steps));
    // The first point has no predecessor; without the check a line would run in from (0, 0).
    if (i > 0) painter.stroke_line(last_x, last_y, float(x), float(y), line, 2.0f);
    // The column spans from the curve to the middle line on whichever side the curve lies, so its
    // top is the smaller of the two y values and its height their distance.
    if (ws.filled) painter.fill_rect({x, std::min(y, mid), std::max(1, r.w / steps), std::abs(mid - y)}, fill);
    last_x = float(x);
    last_y = float(y);
  }
}

}  // namespace quorvex::demo
