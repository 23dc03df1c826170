// A painter that draws and measures nothing, for passes that need a painter but no pixels; tests
// and benchmarks override the measuring calls they care about.
#pragma once

#include <string_view>

#include "quorvex/painter.hpp"

namespace quorvex::test {

// Keeps no state and looks at no argument: drawing calls return at once and queries answer with 0
// or a default value. Calls out of order or without their partner therefore go unnoticed here.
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
  // Every request gets handle 0, so an override of the measuring calls cannot tell fonts apart by
  // handle unless this is overridden as well.
  uint32_t resolve_font(std::string_view, int, int, bool) override { return 0; }
  // The same width for any text, long or empty; code that breaks or aligns lines by width needs an
  // override.
  int measure_text(uint32_t, std::string_view) override { return 0; }
  TextMetrics text_metrics(uint32_t) override { return {}; }
  void draw_text(uint32_t, Point const&, std::string_view, Color) override {}
  Size measure_text_box(uint32_t, std::string_view, float, float, float) override { return {}; }
  void draw_text_box(uint32_t, float, float, std::string_view, Color, float, float, float, TextAlign) override {}
  uint32_t load_image(std::string_view) override { return 0; }
  Size image_size(uint32_t) override { return {}; }
  // Declaring this overload hides the others of that name in Painter, and the using-declaration
  // below makes them callable on a NullPainter again.
  void draw_image(uint32_t, Rect const&, Rect const&) override {}
  using Painter::draw_image;
  // Clips and alpha are not stacked, so a pop without a push does nothing.
  void push_clip(Rect const&) override {}
  void pop_clip() override {}
  void push_alpha(float) override {}
  void pop_alpha() override {}
};

}  // namespace quorvex::test
