// The facade for a host that owns its window, its event loop and its GPU context: one `Ui`
// drives one document and one renderer, the pipeline an `App` drives in its own window.
//
// Use. Construct, `init` with the host's GPU description, then give it content (`html`/`css`,
// `load` of a file, or `mount` of an immediate-mode builder). Each host frame: forward input
// events to `dispatch`, call `run_frame_callbacks` with the frame time, and `render` when
// `needs_update` says so; `take_dirty_rects`, `hovered_cursor`, `text_input_active` and
// `caret_rect` tell the host what changed, which cursor to show and where the input method goes.
// A host that wants developer-tools answers calls `tools_pump(ui.document())` once per frame; the
// facade opens no window, runs no loop and starts nothing.
//
// Handlers. Beside the document's own event handling the facade keeps capture handlers (run
// before the document; one returning true stops the event, though all of them still run),
// event handlers (run after it), frame callbacks and click bindings by selector list: a left
// release runs each binding whose list ("#id", ".class" or a tag name, comma separated; exact
// and case-sensitive, no combinators) names an element of the hover chain, once, in
// registration order. When none does, the chain's ids go to the mounted builder's click
// handlers, innermost first. Handlers cannot be removed one by one; `reset` removes them all.
// Each list is copied before it runs, so a handler may register more, call back into the `Ui`,
// or destroy it.
//
// Files. `load` reads an HTML file and serves the resources it names from that file's folder
// and from the asset folders `InitDesc` lists: relative paths only, none climbing out with ".."
// or through a symbolic link that leads out of those folders, no URLs with a scheme and no
// "data:" URLs. Absolute paths are served only when `InitDesc` opts in (allow_absolute_paths).
// Refusals are logged as warnings.
//
// Ownership. `Ui` is move-only; a moved-from `Ui` may be destroyed or assigned to, and any other
// use of it throws std::logic_error. Destruction removes the log sink `init` installed when it is
// still the process's current one.
//
// Errors. Exceptions of handlers, callbacks and the mounted builder reach the caller of
// `dispatch`, `run_frame_callbacks` and `render`; the facade stays consistent. Renderer failures
// are logged by the renderer, never thrown.
//
// Threads. Everything runs on the host's thread, the one with the GPU context current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/renderer.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

class Painter;

namespace detail {
struct UiImpl;
}

class Ui {
 public:
  using ResourceLoader = std::function<std::string(std::string_view)>;
  // True when it consumed the event. The chain lists the hovered element first, then its
  // ancestors.
  using EventHandler = std::function<bool(Event const&, std::vector<Document::HoverInfo> const&)>;
  using LogSink = void (*)(LogLevel level, char const* text, void* user);

  struct InitDesc {
    // The host's GPU; null leaves the renderer as it is.
    GpuContext const* gpu = nullptr;
    // Serves what the document names; empty leaves the document's loader as it is. `load`
    // installs a loader of its own in its place.
    ResourceLoader resource_loader;
    Allocator const* allocator = nullptr;  // handed to the renderer with `gpu`
    // Receives every log record of the process; null leaves the current sink in place.
    LogSink log_sink = nullptr;
    void* log_user = nullptr;
    // Folders whose files `load`'s loader also serves (after the loaded file's own folder). A
    // folder whose path holds a NUL byte is left out with a warning in the log.
    std::vector<std::string> asset_folders;
    // Lets `load`'s loader serve absolute paths as they are. Off: a page can name only files
    // inside its folder and the asset folders.
    bool allow_absolute_paths = false;
  };

  Ui();
  ~Ui();
  Ui(Ui&& other) noexcept;
  Ui& operator=(Ui&& other) noexcept;
  Ui(Ui const&) = delete;
  Ui& operator=(Ui const&) = delete;

  // Installs the log sink and the loader, sets the renderer up on the host's GPU and keeps the
  // asset settings for later loads. False when a GPU was given and the renderer could not be
  // set up on it (the renderer logged why); true otherwise.
  bool init(InitDesc const& desc);

  // ---- content ----
  void html(std::string_view html);
  // The user stylesheet (a document that holds HTML reloads so that it applies).
  void css(std::string_view css);
  // Mounts an immediate-mode builder; it runs at the next render and whenever it asks again.
  void mount(std::function<void()> builder);
  // Loads an HTML file (see Files above). False when the file cannot be read: nothing changes.
  bool load(std::string_view path);
  // An empty document without builder, user stylesheet, handlers or bindings. The renderer, the
  // clear colour, the loader, the log sink and both epochs stay.
  void reset();

  // ---- frames ----
  // Draws into the pass the host has open (its framebuffer and viewport), over what is there.
  void render(int width, int height, float dpr);
  // Draws through the renderer's own layer and composites onto the target.
  void render(FrameTarget const& target);
  // Whether a frame is due: something changed, the mounted builder asked to run, the last frame
  // was animating, or the caret blinked.
  bool needs_update() const;
  void mark_dirty();
  // The mounted builder runs again at the next render.
  void invalidate();
  std::vector<Rect> take_dirty_rects();
  uint64_t html_epoch() const;    // loads through html and load
  uint64_t render_epoch() const;  // render calls
  void set_clear_color(Color color);
  Color clear_color() const;

  // ---- elements by id (true when the document changed) ----
  bool set_attr(std::string_view id, std::string_view name, std::string_view value);
  bool remove_attr(std::string_view id, std::string_view name);
  bool set_text(std::string_view id, std::string_view text);

  // ---- input ----
  // True when the event was consumed (by a handler, the document, a binding or a builder click).
  bool dispatch(Event const& event);
  // The same, measuring text with `painter` should the document need a layout first.
  bool dispatch(Event const& event, Painter& painter);
  int32_t hovered_cursor() const;
  bool text_input_active() const;
  Rect caret_rect() const;
  std::vector<Document::HoverInfo> hovered_info_chain() const;
  // While captured, pointer moves the document does not consume reach the event handlers again.
  void capture_pointer();
  void release_pointer();
  bool pointer_captured() const;

  // ---- handlers ----
  void on_click(std::string_view selectors, std::function<void()> callback);
  void on_event_capture(EventHandler handler);
  void on_event(EventHandler handler);
  void on_frame(std::function<void(double)> callback);
  // Calls every frame callback with the frame time; ones registered meanwhile run next time.
  void run_frame_callbacks(double dt);

  Document& document();
  Document const& document() const;
  Renderer& renderer();
  Renderer const& renderer() const;
  Size content_size() const;

 private:
  bool dispatch_impl(Event const& event, Painter* painter);
  detail::UiImpl& impl() const;

  std::shared_ptr<detail::UiImpl> impl_;
};

}  // namespace quorvex
