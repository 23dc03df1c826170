// SDL key symbols into the layer's key codes and modifier bits.
#include <gtest/gtest.h>

#include "window/detail.hpp"

namespace quorvex::window {
namespace {

// Feeds SDL key symbols, scancodes and modifier masks straight into detail::key_code and
// detail::key_modifiers and compares the results, with no window or run loop involved. The table
// pins the numeric value of each listed key, so renumbering the enum shows up here. The later
// tests cover the cases where symbol and position disagree, and the folding of left and right
// modifiers into one bit.
struct KeyCase {
  SDL_Keycode sym;
  SDL_Scancode scancode;
  int32_t expected;
};

TEST(KeyCodes, NamedKeysLettersDigitsAndPunctuationHaveFixedNumbers) {
  // Letters take their upper-case ASCII value although SDL's symbols are lower case: SDLK_a is 97
  // and gives 65. Function keys count up from 290, so F24 is 290 + 23 = 313, and keypad digits
  // from 320, so keypad 9 is 329.
  KeyCase const cases[] = {
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 256},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 257},
      {SDLK_TAB, SDL_SCANCODE_TAB, 258},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 259},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 260},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 261},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 262},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 263},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 264},
      {SDLK_UP, SDL_SCANCODE_UP, 265},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 266},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 267},
      {SDLK_HOME, SDL_SCANCODE_HOME, 268},
      {SDLK_END, SDL_SCANCODE_END, 269},
      {SDLK_a, SDL_SCANCODE_A, 65},
      {SDLK_i, SDL_SCANCODE_I, 73},
      {SDLK_z, SDL_SCANCODE_Z, 90},
      {SDLK_0, SDL_SCANCODE_0, 48},
      {SDLK_9, SDL_SCANCODE_9, 57},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 45},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 61},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 91},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 96},
      {SDLK_F1, SDL_SCANCODE_F1, 290},
      {SDLK_F12, SDL_SCANCODE_F12, 301},
      {SDLK_F13, SDL_SCANCODE_F13, 302},
      {SDLK_F24, SDL_SCANCODE_F24, 313},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 320},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 321},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 329},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 335},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 330},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 340},
      {SDLK_RGUI, SDL_SCANCODE_RGUI, 347},
      {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 348},
  };
  for (KeyCase const& c : cases)
    EXPECT_EQ(int32_t(detail::key_code(c.sym, c.scancode)), c.expected) << SDL_GetKeyName(c.sym);
}

TEST(KeyCodes, LettersFollowTheLayoutAndFallBackToThePosition) {
  // AZERTY: the key at the US "Q" position types "a".
  EXPECT_EQ(detail::key_code(SDLK_a, SDL_SCANCODE_Q), KeyCode::A);
  // A Cyrillic layout: the symbol is a Unicode letter, so the position names the key.
  EXPECT_EQ(detail::key_code(SDL_Keycode(0x0441), SDL_SCANCODE_C), KeyCode::C);
  // The symbol is é, which has no key code of its own, so the scancode decides and the key counts
  // as the digit 2.
  EXPECT_EQ(detail::key_code(SDL_Keycode(0x00E9), SDL_SCANCODE_2), KeyCode::Num2);
  // The extra key of ISO keyboards.
  EXPECT_EQ(detail::key_code(SDL_Keycode('<'), SDL_SCANCODE_NONUSBACKSLASH), KeyCode::World1);
  // Neither the symbol nor the position has a code here, so the result is Invalid rather than a
  // nearby key.
  EXPECT_EQ(detail::key_code(SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP), KeyCode::Invalid);
}

TEST(KeyModifiers, EitherSideSetsOneBit) {
  EXPECT_EQ(detail::key_modifiers(KMOD_NONE), 0u);
  EXPECT_EQ(detail::key_modifiers(KMOD_LSHIFT), kModShift);
  EXPECT_EQ(detail::key_modifiers(KMOD_RSHIFT), kModShift);
  EXPECT_EQ(detail::key_modifiers(KMOD_RCTRL), kModCtrl);
  EXPECT_EQ(detail::key_modifiers(KMOD_LALT), kModAlt);
  EXPECT_EQ(detail::key_modifiers(KMOD_RGUI), kModSuper);
  // Num Lock and Caps Lock are on in this mask but add no bit to the result.
  EXPECT_EQ(detail::key_modifiers(KMOD_LCTRL | KMOD_RSHIFT | KMOD_NUM | KMOD_CAPS), kModCtrl | kModShift);
  // Together the four modifiers fill exactly the low four bits.
  EXPECT_EQ(kModShift | kModCtrl | kModAlt | kModSuper, 0xFu);
}

}  // namespace
}  // namespace quorvex::window
