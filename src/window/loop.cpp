// The run loop: open the window, call init, then repeat { wait for work, deliver events, run a
// frame, settle a quit request } until a quit is ordered or a callback fails; then cleanup and
// close. Also the frame and quit requests that reach the loop from any thread.
//
// Sections: state and signals / failures and delivery / waiting / one iteration / run /
// requests.
#include <algorithm>
#include <cmath>
#include <string>

#include "quorvex/log.hpp"
#include "window/detail.hpp"

namespace quorvex::window {

// ---- state and signals -----------------------------------------------------------------------

namespace detail {

namespace {

State* g_current = nullptr;
std::string g_last_error;

// Events taken from SDL's queue per batch; a callback that keeps pushing events cannot starve
// the frame.
constexpr int kEventsPerBatch = 4096;

}  // namespace

Signals& signals() {
  static Signals s;
  return s;
}

State* current() { return g_current; }
void set_current(State* state) { g_current = state; }

// Not logged: the caller of `run` reports it (the App prints it once, with what it meant to do).
void set_last_error(std::string text) { g_last_error = std::move(text); }

Clock::time_point after(Clock::time_point t, double seconds) {
  // Also for NaN; a day is later than any deadline a frame loop means.
  seconds = seconds > 0 ? std::min(seconds, 86400.0) : 0.0;
  return t + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// ---- failures and delivery ---------------------------------------------------------------------

void report_failure(State& st, Callback which, std::exception_ptr error) noexcept {
  st.failed = true;
  Failure failure;
  failure.callback = which;
  failure.exception = error;
  try {
    std::rethrow_exception(error);
  } catch (std::exception const& e) {
    failure.standard = true;
    try {
      failure.message = e.what();
    } catch (...) {}
  } catch (...) {}
  try {
    if (st.desc.on_failure) {
      st.desc.on_failure(failure);
      return;
    }
    std::string text = std::string("window: ") + callback_name(which) + " failed";
    if (failure.standard) text += ": " + failure.message;
    quorvex::detail::log_msg(LogLevel::Error, text.c_str());
  } catch (...) {
    // The report itself failed; the run still ends as failed.
  }
}

void deliver(State& st, Event const& ev) noexcept {
  if (!st.desc.event) return;
  guarded(st, Callback::Event, [&] { st.desc.event(ev); });
}

Event base_event(State const& st, EventType type) {
  Event ev;
  ev.frame_count = st.frames;
  ev.type = type;
  ev.modifiers = key_modifiers(uint16_t(SDL_GetModState())) | st.buttons;
  ev.mouse_x = st.mouse_x;
  ev.mouse_y = st.mouse_y;
  ev.framebuffer_width = st.fb_width;
  ev.framebuffer_height = st.fb_height;
  return ev;
}

namespace {

// ---- waiting ---------------------------------------------------------------------------------

bool idle(State const& st) { return st.last_skipped && !signals().frame_requested.load(); }

// When the next frame may start: at once, or one refresh after the last shown frame.
Clock::time_point paced(State const& st, Clock::time_point now) {
  return st.desc.vsync ? std::max(now, st.next_present) : now;
}

// When an idle loop wakes up by itself: after the idle wait, or at a requested deadline.
std::optional<Clock::time_point> idle_deadline(State const& st, Clock::time_point now) {
  std::optional<Clock::time_point> deadline = st.wake_at;
  if (st.desc.idle_wait > 0) {
    Clock::time_point const limit = after(now, st.desc.idle_wait);
    deadline = deadline ? std::min(*deadline, limit) : limit;
  }
  return deadline;
}

int timeout_ms(Clock::time_point now, Clock::time_point deadline) {
  double const ms = std::chrono::duration<double, std::milli>(deadline - now).count();
  return int(std::clamp(std::ceil(ms), 1.0, 1e9));
}

// Sleeps in SDL's event wait until the next frame is due, delivering the events that arrive
// meanwhile. An idle sleep ends early on any event or frame request; the frame that follows
// still keeps pace.
void wait_for_work(State& st) {
  bool sleeping = idle(st);
  st.last_wake = Wake::NotSlept;
  std::optional<Clock::time_point> deadline = sleeping ? idle_deadline(st, Clock::now()) : paced(st, Clock::now());
  auto wake_up = [&] {
    sleeping = false;
    st.last_wake = Wake::Early;
    deadline = paced(st, Clock::now());
  };
  while (!st.failed && !st.quit_ordered) {
    if (sleeping && !idle(st)) wake_up();
    Clock::time_point const now = Clock::now();
    if (deadline && now >= *deadline) {
      if (sleeping) st.last_wake = st.wake_at && *st.wake_at <= now ? Wake::Deadline : Wake::IdleWait;
      return;
    }
    SDL_Event ev;
    if (st.desc.sleep_begin) st.desc.sleep_begin();
    int const got = deadline ? SDL_WaitEventTimeout(&ev, timeout_ms(now, *deadline)) : SDL_WaitEvent(&ev);
    if (st.desc.sleep_end) st.desc.sleep_end();
    if (!got) continue;
    handle_sdl_event(st, ev);
    if (sleeping) wake_up();
  }
}

void deliver_pending_events(State& st) {
  SDL_PumpEvents();
  SDL_Event batch[64];
  for (int taken = 0; taken < kEventsPerBatch;) {
    int const n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0) break;
    taken += n;
    for (int i = 0; i < n; ++i) {
      // After a failure the rest is only freed, never delivered.
      if (st.failed)
        release_sdl_event(batch[i]);
      else
        handle_sdl_event(st, batch[i]);
    }
  }
}

void drop_pending_events() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) release_sdl_event(ev);
}

// ---- one iteration -----------------------------------------------------------------------------

// Frame durations follow Desc::clock; deadlines always the steady clock.
void time_frame(State& st, Clock::time_point now) {
  Clock::time_point const start = st.desc.clock ? st.desc.clock() : now;
  if (st.timed) {
    double const seconds = std::chrono::duration<double>(start - st.frame_start).count();
    st.duration = std::clamp(seconds, kMinFrameDuration, kMaxFrameDuration);
  }
  st.timed = true;
  st.frame_start = start;
  if (st.wake_at && *st.wake_at <= now) st.wake_at.reset();
}

void run_frame(State& st) {
  Clock::time_point const now = Clock::now();
  time_frame(st, now);
  signals().frame_requested = false;
  settle_composition(st);
  FrameOutcome outcome = FrameOutcome::Skipped;
  if (st.desc.frame) guarded(st, Callback::Frame, [&] { outcome = st.desc.frame(); });
  if (st.failed) return;
  ++st.frames;
  st.last_skipped = outcome == FrameOutcome::Skipped;
  if (st.last_skipped) return;
  SDL_GL_SwapWindow(st.window);
  st.redraw = false;
  st.next_present = after(now, st.refresh_period);
}

// A requested quit becomes an order unless the event callback cancels it.
void settle_quit(State& st) {
  if (st.quit_ordered || !signals().quit_requested) return;
  deliver(st, base_event(st, EventType::QuitRequested));
  if (signals().quit_requested) st.quit_ordered = true;
}

void iterate(State& st) {
  wait_for_work(st);
  ++st.wakes[size_t(st.last_wake)];
  if (!st.failed) deliver_pending_events(st);
  if (!st.failed) run_frame(st);
  if (!st.failed) settle_quit(st);
}

// ---- run ---------------------------------------------------------------------------------------

void accept_wakes(bool on) {
  Signals& s = signals();
  std::lock_guard lock(s.push_mutex);
  if (on && s.wake_type == 0) {
    Uint32 const type = SDL_RegisterEvents(1);
    s.wake_type = type == Uint32(-1) ? 0 : type;
  }
  s.accepting = on && s.wake_type != 0;
  s.wake_pending = false;
}

void reset_signals() {
  Signals& s = signals();
  s.frame_requested = false;
  s.quit_requested = false;
  s.wake_pending = false;
  s.loop_thread = std::this_thread::get_id();
}

RunStatus run_loop(State& st) {
  st.init_called = true;
  if (st.desc.init) guarded(st, Callback::Init, st.desc.init);
  while (!st.failed && !st.quit_ordered) iterate(st);
  // Cleanup runs after a failure too (init may have made half its resources), and may fail
  // on its own.
  bool const failed_before = st.failed;
  st.failed = false;
  if (st.desc.cleanup) guarded(st, Callback::Cleanup, st.desc.cleanup);
  st.failed = st.failed || failed_before;
  return st.failed ? RunStatus::CallbackFailed : RunStatus::Finished;
}

}  // namespace
}  // namespace detail

char const* callback_name(Callback callback) {
  switch (callback) {
    case Callback::Init: return "init callback";
    case Callback::Frame: return "frame callback";
    case Callback::Event: return "event callback";
    case Callback::Cleanup: return "cleanup callback";
  }
  return "callback";
}

RunStatus run(Desc desc) {
  using namespace detail;
  Signals& s = signals();
  if (s.busy.exchange(true)) return RunStatus::Busy;
  g_last_error.clear();
  reset_signals();
  State st;
  st.desc = std::move(desc);
  RunStatus status = RunStatus::NoWindow;
  if (open_window(st)) {
    set_current(&st);
    accept_wakes(true);
    status = run_loop(st);
    accept_wakes(false);
    drop_pending_events();
    set_current(nullptr);
  }
  close_window(st);
  s.loop_thread = std::thread::id{};
  s.busy = false;
  return status;
}

std::string_view last_error() { return detail::g_last_error; }

bool running() { return detail::signals().busy.load(); }

// ---- requests ----------------------------------------------------------------------------------

namespace {

// Wakes a loop that sleeps in SDL's event wait. One wake event at a time is enough.
void wake_from_other_thread() {
  detail::Signals& s = detail::signals();
  if (s.loop_thread.load() == std::this_thread::get_id()) return;
  if (s.wake_pending.exchange(true)) return;
  std::lock_guard lock(s.push_mutex);
  if (!s.accepting) {
    s.wake_pending = false;
    return;
  }
  SDL_Event ev{};
  ev.type = s.wake_type;
  if (SDL_PushEvent(&ev) != 1) s.wake_pending = false;
}

}  // namespace

void request_frame() {
  detail::signals().frame_requested = true;
  wake_from_other_thread();
}

void request_frame_in(double seconds) {
  detail::State* st = detail::current();
  if (!st) return;
  auto const at = detail::after(detail::Clock::now(), seconds);
  st->wake_at = st->wake_at ? std::min(*st->wake_at, at) : at;
}

bool redraw_needed() {
  detail::State const* st = detail::current();
  return st && st->redraw;
}

uint64_t frame_count() {
  detail::State const* st = detail::current();
  return st ? st->frames : 0;
}

double frame_duration() {
  detail::State const* st = detail::current();
  return st ? st->duration : detail::kFirstFrameDuration;
}

void request_quit() {
  detail::signals().quit_requested = true;
  wake_from_other_thread();
}

void cancel_quit() { detail::signals().quit_requested = false; }

void quit() {
  if (detail::State* st = detail::current()) st->quit_ordered = true;
}

}  // namespace quorvex::window
