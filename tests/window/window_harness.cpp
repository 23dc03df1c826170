/*
 * Supplies what the window tests share: a small hidden window, a scripted run that records events,
 * and helpers that build SDL events and queue them. A push helper fills a zeroed SDL_Event, stamps
 * it with the id of the window whose context is current and hands it to push(). The helpers
 * therefore belong inside a callback of a running loop, where that window exists. The loop then
 * picks the events up from SDL's queue as it would real input.
 */
#include "window_harness.hpp"

#include <cstring>

// Read by LeakSanitizer. SDL's D-Bus connection lives as long as the process, by D-Bus's design;
// Mesa's software driver loses the buffers of every multisampled window it draws (a plain SDL
// program shows the same). Only those system libraries are suppressed; the window layer makes
// no OpenGL objects of its own.
extern "C" char const* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:swrast_dri.so\n"; }

namespace quorvex::window::test {

// High DPI is off so that the framebuffer has the window's 160 x 120 pixels, and vsync is off so
// that frames do not wait for the display.
Desc test_desc() {
  Desc d;
  d.title = "quorvex-window-test";
  d.width = 160;
  d.height = 120;
  d.high_dpi = false;
  d.vsync = false;
  d.hidden = true;
  return d;
}

// Replaces the event and frame callbacks of the given Desc; its other settings are kept. The
// callbacks refer to steps and rec on this stack frame, which outlive the run.
Recording run_script(std::vector<std::function<void()>> steps, Desc desc) {
  Recording rec;
  // Two frames follow the last step, so that what it pushed is still delivered. With one step the
  // total is 3 and quit() is called in the frame with index 2.
  size_t const total = steps.size() + 2;
  desc.event = [&](Event const& ev) { rec.events.push_back(ev); };
  desc.frame = [&] {
    size_t const i = size_t(rec.frames++);
    // The emptiness check is needed because calling an empty std::function throws.
    if (i < steps.size() && steps[i]) steps[i]();
    if (i + 1 >= total) quit();
    // A skipped frame would otherwise sleep for the idle wait before the next step.
    request_frame();
    return FrameOutcome::Skipped;
  };
  rec.status = run(std::move(desc));
  rec.error = std::string(last_error());
  return rec;
}

// Keeps the order of arrival whatever the order of types. A type listed twice would yield its
// events twice.
std::vector<Event> of_type(std::vector<Event> const& events, std::initializer_list<EventType> types) {
  std::vector<Event> out;
  for (Event const& ev : events)
    for (EventType t : types)
      if (ev.type == t) out.push_back(ev);
  return out;
}

uint32_t window_id() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

// SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
// number on error. The assertion leaves this function only, so the calling step goes on.
void push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }

void push_key(bool down, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod, bool repeat) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.windowID = window_id();
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.repeat = repeat ? 1 : 0;
  ev.key.keysym.sym = sym;
  ev.key.keysym.scancode = sc;
  ev.key.keysym.mod = mod;
  push(ev);
}

void push_text(char const* utf8) {
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  ev.text.windowID = window_id();
  // Copies at most one byte less than the buffer holds; the zeroed event supplies the terminator.
  // Longer text is cut at a byte, not at a character.
  std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
  push(ev);
}

void push_editing(char const* utf8, int32_t start, int32_t length) {
  SDL_Event ev{};
  ev.type = SDL_TEXTEDITING;
  ev.edit.windowID = window_id();
  std::strncpy(ev.edit.text, utf8, sizeof ev.edit.text - 1);
  ev.edit.start = start;
  ev.edit.length = length;
  push(ev);
}

// The text lives on the heap here, so it is not bound by the fixed buffer that push_editing fills.
void push_editing_ext(std::string const& utf8, int32_t start, int32_t length) {
  SDL_Event ev{};
  ev.type = SDL_TEXTEDITING_EXT;
  ev.editExt.windowID = window_id();
  ev.editExt.text = SDL_strdup(utf8.c_str());  // freed by the window layer, as SDL's own are
  ev.editExt.start = start;
  ev.editExt.length = length;
  push(ev);
}

void push_motion(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.windowID = window_id();
  ev.motion.x = x;
  ev.motion.y = y;
  ev.motion.xrel = dx;
  ev.motion.yrel = dy;
  push(ev);
}

void push_button(bool down, uint8_t button, int32_t x, int32_t y) {
  SDL_Event ev{};
  ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.windowID = window_id();
  ev.button.button = button;
  ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = x;
  ev.button.y = y;
  push(ev);
}

void push_wheel(float dx, float dy, int32_t x, int32_t y, bool flipped) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEWHEEL;
  ev.wheel.windowID = window_id();
  ev.wheel.preciseX = dx;
  ev.wheel.preciseY = dy;
  // The whole-step fields lose the fraction: -2.5 is stored as -2 here, while preciseY keeps the
  // full value.
  ev.wheel.x = int32_t(dx);
  ev.wheel.y = int32_t(dy);
  ev.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  ev.wheel.mouseX = x;
  ev.wheel.mouseY = y;
  push(ev);
}

// What data1 and data2 mean depends on the event: for a size change they are the new width and
// height.
void push_window_event(SDL_WindowEventID what, int32_t data1, int32_t data2) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.windowID = window_id();
  ev.window.event = what;
  ev.window.data1 = data1;
  ev.window.data2 = data2;
  push(ev);
}

}  // namespace quorvex::window::test
