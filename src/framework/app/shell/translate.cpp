// Mapping tables and event builders of the window event translation.
#include "framework/app/shell/translate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "framework/core/pixel_math.hpp"
#include "quorvex/utf8.hpp"

namespace quorvex::detail {

namespace {

using window::KeyCode;

// Pointer coordinates are bounded by the window; a value outside int range still must not
// become undefined behaviour.
int32_t truncate_to_int(float v) {
  // The test is negated so that NaN, which fails every ordered comparison, lands here too and
  // becomes 0; v != v is true for NaN alone.
  if (!(v > -2.0e9f)) return v != v ? 0 : -2000000000;
  if (v > 2.0e9f) return 2000000000;
  // Both bounds fit int32_t, so the cast is defined. It cuts toward zero: 3.9 gives 3 and -0.5
  // gives 0.
  return int32_t(v);
}

}  // namespace

Key key_from_window(int32_t code) {
  switch (KeyCode(code)) {
    case KeyCode::Escape: return Key::Escape;
    case KeyCode::Enter: return Key::Enter;
    case KeyCode::Tab: return Key::Tab;
    case KeyCode::Backspace: return Key::Backspace;
    case KeyCode::Delete: return Key::Delete;
    case KeyCode::Right: return Key::ArrowRight;
    case KeyCode::Left: return Key::ArrowLeft;
    case KeyCode::Down: return Key::ArrowDown;
    case KeyCode::Up: return Key::ArrowUp;
    case KeyCode::Home: return Key::Home;
    case KeyCode::End: return Key::End;
    case KeyCode::Space: return Key::Space;
    case KeyCode::Minus: return Key::Minus;
    case KeyCode::Equal: return Key::Equal;
    case KeyCode::LeftBracket: return Key::BracketLeft;
    case KeyCode::RightBracket: return Key::BracketRight;
    default: break;
  }
  // Letters are mapped by offset, which needs A to Z to run without gaps and in the same order in
  // both enums: the code two after KeyCode::A becomes the Key two after Key::A.
  if (code >= int32_t(KeyCode::A) && code <= int32_t(KeyCode::Z))
    return Key(uint16_t(Key::A) + uint16_t(code - int32_t(KeyCode::A)));
  if (code >= int32_t(KeyCode::Num0) && code <= int32_t(KeyCode::Num9))
    return Key(uint16_t(Key::Digit0) + uint16_t(code - int32_t(KeyCode::Num0)));
  return Key::Unknown;
}

// overlay_takes records kind 1 after setting the pointing hand itself, so case 1 must stay that
// cursor, or update_cursor would skip a needed change.
window::Cursor window_cursor_for(int32_t hovered_cursor) {
  using window::Cursor;
  switch (hovered_cursor) {
    case 1: return Cursor::PointingHand;
    case 2: return Cursor::IBeam;
    case 3: return Cursor::Crosshair;
    case 4: return Cursor::ResizeAll;
    case 5: return Cursor::NotAllowed;
    case 6: return Cursor::ResizeEW;
    case 7: return Cursor::ResizeNS;
    case 8: return Cursor::ResizeNWSE;
    case 9: return Cursor::ResizeNESW;
    default: return Cursor::Default;
  }
}

bool is_devtools_hotkey(window::Event const& ev) {
  if (ev.key_code == KeyCode::F12) return true;
  uint32_t const both = window::kModShift | window::kModCtrl;
  // Comparing with the whole mask demands both modifiers, where a nonzero test would accept either
  // one. Further modifiers held do not prevent a match.
  return ev.key_code == KeyCode::I && (ev.modifiers & both) == both;
}

// The result is above 0 whatever comes in, NaN included, so css_extent and pointer_event can
// divide by it.
float effective_dpi(float reported, float last) {
  if (reported > 0) return reported;
  return last > 0 ? last : 1.0f;
}

// Adding a half before the cut rounds lengths of 0 or more: 1001 pixels at scale 2 give 500.5,
// then 501.
int32_t css_extent(int32_t pixels, float dpi) { return truncate_to_int(float(pixels) / dpi + 0.5f); }

Event blank_event(EventType type, window::Event const& ev) {
  Event e;
  e.type = type;
  e.shift = (ev.modifiers & window::kModShift) != 0;
  e.ctrl = (ev.modifiers & window::kModCtrl) != 0;
  e.alt = (ev.modifiers & window::kModAlt) != 0;
  e.super = (ev.modifiers & window::kModSuper) != 0;
  return e;
}

Event key_event(window::Event const& ev) {
  Event e = blank_event(ev.type == window::EventType::KeyUp ? EventType::KeyUp : EventType::KeyDown, ev);
  e.key = key_from_window(int32_t(ev.key_code));
  e.key_code = int32_t(ev.key_code);
  return e;
}

std::optional<Event> text_input_event(window::Event const& ev) {
  // Tab, line break and backspace characters lie below 32 and delete is 127; those keys reach the
  // document through key_event instead.
  if (ev.char_code < 32 || ev.char_code == 127) return std::nullopt;
  Event e = blank_event(EventType::TextInput, ev);
  // Surrogates and values past U+10FFFF have no UTF-8 form: nothing is dispatched for them.
  if (!utf8::append(e.text, ev.char_code)) return std::nullopt;
  return e;
}

Event pointer_event(window::Event const& ev, float dpi) {
  EventType type = EventType::MouseMove;
  switch (ev.type) {
    case window::EventType::MouseDown: type = EventType::MouseDown; break;
    case window::EventType::MouseUp: type = EventType::MouseUp; break;
    case window::EventType::MouseScroll: type = EventType::MouseWheel; break;
    default: break;
  }
  Event e = blank_event(type, ev);
  // Truncation, unlike the rounding in css_extent, keeps a position in the CSS pixel it falls in:
  // 301 at scale 2 is 150.5 and gives 150.
  e.pos = {truncate_to_int(ev.mouse_x / dpi), truncate_to_int(ev.mouse_y / dpi)};
  if (type == EventType::MouseDown || type == EventType::MouseUp) {
    switch (ev.mouse_button) {
      case window::MouseButton::Right: e.button = MouseButton::Right; break;
      case window::MouseButton::Middle: e.button = MouseButton::Middle; break;
      default: e.button = MouseButton::Left; break;
    }
  }
  if (type == EventType::MouseWheel) {
    e.wheel_dx = ev.scroll_x;
    e.wheel_dy = ev.scroll_y;
  }
  return e;
}

Event leave_event(window::Event const& ev) {
  Event e = blank_event(EventType::MouseMove, ev);
  e.pos = {-1, -1};
  return e;
}

Event composition_event(window::Event const& ev) {
  Event e = blank_event(EventType::Composition, ev);
  // The window layer keeps the text NUL-terminated within its buffer; never read past it.
  e.text.assign(ev.ime_text, ::strnlen(ev.ime_text, window::kImeTextCapacity - 1));
  e.composition_cursor = ev.ime_cursor;
  e.composition_clause_begin = ev.ime_clause_begin;
  e.composition_clause_end = ev.ime_clause_end;
  return e;
}

Rect overlay_hit_box(int32_t corner, int32_t css_width, int32_t css_height) {
  // 340 and 142 are the box's width and height plus a margin of 10, so they must change with
  // kOverlayBoxWidth and kOverlayBoxHeight. A width of 1280 gives x = 940 and a right edge at
  // 1270; a width of 300 would give -40, which max raises to 10.
  int32_t const x = css_width < 1 ? 10 : std::max(css_width - 340, 10);
  int32_t const y = css_height < 1 ? 10 : std::max(css_height - 142, 10);
  switch (corner) {
    case 0: return {10, 10, kOverlayBoxWidth, kOverlayBoxHeight};
    case 1: return {x, 10, kOverlayBoxWidth, kOverlayBoxHeight};
    case 2: return {x, y, kOverlayBoxWidth, kOverlayBoxHeight};
    case 3: return {10, y, kOverlayBoxWidth, kOverlayBoxHeight};
    // Any other corner puts the box at the origin without the margin; a left press on it then
    // moves it to corner 1.
    default: return {0, 0, kOverlayBoxWidth, kOverlayBoxHeight};
  }
}

bool overlay_hit(Rect const& box, Point p) { return rect_contains(box, p); }

// The range test comes first, so corner + 1 is computed for 0 to 2 only and cannot overflow.
int32_t next_overlay_corner(int32_t corner) { return corner >= 0 && corner <= 2 ? corner + 1 : corner == 3 ? 0 : 1; }

}  // namespace quorvex::detail
