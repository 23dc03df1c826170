// Internals of the window layer: the state of the one running loop and the steps that work on
// it. Only the loop thread touches `State`; `Signals` is what other threads may reach.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quorvex/utf8.hpp"
#include "window/window.hpp"

namespace quorvex::window::detail {

using Clock = std::chrono::steady_clock;

inline constexpr double kFirstFrameDuration = 1.0 / 60.0;
inline constexpr double kMinFrameDuration = 0.000001;
inline constexpr double kMaxFrameDuration = 0.1;

struct ImeState {
  bool enabled = false;
  bool composing = false;
  bool end_pending = false;  // a composition was cut off and its closing event is still owed
  std::u32string preedit;    // the composition in progress, committed by a mouse press
  // Text committed on a press, which an input method that commits on reset may send again; the
  // one echo is dropped until the user types or composes anew.
  std::string reset_echo;
  uint32_t resets = 0;  // input-context resets after a press committed a pre-edit
  // What the key press read just before the next event spells, when that press was read while
  // text input was off and text input is on now (late_text.cpp).
  std::optional<std::string> press_text;
  bool watching_presses = false;
  bool has_rect = false;
  std::array<int32_t, 4> rect{};
  uint32_t enable_changes = 0;  // work actually done, observable by tests
  uint32_t rect_changes = 0;
};

struct CursorState {
  std::array<SDL_Cursor*, kCursorCount> made{};
  Cursor current = Cursor::Default;
  bool shown = true;
};

// What ended the loop's last wait for work.
enum class Wake : uint8_t {
  NotSlept,  // work was pending: the loop did not sleep
  Early,     // an event or a frame request ended the sleep
  Deadline,  // a requested deadline (request_frame_in) passed
  IdleWait,  // the idle wait ran out
};

struct State {
  Desc desc;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  uint32_t window_id = 0;
  int32_t fb_width = 0, fb_height = 0;
  float dpi_scale = 0;
  float pixel_ratio = 1;  // framebuffer pixels per SDL window coordinate
  int32_t samples = 1;
  double refresh_period = 1.0 / 60.0;

  // Frames.
  uint64_t frames = 0;
  double duration = kFirstFrameDuration;
  Clock::time_point frame_start{};
  bool timed = false;
  Clock::time_point next_present{};  // earliest start of a frame after a shown one (pacing)
  bool last_skipped = false;
  bool redraw = false;
  std::optional<Clock::time_point> wake_at;
  Wake last_wake = Wake::NotSlept;
  std::array<uint64_t, 4> wakes{};  // how the waits for work ended, counted by Wake (for tests)

  // Input.
  float mouse_x = 0, mouse_y = 0;
  uint32_t buttons = 0;              // kMod*Button bits
  std::vector<std::string> dropped;  // paths of the drop in progress

  // Ending.
  bool init_called = false;
  bool quit_ordered = false;
  bool failed = false;

  ImeState ime;
  CursorState cursors;
};

// Reachable from any thread.
struct Signals {
  std::atomic<bool> busy{false};  // a run is in progress
  std::atomic<bool> frame_requested{false};
  std::atomic<bool> quit_requested{false};
  std::atomic<bool> wake_pending{false};
  std::atomic<std::thread::id> loop_thread{};
  std::mutex push_mutex;   // held while pushing a wake event and while the queue is torn down
  bool accepting = false;  // under push_mutex: the event queue takes wake events
  uint32_t wake_type = 0;  // SDL user event type of wake events
};

Signals& signals();
// The running loop's state, or null outside `run`.
State* current();
void set_current(State* state);
void set_last_error(std::string text);

// ---- context.cpp: window and OpenGL context ----
bool open_window(State& st);
void close_window(State& st);

// ---- loop.cpp: callbacks and time ----
// `seconds` after `t`; negative and NaN count as 0, more than a day as a day.
Clock::time_point after(Clock::time_point t, double seconds);
void report_failure(State& st, Callback which, std::exception_ptr error) noexcept;
// Hands an event to the event callback unless the run has failed.
void deliver(State& st, Event const& ev) noexcept;
Event base_event(State const& st, EventType type);

// ---- events.cpp: SDL events into window events ----
void handle_sdl_event(State& st, SDL_Event& ev);
// Frees what an SDL event owns (the text of extended editing events, dropped paths).
void release_sdl_event(SDL_Event& ev);
float wheel_step(float precise, int32_t whole);

// ---- keys.cpp ----
KeyCode key_code(SDL_Keycode sym, SDL_Scancode scancode);
uint32_t key_modifiers(uint16_t sdl_mod);

// ---- ime.cpp ----
void on_text_input(State& st, std::string_view text);
void on_text_editing(State& st, std::string_view text, int32_t start, int32_t length);
// A mouse press while composing: commit the pre-edit, then end the composition.
void commit_composition(State& st);
// Delivers the closing event of a composition that was cut off, if one is owed.
void settle_composition(State& st);
// Forgets the text a reset input context may echo (the user typed or composed anew).
void forget_reset_echo(State& st);
// Fills the composition fields of `ev` from code points, caret and clause (in code points).
void fill_composition(Event& ev, std::u32string_view text, int32_t start, int32_t length);
// Code points of a UTF-8 text, malformed parts as U+FFFD.
std::u32string decode_utf8(std::string_view text);

// ---- late_text.cpp ----
// Keeps the X key presses read while text input is off as window-system events (X11 only;
// false elsewhere), and stops keeping them.
bool watch_presses_read_without_text();
void unwatch_presses_read_without_text();
// The text of a key press kept that way, when text input is on now; nothing for other events.
std::optional<std::string> text_of_press(State const& st, SDL_SysWMmsg const* msg);

// ---- dpi.cpp ----
// The Xft.dpi value of an X resource database text, when present and usable.
std::optional<double> xft_dpi(std::string_view resources);
// Reads the live resource database of the X display; 1 without X or without Xft.dpi.
float x11_dpi_scale();

// ---- services.cpp ----
SDL_Cursor* sdl_cursor(State& st, Cursor cursor);
void release_cursors(State& st);

// Runs one callback; an escaping exception marks the run failed and is reported.
template <class F>
void guarded(State& st, Callback which, F&& f) noexcept {
  if (st.failed) return;
  try {
    f();
  } catch (...) {
    report_failure(st, which, std::current_exception());
  }
}

}  // namespace quorvex::window::detail
