// Quorvex vector core: an immediate-mode 2D vector drawing context.
//
// Drawing happens between begin_frame() and end_frame(): build a path (begin_path, move_to,
// line_to, shapes), then fill() and/or stroke() it with the current paints. Geometry is built on
// the CPU and handed to the RenderBackend (vg/backend.hpp) given at creation.
//
// Coordinates are device-independent pixels, y down. Angles are radians; positive angles turn
// clockwise on screen (from +x towards +y). Non-finite coordinates are dropped: a command or
// shape with a NaN or infinite value (or one beyond 1e16 once transformed) adds nothing to
// the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vg/backend.hpp"
#include "vg/transform.hpp"

namespace quorvex::vg {

enum class LineCap : int32_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };

// Direction of an arc on screen.
enum class Winding : int32_t { CounterClockwise = 1, Clockwise = 2 };

// What a sub-path is in a fill: solid sub-paths are turned to one orientation and holes to the
// other, so that holes cut through solids under the nonzero rule whatever order the points
// were given in.
enum class Solidity : int32_t { Solid = 1, Hole = 2 };

// Porter-Duff style composite operations.
enum class CompositeOperation : int32_t {
  SourceOver,
  SourceIn,
  SourceOut,
  Atop,
  DestinationOver,
  DestinationIn,
  DestinationOut,
  DestinationAtop,
  Lighter,
  Copy,
  Xor,
};

// Text alignment bits, one horizontal and one vertical, combined with |.
enum Align : int32_t {
  AlignLeft = 1 << 0,
  AlignCenter = 1 << 1,
  AlignRight = 1 << 2,
  AlignTop = 1 << 3,
  AlignMiddle = 1 << 4,
  AlignBottom = 1 << 5,
  AlignBaseline = 1 << 6,
};

// Counters of the current frame (reset by begin_frame).
struct FrameStats {
  uint32_t draw_calls = 0;
  uint32_t fill_triangles = 0;
  uint32_t stroke_triangles = 0;
  uint32_t text_triangles = 0;  // triangles from render_triangles
};

// Colour helpers.
ColorF rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
ColorF rgbaf(float r, float g, float b, float a = 1.0f);
ColorF to_colorf(quorvex::Color c);

// Paint constructors. Coordinates are in the user space current when the paint is set with
// set_fill_paint / set_stroke_paint.
Paint color_paint(ColorF color);
// From inner at (sx, sy) to outer at (ex, ey); constant beyond either end.
Paint linear_gradient(float sx, float sy, float ex, float ey, ColorF inner, ColorF outer);
// Circular: inner up to inner_radius, outer from outer_radius.
Paint radial_gradient(float cx, float cy, float inner_radius, float outer_radius, ColorF inner, ColorF outer);
// A rounded rectangle blurred by `feather` (drop shadows, glows): inner inside, outer outside.
Paint box_gradient(float x, float y, float w, float h, float radius, float feather, ColorF inner, ColorF outer);
// The image spread over (ox, oy, w, h), rotated by `angle` about (ox, oy).
Paint image_pattern(float ox, float oy, float w, float h, float angle, int32_t image, float alpha);

class Context {
 public:
  // Null when the back end is null or its create() fails.
  static std::unique_ptr<Context> create(std::unique_ptr<RenderBackend> backend, bool antialias = true);
  ~Context();
  Context(Context const&) = delete;
  Context& operator=(Context const&) = delete;

  RenderBackend& backend();
  bool antialias() const;

  // ---- Frame -------------------------------------------------------------------------
  // Starts a frame of width x height device-independent pixels; resets the state stack to a
  // single default state. The pixel ratio sets the tessellation tolerance and fringe width.
  void begin_frame(float width, float height, float device_pixel_ratio);
  void cancel_frame();
  void end_frame();  // flushes the back end
  float device_pixel_ratio() const;
  float tessellation_tolerance() const;  // in device-independent pixels
  float fringe_width() const;            // antialiasing fringe, in device-independent pixels
  FrameStats const& frame_stats() const;

  // ---- Composite ---------------------------------------------------------------------
  void set_composite_operation(CompositeOperation op);
  void set_composite_blend(BlendFactor src, BlendFactor dst);
  void set_composite_blend_separate(BlendFactor src_rgb, BlendFactor dst_rgb, BlendFactor src_alpha,
                                    BlendFactor dst_alpha);
  CompositeState composite() const;

  // ---- State stack -------------------------------------------------------------------
  // save() pushes a copy of the whole state (styles, transform, scissor, alpha, composite,
  // text settings); restore() pops it, and does nothing when nothing was saved.
  void save();
  void restore();
  void reset();  // the current state back to defaults
  size_t save_depth() const;

  // ---- Render styles -----------------------------------------------------------------
  void set_shape_antialias(bool enabled);
  void set_stroke_color(ColorF color);
  void set_stroke_paint(Paint const& paint);
  void set_fill_color(ColorF color);
  void set_fill_paint(Paint const& paint);
  // The current paints, with the transform current at set time folded into their xform.
  Paint const& fill_paint() const;
  Paint const& stroke_paint() const;
  void set_miter_limit(float limit);
  float miter_limit() const;
  void set_stroke_width(float width);
  float stroke_width() const;
  void set_line_cap(LineCap cap);
  LineCap line_cap() const;
  void set_line_join(LineJoin join);
  LineJoin line_join() const;
  // Multiplies every paint's alpha; clamped to 0..1.
  void set_global_alpha(float alpha);
  float global_alpha() const;

  // ---- Transforms (each new one applies before the current one) ----------------------
  void reset_transform();
  void transform(Transform const& t);
  void transform(float a, float b, float c, float d, float e, float f);
  void translate(float x, float y);
  void rotate(float radians);
  void skew_x(float radians);
  void skew_y(float radians);
  void scale(float x, float y);
  Transform const& current_transform() const;

  // ---- Images ------------------------------------------------------------------------
  // Ids are positive; 0 on failure (bad size, back end refusal). `data` may be null (zeros).
  int32_t create_image_rgba(int32_t w, int32_t h, ImageFlags flags, uint8_t const* data);
  int32_t create_image_alpha(int32_t w, int32_t h, ImageFlags flags, uint8_t const* data);
  // Decodes an encoded image (PNG, JPEG, BMP, GIF, TGA) to straight RGBA. 0 for unreadable or corrupt data and for
  // images over 16384 px a side or 64 M px.
  int32_t create_image_from_memory(uint8_t const* data, size_t size, ImageFlags flags);
  int32_t create_image_from_file(char const* path, ImageFlags flags);
  // Replaces the whole image; `data` has the image's size and format.
  bool update_image(int32_t image, uint8_t const* data);
  // `data` is laid out as the whole image; only (x, y, w, h) is taken from it.
  bool update_image_region(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data);
  // (0, 0) when the image is unknown.
  Size image_size(int32_t image);
  void delete_image(int32_t image);

  // ---- Scissor -----------------------------------------------------------------------
  // Clips to the rectangle in the current transform (replacing any scissor).
  void scissor(float x, float y, float w, float h);
  // Clips to the intersection of the current scissor and the rectangle. Under rotation the
  // current scissor is approximated by its bounding box in the current space.
  void intersect_scissor(float x, float y, float w, float h);
  void reset_scissor();
  Scissor const& current_scissor() const;

  // ---- Paths -------------------------------------------------------------------------
  void begin_path();
  void move_to(float x, float y);
  void line_to(float x, float y);
  void bezier_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  // An arc of `radius` tangent to the lines (current point, p1) and (p1, p2).
  void arc_to(float x1, float y1, float x2, float y2, float radius);
  void close_path();
  // Marks the current sub-path solid or a hole.
  void path_winding(Solidity solidity);
  // Circular arc from angle a0 to a1; joins the current sub-path with a line when there is one.
  void arc(float cx, float cy, float r, float a0, float a1, Winding dir);
  void rect(float x, float y, float w, float h);
  void rounded_rect(float x, float y, float w, float h, float r);
  // Radii that together exceed a side all shrink by one factor, so corners stay circular.
  void rounded_rect_varying(float x, float y, float w, float h, float top_left, float top_right, float bottom_right,
                            float bottom_left);
  void ellipse(float cx, float cy, float rx, float ry);
  void circle(float cx, float cy, float r);
  // Fills the current path with the fill paint (nonzero rule).
  void fill();
  // Strokes the current path with the stroke paint, width, caps and joins.
  void stroke();

  // ---- Text settings (saved and restored with the state) -------------------------------
  void set_font_id(int32_t font);
  int32_t font_id() const;  // -1 until set
  void set_font_size(float size);
  float font_size() const;
  void set_letter_spacing(float spacing);
  float letter_spacing() const;
  void set_line_height(float factor);  // multiple of the font's line height
  float line_height() const;
  void set_text_align(int32_t align_bits);
  int32_t text_align() const;

  // ---- Raw triangles -----------------------------------------------------------------
  // Forwards a triangle list (u, v = texture coordinates into paint.image) to the back end
  // with the current scissor, composite state and global alpha. Vertices are in device-
  // independent pixels (already transformed). Non-finite vertices drop the whole call.
  void render_triangles(Vertex const* vertices, size_t count, Paint const& paint);

  struct Impl;

 private:
  explicit Context(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvex::vg
