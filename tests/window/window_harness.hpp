// Runs the window layer on a small hidden window and scripts it frame by frame: each step runs
// inside one frame callback (typically pushing SDL events), and every window event is recorded.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "window/window.hpp"

namespace quorvex::window::test {

// Hidden, 160 x 120, no DPI scaling, no vsync: deterministic sizes, no pacing.
Desc test_desc();

struct Recording {
  RunStatus status = RunStatus::NoWindow;
  std::vector<Event> events;
  int frames = 0;
  std::string error;
};

// Runs `steps` in consecutive frames (step i in frame i), then two quiet frames so that events
// pushed by the last step are delivered, then quits. Frames are skipped and re-requested, so
// nothing waits.
Recording run_script(std::vector<std::function<void()>> steps, Desc desc = test_desc());

// Only the events of the given types.
std::vector<Event> of_type(std::vector<Event> const& events, std::initializer_list<EventType> types);

// SDL events as the video driver would queue them, for the running window.
uint32_t window_id();
void push(SDL_Event ev);
void push_key(bool down, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod = 0, bool repeat = false);
void push_text(char const* utf8);
void push_editing(char const* utf8, int32_t start, int32_t length);
void push_editing_ext(std::string const& utf8, int32_t start, int32_t length);
void push_motion(int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0);
void push_button(bool down, uint8_t button, int32_t x, int32_t y);
void push_wheel(float dx, float dy, int32_t x, int32_t y, bool flipped = false);
void push_window_event(SDL_WindowEventID what, int32_t data1 = 0, int32_t data2 = 0);

}  // namespace quorvex::window::test
