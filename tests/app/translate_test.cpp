// The window event translation's tables and builders, without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "framework/app/shell/translate.hpp"
#include "window/detail.hpp"

namespace quorvex::detail {
namespace {

using window::KeyCode;

// Fields other than the type and the modifier bits keep the defaults of window::Event, so each
// test sets just the ones its translation reads.
window::Event window_event(window::EventType type, uint32_t modifiers = 0) {
  window::Event ev;
  ev.type = type;
  ev.modifiers = modifiers;
  return ev;
}

TEST(KeyTable, EveryDeclaredKeyMapsEverythingElseIsUnknown) {
  struct Case {
    int32_t code;
    Key key;
  };
  // Letters are accepted by their upper-case ASCII codes, so 65 is A while 97, a lower-case a,
  // stays unknown. Several unknown codes are the neighbours of accepted ones, to catch a range
  // that is one too wide: 64 lies just below A, and 92 between the two brackets.
  for (Case c : {Case{256, Key::Escape}, {257, Key::Enter},      {258, Key::Tab},
                 {259, Key::Backspace},  {261, Key::Delete},     {262, Key::ArrowRight},
                 {263, Key::ArrowLeft},  {264, Key::ArrowDown},  {265, Key::ArrowUp},
                 {268, Key::Home},       {269, Key::End},        {65, Key::A},
                 {73, Key::I},           {90, Key::Z},           {48, Key::Digit0},
                 {57, Key::Digit9},      {32, Key::Space},       {45, Key::Minus},
                 {61, Key::Equal},       {91, Key::BracketLeft}, {93, Key::BracketRight},
                 {260, Key::Unknown},    {301, Key::Unknown},    {97, Key::Unknown},
                 {0, Key::Unknown},      {-1, Key::Unknown},     {64, Key::Unknown},
                 {92, Key::Unknown},     {96, Key::Unknown},     {39, Key::Unknown},
                 {336, Key::Unknown}})
    EXPECT_EQ(key_from_window(c.code), c.key) << c.code;
  // These pin the numeric values of Key, which an insertion or a reorder in the enum would shift.
  // Letters run without gaps, Z being 12 + 25, and the next test counts on that when it computes
  // keys from Key::A and Key::Digit0.
  EXPECT_EQ(int(Key::A), 12);
  EXPECT_EQ(int(Key::Z), 37);
  EXPECT_EQ(int(Key::Digit9), 47);
  EXPECT_EQ(int(Key::BracketRight), 52);
}

// From the SDL key a press carries to the Key a handler sees: every value the header declares
// (Escape = 1 to BracketRight = 52) comes from some key.
TEST(KeyTable, EveryDeclaredKeyComesFromAnSdlKey) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Key key;
  };
  std::vector<Case> cases = {
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDLK_TAB, SDL_SCANCODE_TAB, Key::Tab},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Enter},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, Key::Backspace},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, Key::Delete},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, Key::ArrowLeft},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, Key::ArrowRight},
      {SDLK_UP, SDL_SCANCODE_UP, Key::ArrowUp},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, Key::ArrowDown},
      {SDLK_HOME, SDL_SCANCODE_HOME, Key::Home},
      {SDLK_END, SDL_SCANCODE_END, Key::End},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, Key::Minus},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, Key::Equal},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, Key::BracketLeft},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, Key::BracketRight},
  };
  for (int i = 0; i < 26; ++i)
    cases.push_back({SDL_Keycode('a' + i), SDL_Scancode(SDL_SCANCODE_A + i), Key(uint16_t(Key::A) + i)});
  // SDL orders the digit scancodes 1 to 9 and then 0, so 0 needs its own case and the loop counts
  // from SDL_SCANCODE_1. For i = 9 that gives SDL_SCANCODE_1 + 8, the scancode of 9.
  cases.push_back({SDLK_0, SDL_SCANCODE_0, Key::Digit0});
  for (int i = 1; i < 10; ++i)
    cases.push_back({SDL_Keycode('0' + i), SDL_Scancode(SDL_SCANCODE_1 + i - 1), Key(uint16_t(Key::Digit0) + i)});
  std::set<int> seen;
  for (Case const& c : cases) {
    // Both halves of the translation run in turn: the SDL key becomes a window code, and that code
    // becomes a Key.
    Key const key = key_from_window(int32_t(window::detail::key_code(c.sym, c.scancode)));
    EXPECT_EQ(key, c.key) << SDL_GetKeyName(c.sym);
    seen.insert(int(key));
  }
  // The 16 listed keys, 26 letters and 10 digits make 52 cases for 52 values, so two cases giving
  // the same Key would leave a gap here. A Key added after BracketRight needs this bound moved as
  // well as a case.
  for (int k = 1; k <= int(Key::BracketRight); ++k) EXPECT_TRUE(seen.count(k)) << "no key gives Key " << k;
}

TEST(KeyTable, KeyEventsKeepTheWindowCodeAndTheModifiers) {
  window::Event ev = window_event(window::EventType::KeyUp, window::kModAlt | window::kModSuper);
  ev.key_code = KeyCode::F12;
  Event const e = key_event(ev);
  EXPECT_EQ(e.type, EventType::KeyUp);
  EXPECT_EQ(e.key, Key::Unknown);
  // F12 has no Key of its own, so the raw window code is what still tells a handler which key it
  // was.
  EXPECT_EQ(e.key_code, 301);
  EXPECT_FALSE(e.shift);
  EXPECT_FALSE(e.ctrl);
  EXPECT_TRUE(e.alt);
  EXPECT_TRUE(e.super);
  ev.type = window::EventType::KeyDown;
  ev.key_code = KeyCode::I;
  ev.modifiers = window::kModCtrl | window::kModLeftButton;  // button bits are not modifiers here
  Event const i = key_event(ev);
  EXPECT_EQ(i.type, EventType::KeyDown);
  EXPECT_EQ(int(i.key), 20);
  EXPECT_TRUE(i.ctrl);
  EXPECT_FALSE(i.shift);
}

TEST(KeyTable, DeveloperToolsHotkeys) {
  window::Event ev = window_event(window::EventType::KeyDown);
  ev.key_code = KeyCode::F12;
  EXPECT_TRUE(is_devtools_hotkey(ev));
  ev.key_code = KeyCode::I;
  EXPECT_FALSE(is_devtools_hotkey(ev));
  ev.modifiers = window::kModCtrl;
  EXPECT_FALSE(is_devtools_hotkey(ev));
  ev.modifiers = window::kModCtrl | window::kModShift | window::kModAlt;
  EXPECT_TRUE(is_devtools_hotkey(ev));
  ev.key_code = KeyCode::J;
  EXPECT_FALSE(is_devtools_hotkey(ev));
}

TEST(TextInput, CodePointsBecomeUtf8ControlsAndNonCharactersNothing) {
  struct Case {
    uint32_t code;
    char const* utf8;  // null: no event
  };
  // The values sit on the borders: 31 and 127 are controls, 0xD800 and 0xDFFF the ends of the
  // surrogate range, and 0x110000 the first value past Unicode's last, 0x10FFFF. As a worked case,
  // 0x20AC splits into the bits 0010, 000010 and 101100, which give the bytes E2 82 AC.
  for (Case c : {Case{0x41, "A"},
                 {0xE9, "\xC3\xA9"},
                 {0x20AC, "\xE2\x82\xAC"},
                 {0x1F600, "\xF0\x9F\x98\x80"},
                 {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                 {9, nullptr},
                 {13, nullptr},
                 {31, nullptr},
                 {127, nullptr},
                 {0xD800, nullptr},
                 {0xDFFF, nullptr},
                 {0x110000, nullptr},
                 {0xFFFFFFFF, nullptr}}) {
    window::Event ev = window_event(window::EventType::Char, window::kModShift);
    ev.char_code = c.code;
    auto const e = text_input_event(ev);
    if (!c.utf8) {
      EXPECT_FALSE(e) << std::hex << c.code;
      continue;
    }
    ASSERT_TRUE(e) << std::hex << c.code;
    EXPECT_EQ(e->type, EventType::TextInput);
    EXPECT_EQ(e->text, c.utf8);
    EXPECT_TRUE(e->shift);
  }
}

TEST(Pointer, PositionsAreCssPixelsTruncated) {
  window::Event ev = window_event(window::EventType::MouseMove);
  ev.mouse_x = 201;
  ev.mouse_y = 99;
  // At scale 2 the point 201, 99 is 100.5, 49.5 in CSS pixels, and both fractions are dropped.
  EXPECT_EQ(pointer_event(ev, 2.0f).pos, (Point{100, 49}));
  EXPECT_EQ(pointer_event(ev, 1.0f).pos, (Point{201, 99}));
  ev.mouse_x = -3.5f;
  EXPECT_EQ(pointer_event(ev, 1.0f).pos.x, -3);  // toward zero
  // No integer type holds 1e30, and C++ leaves such a conversion undefined, so the value has to be
  // limited before it is converted. The check asks for the sign alone and leaves the exact limit
  // open.
  ev.mouse_x = 1e30f;
  EXPECT_GT(pointer_event(ev, 1.0f).pos.x, 0);  // bounded, not undefined
  // The first scale above zero wins, in argument order, and 1 stands in when neither is. The
  // result can therefore always be divided by.
  EXPECT_EQ(effective_dpi(2.0f, 1.5f), 2.0f);
  EXPECT_EQ(effective_dpi(0.0f, 1.5f), 1.5f);
  EXPECT_EQ(effective_dpi(0.0f, 0.0f), 1.0f);
  EXPECT_EQ(effective_dpi(-1.0f, -1.0f), 1.0f);
}

TEST(Pointer, ButtonsWheelAndLeave) {
  struct Case {
    window::MouseButton in;
    MouseButton out;
  };
  for (Case c : {Case{window::MouseButton::Left, MouseButton::Left},
                 {window::MouseButton::Right, MouseButton::Right},
                 {window::MouseButton::Middle, MouseButton::Middle},
                 {window::MouseButton::Invalid, MouseButton::Left}}) {
    window::Event ev = window_event(window::EventType::MouseUp);
    ev.mouse_button = c.in;
    Event const e = pointer_event(ev, 1);
    EXPECT_EQ(e.type, EventType::MouseUp);
    EXPECT_EQ(e.button, c.out);
  }
  window::Event down = window_event(window::EventType::MouseDown);
  down.mouse_button = window::MouseButton::Right;
  EXPECT_EQ(pointer_event(down, 1).type, EventType::MouseDown);
  window::Event wheel = window_event(window::EventType::MouseScroll, window::kModCtrl);
  wheel.scroll_x = -1.5f;
  wheel.scroll_y = 2.25f;
  wheel.mouse_x = 30;
  wheel.mouse_y = 40;
  Event const w = pointer_event(wheel, 2);
  EXPECT_EQ(w.type, EventType::MouseWheel);
  EXPECT_EQ(w.wheel_dx, -1.5f);  // copied unchanged, not scaled
  EXPECT_EQ(w.wheel_dy, 2.25f);
  EXPECT_EQ(w.pos, (Point{15, 20}));
  EXPECT_TRUE(w.ctrl);
  // A leave reaches handlers as an ordinary move, told apart by its position left of and above the
  // page's origin.
  Event const leave = leave_event(window_event(window::EventType::MouseLeave));
  EXPECT_EQ(leave.type, EventType::MouseMove);
  EXPECT_EQ(leave.pos, (Point{-1, -1}));
}

TEST(Composition, TextAndOffsetsAreCopied) {
  window::Event ev = window_event(window::EventType::Composition);
  std::strcpy(ev.ime_text, "\xE3\x81\x8B\xE3\x81\xAA");  // two kana
  // Offsets count UTF-8 bytes, not characters. Each kana takes three bytes, so cursor 3 stands
  // between the two and the clause from 0 to 6 covers both.
  ev.ime_cursor = 3;
  ev.ime_clause_begin = 0;
  ev.ime_clause_end = 6;
  Event const e = composition_event(ev);
  EXPECT_EQ(e.type, EventType::Composition);
  EXPECT_EQ(e.text, "\xE3\x81\x8B\xE3\x81\xAA");
  EXPECT_EQ(e.composition_cursor, 3);
  EXPECT_EQ(e.composition_clause_end, 6);
  // An unterminated buffer is read up to its 511 bytes of text, never past it.
  std::memset(ev.ime_text, 'x', sizeof ev.ime_text);
  EXPECT_EQ(composition_event(ev).text.size(), 511u);
  ev.ime_text[0] = 0;
  EXPECT_EQ(composition_event(ev).text, "");
}

TEST(CursorTable, HoveredKindsBecomeWindowCursors) {
  using window::Cursor;
  // The position in this array is the hovered kind, so the order matters and the loop bound must
  // match the length.
  Cursor const expected[] = {Cursor::Default,    Cursor::PointingHand, Cursor::IBeam,    Cursor::Crosshair,
                             Cursor::ResizeAll,  Cursor::NotAllowed,   Cursor::ResizeEW, Cursor::ResizeNS,
                             Cursor::ResizeNWSE, Cursor::ResizeNESW};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(window_cursor_for(k), expected[k]) << k;
  EXPECT_EQ(window_cursor_for(-1), Cursor::Default);
  EXPECT_EQ(window_cursor_for(10), Cursor::Default);
  // The kind is not the cursor's own number: kind 1 is cursor 4 and kind 4 is cursor 9, so a plain
  // cast would pick the wrong one.
  EXPECT_EQ(uint32_t(window_cursor_for(1)), 4u);
  EXPECT_EQ(uint32_t(window_cursor_for(4)), 9u);
}

TEST(OverlayBox, CornersOfTheWindow) {
  // Corners are numbered clockwise from the top left, 10 px in from the edges. On the right x is
  // 800 - 330 - 10 = 460, and at the bottom y is 600 - 132 - 10 = 458. An unknown corner such as 7
  // puts the box at the origin without the margin.
  EXPECT_EQ(overlay_hit_box(0, 800, 600), (Rect{10, 10, 330, 132}));
  EXPECT_EQ(overlay_hit_box(1, 800, 600), (Rect{460, 10, 330, 132}));
  EXPECT_EQ(overlay_hit_box(2, 800, 600), (Rect{460, 458, 330, 132}));
  EXPECT_EQ(overlay_hit_box(3, 800, 600), (Rect{10, 458, 330, 132}));
  EXPECT_EQ(overlay_hit_box(7, 800, 600), (Rect{0, 0, 330, 132}));
  // Here 200 - 330 - 10 would be -140, so both coordinates stop at 10 and the box runs past the
  // window's far edges instead.
  EXPECT_EQ(overlay_hit_box(2, 200, 100), (Rect{10, 10, 330, 132}));  // a small window keeps 10
  EXPECT_EQ(overlay_hit_box(2, 0, 0), (Rect{10, 10, 330, 132}));
  Rect const box = overlay_hit_box(1, 800, 600);
  // The left and top edges belong to the box, the right and bottom ones do not: x runs from 460 up
  // to but not including 790, y from 10 up to but not including 142.
  EXPECT_TRUE(overlay_hit(box, {700, 50}));
  EXPECT_TRUE(overlay_hit(box, {460, 10}));
  EXPECT_FALSE(overlay_hit(box, {790, 50}));  // right edge is outside
  EXPECT_FALSE(overlay_hit(box, {459, 50}));
  EXPECT_FALSE(overlay_hit(box, {700, 142}));
  EXPECT_EQ(next_overlay_corner(0), 1);
  EXPECT_EQ(next_overlay_corner(1), 2);
  EXPECT_EQ(next_overlay_corner(2), 3);
  EXPECT_EQ(next_overlay_corner(3), 0);
  // A number outside 0 to 3 counts as corner 0, so the next one is 1.
  EXPECT_EQ(next_overlay_corner(9), 1);
  EXPECT_EQ(next_overlay_corner(-2), 1);
  // Sizes round where pointer positions truncate: 801 / 2 = 400.5 becomes 401.
  EXPECT_EQ(css_extent(801, 2.0f), 401);  // rounded to nearest
  EXPECT_EQ(css_extent(800, 1.0f), 800);
}

}  // namespace
}  // namespace quorvex::detail
