// Text and composition. Committed text becomes one Char event per code point; SDL's editing
// events become Composition events with byte offsets. The layer keeps the pre-edit so that a
// mouse press can commit it (SDL has no call that commits a composition), and it keeps every
// started composition closed by exactly one empty Composition event.
#include <algorithm>
#include <array>
#include <limits>

#include "window/detail.hpp"

namespace quorvex::window {

namespace detail {

namespace {

bool is_control(uint32_t cp) { return cp < 0x20 || cp == 0x7F; }

void deliver_char(State& st, uint32_t cp) {
  if (is_control(cp)) return;
  Event ev = base_event(st, EventType::Char);
  ev.char_code = cp;
  deliver(st, ev);
}

void deliver_composition_end(State& st) { deliver(st, base_event(st, EventType::Composition)); }

// Byte offset of the first `count` code points, counted over the whole text.
int32_t byte_offset(std::u32string_view text, int32_t count) {
  size_t const n = std::min(text.size(), size_t(std::max(count, 0)));
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) bytes += utf8::encoded_length(text[i]);
  return int32_t(bytes);
}

}  // namespace

void fill_composition(Event& ev, std::u32string_view text, int32_t start, int32_t length) {
  size_t used = 0;
  for (char32_t const cp : text) {
    if (used + utf8::encoded_length(cp) > kImeTextCapacity - 1) break;  // cut at a character boundary
    used += utf8::encode(cp, ev.ime_text + used);
  }
  ev.ime_text[used] = '\0';
  // Offsets past the cut point at its end rather than outside the text.
  int32_t const limit = int32_t(used);
  ev.ime_cursor = std::min(byte_offset(text, start), limit);
  if (length > 0 && start >= 0) {
    ev.ime_clause_begin = std::min(byte_offset(text, start), limit);
    int64_t const end = std::min<int64_t>(int64_t(start) + length, std::numeric_limits<int32_t>::max());
    ev.ime_clause_end = std::min(byte_offset(text, int32_t(end)), limit);
  }
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(utf8::decode(text, pos));
  return out;
}

void on_text_input(State& st, std::string_view text) {
  // Without a focused text control there is no text input: keys arrive as key events only.
  if (!st.ime.enabled) return;
  if (!st.ime.reset_echo.empty() && text == st.ime.reset_echo) {
    st.ime.reset_echo.clear();
    return;
  }
  for (size_t pos = 0; pos < text.size();) deliver_char(st, utf8::decode(text, pos));
}

void on_text_editing(State& st, std::string_view text, int32_t start, int32_t length) {
  ImeState& ime = st.ime;
  if (text.empty()) {
    if (!ime.composing) return;  // nothing to end (for example after a commit or a cancel)
    ime.composing = false;
    ime.preedit.clear();
    deliver_composition_end(st);
    return;
  }
  if (!ime.enabled) return;
  ime.reset_echo.clear();
  ime.composing = true;
  ime.preedit = decode_utf8(text);
  Event ev = base_event(st, EventType::Composition);
  fill_composition(ev, ime.preedit, start, length);
  deliver(st, ev);
}

void commit_composition(State& st) {
  ImeState& ime = st.ime;
  if (!ime.composing) return;
  std::u32string const text = std::move(ime.preedit);
  ime.preedit.clear();
  ime.composing = false;
  ime.end_pending = false;
  for (char32_t const cp : text) deliver_char(st, cp);
  deliver_composition_end(st);
  // The input method still holds the pre-edit (clearing it does nothing on X11), so the next
  // keystroke would continue it and a later commit repeat it: reset the input context by
  // stopping and starting text input. Engines that commit on reset send the text once more.
  SDL_ClearComposition();
  if (ime.enabled) {
    ime.reset_echo.clear();
    for (char32_t const cp : text) {
      char buf[4];
      ime.reset_echo.append(buf, utf8::encode(cp, buf));
    }
    // Stopping drops queued text events; typing queued behind the press is kept.
    std::array<SDL_Event, 64> queued;
    int const kept = SDL_PeepEvents(queued.data(), int(queued.size()), SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    SDL_StopTextInput();
    SDL_StartTextInput();
    if (kept > 0) SDL_PeepEvents(queued.data(), kept, SDL_ADDEVENT, 0, 0);
    ++ime.resets;
  }
}

void forget_reset_echo(State& st) { st.ime.reset_echo.clear(); }

void settle_composition(State& st) {
  if (!st.ime.end_pending) return;
  st.ime.end_pending = false;
  deliver_composition_end(st);
}

}  // namespace detail

void ime_set_enabled(bool enabled) {
  detail::State* st = detail::current();
  if (!st || st->ime.enabled == enabled) return;
  detail::ImeState& ime = st->ime;
  ime.enabled = enabled;
  ++ime.enable_changes;
  ime.reset_echo.clear();
  // Text input runs only while a text control has focus, so that an active input method cannot
  // swallow or compose keys meant as shortcuts.
  if (enabled) {
    SDL_StartTextInput();
    return;
  }
  SDL_ClearComposition();
  SDL_StopTextInput();
  // The closing event is owed, not sent: this is usually called from inside the event callback.
  if (ime.composing) {
    ime.composing = false;
    ime.preedit.clear();
    ime.end_pending = true;
  }
}

bool ime_enabled() {
  detail::State const* st = detail::current();
  return st && st->ime.enabled;
}

void ime_set_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  detail::State* st = detail::current();
  if (!st) return;
  std::array<int32_t, 4> const rect{x, y, w, h};
  detail::ImeState& ime = st->ime;
  if (ime.has_rect && ime.rect == rect) return;
  ime.has_rect = true;
  ime.rect = rect;
  ++ime.rect_changes;
  float const r = st->pixel_ratio > 0 ? st->pixel_ratio : 1.0f;
  SDL_Rect area{int(float(x) / r), int(float(y) / r), std::max(1, int(float(w) / r)), std::max(1, int(float(h) / r))};
  SDL_SetTextInputRect(&area);
}

}  // namespace quorvex::window
