// Shared helpers of the input tests: a page laid out by dispatch itself, synthetic events, and a
// painter that measures nothing.
#pragma once

#include <string_view>

#include "doc_helpers.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/painter.hpp"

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

class NullPainter : public Painter {
 public:
  void begin_frame(int, int, float) override {}
  void end_frame() override {}
  void fill_rect(Rect const&, Color) override {}
  void stroke_rect(Rect const&, Color, float) override {}
  void stroke_line(float, float, float, float, Color, float) override {}
  void fill_circle(float, float, float, Color) override {}
  void stroke_arc(float, float, float, float, float, Color, float) override {}
  void fill_rounded_rect(Rect const&, float, Color) override {}
  void stroke_rounded_rect(Rect const&, float, Color, float) override {}
  void fill_rounded_rect_varying(Rect const&, float, float, float, float, Color) override {}
  void stroke_rounded_rect_varying(Rect const&, float, float, float, float, Color, float) override {}
  void fill_linear_gradient_rect(Rect const&, float, Color, Color, float, float, float, float) override {}
  void fill_radial_gradient_rect(Rect const&, Color, Color, float, float, float, float, float, float, float) override {}
  void fill_box_shadow(Rect const&, float, Color, float, float, float, float, bool) override {}
  uint32_t resolve_font(std::string_view, int, int, bool) override { return 0; }
  int measure_text(uint32_t, std::string_view) override { return 0; }
  TextMetrics text_metrics(uint32_t) override { return {}; }
  void draw_text(uint32_t, Point const&, std::string_view, Color) override {}
  Size measure_text_box(uint32_t, std::string_view, float, float, float) override { return {}; }
  void draw_text_box(uint32_t, float, float, std::string_view, Color, float, float, float, TextAlign) override {}
  uint32_t load_image(std::string_view) override { return 0; }
  Size image_size(uint32_t) override { return {}; }
  void draw_image(uint32_t, Rect const&, Rect const&) override {}
  using Painter::draw_image;
  void push_clip(Rect const&) override {}
  void pop_clip() override {}
  void push_alpha(float) override {}
  void pop_alpha() override {}
};

}  // namespace quorvex::detail::test
