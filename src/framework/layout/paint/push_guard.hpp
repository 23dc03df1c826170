// A painter that hands everything to another painter and keeps the clip, alpha and transform
// stack of whoever draws through it balanced. Outside code (custom paint callbacks) draws
// through one; afterwards close() pops what it left open, and pops it made without a push of its
// own, or of another kind than the one on top, never reach the target. So the stack of the
// document's painting around the callback stays as it was, even when the callback throws.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "quorvex/painter.hpp"

namespace quorvex::detail {

class PushGuardPainter final : public Painter {
 public:
  explicit PushGuardPainter(Painter& target) : target_(target) {}
  ~PushGuardPainter() override { close(); }
  PushGuardPainter(PushGuardPainter const&) = delete;
  PushGuardPainter& operator=(PushGuardPainter const&) = delete;

  // Pops everything still open, last first; returns how many pushes were left open.
  size_t close();

  // Frames belong to the document's painting: a callback cannot begin or end one.
  void begin_frame(int, int, float) override {}
  void end_frame() override {}

  void fill_rect(Rect const& r, Color c) override { target_.fill_rect(r, c); }
  void stroke_rect(Rect const& r, Color c, float w) override { target_.stroke_rect(r, c, w); }
  void stroke_line(float x1, float y1, float x2, float y2, Color c, float w) override {
    target_.stroke_line(x1, y1, x2, y2, c, w);
  }
  void fill_circle(float cx, float cy, float r, Color c) override { target_.fill_circle(cx, cy, r, c); }
  void stroke_arc(float cx, float cy, float r, float a0, float a1, Color c, float w) override {
    target_.stroke_arc(cx, cy, r, a0, a1, c, w);
  }
  void fill_rounded_rect(Rect const& r, float radius, Color c) override { target_.fill_rounded_rect(r, radius, c); }
  void stroke_rounded_rect(Rect const& r, float radius, Color c, float w) override {
    target_.stroke_rounded_rect(r, radius, c, w);
  }
  void fill_rounded_rect_varying(Rect const& r, float tl, float tr, float br, float bl, Color c) override {
    target_.fill_rounded_rect_varying(r, tl, tr, br, bl, c);
  }
  void stroke_rounded_rect_varying(Rect const& r, float tl, float tr, float br, float bl, Color c, float w) override {
    target_.stroke_rounded_rect_varying(r, tl, tr, br, bl, c, w);
  }
  void fill_rounded_rect_ring(Rect const& r, float radius, float thickness, Color c) override {
    target_.fill_rounded_rect_ring(r, radius, thickness, c);
  }
  void fill_linear_gradient_rect(Rect const& r, float angle, Color from, Color to, float tl, float tr, float br,
                                 float bl) override {
    target_.fill_linear_gradient_rect(r, angle, from, to, tl, tr, br, bl);
  }
  void fill_radial_gradient_rect(Rect const& r, Color inner, Color outer, float tl, float tr, float br, float bl,
                                 float cx, float cy, float size) override {
    target_.fill_radial_gradient_rect(r, inner, outer, tl, tr, br, bl, cx, cy, size);
  }
  void fill_linear_gradient_rect_n(Rect const& r, float angle, GradientStop const* stops, size_t n, float tl, float tr,
                                   float br, float bl) override {
    target_.fill_linear_gradient_rect_n(r, angle, stops, n, tl, tr, br, bl);
  }
  void fill_radial_gradient_rect_n(Rect const& r, GradientStop const* stops, size_t n, float tl, float tr, float br,
                                   float bl, float cx, float cy, float size, float rx, float ry) override {
    target_.fill_radial_gradient_rect_n(r, stops, n, tl, tr, br, bl, cx, cy, size, rx, ry);
  }
  void fill_linear_stripes_rect(Rect const& r, float angle, Color c, float period, float tl, float tr, float br,
                                float bl) override {
    target_.fill_linear_stripes_rect(r, angle, c, period, tl, tr, br, bl);
  }
  void fill_path(float const* path, size_t count, PathPaint const& paint) override {
    target_.fill_path(path, count, paint);
  }
  void stroke_path(float const* path, size_t count, PathPaint const& paint, float w, LineCap cap,
                   LineJoin join) override {
    target_.stroke_path(path, count, paint, w, cap, join);
  }
  void fill_grid_rect(Rect const& r, Color c, float cell, float line, float tl, float tr, float br, float bl) override {
    target_.fill_grid_rect(r, c, cell, line, tl, tr, br, bl);
  }
  void fill_box_shadow(Rect const& r, float radius, Color c, float dx, float dy, float blur, float spread,
                       bool inset) override {
    target_.fill_box_shadow(r, radius, c, dx, dy, blur, spread, inset);
  }

  uint32_t resolve_font(std::string_view families, int size, int weight, bool italic) override {
    return target_.resolve_font(families, size, weight, italic);
  }
  bool register_font_face(std::string_view family, int weight, bool italic, std::string_view data) override {
    return target_.register_font_face(family, weight, italic, data);
  }
  int measure_text(uint32_t font, std::string_view text) override { return target_.measure_text(font, text); }
  void measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) override {
    target_.measure_text_advances(font, text, out);
  }
  TextMetrics text_metrics(uint32_t font) override { return target_.text_metrics(font); }
  void draw_text(uint32_t font, Point const& pos, std::string_view text, Color c) override {
    target_.draw_text(font, pos, text, c);
  }
  Size measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                        float spacing) override {
    return target_.measure_text_box(font, text, max_width, line_height, spacing);
  }
  void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color c, float max_width,
                     float line_height, float spacing, TextAlign align) override {
    target_.draw_text_box(font, x, y, text, c, max_width, line_height, spacing, align);
  }

  uint32_t load_image(std::string_view path) override { return target_.load_image(path); }
  Size image_size(uint32_t image) override { return target_.image_size(image); }
  void draw_image(uint32_t image, Rect const& dst, Rect const& src) override { target_.draw_image(image, dst, src); }
  void draw_image(ImageHandle const& image, Rect const& dst, Rect const& src) override {
    target_.draw_image(image, dst, src);
  }
  void draw_native_image(uint64_t texture, int w, int h, bool flip_y, Rect const& dst) override {
    target_.draw_native_image(texture, w, h, flip_y, dst);
  }
  uint32_t create_image_rgba(int w, int h, uint8_t const* pixels) override {
    return target_.create_image_rgba(w, h, pixels);
  }
  void update_image_rgba(uint32_t image, uint8_t const* pixels) override { target_.update_image_rgba(image, pixels); }
  void delete_image(uint32_t image) override { target_.delete_image(image); }

  void push_clip(Rect const& r) override;
  void pop_clip() override;
  void push_alpha(float alpha) override;
  void pop_alpha() override;
  void push_transform(Mat2x3 const& m) override;
  void pop_transform() override;

 private:
  enum class Push : uint8_t { Clip, Alpha, Transform };
  void pop(Push kind);

  Painter& target_;
  std::vector<Push> open_;
};

// An application's custom paint: called with a guard around the painter, so that pushes it
// leaves open are closed, and an exception it throws is logged ("Quorvex custom paint callback
// failed: ...") instead of ending the paint. False when it threw.
using CustomPaintFn = std::function<void(Painter&, Rect const&)>;
bool call_custom_paint(Painter& painter, std::string_view name, CustomPaintFn const& paint, Rect const& rect);

}  // namespace quorvex::detail
