// The renderer's state record and the stages of a frame, shared by the renderer's sources.
//
// Stages of a frame: prepare_frame (frame_prep.cpp) lays out, records, compares and computes
// the damage without touching the GPU; render_to (frame_render.cpp) rasterises the retained
// root layer when the list changed and composites it onto the target.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "framework/render/display_list.hpp"
#include "framework/render/image_registry.hpp"
#include "framework/render/vector_painter.hpp"
#include "gfx/gfx.hpp"
#include "gfx/vg_backend.hpp"
#include "quorvex/renderer.hpp"

namespace quorvex::detail {

// What frame preparation found; the raster stage decides from it.
struct PreparedFrame {
  int32_t logical_width = 0, logical_height = 0;
  uint32_t layout_us = 0, record_us = 0;
  bool recorded = false, changed = false, diff_bounded = false, viewport_changed = false, layout_dirty = false,
       paint_dirty = false, animating = false;
  uint32_t dirty_rects = 0;
  Rect dirty_union, damage, diff_rect;
  uint32_t changed_ops = 0;
  uint8_t first_changed_kind = 255;
  Rect first_changed_old, first_changed_new;
  uint8_t largest_changed_kind = 255;
  Rect largest_changed;
};

inline constexpr int32_t kNoFormat = -1;

struct RendererImpl {
  Color clear_color{30, 30, 46, 255};
  bool ready = false;
  RenderStats stats;
  std::shared_ptr<ImageRegistry> images = ImageRegistry::create();

  // GPU side, made by init_gl. The device wraps the OpenGL context current at init.
  std::unique_ptr<gfx::Device> device;
  gfx::VgBackend* backend = nullptr;  // owned by vg
  std::unique_ptr<vg::FontStore> fonts;
  std::unique_ptr<vg::Context> vg;
  std::unique_ptr<VectorPainter> painter;

  int32_t last_pixel_width = -1, last_pixel_height = -1;
  float last_dpr = 1.0f;
  bool force_layout = true;

  bool owns_gpu_layer = false;  // set up by init_embedded: the host's GL state is preserved
  GpuPixelFormat color_format = GpuPixelFormat::RGBA8;
  GpuPixelFormat depth_format = GpuPixelFormat::DepthStencil;
  Allocator allocator;
  bool has_allocator = false;

  DisplayList list;
  bool has_list = false;
  bool prev_animating = false;

  // The retained root layer: a colour and a depth-stencil texture behind one framebuffer,
  // wrapped as a vector-core image for the fallback composite.
  int32_t layer_width = 0, layer_height = 0, layer_content_width = 0, layer_content_height = 0;
  gfx::Texture layer_color, layer_depth;
  gfx::Framebuffer layer_framebuffer;
  int32_t layer_vg_image = 0;
  bool layer_valid = false;

  // The textured-quad composite.
  gfx::Program composite_shader;
  gfx::Pipeline composite_pipeline;
  gfx::Buffer composite_quad;
  gfx::Sampler composite_sampler;
  int32_t composite_color_format = kNoFormat, composite_depth_format = kNoFormat, composite_sample_count = 0;
  float composite_uv_scale[2] = {-1, -1};
  bool composite_ready = false;
  // Off: every composite goes through the vector core, as when the quad pipeline cannot be
  // made (tests check both ways for orientation).
  bool quad_composite = true;

  void release_root_layer();
  void release_composite_pipeline();
};

// ---- frame_prep.cpp ----
// While it lives, the renderer's painter reads the images a page names through that document's
// resource loader. Every layout with the painter needs it (the frame's, and those of an event or
// an element query that come before the frame): a layout that measured an image without it
// would keep the image at 0 x 0, and the frame would not lay the page out again.
class DocumentImages {
 public:
  DocumentImages(RendererImpl& impl, RenderDocument& document);
  ~DocumentImages();
  DocumentImages(DocumentImages const&) = delete;
  DocumentImages& operator=(DocumentImages const&) = delete;

 private:
  VectorPainter* painter_;
  ResourceLoader previous_;  // a nested use gives the outer one its loader back
};

PreparedFrame prepare_frame(RendererImpl& impl, RenderDocument& document, int pixel_width, int pixel_height, float dpr);
// r grown by margin on every side and clipped to (0, 0, width, height).
Rect inflate_clip_rect(Rect r, int margin, int width, int height);
// Microseconds since start, 0 below one, saturating.
uint32_t elapsed_us(std::chrono::steady_clock::time_point start);
// The scale a device pixel ratio stands for: 0, negative, NaN and infinity count as 1.
float effective_dpr(float dpr);

// ---- frame_render.cpp ----
// Replays the whole current list onto the painter in one vector frame.
void replay_whole_list(RendererImpl& impl, int logical_width, int logical_height, float dpr);
// The performance overlay panel, drawn into the pass that is open; width and height in pixels.
void draw_overlay(RendererImpl& impl, std::string_view text, std::span<float const> values, int width, int height,
                  float dpr, DebugOverlayCorner corner);

}  // namespace quorvex::detail
