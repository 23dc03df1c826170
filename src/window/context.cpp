// Opening and closing the window with its OpenGL 3.3 core context (24-bit depth, 8-bit
// stencil, double-buffered), sized in pixels by the DPI scale.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "window/detail.hpp"

namespace quorvex::window::detail {

namespace {

constexpr int32_t kDefaultWidth = 1024, kDefaultHeight = 768;

// The video drivers that put a window on a desktop, tried when SDL_VIDEODRIVER names none.
// SDL would otherwise fall back to its offscreen driver, whose window nobody sees and nobody can
// close: without a display the loop would run frames for no one, or sleep for ever.
constexpr char kDesktopDrivers[] = "x11,wayland";

bool fail(std::string what, std::string_view note = {}) {
  set_last_error(what + ": " + SDL_GetError() + std::string(note));
  return false;
}

// Which display was asked for, the usual cause of a video start that fails: DISPLAY always,
// WAYLAND_DISPLAY when set (both drivers were tried).
std::string display_note() {
  char const* display = std::getenv("DISPLAY");
  std::string note = !display || !*display ? " (DISPLAY is unset" : std::string(" (DISPLAY=") + display;
  char const* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) note += std::string(", WAYLAND_DISPLAY=") + wayland;
  return note + ")";
}

// Only the desktop drivers unless SDL_VIDEODRIVER names others. An empty SDL_VIDEODRIVER (as
// scripts often export it) names none, yet it would hide a default hint and make SDL try every
// driver, the offscreen one included: it is overridden. Decided on each start, since a failed
// start may be tried again under another environment.
void choose_video_drivers() {
  char const* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && !*asked) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kDesktopDrivers, SDL_HINT_OVERRIDE);
    return;
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // drops an override of an earlier start
  // A default only: the environment's SDL_VIDEODRIVER still wins.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kDesktopDrivers, SDL_HINT_DEFAULT);
}

// The video subsystem and a reference to the OpenGL library are taken by the first run and kept
// for the life of the process: unloading the driver and loading it again costs time, and an
// unloaded driver's remaining allocations cannot be told apart from leaks of our own.
bool start_video() {
  static bool started = false;
  if (started) return true;
  // Long compositions come whole in extended editing events instead of cut at 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The click that focuses the window is a click like any other (SDL drops it by default).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  choose_video_drivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display", display_note());
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    fail("no OpenGL library");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  started = true;
  return true;
}

void set_gl_attributes(int32_t samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

// X11 coordinates are 16-bit: larger sizes cannot be asked for.
constexpr double kMaxPixels = 32767;

int32_t scaled(int32_t units, int32_t fallback, float scale) {
  int32_t const u = units > 0 ? units : fallback;
  return int32_t(std::lround(std::clamp(double(u) * scale, 1.0, kMaxPixels)));
}

bool make_window_and_context(State& st, int32_t samples) {
  Desc const& d = st.desc;
  set_gl_attributes(samples);
  Uint32 flags = SDL_WINDOW_OPENGL | (d.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (d.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (d.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  int32_t const w = scaled(d.width, kDefaultWidth, st.dpi_scale);
  int32_t const h = scaled(d.height, kDefaultHeight, st.dpi_scale);
  st.window = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!st.window) return false;
  st.context = SDL_GL_CreateContext(st.window);
  if (st.context) return true;
  SDL_DestroyWindow(st.window);
  st.window = nullptr;
  return false;
}

bool has_stencil() {
  int bits = 0;
  return SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &bits) == 0 && bits >= 8;
}

void read_sizes(State& st) {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(st.window, &ww, &wh);
  SDL_GL_GetDrawableSize(st.window, &pw, &ph);
  st.fb_width = pw;
  st.fb_height = ph;
  st.pixel_ratio = ww > 0 && pw > 0 ? float(pw) / float(ww) : 1.0f;
  int samples = 0;
  SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
  st.samples = std::max(1, samples);
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(st.window, &mode) == 0 && mode.refresh_rate > 0)
    st.refresh_period = 1.0 / double(mode.refresh_rate);
}

}  // namespace

bool open_window(State& st) {
  if (!start_video()) return false;
  // Before the window exists: setting the filter empties the event queue.
  st.ime.watching_presses = watch_presses_read_without_text();
  st.dpi_scale = st.desc.high_dpi ? x11_dpi_scale() : 1.0f;
  int32_t const samples = std::max(1, st.desc.sample_count);
  // A multisampled visual is a wish: without one the window still opens, single-sampled.
  if (!make_window_and_context(st, samples) && (samples == 1 || !make_window_and_context(st, 1)))
    return fail("no window with an OpenGL 3.3 core context");
  if (!has_stencil()) return fail("the OpenGL framebuffer has no 8-bit stencil");
  SDL_GL_MakeCurrent(st.window, st.context);
  SDL_GL_SetSwapInterval(st.desc.vsync ? 1 : 0);
  st.window_id = SDL_GetWindowID(st.window);
  read_sizes(st);
  // Drivers that scale windows themselves (not X11) show it as a larger framebuffer.
  if (st.desc.high_dpi && st.pixel_ratio > st.dpi_scale) st.dpi_scale = st.pixel_ratio;
  // Text input (typing and compositions) starts when a text control takes focus
  // (ime_set_enabled); until then keys arrive as key events only.
  SDL_StopTextInput();
  return true;
}

void close_window(State& st) {
  if (st.ime.watching_presses) unwatch_presses_read_without_text();
  st.ime.watching_presses = false;
  release_cursors(st);
  if (!st.cursors.shown) SDL_ShowCursor(SDL_ENABLE);
  if (st.context) SDL_GL_DeleteContext(st.context);
  if (st.window) SDL_DestroyWindow(st.window);
  st.context = nullptr;
  st.window = nullptr;
}

}  // namespace quorvex::window::detail
