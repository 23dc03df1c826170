// The painter that draws: every Painter operation turned into vector-core paths, paints, images
// and text, drawn immediately into a vg::Context.
//
// Rules of this area:
// - Render thread only: the context, its fonts and its images belong to the thread that owns
//   the context. Drawing happens between begin_frame and end_frame; measuring, fonts and images
//   also work outside a frame.
// - Clip, alpha and transform pushes share one state stack of the context, with no fixed depth.
//   A clip intersects the enclosing clip and an alpha multiplies the enclosing alpha, so callers
//   need not pre-combine them. Pops beyond the pushes of the frame are ignored.
// - Generated images (box shadows, gradient ramps, stripe and grid tiles) are cached by value
//   keys in caches bounded by bytes; the least recently used are deleted after a frame.
// - Images named by path are read through the resource loader; nothing is opened from disk by
//   path here. Without a loader, load_image answers 0.
// - Conventions differ from the core's (font "none", angles, descent sign, line caps):
//   vg_convert.hpp converts them, and nothing else does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/render/image_cache.hpp"
#include "quorvex/painter.hpp"
#include "vg/text/text.hpp"
#include "vg/text/text_draw.hpp"
#include "vg/vg.hpp"

namespace quorvex::detail {

// Fills `bytes` with the resource at `path`; false when it is refused or missing.
using ResourceLoader = std::function<bool(std::string_view path, std::string& bytes)>;
// Wraps a GPU texture owned elsewhere as a core image (flags include NoDelete); 0 on failure.
using NativeImageWrapper = std::function<int32_t(uint64_t texture, int32_t width, int32_t height, vg::ImageFlags)>;

// Budgets of the generated-image caches, in bytes.
struct PainterCacheBudgets {
  uint64_t shadows = 32u << 20;
  uint64_t ramps = 4u << 20;
  uint64_t stripes = 4u << 20;
  uint64_t grids = 4u << 20;
};

// A face registered from CSS font data.
struct FontFaceRecord {
  std::string family;
  int weight = 400;
  bool italic = false;
  int font = -1;  // core font id
};

class VectorPainter final : public Painter {
 public:
  // The fonts' default faces must be registered (register_default_font) before construction.
  VectorPainter(vg::Context& context, vg::FontStore& fonts, PainterCacheBudgets budgets = {});
  ~VectorPainter() override;

  void set_resource_loader(ResourceLoader loader) { loader_ = std::move(loader); }
  ResourceLoader const& resource_loader() const { return loader_; }
  void set_native_image_wrapper(NativeImageWrapper wrapper) { wrap_native_ = std::move(wrapper); }

  void begin_frame(int width, int height, float dpr) override;
  // Flushes the frame, then finishes the text renderer's frame, deletes the frame's wrapped
  // native images and trims the image caches.
  void end_frame() override;

  void fill_rect(Rect const& rect, Color color) override;
  void stroke_rect(Rect const& rect, Color color, float width) override;
  void stroke_line(float x1, float y1, float x2, float y2, Color color, float width) override;
  void fill_circle(float cx, float cy, float radius, Color color) override;
  void stroke_arc(float cx, float cy, float radius, float start, float end, Color color, float width) override;
  void fill_rounded_rect(Rect const& rect, float radius, Color color) override;
  void stroke_rounded_rect(Rect const& rect, float radius, Color color, float width) override;
  void fill_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl, Color color) override;
  void stroke_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl, Color color,
                                   float width) override;
  void fill_rounded_rect_ring(Rect const& rect, float radius, float thickness, Color color) override;
  void fill_linear_gradient_rect(Rect const& rect, float angle, Color from, Color to, float tl, float tr, float br,
                                 float bl) override;
  void fill_radial_gradient_rect(Rect const& rect, Color inner, Color outer, float tl, float tr, float br, float bl,
                                 float center_x, float center_y, float size) override;
  void fill_linear_stripes_rect(Rect const& rect, float angle, Color color, float period, float tl, float tr, float br,
                                float bl) override;
  void fill_path(float const* path, size_t count, PathPaint const& paint) override;
  void stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                   LineJoin join) override;
  void fill_grid_rect(Rect const& rect, Color color, float cell, float line_width, float tl, float tr, float br,
                      float bl) override;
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
  void draw_image(uint32_t image, Rect const& dst, Rect const& src) override;
  using Painter::draw_image;
  void draw_native_image(uint64_t texture, int width, int height, bool flip_y, Rect const& dst) override;
  uint32_t create_image_rgba(int width, int height, uint8_t const* pixels) override;
  void update_image_rgba(uint32_t image, uint8_t const* pixels) override;
  void delete_image(uint32_t image) override;

  void push_clip(Rect const& rect) override;
  void pop_clip() override;
  void push_alpha(float alpha) override;
  void pop_alpha() override;
  void push_transform(Mat2x3 const& m) override;
  void pop_transform() override;

  // Loads the CJK fallback faces the first time a text needs them (once per painter).
  void load_cjk_fallbacks(std::string_view text);
  // Loads the system fallback faces the first time a text holds a code point its font cannot
  // draw (once per painter).
  void load_system_fallbacks(uint32_t font, std::string_view text);
  // Both of the above, as every measuring and drawing call does first.
  void load_fallbacks(uint32_t font, std::string_view text);

  vg::Context& context() { return ctx_; }
  vg::FontStore& fonts() { return fonts_; }
  vg::TextRenderer& text_renderer() { return text_; }
  GpuImageCache const& shadow_cache() const { return shadow_images_; }

  // Default faces (core font ids, -1 when absent), looked up at construction.
  int sans_font = -1, sans_bold_font = -1, sans_italic_font = -1, sans_bold_italic_font = -1;
  bool cjk_loaded = false;
  std::vector<int> cjk_regular_fonts, cjk_bold_fonts;
  bool system_fallbacks_loaded = false;
  std::vector<int> system_regular_fonts, system_bold_fonts;

 private:
  // Drawing helpers (vector_painter.cpp, painter_patterns.cpp).
  void outline(float x, float y, float w, float h, float tl, float tr, float br, float bl);
  void fill_with(vg::Paint const& paint);
  // `reach`: how far, in outer radii, a repeating radial paint must reach to cover the path.
  bool set_path_paint(PathPaint const& paint, bool stroke, float reach = 1);
  int32_t ramp_image(PathPaint const& paint, float reach = 1);
  int32_t pattern_tile(GpuImageCache& cache, uint64_t key, int tile, std::vector<uint8_t> const& pixels);
  void hard_shadow(Rect const& rect, float cr, Color color, float dx, float dy, float spread, bool inset);
  void blurred_shadow(Rect const& rect, float cr, Color color, float dx, float dy, float blur, float spread,
                      bool inset);
  void draw_image_paint(int32_t image, Rect const& dst, Rect const& src);
  void pop_state();

  // Font helpers (fonts.cpp).
  int find_registered(std::string_view family, int weight, bool italic) const;
  int find_by_name(std::string_view entry, int weight, bool italic) const;
  void attach_fallbacks(int font, bool bold, std::vector<int> const& regular, std::vector<int> const& bold_faces);
  void attach_to_existing(int existing, std::vector<int> const& regular, std::vector<int> const& bold_faces);

  // Text helpers (text.cpp).
  vg::TextStyle text_style(uint32_t font, float line_factor = 1.0f, float spacing = 0.0f) const;
  float natural_line_height(vg::TextStyle const& style) const;

  vg::Context& ctx_;
  vg::FontStore& fonts_;
  vg::TextRenderer text_;
  ResourceLoader loader_;
  NativeImageWrapper wrap_native_;
  size_t depth_ = 0;  // pushes open in this frame

  std::unordered_map<std::string, int32_t> image_paths_;
  std::vector<int32_t> frame_images_;
  GpuImageCache stripe_images_, ramp_images_, grid_images_, shadow_images_;

  std::vector<FontFaceRecord> faces_;
  std::unordered_map<std::string, int> face_ids_;
};

std::unique_ptr<VectorPainter> make_vector_painter(vg::Context& context, vg::FontStore& fonts);

// Registers the compiled-in UI faces (or system fallbacks) and the generic families. Returns
// "sans" when a regular default face exists, else an empty view.
std::string_view register_default_font(vg::FontStore& fonts);
// Registers a font file under a name; 0 when it cannot be loaded (also for the first font).
unsigned register_font_file(vg::FontStore& fonts, char const* name, char const* path);
// The face key of a CSS face: family|weight|i or n.
std::string font_face_key(std::string_view family, int weight, bool italic);
// "sans", "sans-serif", "ui-sans-serif" and "system-ui", ignoring ASCII case.
bool is_sans_alias(std::string_view name);
// The face of the CJK collections the locale (LC_ALL, else LANG) asks for: 0 Japanese, 1 Korean,
// 2 Simplified Chinese (also for any other locale), 3 Traditional Chinese.
int cjk_face_index();
// The entries of a CSS font-family list, unquoted and trimmed.
std::vector<std::string_view> split_font_families(std::string_view families);

}  // namespace quorvex::detail
