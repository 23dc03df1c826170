// Queries about the window, the mouse cursor and the clipboard.
#include "window/detail.hpp"

namespace quorvex::window {

namespace detail {

namespace {

// Default does not reach this switch through sdl_cursor, which answers it first, so the default
// branch serves Arrow and values with no case of their own.
SDL_SystemCursor system_cursor(Cursor c) {
  switch (c) {
    case Cursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case Cursor::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Cursor::PointingHand: return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::ResizeEW: return SDL_SYSTEM_CURSOR_SIZEWE;
    case Cursor::ResizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case Cursor::ResizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case Cursor::ResizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case Cursor::ResizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

// The system's default cursor belongs to SDL; the others are made once per window.
SDL_Cursor* sdl_cursor(State& st, Cursor c) {
  if (c == Cursor::Default) return SDL_GetDefaultCursor();
  // The reference names the cache slot itself, so the assignment below fills it for later calls.
  // The index is not checked here: set_mouse_cursor turns kinds from kCursorCount up into Default
  // beforehand.
  SDL_Cursor*& made = st.cursors.made[uint32_t(c)];
  if (!made) made = SDL_CreateSystemCursor(system_cursor(c));
  // A failed creation leaves the slot null, so this call falls back to the default cursor and the
  // next one tries again.
  return made ? made : SDL_GetDefaultCursor();
}

// Nulling each slot makes a second call harmless and lets sdl_cursor create the cursor afresh
// instead of handing out a freed one.
void release_cursors(State& st) {
  for (SDL_Cursor*& c : st.cursors.made) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
}

}  // namespace detail

int32_t framebuffer_width() {
  detail::State const* st = detail::current();
  return st ? st->fb_width : 0;
}

int32_t framebuffer_height() {
  detail::State const* st = detail::current();
  return st ? st->fb_height : 0;
}

float dpi_scale() {
  detail::State const* st = detail::current();
  return st ? st->dpi_scale : 0.0f;
}

int32_t sample_count() {
  detail::State const* st = detail::current();
  return st ? st->samples : 0;
}

void set_title(std::string_view title) {
  detail::State* st = detail::current();
  if (!st) return;
  // A string_view need not end in a NUL, so SDL is given the stored copy.
  st->desc.title.assign(title);
  SDL_SetWindowTitle(st->window, st->desc.title.c_str());
}

void set_mouse_cursor(Cursor cursor) {
  detail::State* st = detail::current();
  if (!st) return;
  // This must come before the comparison and the array lookup: a value of 11, for example, becomes
  // Default rather than an index past the last kind.
  if (uint32_t(cursor) >= kCursorCount) cursor = Cursor::Default;
  if (cursor == st->cursors.current) return;
  st->cursors.current = cursor;
  SDL_SetCursor(detail::sdl_cursor(*st, cursor));
}

Cursor mouse_cursor() {
  detail::State const* st = detail::current();
  return st ? st->cursors.current : Cursor::Default;
}

void show_mouse(bool shown) {
  detail::State* st = detail::current();
  if (!st || st->cursors.shown == shown) return;
  st->cursors.shown = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool mouse_shown() {
  detail::State const* st = detail::current();
  return !st || st->cursors.shown;
}

std::vector<std::string> const& dropped_files() {
  // Being static, the empty list outlives the call that returns a reference to it.
  static std::vector<std::string> const none;
  detail::State const* st = detail::current();
  return st ? st->dropped : none;
}

bool set_clipboard_string(std::string_view text) {
  detail::State const* st = detail::current();
  // The limit is inclusive: a text of exactly clipboard_limit bytes is accepted.
  if (!st || text.size() > st->desc.clipboard_limit) return false;
  std::string const copy(text);  // SDL wants a NUL-terminated text
  return SDL_SetClipboardText(copy.c_str()) == 0;
}

std::string clipboard_string() {
  if (!detail::current() || !SDL_HasClipboardText()) return {};
  char* raw = SDL_GetClipboardText();
  // The text is copied out first because the SDL buffer belongs to the caller and is freed on the
  // next line; a null result becomes an empty string.
  std::string text(raw ? raw : "");
  SDL_free(raw);
  return text;
}

}  // namespace quorvex::window
