// SDL key symbols and modifier states in the layer's own numbering. Letters, digits and
// punctuation follow the active layout (the key symbol); a key whose symbol has no code here
// (a letter of a non-Latin layout) is named by its physical position instead, so shortcuts
// such as Ctrl+C keep working on any layout.
#include "window/detail.hpp"

namespace quorvex::window::detail {

namespace {

// Shifts a code by a distance without checking the result, so each caller tests the range first.
// It relies on the KeyCode values of a run being consecutive and in SDL's order: for 'c', by is 2
// and the result is A + 2.
KeyCode offset(KeyCode first, int32_t by) { return KeyCode(int32_t(first) + by); }

// Matches symbols that are plain characters. Invalid means "not in this table" and lets key_code
// try the next one.
KeyCode printable_symbol(SDL_Keycode sym) {
  if (sym >= 'a' && sym <= 'z') return offset(KeyCode::A, sym - 'a');
  // Upper and lower case give the same code; Shift is reported only through the modifiers.
  if (sym >= 'A' && sym <= 'Z') return offset(KeyCode::A, sym - 'A');
  if (sym >= '0' && sym <= '9') return offset(KeyCode::Num0, sym - '0');
  switch (sym) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_QUOTE: return KeyCode::Apostrophe;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_EQUALS: return KeyCode::Equal;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKQUOTE: return KeyCode::GraveAccent;
    default: return KeyCode::Invalid;
  }
}

// Covers keys named by function rather than by a printed character, again with Invalid for no
// match. Left and right modifier keys keep separate codes here, while key_modifiers merges them.
KeyCode function_symbol(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return offset(KeyCode::F1, sym - SDLK_F1);
  // SDL's values for F13 to F24 do not follow on from F12, so one range over F1 to F24 would not
  // work.
  if (sym >= SDLK_F13 && sym <= SDLK_F24) return offset(KeyCode::F13, sym - SDLK_F13);
  // SDL places keypad 0 after keypad 9, so it can't join this run and has its own case below.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return offset(KeyCode::Kp1, sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Enter;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_NUMLOCKCLEAR: return KeyCode::NumLock;
    case SDLK_PRINTSCREEN: return KeyCode::PrintScreen;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_KP_0: return KeyCode::Kp0;
    case SDLK_KP_PERIOD: return KeyCode::KpDecimal;
    case SDLK_KP_DIVIDE: return KeyCode::KpDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KpMultiply;
    case SDLK_KP_MINUS: return KeyCode::KpSubtract;
    case SDLK_KP_PLUS: return KeyCode::KpAdd;
    case SDLK_KP_ENTER: return KeyCode::KpEnter;
    case SDLK_KP_EQUALS: return KeyCode::KpEqual;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_LGUI: return KeyCode::LeftSuper;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_RGUI: return KeyCode::RightSuper;
    // Two SDL symbols share one code, so later code can't tell these keys apart.
    case SDLK_MENU:
    case SDLK_APPLICATION: return KeyCode::Menu;
    default: return KeyCode::Invalid;
  }
}

// The US meaning of a key position, for symbols outside the tables above.
KeyCode position(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return offset(KeyCode::A, sc - SDL_SCANCODE_A);
  // Scancodes run 1 to 9 and then 0, unlike the characters, where '0' comes first. The run
  // therefore starts at Num1, and 0 is handled in the switch.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return offset(KeyCode::Num1, sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0: return KeyCode::Num0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_APOSTROPHE: return KeyCode::Apostrophe;
    case SDL_SCANCODE_COMMA: return KeyCode::Comma;
    case SDL_SCANCODE_MINUS: return KeyCode::Minus;
    case SDL_SCANCODE_PERIOD: return KeyCode::Period;
    case SDL_SCANCODE_SLASH: return KeyCode::Slash;
    case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
    case SDL_SCANCODE_EQUALS: return KeyCode::Equal;
    case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
    case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDL_SCANCODE_GRAVE: return KeyCode::GraveAccent;
    // The extra key of ISO keyboards, which a US layout lacks, so it gets a code of its own.
    case SDL_SCANCODE_NONUSBACKSLASH: return KeyCode::World1;
    default: return KeyCode::Invalid;
  }
}

}  // namespace

// The order matters: position comes last so that it can't override the layout. On AZERTY, the key
// at the US Q position has the symbol 'a' and gives A. A Cyrillic letter on the US C position
// misses both symbol tables, and its scancode gives A + 2, which is C. The result is Invalid when
// all three lookups miss.
KeyCode key_code(SDL_Keycode sym, SDL_Scancode scancode) {
  if (KeyCode const k = printable_symbol(sym); k != KeyCode::Invalid) return k;
  if (KeyCode const k = function_symbol(sym); k != KeyCode::Invalid) return k;
  return position(scancode);
}

// Each KMOD mask holds the left and right bits, so either side sets the flag. Lock states such as
// Caps Lock and Num Lock are dropped, so they can't disturb a shortcut comparison. base_event ORs
// st.buttons into this result, so both share one set of bits.
uint32_t key_modifiers(uint16_t sdl_mod) {
  uint32_t mods = 0;
  if (sdl_mod & KMOD_SHIFT) mods |= kModShift;
  if (sdl_mod & KMOD_CTRL) mods |= kModCtrl;
  if (sdl_mod & KMOD_ALT) mods |= kModAlt;
  if (sdl_mod & KMOD_GUI) mods |= kModSuper;
  return mods;
}

}  // namespace quorvex::window::detail
