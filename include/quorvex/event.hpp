// Input events as the library's documents and applications see them, and what a document's
// dispatch of one reports.
//
// Positions are CSS pixels. Text is UTF-8; composition offsets are byte offsets into `text`.
// Key codes: `key` is the portable code of a non-text key (printable text arrives as a
// TextInput event); `key_code` is the window layer's own code of the key, unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "quorvex/types.hpp"

namespace quorvex {

// clang-format off
enum class Key : uint16_t {
  Unknown = 0, Escape = 1, Tab = 2, Enter = 3, Backspace = 4, Delete = 5,
  ArrowLeft = 6, ArrowRight = 7, ArrowUp = 8, ArrowDown = 9, Home = 10, End = 11,
  A = 12, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0 = 38, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space = 48, Minus = 49, Equal = 50, BracketLeft = 51, BracketRight = 52,
};
// clang-format on

struct Event {
  EventType type = EventType::None;
  Point pos;
  MouseButton button = MouseButton::Left;
  float wheel_dx = 0, wheel_dy = 0;  // wheel steps; positive dy scrolls towards the top
  Key key = Key::Unknown;
  int32_t key_code = 0;
  std::string text;
  int32_t composition_cursor = 0, composition_clause_begin = 0, composition_clause_end = 0;
  bool shift = false, ctrl = false, alt = false, super = false;

  friend bool operator==(Event const&, Event const&) = default;
};

// What a document's dispatch of one event asks of its caller.
struct DispatchResult {
  bool redraw_requested = false;
  bool invalidate_view = false;
  bool color_drag = false;      // a colour-field drag is in progress
  bool layout_changed = false;  // a dock, tab or splitter arrangement changed
  bool event_consumed = false;

  friend bool operator==(DispatchResult const&, DispatchResult const&) = default;
};

}  // namespace quorvex
