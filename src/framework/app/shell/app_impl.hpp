// The application shell's state record and the steps that work on it.
//
// Rules of the shell:
// - Ownership: `App` holds the record through a shared pointer; `owner` points back at the
//   `App` that holds it and is cleared when that `App` dies, so calls that took a strong
//   reference for their duration can tell that the application is gone.
// - Threads: the record belongs to the thread inside `App::run`. The developer-tools listener
//   only wakes the loop (window::request_frame); it never touches the record.
// - Errors: an exception that leaves a window callback is caught at the callback's edge,
//   printed as "Quorvex <callback> failed: <what>", sets exit code 1 and ends the loop.
//   Nothing else ends the process, except the QUORVEX_ABORT_ON_FRAME_REENTRY switch, which is
//   asked for.
// - Frames: the flags that request work (`paint_requested`, `resize_pending`,
//   `settle_frames`, ...) are set by events, loads and setters and consumed by the frame loop.
//   A frame that has nothing to do is skipped: no layout, no recording, no GPU work, and the
//   window layer then sleeps until input, a request or a deadline.
//
// - Callbacks: application callbacks (layout changed, widget clicks, changes and commits, a
//   rebuild started by the frame loop) that throw are reported as "Quorvex <what> failed[:
//   <what()>]" and the loop goes on (call_reported); handler and builder exceptions reach the
//   caller of App::dispatch, set_view and rebuild_view.
// - Re-entry: while the document is at work (a frame's paint, a dispatch into the document, a
//   load, a rebuild), the application's requests for a page, a view, a rebuild or a stylesheet
//   wait for that work to end (content.cpp, deferred_changes.hpp).
// - Weak access: AppHandle and the View's hooks hold the record weakly; they act while it lives
//   (handles only while `owner` is set as well).
//
// Sections of the shell: app.cpp (construction, accessors, run entry points), frame_loop.cpp
// (the window callbacks and the frame), window_events.cpp (event translation around dispatch),
// dispatch.cpp (the event path into the document and the application callbacks), content.cpp
// (pages, views, rebuilds, the View's hooks), app_handle.cpp, assets.cpp, overlay.cpp,
// traces.cpp, translate.cpp, format.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/app/shell/document_frames.hpp"
#include "framework/app/shell/overlay.hpp"
#include "framework/app/view/flat_id_map.hpp"
#include "framework/document/model/deferred_changes.hpp"
#include "quorvex/app.hpp"
#include "quorvex/memory.hpp"
#include "quorvex/renderer.hpp"
#include "quorvex/telemetry.hpp"
#include "quorvex/view.hpp"
#include "window/window.hpp"

namespace quorvex::detail {

class AssetLoads;

using SteadyClock = std::chrono::steady_clock;
using EventHandler = std::function<bool(Event const&, std::vector<Document::HoverInfo> const&)>;

// Where the change or commit bindings with a handler stand, by node and by widget name, so that
// a change finds its handlers in time that does not grow with the number of bindings. Each key
// has a chain of positions in binding order. Made again when the list it was made for changes
// (dispatch.cpp).
struct BindingIndex {
  struct Chain {
    uint32_t first = 0, last = 0;
  };
  FlatIdMap node_chain;  // node -> its chain
  // Views of the bindings' names -> their chains, made at the first change that needs them (one
  // without a node, or any when a binding has no node): a View's bindings all have nodes.
  std::unordered_map<std::string_view, uint32_t> name_chain;
  bool names_indexed = false;
  bool nodeless = false;  // a binding with a handler has no node
  std::vector<Chain> chains;
  std::vector<uint32_t> next;  // per binding: the next one of its node's chain, or UINT32_MAX
  std::vector<uint32_t> next_named;  // the same along its name's chain
  // The list indexed: its generation (AppImpl::bindings_generation), address and length.
  uint64_t generation = 0;
  void const* data = nullptr;
  size_t size = SIZE_MAX;
};

struct AppImpl {
  App* owner = nullptr;
  App::Config config;
  Document document;
  DocumentFrames frames{document};  // the record never moves: it lives behind a shared pointer
  Renderer renderer;
  // Images a scripting host created for the application, by painter image id: they live as
  // long as the App unless the host releases them, and go before the renderer does.
  std::map<uint32_t, ImageHandle> script_images;
  std::shared_ptr<AssetLoads> asset_loads;  // the budget of each load, shared with the loader
  std::function<void()> mounted_fn;
  App::FrameCapture frame_capture;  // waits for the next rendered frame
  bool hidden_window = false;       // never map the window (tests, offscreen screenshots)
  // Seconds an idle window sleeps before it looks again by itself (the window layer's idle wait).
  double idle_wait_seconds = 0.5;
  // The frame loop's clock; empty: the steady clock. Tests put their own here so that frame
  // timing does not depend on how busy the machine is.
  std::function<SteadyClock::time_point()> clock;
  // Around each sleep of the window loop (window::Desc): a scripting host releases its
  // interpreter lock while the loop waits.
  std::function<void()> sleep_begin, sleep_end;
  std::vector<EventHandler> capture_handlers;
  std::vector<EventHandler> event_handlers;
  std::vector<std::function<void(double)>> frame_handlers;
  std::vector<Document::HoverInfo> hover_chain;  // as last handed to handlers
  bool pointer_captured = false;

  // Application callbacks of the loaded view, replaced wholesale by every load and rebuild.
  std::vector<WidgetClickBinding> click_bindings;
  std::vector<WidgetChangeBinding> change_bindings;
  std::vector<WidgetChangeBinding> commit_bindings;
  // Counts the replacements of the binding lists; the indexes of the change and commit bindings
  // follow it.
  uint64_t bindings_generation = 0;
  // The lists are those the App's View gives now (taken since its last pass ended), so a change
  // finds its handlers in the View's own tables by node; false after a load, and from the start
  // of a rebuild until its bindings are taken (a builder that throws leaves the old lists).
  bool bindings_of_view = false;
  size_t view_change_count = 0, view_commit_count = 0;  // the lists' lengths when taken
  // The View's lists are still to be taken: a rebuild only notes them, and the first reader of
  // the lists takes them (take_pending_bindings), so a rebuild does not copy every binding. Until
  // then the lists hold only what was added to them in place.
  bool bindings_pending = false;
  BindingIndex change_index, commit_index;
  // Live changes held back while a colour-field drag runs.
  std::vector<Document::WidgetChange> held_changes;
  // The named nodes of the tree a View loaded with load_view built into the document (a change
  // is not routed past one); null when the App's own View, or no View, made the page.
  std::shared_ptr<std::unordered_set<StableId> const> loaded_named;
  // The view builder and the persistent View it builds into (created by the first rebuild).
  std::function<void(View&)> view_builder;
  std::unique_ptr<View> view;
  bool view_mounted = false;  // the document holds the view's tree, so a rebuild can patch it
  uint64_t mounted_dock_generation = 0;  // the document's dock restructurings when the view was built
  bool rebuild_requested = false;
  bool rebuild_waiting = false;  // a rebuild asked for while the document was at work waits
  // A handler of a dispatch asked for the rebuild, other than the change handlers of the edit
  // the event made (a click, a commit, a capture or event handler, another control's change):
  // it runs before the next event, which must meet the page that handler asked for. The edit's
  // own handlers (a text control's typing, a drag's live values) and the handlers of a pointer
  // move (which follow the pointer) wait for the frame, so typing or dragging costs one rebuild
  // a frame.
  bool rebuild_before_event = false;
  int32_t dispatch_depth = 0;  // dispatches of events running
  bool dispatching_move = false;  // the innermost of them is a pointer move's
  int32_t own_edit_calls = 0;  // change handlers of the event's own edit running
  bool rehover_pending = false;                // hit-test the resting pointer again: the page under it changed
  std::set<std::string> reported_diagnostics;  // view diagnostics already printed

  // Pointer and cursor: where the last pointer event of the window or of App::dispatch was
  // (unknown once the pointer left the window).
  Point last_pointer;
  bool pointer_known = false;
  uint8_t held_buttons = 0;  // bit per MouseButton pressed into the document and not released
  int32_t last_cursor = -1;
  bool ime_enabled = false;
  Rect last_ime_rect;

  // Frame requests and loop state.
  bool in_frame = false;
  bool reentry_reported = false;
  bool quit_requested = false;
  int32_t exit_code = 0;
  bool paint_requested = true;
  bool animating = false;
  int32_t last_fb_width = -1, last_fb_height = -1;
  float last_dpi = 1.0f;
  int32_t settle_frames = 0;
  double min_frame_time_ms = 0;
  SteadyClock::time_point last_render_time{};
  bool rendered_once = false;
  bool resize_pending = false;

  // Input trace figures, cleared by each frame.
  uint32_t pointer_moves = 0, pointer_moves_dispatched = 0;
  uint64_t input_time_us = 0;
  SteadyClock::time_point last_move_time{};
  bool has_move_time = false;

  PerfOverlay overlay;
  float max_gap_ms = 0;  // largest frame gap since the overlay's last refresh

  // Telemetry and timing.
  FrameTelemetry telemetry{.v = 0, .dpi = 0};  // all zero until the first rendered frame
  SteadyClock::time_point loop_start{}, prev_frame_time{};
  bool timing_started = false;
  uint64_t frame_count = 0;
  uint64_t skipped_since_render = 0;
  uint64_t skipped_total = 0;
  double last_idle_ms = -1e12;
  mem::Stats prev_mem;
};

// ---- app.cpp ----
// The scope of one load of assets (a page load, or one rendered frame): each asset is read once
// in it, within the configured budget (assets.hpp).
class AppAssetLoad {
 public:
  explicit AppAssetLoad(AppImpl& app);
  ~AppAssetLoad();
  AppAssetLoad(AppAssetLoad const&) = delete;
  AppAssetLoad& operator=(AppAssetLoad const&) = delete;

 private:
  std::shared_ptr<AssetLoads> loads_;
};

// ---- frame_loop.cpp ----
// Largest text the App's window puts on the clipboard (window::Desc::clipboard_limit).
inline constexpr size_t kClipboardLimit = size_t(1) << 20;
// The frame loop's time now (AppImpl::clock).
inline SteadyClock::time_point app_now(AppImpl const& app) { return app.clock ? app.clock() : SteadyClock::now(); }
// The window description App::run hands to the window layer.
window::Desc window_desc(AppImpl& app);
void app_init(AppImpl& app);
window::FrameOutcome app_frame(AppImpl& app);
void app_cleanup(AppImpl& app);
// The window layer's report of an exception that escaped one of the callbacks.
void app_failure(AppImpl& app, window::Failure const& failure);
// What an exception caught at a callback's edge does: one message, exit code 1, the loop ends
// after the current frame. `e` is null for an exception of another type.
void end_run_after_failure(AppImpl& app, char const* what, std::exception const* e);
// "Quorvex %s failed: %s\n" and "Quorvex %s failed\n" on standard error.
void log_event_loop_exception(char const* what, std::exception const& e);
void log_event_loop_exception(char const* what);

// ---- window_events.cpp ----
void app_event(AppImpl& app, window::Event const& ev);
// Brings the input method's enable state and candidate window in line with the document.
void sync_input_method(AppImpl& app);

// ---- dispatch.cpp ----
// The one path of every event into the document; true when it was handled.
bool dispatch_loaded_view_event(AppImpl& app, Event const& event);
// A pointer event's position (`last_pointer`, `pointer_known`) and the buttons it presses or
// releases (`held_buttons`); other events change nothing.
void record_pointer(AppImpl& app, Event const& event);
// When `rehover_pending` and no button is held: the resting pointer goes to the document as a
// move, so that the element under it is hovered in the changed page. True when that asked for a
// repaint.
bool rehover_resting_pointer(AppImpl& app);
// What the document queued during an event it answered with `result`, turned into the
// application's callbacks (clicks, value changes, list scrolls); true when any ran or a rebuild
// was asked for.
bool deliver_document_queues(AppImpl& app, Event const& event, DispatchResult const& result);
// Runs the rebuild a handler of an earlier dispatch asked for (`rebuild_before_event`), before
// the next event is dispatched.
void rebuild_before_event(AppImpl& app);

// Calls `fn`; an exception it throws is reported as "Quorvex <what> failed[: <what()>]" and
// swallowed. True when `fn` returned.
template <class Fn>
bool call_reported(char const* what, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (std::exception const& e) {
    log_event_loop_exception(what, e);
  } catch (...) {
    log_event_loop_exception(what);
  }
  return false;
}

// ---- content.cpp ----
// Runs the view builder of the record (App::rebuild_view); the reference keeps it alive.
void rebuild_view(std::shared_ptr<AppImpl> const& record);
// Loads a page into the App's document now (App::load_html); with a View's tree, the page shell
// `html` with the control behaviour and the tree built into it. Open menus and popovers stay open.
void load_page(AppImpl& app, std::string_view html, WidgetNode const* tree = nullptr);
// Takes the App's View's binding lists when a rebuild left them to be taken; what was added to
// the lists in place since then stays after the View's.
void take_pending_bindings(AppImpl& app);
using AppChange = std::function<void(std::shared_ptr<AppImpl> const&)>;
// Queues an application request for the end of the document's work. It runs only while the
// record lives; an exception it throws is reported as "Quorvex deferred change failed[: <what>]".
void defer_app_change(std::shared_ptr<AppImpl> const& record, AppChange change);
// Emits a widget node and its subtree into a sink as creations; `parent` is null for a child
// of the View's root.
void replay_view_node(ViewSink& sink, WidgetNode const& node, WidgetNode const* parent, uint64_t index);

// ---- app.cpp ----
// Work on the App's document that holds it (a frame's paint, a dispatch), for its scope: the
// changes asked for meanwhile apply when it ends, and a frame is asked for to show them.
class AppDocumentWork {
 public:
  explicit AppDocumentWork(AppImpl& app);
  ~AppDocumentWork();
  AppDocumentWork(AppDocumentWork const&) = delete;
  AppDocumentWork& operator=(AppDocumentWork const&) = delete;

 private:
  AppImpl& app_;
  std::optional<DocumentWork> work_;
};
// What is shown changed: the next frame renders, and animations run again only if that frame
// finds them still running.
void request_repaint(AppImpl& app);
// The same, and the settling frames start again: content was replaced or patched between frames.
void request_settled_repaint(AppImpl& app);
// The document as the renderer sees it.
RenderDocument& render_source(AppImpl& app);
// The frame number and time of the frame in progress, for log records.
std::pair<uint64_t, double> app_log_frame_source();
void publish_log_frame(uint64_t frame, double t_ms);

}  // namespace quorvex::detail
