// The application: one window, one document, one renderer and the loop that drives them.
//
// Use. Build an `App` (optionally from an `App::Config`), give it content (`load_html`), then
// `run()` it: the call opens the window, renders the document whenever something changed,
// translates the window's input into `Event`s for the document and returns the exit code when
// the window closes. `quorvex::run` does all three in one call.
//
// Ownership. `App` is a movable handle over one implementation record (detail::AppImpl, see
// src/framework/app/shell/app_impl.hpp), which owns the document, the renderer and the
// registered callbacks. A moved-from `App` may only be destroyed or assigned to.
//
// Views. Instead of a page, an App can show a `View`: a finished one (`load_view`), or a builder
// it runs into its own persistent View (`set_view`) and runs again when asked (`invalidate`,
// `rebuild_view`, a scrolled virtual list); later runs patch only what changed. Widget clicks,
// value changes and commits reach the View's callbacks; one that throws is printed as
// "Quorvex click callback failed: <what>" (or "change callback") and the others still run.
// Callbacks that may outlive the App keep an `AppHandle` (app_handle.hpp), not an `App&`.
//
// Re-entry. Asked for while the document is at work (a frame's paint, a dispatch into the
// document, a load, a view build: from a custom paint, a clipboard hook, the log handler, a
// builder or a list provider), `load_html`, `load_view`, `set_view`, `rebuild_view` and
// `set_stylesheet` wait for that work to end and then run in the order asked; rebuild requests
// merge into one. What a change that waited asks for in turn waits for the next work (the next
// frame). A change that waited and then throws (or, for the document's own changes, answers
// false) is reported as "Quorvex deferred change failed: <what>" (document.hpp). Handlers of
// clicks, changes, commits, frames and events run outside that work.
//
// Errors. Nothing is thrown across this interface by the library itself. An exception that
// escapes a window callback (an application handler called from a frame or an event, the
// document, the renderer) is printed as "Quorvex <callback> failed: <what>", ends the loop and
// makes `run` return 1. Resources the document names are read only from the asset folders (no
// absolute paths, nothing outside them) unless the application supplies its own loader.
//
// Threads. Everything belongs to the thread that calls `run` (one loop per process).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/app_handle.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/renderer.hpp"
#include "quorvex/telemetry.hpp"
#include "quorvex/types.hpp"
#include "quorvex/view.hpp"

namespace quorvex {

namespace detail {
struct AppImpl;
}

// "0.4.2".
char const* version_string();

class App {
 public:
  struct Config {
    std::string title = "Quorvex";
    int32_t width = 1024;  // window units
    int32_t height = 768;
    Color clear_color{30, 30, 46, 255};
    bool high_dpi = true;  // a full-resolution framebuffer on high-DPI screens
    bool vsync = true;
    std::string default_font_family = "sans-serif";  // kept with the settings; read by nothing yet
    int32_t default_font_size = 16;                  // likewise
    // Folders the default resource loader serves files from, first match wins. A folder whose
    // path holds a NUL byte is left out with a warning in the log.
    std::vector<std::string> asset_folders{"."};
    // Replaces the folder loader when set (it is not confined to any folder).
    std::function<std::string(std::string_view)> resource_loader;
    // What the files of one load (a page with its stylesheets, or one frame's fonts and images)
    // may total, repeats included; each is read once per load. 0: no limit.
    uint64_t asset_budget_bytes = uint64_t(256) << 20;
    bool perf_overlay = false;  // QUORVEX_PERF_OVERLAY=1 also turns it on
    DebugOverlayCorner perf_overlay_corner = DebugOverlayCorner::TopRight;
    bool devtools_hotkeys = true;  // F12 and Ctrl+Shift+I open the developer-tools viewer
    std::function<void()> on_layout_changed;
    bool no_bundle_pellax = false;  // leaves the compiled-in framework files out
  };

  App();
  explicit App(Config config);
  App(App&& other) noexcept;
  App& operator=(App&& other) noexcept;
  App(App const&) = delete;
  App& operator=(App const&) = delete;
  ~App();

  // ---- content ----
  // Replaces the document's page; the next frame renders it. The view's callbacks are dropped;
  // menus and popovers open before are opened again where the new page has them. What the user
  // types, picks or clicks in the page's controls reaches only a View's handlers, so here it is
  // taken and dropped: build a form whose values the application reads with a View (on_change,
  // on_commit, on_click); capture handlers see the raw key and text events first.
  void load_html(std::string_view html);
  // Not supported: loads nothing and returns false.
  bool load_html_file(std::string_view path);
  // Loads a finished view once: its page (the page shell with a copy of its widget tree built
  // into it, as set_view's first build does), its background as the clear colour, the built-in
  // control behaviour and its click, change and commit callbacks. The View is not kept.
  void load_view(View const& view);
  // Installs a view builder and runs it at once into the App's persistent View (a full build:
  // the page shell is loaded and the widget tree replayed into it). Later rebuilds (invalidate,
  // scrolled virtual lists, rebuild_view) patch the live document with what changed. Exceptions
  // of the builder reach the caller.
  // A rebuild compares with the View's record, which follows what the user types into text
  // inputs and textareas whose edits reach a handler: a build writes a value whenever it differs
  // from what such a control shows, so a reset reaches the control and typed text stays only
  // while the builder gives it back. Keep the state in step: each change handler stores the new
  // value and calls invalidate(). A control no handler hears keeps the typed text until a build
  // gives it a value that differs from the previous build's.
  // A clicked dock tab's content is built by the next rebuild only when the builder wires
  // View::set_dock_active_tab_provider (or set_dock_layout_provider) to this App's document.
  void set_view(std::function<void(View&)> builder);
  // Runs the installed builder now; nothing without one. A builder that throws during a
  // patching rebuild is reported, leaves the previous callbacks and a consistent document, and
  // its exception reaches the caller. Compares with the View's record (see set_view).
  void rebuild_view();
  // Replaces the user stylesheet (reloading the page; relative references resolve against
  // `base_url`); a mounted view is built again in full.
  void set_stylesheet(std::string_view css, std::string_view base_url);
  void set_stylesheet(std::string_view css);
  // Stores a function run(builder) was given.
  void mount(std::function<void()> builder);
  // Custom paint functions for elements whose "data-qvx-paint" is `name`; asks for no frame.
  void set_custom_paint(std::string_view name, std::function<void(Painter&, Rect const&)> paint);
  // Queues a repaint of those elements; false when no element uses the name.
  bool request_custom_repaint(std::string_view name);
  ImageHandle create_image_rgba(int width, int height, std::span<uint8_t const> rgba);
  // Sets the value of the named widget; false when nothing applied.
  bool set_widget_value(std::string_view name, std::string_view value);
  // A weak handle for callbacks that may outlive this App.
  AppHandle handle() const;

  // ---- the loop ----
  // Opens the window and runs until it closes; returns the exit code (0, the code given to
  // quit, or 1 after a failure). When no window can be opened (no display, no OpenGL 3.3 core
  // context) it prints "Quorvex: cannot open a window: <reason>" on standard error, runs nothing
  // and returns 1 at once; a later run tries again.
  int run();
  int run(std::function<void()> builder);
  // Ends the run after the current frame with this exit code.
  void quit(int code = 0);
  // Called at the start of every frame with the seconds since the previous frame (rendered or
  // not): 1/60 for the first, at most 0.1, so that a pause or a stall does not make what it
  // drives jump. While any is registered, an idle window still runs frames at the display rate.
  void on_frame(std::function<void(double)> handler);
  // Renders the next frame even if nothing changed; with a view builder, rebuilds the view first
  // (one rebuild a frame, compared with the View's record: see set_view). Asked for by a handler
  // of a dispatch other than the edited control's own change handlers or a pointer move's (a
  // click, a commit, a capture or event handler, another control's change), the rebuild runs
  // before the next event is dispatched, so that event meets the page the handler asked for.
  void invalidate();
  // The least time between rendered frames, in milliseconds (0: no limit; negative values
  // store 0). Frame handlers still run every frame.
  void set_min_frame_time(double ms);
  double min_frame_time() const;
  void set_perf_overlay_enabled(bool enabled);
  bool perf_overlay_enabled() const;
  void set_perf_overlay_corner(DebugOverlayCorner corner);
  // Whether the next frame would render; also advances the caret blink.
  bool should_render();
  // Does nothing: frames render inside run().
  void render();
  // Renders the next frame and hands its pixels to `done` on the loop thread: RGBA8, rows top
  // first, `size` being the framebuffer size (empty when they could not be read). A later call
  // replaces an earlier one that has not run yet; an empty function cancels it.
  using FrameCapture = std::function<void(Size size, std::vector<uint8_t> const& rgba)>;
  void capture_next_frame(FrameCapture done);

  // ---- input ----
  using EventHandler = std::function<bool(Event const&, std::vector<Document::HoverInfo> const&)>;
  // Handlers see every event with the hover chain (the hovered element first, then its
  // ancestors). Capture handlers run before the document; one that returns true keeps the
  // event from the document and from the event handlers. Event handlers run after the document
  // unless it consumed the event; true marks the event handled. Handlers are never removed.
  void on_event_capture(EventHandler handler);
  void on_event(EventHandler handler);
  // While the pointer is captured, the event handlers also see every pointer move before the
  // document does.
  void capture_pointer();
  void release_pointer();
  bool pointer_captured() const;
  // Passes an event along the same path as the window's input (without the window's own
  // overlay, hotkey, cursor and input-method work); true when it was handled. Exceptions of
  // handlers reach the caller. A Resize event resizes nothing: it reaches the handlers and asks
  // for a frame. The window opens at Config::width x height and changes size when the user (or
  // the window manager) resizes it; each rendered frame lays the page out at the window's size.
  bool dispatch(Event const& event);

  // ---- state ----
  Document& document();
  Document const& document() const;
  Size framebuffer_size() const;  // pixels, at least 1 x 1 (also before a window exists)
  float dpi_scale() const;        // 0 without a window
  Size window_size() const;       // framebuffer size / DPI scale (1 when not above 0), rounded
  // The last rendered frame's record (all zero before the first); telemetry.hpp says what its
  // fields measure.
  FrameTelemetry const& frame_telemetry() const;

  detail::AppImpl& impl() { return *impl_; }

 private:
  std::shared_ptr<detail::AppImpl> impl_;
};

// Shows `html` in a default App until the window closes; returns the exit code.
int run(std::string_view html);
int run(std::function<void()> builder);
int run(App::Config config);
int run(App::Config config, std::function<void()> builder);

}  // namespace quorvex
