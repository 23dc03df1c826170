// The window layer: one native window with an OpenGL 3.3 core context, its event loop, and the
// desktop services around it (cursor, clipboard, input method, quit requests), on SDL2.
//
// Model. `run` opens the window, calls `init` once with the context current, then loops: it
// waits for work, delivers the pending input as `Event` records to `event`, calls `frame`, and
// shows the frame when `frame` says it rendered. After the last frame it calls `cleanup` (with
// the context still current) and closes the window. One window per process; `run` does not
// nest. The first run starts SDL's video subsystem and loads the OpenGL library; both stay up
// until the process ends, so later runs open quickly and the driver is never unloaded.
//
// Idle. A frame that returns `FrameOutcome::Skipped` is not shown, and the loop then sleeps
// until an event arrives, a frame is requested (`request_frame`, from any thread), a requested
// deadline passes (`request_frame_in`), or `Desc::idle_wait` runs out. With vsync on, shown
// frames are spaced by at least one display refresh even when the driver does not block in the
// swap (there is no vsync on a virtual X server), so a running animation does not spin either.
//
// Numbering. Event types, key codes, modifier bits, mouse buttons and cursor kinds have fixed
// values of their own (below), independent of SDL's; the application shell's tables rely on them.
// Text arrives as one `Char` event per code point (control characters dropped, malformed UTF-8
// as U+FFFD); a code point never is a surrogate (quorvex/utf8.hpp encodes it). Coordinates and
// sizes are framebuffer pixels.
//
// High DPI. With `Desc::high_dpi` the DPI scale comes from the X resource Xft.dpi (scale =
// dpi / 96) and the window is made that much larger in pixels; without it the scale is 1.
//
// Input method. Compositions arrive as `Composition` events carrying the pre-edit text (UTF-8,
// at most 511 bytes, cut at a character boundary) with the caret and the converting clause as
// byte offsets into it; an event with empty text ends the composition; committed text arrives
// as `Char` events. Typing and compositions are delivered only while `ime_set_enabled(true)` is
// in force; otherwise keys arrive as key events alone. A key typed before text input started but
// delivered after it (read together with the press that focused a text control) gets the `Char`
// events its key spells in the keyboard layout, on X11. A mouse press while composing first commits
// the pre-edit as `Char` events, then ends the composition, then delivers the press.
//
// Errors. Nothing throws out of this interface. `run` reports a window or context that cannot
// be made as `RunStatus::NoWindow`, with the reason in `last_error()` for the caller to report
// (no display, with the DISPLAY asked for and WAYLAND_DISPLAY when set; no OpenGL 3.3 core
// context; ...). Only drivers that show a desktop window are tried (X11, then Wayland) unless
// SDL_VIDEODRIVER names others (an empty one names none), so a machine without a display fails
// here instead of running a window nobody sees. An exception
// that escapes a callback is caught here: it is handed to `Desc::on_failure` (or logged at
// error level when that is empty), no further event or frame is delivered, `cleanup` runs when
// `init` was called, and `run` returns `RunStatus::CallbackFailed`.
//
// Threads. Everything here belongs to the thread inside `run`, except `request_frame`,
// `request_quit` and `running`, which any thread may call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::window {

// ---- records ---------------------------------------------------------------------------------

enum class EventType : uint32_t {
  Invalid = 0,
  KeyDown = 1,
  KeyUp = 2,
  Char = 3,
  MouseDown = 4,
  MouseUp = 5,
  MouseScroll = 6,
  MouseMove = 7,
  MouseEnter = 8,
  MouseLeave = 9,
  TouchesBegan = 10,  // reserved: touches arrive as mouse events
  TouchesMoved = 11,
  TouchesEnded = 12,
  TouchesCancelled = 13,
  Resized = 14,
  Iconified = 15,
  Restored = 16,
  Focused = 17,
  Unfocused = 18,
  Suspended = 19,  // reserved: a desktop window is never suspended
  Resumed = 20,
  QuitRequested = 21,    // the event callback may call `cancel_quit`
  ClipboardPasted = 22,  // reserved
  FilesDropped = 23,     // the paths are in dropped_files()
  Composition = 24,
};

// Keys by their position's meaning on a US layout; letters and digits follow the layout in use.
// clang-format off
enum class KeyCode : int32_t {
  Invalid = 0,
  Space = 32, Apostrophe = 39, Comma = 44, Minus = 45, Period = 46, Slash = 47,
  Num0 = 48, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Semicolon = 59, Equal = 61,
  A = 65, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  LeftBracket = 91, Backslash = 92, RightBracket = 93, GraveAccent = 96,
  World1 = 161, World2 = 162,
  Escape = 256, Enter = 257, Tab = 258, Backspace = 259, Insert = 260, Delete = 261,
  Right = 262, Left = 263, Down = 264, Up = 265, PageUp = 266, PageDown = 267, Home = 268, End = 269,
  CapsLock = 280, ScrollLock = 281, NumLock = 282, PrintScreen = 283, Pause = 284,
  F1 = 290, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
  F21, F22, F23, F24, F25,
  Kp0 = 320, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
  KpDecimal = 330, KpDivide = 331, KpMultiply = 332, KpSubtract = 333, KpAdd = 334, KpEnter = 335,
  KpEqual = 336,
  LeftShift = 340, LeftControl = 341, LeftAlt = 342, LeftSuper = 343,
  RightShift = 344, RightControl = 345, RightAlt = 346, RightSuper = 347,
  Menu = 348,
};
// clang-format on

// Modifier bits of `Event::modifiers`: keys, and the mouse buttons held before the event.
inline constexpr uint32_t kModShift = 0x1;
inline constexpr uint32_t kModCtrl = 0x2;
inline constexpr uint32_t kModAlt = 0x4;
inline constexpr uint32_t kModSuper = 0x8;
inline constexpr uint32_t kModLeftButton = 0x100;
inline constexpr uint32_t kModRightButton = 0x200;
inline constexpr uint32_t kModMiddleButton = 0x400;

enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2, Invalid = 0x100 };

enum class Cursor : uint32_t {
  Default = 0,
  Arrow = 1,
  IBeam = 2,
  Crosshair = 3,
  PointingHand = 4,
  ResizeEW = 5,
  ResizeNS = 6,
  ResizeNWSE = 7,
  ResizeNESW = 8,
  ResizeAll = 9,
  NotAllowed = 10,
};
inline constexpr uint32_t kCursorCount = 11;

inline constexpr size_t kImeTextCapacity = 512;  // 511 bytes of UTF-8 and a NUL

struct Event {
  uint64_t frame_count = 0;  // frames completed before this event
  EventType type = EventType::Invalid;
  KeyCode key_code = KeyCode::Invalid;  // KeyDown, KeyUp
  uint32_t char_code = 0;               // Char: a Unicode scalar value, never a surrogate
  bool key_repeat = false;
  uint32_t modifiers = 0;
  MouseButton mouse_button = MouseButton::Invalid;  // MouseDown, MouseUp
  float mouse_x = 0, mouse_y = 0;                   // last known pointer position, every event
  float mouse_dx = 0, mouse_dy = 0;                 // MouseMove
  // MouseScroll, in wheel steps: positive y scrolls towards the top, positive x towards the left.
  float scroll_x = 0, scroll_y = 0;
  int32_t framebuffer_width = 0, framebuffer_height = 0;
  // Composition: pre-edit text (NUL-terminated), caret and converting clause as byte offsets
  // into it; the clause is 0..0 when there is none.
  char ime_text[kImeTextCapacity] = {};
  int32_t ime_cursor = 0, ime_clause_begin = 0, ime_clause_end = 0;
};

// ---- running ---------------------------------------------------------------------------------

enum class FrameOutcome : uint8_t {
  Rendered,  // the frame drew into the window: show it
  Skipped,   // nothing was drawn: show nothing, and sleep until there is work
};

enum class Callback : uint8_t { Init, Frame, Event, Cleanup };
// "init callback", "frame callback", "event callback", "cleanup callback".
char const* callback_name(Callback callback);

struct Failure {
  Callback callback = Callback::Frame;
  std::exception_ptr exception;
  bool standard = false;  // the exception derives from std::exception
  std::string message;    // its what() text; empty otherwise
};

struct Desc {
  std::string title = "Quorvex";
  int32_t width = 1024, height = 768;  // window units; non-positive values take these defaults
  bool high_dpi = true;
  bool vsync = true;         // swap interval 1, and shown frames paced to the display refresh
  int32_t sample_count = 1;  // above 1 asks for a multisampled framebuffer (falls back to 1)
  bool resizable = true;
  bool hidden = false;                       // never map the window (tests, screenshots)
  // Largest text in bytes put on the clipboard. The limit keeps this window from serving other
  // programs a text the X server refuses in one request (which would end the process); texts
  // read from the clipboard are already here and are taken whole.
  size_t clipboard_limit = size_t(1) << 20;
  // Seconds an idle loop sleeps at most (0 or less: until something happens). Half a second
  // keeps timers such as a caret blink going at no measurable cost.
  double idle_wait = 0.5;
  // The clock frame durations are measured with; empty: the steady clock. Tests put their own
  // here so that durations do not depend on how busy the machine is.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // Called right before and right after each sleep of the loop's wait for work; nothing else of
  // the loop runs in between. A host whose callbacks need a lock of its own lets it go here.
  std::function<void()> sleep_begin, sleep_end;

  std::function<void()> init;
  std::function<FrameOutcome()> frame;  // empty: every frame is skipped
  std::function<void(Event const&)> event;
  std::function<void()> cleanup;
  std::function<void(Failure const&)> on_failure;  // must not throw (it is ignored if it does)
};

enum class RunStatus : uint8_t {
  Finished,        // the loop ended on a quit
  NoWindow,        // no window or no suitable OpenGL context: see last_error()
  CallbackFailed,  // an exception escaped a callback
  Busy,            // `run` was called while a loop runs
};

RunStatus run(Desc desc);
// The reason of the last NoWindow result ("no display: ... (DISPLAY is unset)"), or empty.
std::string_view last_error();
bool running();  // any thread

// ---- frames and quitting -----------------------------------------------------------------------

// Asks for a frame soon; from another thread it also wakes a sleeping loop.
void request_frame();
// Asks for a frame at the latest `seconds` from now (the earliest such request wins).
void request_frame_in(double seconds);
// True after the window lost its contents (it was exposed): the next frame must render.
// Cleared by a rendered frame.
bool redraw_needed();

uint64_t frame_count();
// Seconds between the starts of the last two frames, clamped to [0.000001, 0.1]; 1/60 until
// the second frame.
double frame_duration();

// Ends the loop after the current frame, unless the event callback answers the QuitRequested
// event that follows with `cancel_quit`. The window's close button does the same. Any thread.
void request_quit();
void cancel_quit();
// Ends the loop after the current frame, without asking.
void quit();

// ---- the window ------------------------------------------------------------------------------

// Framebuffer size in pixels; 0 when no window exists.
int32_t framebuffer_width();
int32_t framebuffer_height();
// Framebuffer pixels per window unit; 0 when no window exists.
float dpi_scale();
int32_t sample_count();
void set_title(std::string_view title);

// ---- cursor, clipboard, input method -------------------------------------------------------------

void set_mouse_cursor(Cursor cursor);
Cursor mouse_cursor();
void show_mouse(bool shown);
bool mouse_shown();

// False, leaving the clipboard as it was, without a window or for a text above the limit.
bool set_clipboard_string(std::string_view text);
// Empty without a window; otherwise the whole text, whatever its length.
std::string clipboard_string();

// Starts text input, typed text and compositions (true), or stops it, cancelling a composition
// (false); a new window starts with it stopped. Repeating the current state does nothing.
void ime_set_enabled(bool enabled);
bool ime_enabled();
// Places the input method's candidate window below the caret rectangle (framebuffer pixels).
// Repeating the current rectangle does nothing.
void ime_set_rect(int32_t x, int32_t y, int32_t w, int32_t h);

// The paths of the files dropped onto the window, while the FilesDropped event is delivered
// (at most kMaxDroppedFiles of them); empty otherwise.
inline constexpr size_t kMaxDroppedFiles = 4096;
std::vector<std::string> const& dropped_files();

}  // namespace quorvex::window
