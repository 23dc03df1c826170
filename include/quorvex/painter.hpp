// The abstract drawing and measuring interface. Everything that paints or measures talks to a
// Painter: layout measures through it, document painting and custom paint draw through it.
//
// Coordinates are CSS pixels in the current transform; colours are not premultiplied; font and
// image ids belong to the painter that issued them and 0 means none; angles are degrees; corner
// radii are given top-left, top-right, bottom-right, bottom-left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "quorvex/image.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

enum class LineCap : uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : uint8_t { Miter = 0, Round = 1, Bevel = 2 };

struct TextMetrics {
  float ascent = 0;       // above the baseline
  float descent = 0;      // below the baseline, positive
  float line_height = 0;  // advance from one line to the next
  // The font's average advance and the width of the box around all its glyphs (text inputs are
  // sized by them); 0 when the painter or the font does not say.
  float avg_char_width = 0;
  float max_char_width = 0;
  // The height of a lower-case x (where CSS puts vertical-align: middle); 0 when the font does not say.
  float x_height = 0;
};

// Paint of a filled or stroked path.
struct PathPaint {
  static constexpr int kMaxStops = 8;
  uint8_t kind = 0;        // 0 solid (first stop colour), 1 linear, 2 radial
  uint8_t stop_count = 0;  // at most kMaxStops are read
  // 1: the stops repeat beyond the ends (linear: past x0, y0 and x1, y1; radial: inside r0 and
  // outside r1) as a repeating gradient does; 0: the end colours continue.
  uint8_t repeat = 0;
  float stop_offsets[kMaxStops] = {};
  Color stop_colors[kMaxStops] = {};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // linear: start and end; radial: x0, y0 is the centre
  float r0 = 0, r1 = 0;                  // radial inner and outer (horizontal) radius
  float ry = 0;                          // radial vertical radius; 0 means a circle of radius r1
};

// Path lists: flat float arrays of an opcode followed by its operands.
extern float const kPathMove;   // x, y
extern float const kPathLine;   // x, y
extern float const kPathCubic;  // c1x, c1y, c2x, c2y, x, y
extern float const kPathClose;  // no operands

class Painter {
 public:
  struct GradientStop {
    float offset = 0;
    Color color;
  };
  enum class TextAlign : uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };

  virtual ~Painter() = default;

  virtual void begin_frame(int width, int height, float dpr) = 0;
  virtual void end_frame() = 0;

  virtual void fill_rect(Rect const& rect, Color color) = 0;
  virtual void stroke_rect(Rect const& rect, Color color, float width) = 0;
  virtual void stroke_line(float x1, float y1, float x2, float y2, Color color, float width) = 0;
  virtual void fill_circle(float cx, float cy, float radius, Color color) = 0;
  // 0 degrees at twelve o'clock, clockwise.
  virtual void stroke_arc(float cx, float cy, float radius, float start, float end, Color color, float width) = 0;
  virtual void fill_rounded_rect(Rect const& rect, float radius, Color color) = 0;
  virtual void stroke_rounded_rect(Rect const& rect, float radius, Color color, float width) = 0;
  virtual void fill_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl, Color color) = 0;
  virtual void stroke_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl, Color color,
                                           float width) = 0;
  // The band of `thickness` just inside the rounded rectangle's edge.
  virtual void fill_rounded_rect_ring(Rect const& rect, float radius, float thickness, Color color);
  // CSS angle: 0 points up, 90 right.
  virtual void fill_linear_gradient_rect(Rect const& rect, float angle, Color from, Color to, float tl, float tr,
                                         float br, float bl) = 0;
  // Centre in percent of the rectangle; radius = distance to the farthest corner x size percent.
  virtual void fill_radial_gradient_rect(Rect const& rect, Color inner, Color outer, float tl, float tr, float br,
                                         float bl, float center_x, float center_y, float size) = 0;
  virtual void fill_linear_gradient_rect_n(Rect const& rect, float angle, GradientStop const* stops, size_t count,
                                           float tl, float tr, float br, float bl);
  // radius_x, radius_y: explicit radii in percent of width and height; 0 or less means not given.
  virtual void fill_radial_gradient_rect_n(Rect const& rect, GradientStop const* stops, size_t count, float tl,
                                           float tr, float br, float bl, float center_x, float center_y, float size,
                                           float radius_x, float radius_y);
  virtual void fill_linear_stripes_rect(Rect const& rect, float angle, Color color, float period, float tl, float tr,
                                        float br, float bl);
  virtual void fill_path(float const* path, size_t count, PathPaint const& paint);
  virtual void stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                           LineJoin join);
  virtual void fill_grid_rect(Rect const& rect, Color color, float cell, float line_width, float tl, float tr, float br,
                              float bl);
  virtual void fill_box_shadow(Rect const& rect, float radius, Color color, float offset_x, float offset_y, float blur,
                               float spread, bool inset) = 0;

  virtual uint32_t resolve_font(std::string_view families, int size, int weight, bool italic) = 0;
  // `data` is valid only during the call; the painter copies what it keeps.
  virtual bool register_font_face(std::string_view family, int weight, bool italic, std::string_view data);
  // Advance width of one line, rounded up to whole pixels.
  virtual int measure_text(uint32_t font, std::string_view text) = 0;
  virtual TextMetrics text_metrics(uint32_t font) = 0;
  // Cumulative advances of a line, one entry per UTF-8 character (a lead byte with the
  // continuation bytes after it): entry i is the width of the first i + 1 characters, whose
  // ceiling is measure_text of that prefix. Text controls place their caret stops from one such
  // pass; the default measures every prefix.
  virtual void measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out);
  // `pos` is the top-left corner of the line.
  virtual void draw_text(uint32_t font, Point const& pos, std::string_view text, Color color) = 0;
  // max_width >= 60000 means no wrapping; line_height <= 0 means the font's own, else a multiple
  // of the font size; letter_spacing in pixels.
  virtual Size measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                                float letter_spacing) = 0;
  virtual void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color color, float max_width,
                             float line_height, float letter_spacing, TextAlign align) = 0;

  virtual uint32_t load_image(std::string_view path) = 0;
  virtual Size image_size(uint32_t image) = 0;
  // When `src` has a positive size it is the part of the image (in image pixels) mapped onto `dst`.
  virtual void draw_image(uint32_t image, Rect const& dst, Rect const& src) = 0;
  virtual void draw_image(ImageHandle const& image, Rect const& dst, Rect const& src);
  virtual void draw_native_image(uint64_t texture, int width, int height, bool flip_y, Rect const& dst);
  virtual uint32_t create_image_rgba(int width, int height, uint8_t const* pixels);
  virtual void update_image_rgba(uint32_t image, uint8_t const* pixels);
  virtual void delete_image(uint32_t image);

  // Pushes are closed by their own pops in last-in, first-out order.
  virtual void push_clip(Rect const& rect) = 0;
  virtual void pop_clip() = 0;
  virtual void push_alpha(float alpha) = 0;
  virtual void pop_alpha() = 0;
  // `m` applies to the coordinates first, then the transforms pushed before it.
  virtual void push_transform(Mat2x3 const& m);
  virtual void pop_transform();
};

namespace detail {

// Appends a clockwise rounded-rectangle outline; radii are clamped to 0..min(w, h) / 2.
void append_rounded_rect_path(std::vector<float>& out, float x, float y, float w, float h, float tl, float tr, float br,
                              float bl);

// One command of a path list.
struct PathCommand {
  float op = 0;
  float const* args = nullptr;  // 0, 2 or 6 operands
};

// Reads a path list command by command; stops at an unknown opcode or a command whose operands
// would run past the end.
class PathReader {
 public:
  PathReader(float const* path, size_t count) : path_(path), count_(count) {}
  bool next(PathCommand& cmd);

 private:
  float const* path_;
  size_t count_;
  size_t pos_ = 0;
};

}  // namespace detail
}  // namespace quorvex
