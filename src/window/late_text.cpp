// The text of keys read while text input was off. SDL makes text only for the keys it reads while
// text input is on, and it reads everything the X server has queued in one go: a press that
// focuses a text control and the keys typed right after it arrive together, before the press is
// delivered and text input starts, so those keys would reach the control as key events alone.
//
// Starting text input before the press is delivered would hand the keys to the input method
// while no text control has focus, where it may swallow or compose shortcuts. Instead the X key
// presses read while text input is off are kept (as SDL's window-system events, the one way SDL
// hands them out; every other such event is dropped as it is queued), and a key delivered once
// text input has started gets the text its press spells in the keyboard layout. Other video
// drivers hand out no such events: there the keys stay without text.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#include <string_view>

#include "window/detail.hpp"

namespace quorvex::window::detail {

namespace {

bool key_press(SDL_SysWMmsg const* msg) {
  return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == KeyPress;
}

// Runs as each event is queued, on the queuing thread (the loop's, while it reads the display).
int SDLCALL keep_presses_read_without_text(void*, SDL_Event* ev) {
  if (ev->type != SDL_SYSWMEVENT) return 1;
  return key_press(ev->syswm.msg) && SDL_GetEventState(SDL_TEXTINPUT) == SDL_DISABLE ? 1 : 0;
}

// The text a key press spells, as SDL spells it with text input on: none for what the layout
// makes a control character (Enter, Tab, Ctrl with a letter) nor for a key held with Ctrl that
// has no character of its own there.
std::string press_text(XKeyEvent key) {
  char bytes[32] = {};
  KeySym sym = NoSymbol;
  int const n = XLookupString(&key, bytes, int(sizeof bytes) - 1, &sym, nullptr);
  auto const first = static_cast<unsigned char>(bytes[0]);
  if (n > 0 && (first < 0x20 || first == 0x7F)) return {};
  if (n <= 0 && (key.state & ControlMask)) return {};
  char utf8[8];
  int const written = xkb_keysym_to_utf8(uint32_t(sym), utf8, sizeof utf8);  // with its NUL
  return written > 1 ? std::string(utf8, size_t(written - 1)) : std::string();
}

}  // namespace

bool watch_presses_read_without_text() {
  char const* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return false;
  SDL_SetEventFilter(keep_presses_read_without_text, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void unwatch_presses_read_without_text() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(nullptr, nullptr);
}

std::optional<std::string> text_of_press(State const& st, SDL_SysWMmsg const* msg) {
  // A key handled while text input is off has no text whatever its press spells.
  if (!st.ime.enabled || !key_press(msg)) return std::nullopt;
  return press_text(msg->msg.x11.event.xkey);
}

}  // namespace quorvex::window::detail
