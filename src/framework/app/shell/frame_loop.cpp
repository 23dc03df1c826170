// The window callbacks of App::run and the frame: timing, frame handlers, the skip decision,
// the minimum frame time, rendering, settling, telemetry, the overlay and the traces.
//
// Sections: window description / init and cleanup / failures / frame steps / skip path /
// render path / the frame callback / App members.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "framework/app/shell/app_impl.hpp"
#include "framework/app/shell/format.hpp"
#include "framework/app/shell/frame_rules.hpp"
#include "framework/app/shell/traces.hpp"
#include "framework/app/shell/translate.hpp"
#include "framework/core/trace.hpp"
#include "framework/render/renderer_impl.hpp"
#include "quorvex/log.hpp"
#include "quorvex/tools.hpp"

namespace quorvex {

namespace detail {

namespace {

using window::FrameOutcome;

// Frames run at about the display rate while frame handlers wait for them.
constexpr double kHandlerFramePeriod = 1.0 / 60.0;

double ms_between(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// ---- window description ------------------------------------------------------------------------

window::Desc window_desc(AppImpl& app) {
  window::Desc desc;
  desc.title = app.config.title;
  desc.width = app.config.width;
  desc.height = app.config.height;
  desc.high_dpi = app.config.high_dpi;
  desc.vsync = app.config.vsync;
  desc.sample_count = 1;
  desc.hidden = app.hidden_window;
  desc.clipboard_limit = kClipboardLimit;
  desc.idle_wait = app.idle_wait_seconds;
  desc.sleep_begin = app.sleep_begin;
  desc.sleep_end = app.sleep_end;
  desc.init = [&app] { app_init(app); };
  desc.frame = [&app] { return app_frame(app); };
  desc.event = [&app](window::Event const& ev) { app_event(app, ev); };
  desc.cleanup = [&app] { app_cleanup(app); };
  desc.on_failure = [&app](window::Failure const& failure) { app_failure(app, failure); };
  return desc;
}

// ---- init and cleanup --------------------------------------------------------------------------

void app_init(AppImpl& app) {
  app.renderer.init_gl();
  if (!app.renderer.ready()) {
    app.exit_code = 1;
    window::request_quit();
    return;
  }
  // A new window starts with text input off, whatever an earlier run left on: a control still
  // focused from that run takes typing at once.
  app.ime_enabled = false;
  app.last_ime_rect = {};
  sync_input_method(app);
}

void app_cleanup(AppImpl& app) { app.renderer.shutdown(); }

// ---- failures ----------------------------------------------------------------------------------

void log_event_loop_exception(char const* what, std::exception const& e) {
  write_trace_line(format_text("Quorvex %s failed: %s\n", what, e.what()));
}

void log_event_loop_exception(char const* what) { write_trace_line(format_text("Quorvex %s failed\n", what)); }

// Exceptions the callbacks do not catch themselves (init and cleanup) arrive here.
void app_failure(AppImpl& app, window::Failure const& failure) {
  char const* what = window::callback_name(failure.callback);
  if (failure.standard)
    write_trace_line(format_text("Quorvex %s failed: %s\n", what, failure.message));
  else
    log_event_loop_exception(what);
  app.exit_code = 1;
}

void end_run_after_failure(AppImpl& app, char const* what, std::exception const* e) {
  if (e)
    log_event_loop_exception(what, *e);
  else
    log_event_loop_exception(what);
  app.exit_code = 1;
  window::request_quit();
}

namespace {

// ---- frame steps -------------------------------------------------------------------------------

struct FrameClock {
  SteadyClock::time_point now;
  double gap_ms = 0;
  double t_ms = 0;
};

// The frame's timing: the gap since the last frame and the loop time,
// published for log records.
FrameClock start_frame_clock(AppImpl& app) {
  FrameClock clock;
  clock.now = app_now(app);
  if (!app.timing_started) {
    app.timing_started = true;
    app.loop_start = app.prev_frame_time = clock.now;
  }
  clock.gap_ms = ms_between(app.prev_frame_time, clock.now);
  app.prev_frame_time = clock.now;
  clock.t_ms = ms_between(app.loop_start, clock.now);
  app.max_gap_ms = std::max(app.max_gap_ms, float(clock.gap_ms));
  publish_log_frame(app.frame_count + 1, clock.t_ms);
  return clock;
}

// A resize reported by the window becomes a Resize event at the start of the next frame.
void dispatch_pending_resize(AppImpl& app) {
  if (!app.resize_pending) return;
  app.resize_pending = false;
  Event resize;
  resize.type = EventType::Resize;
  dispatch_loaded_view_event(app, resize);
}

// The input trace's figures gathered since the last frame; the counters start again.
InputTraceFigures take_input_figures(AppImpl& app, FrameClock const& clock) {
  InputTraceFigures f;
  f.gap_ms = clock.gap_ms;
  f.input_age_ms = app.has_move_time ? ms_between(app.last_move_time, app_now(app)) : -1;
  f.moves = std::exchange(app.pointer_moves, 0);
  f.moves_dispatched = std::exchange(app.pointer_moves_dispatched, 0);
  f.input_time_us = std::exchange(app.input_time_us, 0);
  return f;
}

// Handlers added or removed by a handler take effect next frame.
void run_frame_handlers(AppImpl& app) {
  if (app.frame_handlers.empty()) return;
  double const dt = window::frame_duration();
  std::vector<std::function<void(double)>> const handlers = app.frame_handlers;
  for (auto const& handler : handlers) handler(dt);
}

Size framebuffer_now() { return {window::framebuffer_width(), window::framebuffer_height()}; }

void trace_sizes(InputTraceFigures& f, Size fb) {
  f.framebuffer_width = f.window_width = fb.w;
  f.framebuffer_height = f.window_height = fb.h;
}

// Idle frames are woken for what still needs frames: handlers at the display rate, the caret
// blink while text can be typed.
void schedule_idle_wake(AppImpl& app) {
  if (!app.frame_handlers.empty()) window::request_frame_in(kHandlerFramePeriod);
  if (app.document.text_input_active()) window::request_frame_in(kCaretWakeSeconds);
}

// ---- skip path ---------------------------------------------------------------------------------

void send_idle_sample(AppImpl& app, double t_ms) {
  bool const sink = telemetry::sink_active();
  bool const viewer = tools::wants_telemetry();
  if (!idle_sample_due(sink || viewer, t_ms, app.last_idle_ms)) return;
  app.last_idle_ms = t_ms;
  if (sink) telemetry::sink_write_idle(t_ms, app.skipped_since_render);
  if (viewer) tools::push_idle(t_ms, app.skipped_since_render);
}

void skip_frame(AppImpl& app, FrameClock const& clock, InputTraceFigures& trace) {
  app.skipped_since_render += 1;
  app.skipped_total += 1;
  send_idle_sample(app, clock.t_ms);
  if (input_trace_on()) {
    trace.settle_frames = app.settle_frames;
    write_trace_line(skip_trace_line(trace, app.resize_pending));
  }
  if (tools_has_pending()) tools_pump(app.document);
  schedule_idle_wake(app);
}

// ---- render path -------------------------------------------------------------------------------

// The overlay's ring and, at most twice a second, its text.
std::span<float const> update_overlay(AppImpl& app, FrameClock const& clock, float (&samples)[kOverlayRingSize]) {
  if (!app.overlay.enabled) return {};
  overlay_add_gap(app.overlay, clock.gap_ms);
  if (overlay_refresh_due(app.overlay)) {
    Size const fb = framebuffer_now();
    OverlayFigures figures{app.max_gap_ms, app.skipped_total, fb.w, fb.h, app.last_dpi, &app.renderer.stats()};
    overlay_refresh(app.overlay, figures);
    app.max_gap_ms = 0;
  }
  return overlay_samples(app.overlay, samples);
}

FrameTarget frame_target(AppImpl& app, Size fb, std::span<float const> overlay_values) {
  FrameTarget target;
  target.width = fb.w;
  target.height = fb.h;
  target.dpr = app.last_dpi;
  target.sample_count = std::max(window::sample_count(), 1);
  target.clear = 1;
  target.commit = 1;
  target.gl_framebuffer = 0;
  target.overlay_corner = DebugOverlayCorner::TopRight;
  if (app.overlay.enabled) {
    target.overlay_text = app.overlay.text_view();
    target.overlay_values = overlay_values;
    target.overlay_corner = DebugOverlayCorner(app.overlay.corner);
  }
  return target;
}

// The frame's telemetry record, to the file and the viewer when they want it.
void record_telemetry(AppImpl& app, FrameClock const& clock, Size fb) {
  FrameTelemetry& t = app.telemetry;
  t.v = 1;
  app.frame_count += 1;
  t.frame = app.frame_count;
  t.t_ms = clock.t_ms;
  t.gap_ms = clock.gap_ms;
  t.fb_w = fb.w;
  t.fb_h = fb.h;
  t.skipped = std::exchange(app.skipped_since_render, 0);
  t.cb_ms = ms_between(clock.now, app_now(app));
  t.dpi = app.last_dpi;
  fill_from_render_stats(t, app.renderer.stats());
  mem::Stats const now = mem::stats();
  fill_mem_delta(t, app.prev_mem, now);
  app.prev_mem = now;
  if (telemetry::sink_active()) telemetry::sink_write_frame(t);
  if (tools::wants_telemetry()) tools::push_frame(t);
}

// The frame just rendered is still in the window's back buffer until the window shows it.
void deliver_frame_capture(AppImpl& app, Size fb) {
  if (!app.frame_capture) return;
  App::FrameCapture const done = std::exchange(app.frame_capture, {});
  std::vector<uint8_t> rgba(size_t(std::max(fb.w, 0)) * size_t(std::max(fb.h, 0)) * 4);
  gfx::Device* device = app.renderer.impl().device.get();
  bool const read =
      device && !rgba.empty() && device->read_pixels(gfx::Framebuffer{}, 0, 0, fb.w, fb.h, rgba.data(), 0, fb.h);
  if (!read) rgba.clear();
  done(read ? fb : Size{}, rgba);
}

void render_frame(AppImpl& app, FrameClock const& clock, Size fb, bool viewport_changed, InputTraceFigures& trace) {
  app.rendered_once = true;
  app.last_fb_width = fb.w;
  app.last_fb_height = fb.h;
  app.last_render_time = clock.now;
  float samples[kOverlayRingSize];
  std::span<float const> const overlay_values = update_overlay(app, clock, samples);
  SteadyClock::time_point const render_start = app_now(app);
  double render_ms = 0;
  {
    // Painting holds the document: what custom paints, the loader and the log ask for applies
    // once the frame's flags are settled, so that the next frame shows it.
    AppDocumentWork const work(app);
    {
      TraceSpan span("frame");
      AppAssetLoad const load(app);  // the fonts and images this frame fetches
      app.renderer.render_to(render_source(app), frame_target(app, fb, overlay_values));
    }
    render_ms = ms_between(render_start, app_now(app));
    app.animating = app.renderer.stats().animating != 0;
    app.paint_requested = app.animating;
    app.settle_frames = settle_after_render(app.settle_frames, app.animating);
  }
  deliver_frame_capture(app, fb);
  RenderStats const& stats = app.renderer.stats();
  if (frame_trace_on()) write_trace_line(frame_trace_line(render_ms, stats));
  record_telemetry(app, clock, fb);
  if (tools_has_pending()) tools_pump(app.document);
  if (input_trace_on()) {
    trace.viewport_changed = viewport_changed;
    trace.settle_frames = app.settle_frames;
    trace.callback_ms = ms_between(clock.now, app_now(app));
    write_trace_line(input_trace_line(trace, stats));
  }
}

// A failing rebuild is reported and the frame renders the document as it is. After one that
// worked, and after the changes made since the last frame (a rebuild by a frame handler, a
// widget changed outside a build), the resting pointer is hit-tested again so that hover state
// follows the changed document.
void rebuild_if_requested(AppImpl& app) {
  if (app.rebuild_requested && app.view_builder && app.owner) {
    app.rebuild_requested = false;
    if (!call_reported("frame-loop rebuild_view", [&] { app.owner->rebuild_view(); })) return;
  }
  rehover_resting_pointer(app);
}

// ---- the frame callback ------------------------------------------------------------------------

FrameOutcome run_frame(AppImpl& app) {
  FrameClock const clock = start_frame_clock(app);
  dispatch_pending_resize(app);
  InputTraceFigures trace = take_input_figures(app, clock);
  run_frame_handlers(app);
  app.last_dpi = effective_dpi(window::dpi_scale(), app.last_dpi);
  if (app.document.tick_caret_blink()) app.paint_requested = true;
  Size const fb = framebuffer_now();
  trace_sizes(trace, fb);
  bool const viewport_changed = fb.w != app.last_fb_width || fb.h != app.last_fb_height;
  FrameWork const work = decide_frame_work(app.paint_requested || app.animating || viewport_changed,
                                           app.overlay.enabled || window::redraw_needed(), app.settle_frames);
  app.settle_frames = work.settle_frames;
  if (!work.render) {
    skip_frame(app, clock, trace);
    return FrameOutcome::Skipped;
  }
  rebuild_if_requested(app);
  double const wait_ms =
      throttle_wait_ms(app.min_frame_time_ms, app.rendered_once, ms_between(app.last_render_time, clock.now));
  if (wait_ms > 0) {
    window::request_frame_in(wait_ms / 1000.0);
    return FrameOutcome::Skipped;
  }
  render_frame(app, clock, fb, viewport_changed, trace);
  return FrameOutcome::Rendered;
}

void report_reentry(AppImpl& app) {
  if (abort_on_frame_reentry()) {
    write_trace_line("Quorvex invariant violation: recursive frame callback reached the engine\n");
    std::abort();
  }
  if (app.reentry_reported) return;
  app.reentry_reported = true;
  write_trace_line("Quorvex invariant violation: recursive frame callback was blocked\n");
}

}  // namespace

FrameOutcome app_frame(AppImpl& app) {
  if (app.in_frame) {
    report_reentry(app);
    return FrameOutcome::Skipped;
  }
  app.in_frame = true;
  FrameOutcome outcome = FrameOutcome::Skipped;
  try {
    outcome = run_frame(app);
    if (app.quit_requested) window::request_quit();
  } catch (std::exception const& e) {
    end_run_after_failure(app, "frame callback", &e);
  } catch (...) {
    end_run_after_failure(app, "frame callback", nullptr);
  }
  app.in_frame = false;
  return outcome;
}

}  // namespace detail

// ---- App members -----------------------------------------------------------------------------------

int App::run() {
  detail::maybe_start_stack_sampler();
  // A handler may destroy this App while the loop runs; the record lives until the loop ends.
  std::shared_ptr<detail::AppImpl> const keep = impl_;
  detail::AppImpl& app = *keep;
  tools::set_request_waker(&window::request_frame);
  window::RunStatus const status = window::run(detail::window_desc(app));
  // Nothing ran then (no init, no frame). Said on standard error: a script or CI job that
  // expected a window must learn why it got none. A later run tries again.
  if (status == window::RunStatus::NoWindow)
    detail::write_trace_line("Quorvex: cannot open a window: " + std::string(window::last_error()) + "\n");
  if (status == window::RunStatus::NoWindow || status == window::RunStatus::CallbackFailed) app.exit_code = 1;
  if (status == window::RunStatus::Busy) {
    log(LogLevel::Error, "[quorvex] App::run: a window loop is already running");
    return 1;
  }
  // What ended this run (its quit request, its exit code) does not end the next one. Cleared
  // here rather than when a run starts, so that a quit asked for just before still counts.
  app.quit_requested = false;
  return std::exchange(app.exit_code, 0);
}

int App::run(std::function<void()> builder) {
  mount(std::move(builder));
  return run();
}

void App::on_frame(std::function<void(double)> handler) { impl_->frame_handlers.push_back(std::move(handler)); }

void App::invalidate() {
  detail::AppImpl& app = *impl_;
  if (app.view_builder) {
    app.rebuild_requested = true;
    // A handler of a dispatch other than its edit's own or a move's (a builder runs as document
    // work).
    if (app.dispatch_depth > 0 && app.own_edit_calls == 0 && !app.dispatching_move &&
        !detail::document_at_work(app.document.impl()))
      app.rebuild_before_event = true;
  }
  detail::request_repaint(app);
}

void App::set_min_frame_time(double ms) { impl_->min_frame_time_ms = ms > 0 ? ms : 0; }

double App::min_frame_time() const { return impl_->min_frame_time_ms; }

void App::set_perf_overlay_enabled(bool enabled) {
  impl_->overlay.enabled = enabled;
  impl_->settle_frames = detail::kSettleFrames;
  window::request_frame();
}

bool App::perf_overlay_enabled() const { return impl_->overlay.enabled; }

void App::set_perf_overlay_corner(DebugOverlayCorner corner) {
  impl_->overlay.corner = int32_t(corner);
  impl_->settle_frames = detail::kSettleFrames;
  window::request_frame();
}

bool App::should_render() {
  detail::AppImpl& app = *impl_;
  if (app.document.tick_caret_blink()) app.paint_requested = true;
  bool const pending = app.paint_requested || app.animating || app.settle_frames > 0 || app.overlay.enabled;
  if (!pending) return false;
  double const since = detail::ms_between(app.last_render_time, detail::app_now(app));
  return detail::throttle_wait_ms(app.min_frame_time_ms, app.rendered_once, since) <= 0;
}

void App::render() {}

void App::capture_next_frame(FrameCapture done) {
  impl_->frame_capture = std::move(done);
  if (!impl_->frame_capture) return;
  impl_->paint_requested = true;
  window::request_frame();
}

}  // namespace quorvex
