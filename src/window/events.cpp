// SDL events into the layer's events. One SDL event gives zero or more window events; the
// pointer position and the held buttons are tracked here, because injected or coalesced SDL
// events do not always update SDL's own view of them.
//
//   keys            KeyDown / KeyUp
//   text, editing   Char per code point, Composition (ime.cpp)
//   mouse           MouseMove, MouseDown / MouseUp (left, right, middle only), MouseScroll
//   window          Resized, MouseEnter / MouseLeave, Focused / Unfocused, Iconified / Restored,
//                   exposure (redraw_needed), close (a quit request)
//   drops           FilesDropped once per drop, the paths in dropped_files()
//   window system   X key presses read while text input was off: their text (late_text.cpp)
#include <cstring>
#include <utility>

#include "window/detail.hpp"

namespace quorvex::window::detail {

namespace {

bool ours(State const& st, Uint32 window_id) { return window_id == 0 || window_id == st.window_id; }

uint32_t button_bit(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return kModLeftButton;
    case MouseButton::Right: return kModRightButton;
    case MouseButton::Middle: return kModMiddleButton;
    default: return 0;
  }
}

MouseButton mouse_button(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::Invalid;
  }
}

void move_pointer(State& st, int32_t x, int32_t y) {
  st.mouse_x = float(x) * st.pixel_ratio;
  st.mouse_y = float(y) * st.pixel_ratio;
}

void on_key(State& st, SDL_KeyboardEvent const& key, EventType type) {
  if (type == EventType::KeyDown) forget_reset_echo(st);  // typed text from here on is new
  Event ev = base_event(st, type);
  ev.key_code = key_code(key.keysym.sym, key.keysym.scancode);
  ev.key_repeat = key.repeat != 0;
  ev.modifiers = key_modifiers(key.keysym.mod) | st.buttons;
  deliver(st, ev);
}

void on_motion(State& st, SDL_MouseMotionEvent const& m) {
  move_pointer(st, m.x, m.y);
  Event ev = base_event(st, EventType::MouseMove);
  ev.mouse_dx = float(m.xrel) * st.pixel_ratio;
  ev.mouse_dy = float(m.yrel) * st.pixel_ratio;
  deliver(st, ev);
}

void on_button(State& st, SDL_MouseButtonEvent const& b, bool down) {
  MouseButton const button = mouse_button(b.button);
  if (button == MouseButton::Invalid) return;  // side buttons have no meaning here
  move_pointer(st, b.x, b.y);
  if (down) commit_composition(st);
  Event ev = base_event(st, down ? EventType::MouseDown : EventType::MouseUp);
  ev.mouse_button = button;
  // Like the modifiers, the button bits tell the state before this event.
  if (down)
    st.buttons |= button_bit(button);
  else
    st.buttons &= ~button_bit(button);
  deliver(st, ev);
}

void on_wheel(State& st, SDL_MouseWheelEvent const& w) {
  move_pointer(st, w.mouseX, w.mouseY);
  float const flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
  Event ev = base_event(st, EventType::MouseScroll);
  ev.scroll_y = flip * wheel_step(w.preciseY, w.y);
  ev.scroll_x = -flip * wheel_step(w.preciseX, w.x);  // SDL counts rightwards as positive
  deliver(st, ev);
}

void on_resize(State& st, int32_t w, int32_t h) {
  st.fb_width = int32_t(float(w) * st.pixel_ratio);
  st.fb_height = int32_t(float(h) * st.pixel_ratio);
  st.redraw = true;
  deliver(st, base_event(st, EventType::Resized));
}

void on_window(State& st, SDL_WindowEvent const& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: on_resize(st, w.data1, w.data2); break;
    case SDL_WINDOWEVENT_ENTER: deliver(st, base_event(st, EventType::MouseEnter)); break;
    case SDL_WINDOWEVENT_LEAVE: deliver(st, base_event(st, EventType::MouseLeave)); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: deliver(st, base_event(st, EventType::Focused)); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: deliver(st, base_event(st, EventType::Unfocused)); break;
    case SDL_WINDOWEVENT_MINIMIZED: deliver(st, base_event(st, EventType::Iconified)); break;
    case SDL_WINDOWEVENT_RESTORED: deliver(st, base_event(st, EventType::Restored)); break;
    case SDL_WINDOWEVENT_EXPOSED: st.redraw = true; break;
    case SDL_WINDOWEVENT_CLOSE: request_quit(); break;
    default: break;
  }
}

void on_drop(State& st, SDL_DropEvent const& drop) {
  switch (drop.type) {
    case SDL_DROPBEGIN: st.dropped.clear(); break;
    case SDL_DROPFILE:
      if (drop.file && st.dropped.size() < kMaxDroppedFiles) st.dropped.emplace_back(drop.file);
      break;
    case SDL_DROPCOMPLETE:
      if (!st.dropped.empty()) deliver(st, base_event(st, EventType::FilesDropped));
      st.dropped.clear();
      break;
    default: break;  // dropped text has no event here
  }
}

std::string_view text_of(char const* text, size_t capacity) { return {text, strnlen(text, capacity)}; }

}  // namespace

float wheel_step(float precise, int32_t whole) { return precise != 0.0f ? precise : float(whole); }

void handle_sdl_event(State& st, SDL_Event& ev) {
  // A kept key press comes right before the key event SDL made of it.
  std::optional<std::string> const press_text = std::exchange(st.ime.press_text, std::nullopt);
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!ours(st, ev.key.windowID)) break;
      on_key(st, ev.key, ev.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp);
      if (ev.type == SDL_KEYDOWN && press_text) on_text_input(st, *press_text);
      break;
    case SDL_SYSWMEVENT: st.ime.press_text = text_of_press(st, ev.syswm.msg); break;
    case SDL_TEXTINPUT:
      if (ours(st, ev.text.windowID)) on_text_input(st, text_of(ev.text.text, sizeof ev.text.text));
      break;
    case SDL_TEXTEDITING:
      if (ours(st, ev.edit.windowID))
        on_text_editing(st, text_of(ev.edit.text, sizeof ev.edit.text), ev.edit.start, ev.edit.length);
      break;
    case SDL_TEXTEDITING_EXT:
      if (ours(st, ev.editExt.windowID) && ev.editExt.text)
        on_text_editing(st, ev.editExt.text, ev.editExt.start, ev.editExt.length);
      break;
    case SDL_MOUSEMOTION:
      if (ours(st, ev.motion.windowID)) on_motion(st, ev.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ours(st, ev.button.windowID)) on_button(st, ev.button, ev.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      if (ours(st, ev.wheel.windowID)) on_wheel(st, ev.wheel);
      break;
    case SDL_WINDOWEVENT:
      if (ours(st, ev.window.windowID)) on_window(st, ev.window);
      break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
      if (ours(st, ev.drop.windowID)) on_drop(st, ev.drop);
      break;
    case SDL_QUIT: request_quit(); break;
    default:
      if (ev.type == signals().wake_type) signals().wake_pending = false;
      break;
  }
  release_sdl_event(ev);
  settle_composition(st);
}

void release_sdl_event(SDL_Event& ev) {
  if (ev.type == SDL_TEXTEDITING_EXT && ev.editExt.text) {
    SDL_free(ev.editExt.text);
    ev.editExt.text = nullptr;
  }
  if ((ev.type == SDL_DROPFILE || ev.type == SDL_DROPTEXT) && ev.drop.file) {
    SDL_free(ev.drop.file);
    ev.drop.file = nullptr;
  }
}

}  // namespace quorvex::window::detail
