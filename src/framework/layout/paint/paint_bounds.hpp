// A painter that draws nothing and keeps the screen area its drawing could touch: document
// painting paints each item into it once per scene, so that later frames can leave out the items
// whose area misses the visible rectangle. The areas are generous (text boxes, strokes, shadows
// and transformed shapes are widened), never tighter than what a real painter fills; drawing
// that cannot be bounded (a non-finite coordinate, an unreadable path) makes the area unbounded.
// Measuring, fonts and images go to the backing painter.
#pragma once

#include <utility>
#include <vector>

#include "quorvex/painter.hpp"

namespace quorvex::detail {

class BoundsPainter final : public Painter {
 public:
  explicit BoundsPainter(Painter* backing) : backing_(backing) {}

  // Forgets the area and the transform stack.
  void reset();
  // The union of everything drawn since reset, in the coordinates of the first transform.
  Rect area() const { return area_; }
  bool unbounded() const { return unbounded_; }

  void begin_frame(int, int, float) override {}
  void end_frame() override {}

  void fill_rect(Rect const& rect, Color) override { add(rect, 0); }
  void stroke_rect(Rect const& rect, Color, float width) override { add(rect, width); }
  void stroke_line(float x1, float y1, float x2, float y2, Color color, float width) override;
  void fill_circle(float cx, float cy, float radius, Color) override {
    add_edges(cx - radius, cy - radius, cx + radius, cy + radius, 1);
  }
  void stroke_arc(float cx, float cy, float radius, float, float, Color, float width) override {
    add_edges(cx - radius, cy - radius, cx + radius, cy + radius, width + 1);
  }
  void fill_rounded_rect(Rect const& rect, float, Color) override { add(rect, 0); }
  void stroke_rounded_rect(Rect const& rect, float, Color, float width) override { add(rect, width); }
  void fill_rounded_rect_varying(Rect const& rect, float, float, float, float, Color) override { add(rect, 0); }
  void stroke_rounded_rect_varying(Rect const& rect, float, float, float, float, Color, float width) override {
    add(rect, width);
  }
  void fill_rounded_rect_ring(Rect const& rect, float, float, Color) override { add(rect, 0); }
  void fill_linear_gradient_rect(Rect const& rect, float, Color, Color, float, float, float, float) override {
    add(rect, 0);
  }
  void fill_radial_gradient_rect(Rect const& rect, Color, Color, float, float, float, float, float, float,
                                 float) override {
    add(rect, 0);
  }
  void fill_linear_gradient_rect_n(Rect const& rect, float, GradientStop const*, size_t, float, float, float,
                                   float) override {
    add(rect, 0);
  }
  void fill_radial_gradient_rect_n(Rect const& rect, GradientStop const*, size_t, float, float, float, float, float,
                                   float, float, float, float) override {
    add(rect, 0);
  }
  void fill_linear_stripes_rect(Rect const& rect, float, Color, float, float, float, float, float) override {
    add(rect, 0);
  }
  void fill_path(float const* path, size_t count, PathPaint const& paint) override;
  void stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                   LineJoin join) override;
  void fill_grid_rect(Rect const& rect, Color, float, float, float, float, float, float) override { add(rect, 0); }
  void fill_box_shadow(Rect const& rect, float radius, Color color, float offset_x, float offset_y, float blur,
                       float spread, bool inset) override;

  uint32_t resolve_font(std::string_view families, int size, int weight, bool italic) override;
  bool register_font_face(std::string_view family, int weight, bool italic, std::string_view data) override;
  int measure_text(uint32_t font, std::string_view text) override;
  void measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) override;
  TextMetrics text_metrics(uint32_t font) override;
  void draw_text(uint32_t font, Point const& pos, std::string_view text, Color color) override;
  Size measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                        float letter_spacing) override;
  void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color color, float max_width,
                     float line_height, float letter_spacing, TextAlign align) override;

  uint32_t load_image(std::string_view path) override;
  Size image_size(uint32_t image) override;
  void draw_image(uint32_t, Rect const& dst, Rect const&) override { add(dst, 0); }
  void draw_image(ImageHandle const&, Rect const& dst, Rect const&) override { add(dst, 0); }
  void draw_native_image(uint64_t, int, int, bool, Rect const& dst) override { add(dst, 0); }
  uint32_t create_image_rgba(int width, int height, uint8_t const* pixels) override;
  void update_image_rgba(uint32_t image, uint8_t const* pixels) override;
  void delete_image(uint32_t image) override;

  // Clips only ever shrink what is drawn: the area ignores them.
  void push_clip(Rect const&) override {}
  void pop_clip() override {}
  void push_alpha(float) override {}
  void pop_alpha() override {}
  void push_transform(Mat2x3 const& m) override;
  void pop_transform() override;

 private:
  void add(Rect const& r, float grow);
  // Edges in local coordinates, widened by `grow` and a pixel of rounding on every side.
  void add_edges(double x0, double y0, double x1, double y1, double grow);

  double line_height_of(uint32_t font);

  Painter* backing_;
  std::vector<std::pair<uint32_t, double>> line_heights_;  // font, ascent + descent + 2
  std::vector<Mat2x3> stack_;
  Mat2x3 current_;
  Rect area_;
  bool unbounded_ = false;
};

}  // namespace quorvex::detail
