// Shared helpers of the input tests: a page laid out by dispatch itself, synthetic events, and a
// painter that measures nothing.
#pragma once

#include <string_view>

#include "doc_helpers.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/painter.hpp"

#include "../support/null_painter.hpp"

namespace quorvex::detail::test {

// A document with a 400 x 300 viewport: the first press, release or move lays it out.
inline void load_page(Document& doc, std::string_view html) {
  doc.impl().styles.viewport_width = 400;
  doc.impl().styles.viewport_height = 300;
  doc.set_html(html);
}

inline Event pointer(EventType type, int32_t x, int32_t y, MouseButton button = MouseButton::Left) {
  Event e;
  e.type = type;
  e.pos = {x, y};
  e.button = button;
  return e;
}
inline Event move(int32_t x, int32_t y) { return pointer(EventType::MouseMove, x, y); }
inline Event down(int32_t x, int32_t y, MouseButton b = MouseButton::Left) { return pointer(EventType::MouseDown, x, y, b); }
inline Event up(int32_t x, int32_t y, MouseButton b = MouseButton::Left) { return pointer(EventType::MouseUp, x, y, b); }
inline Event of_type(EventType type) {
  Event e;
  e.type = type;
  e.pos = {5, 5};
  return e;
}

// The result with only redraw_requested set as given.
inline DispatchResult redraw(bool on) {
  DispatchResult r;
  r.redraw_requested = on;
  return r;
}

using quorvex::test::NullPainter;

}  // namespace quorvex::detail::test
