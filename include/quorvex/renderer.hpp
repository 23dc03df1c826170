// The renderer: turns a document into frames on the GPU.
//
// Rules:
// - One thread renders: the thread that last called init_gl (or init_embedded). Every method
//   but the image handles' must be called there, with the OpenGL context current.
// - Nothing throws out of the renderer; failures are logged at error level with the prefix
//   "[quorvex] " and leave the renderer not ready.
// - The renderer owns the GPU objects it makes (the vector context and painter, the retained
//   root layer, the composite pipeline) and the image registry; image handles outlive it
//   harmlessly.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/event.hpp"
#include "quorvex/image.hpp"
#include "quorvex/render_stats.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

class Painter;

namespace detail {
struct RendererImpl;

// What the renderer asks of a document each frame. The document model implements it; tests use
// small documents of fixed boxes.
class RenderDocument {
 public:
  virtual ~RenderDocument() = default;
  // The laid-out content size; a width of 0 means the document still needs a layout.
  virtual Size content_size() const = 0;
  // Lays the document out for a viewport of CSS pixels, measuring with `painter` (may be null).
  virtual void layout(int width, int height, Painter* painter) = 0;
  // Moves out the rectangles that changed since the last call.
  virtual std::vector<Rect> take_dirty_rects() = 0;
  // Whether a repaint was asked for since the last call; clears the request.
  virtual bool take_paint_dirty() = 0;
  virtual bool has_active_animations() const = 0;
  virtual void draw(Painter& painter) = 0;
  // Draws what can reach `visible` (the logical viewport); the default draws everything.
  virtual void draw_visible(Painter& painter, Rect const& visible) {
    (void)visible;
    draw(painter);
  }
  // The bytes of a resource the page names (images), through the document's resource loader,
  // which confines paths the way every other resource is confined. False when refused.
  virtual bool load_resource(std::string_view path, std::string& bytes) {
    (void)path, (void)bytes;
    return false;
  }
  // The caret in CSS pixels, measured with `painter` when given.
  virtual Rect caret_rect(Painter* painter) const {
    (void)painter;
    return {};
  }
  // Runs the document's handling of one event, measuring text with `painter` when given.
  virtual DispatchResult dispatch(Event const& event, Painter* painter) {
    (void)event, (void)painter;
    return {};
  }
};
}  // namespace detail

// Pixel formats of a host's targets.
enum class GpuPixelFormat : uint32_t { Default = 0, RGBA8 = 1, BGRA8 = 2, Depth = 3, DepthStencil = 4 };

// A host's GPU description for init_embedded.
struct GpuContext {
  uint32_t backend = 0;  // only the OpenGL back end, 2, is accepted
  void const* device_handles[4] = {};
  GpuPixelFormat color_format = GpuPixelFormat::Default;
  GpuPixelFormat depth_format = GpuPixelFormat::Default;
  int32_t sample_count = 1;
};
inline constexpr uint32_t kOpenGlBackend = 2;

enum class DebugOverlayCorner : int32_t { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

// Where and how render_to draws a frame.
struct FrameTarget {
  int32_t width = 0, height = 0;  // pixels
  float dpr = 1;
  int32_t sample_count = 1;
  uint8_t clear = 1;   // 1: clear to the renderer's clear colour
  uint8_t commit = 1;  // non-zero: end the GPU frame
  // A sub-rectangle of the target (top-left origin), used when both sizes are above 0.
  int32_t viewport_x = 0, viewport_y = 0, viewport_width = 0, viewport_height = 0;
  void const* native_handles[9] = {};
  uint32_t gl_framebuffer = 0;    // the OpenGL framebuffer to draw into (0: the window)
  std::string_view overlay_text;  // the performance overlay; empty: none
  std::span<float const> overlay_values;
  DebugOverlayCorner overlay_corner = DebugOverlayCorner::TopLeft;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(Renderer const&) = delete;
  Renderer& operator=(Renderer const&) = delete;

  bool ready() const;
  void set_clear_color(Color color);
  Color clear_color() const;
  Rect caret_rect(detail::RenderDocument& document) const;
  // The document's dispatch, with this renderer's painter once there is one, so that text
  // editing measures text with the fonts that draw it.
  DispatchResult dispatch(detail::RenderDocument& document, Event const& event) const;

  // Initialises on the OpenGL context current on this thread.
  void init_gl();
  // For a host that owns the GPU context: checks the back end, keeps the formats, then
  // init_gl. The host's OpenGL state is left as it was, here and in every later frame.
  void init_embedded(GpuContext const& context, Allocator const* allocator = nullptr);
  // Releases every GPU object; every image handle becomes invalid. May be initialised again.
  void shutdown();

  RenderStats const& stats() const;

  // One frame: prepare, rasterise the root layer when needed, composite it onto the target.
  void render_to(detail::RenderDocument& document, FrameTarget const& target);
  // Prepares and replays the whole frame into the caller's pass: the framebuffer and viewport it
  // has bound, drawn over what is there (no clear, no root layer). width and height in pixels.
  void render(detail::RenderDocument& document, int width, int height, float dpr);
  // The performance overlay panel, into the caller's pass as render draws.
  void draw_debug_overlay(std::string_view text, std::span<float const> values, int width, int height, float dpr,
                          DebugOverlayCorner corner);

  // A GPU image from width x height x 4 bytes; empty on failure or off the render thread.
  ImageHandle create_image_rgba(int width, int height, std::span<uint8_t const> rgba);

  // The drawing painter, null until initialised.
  Painter* painter();
  detail::RendererImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<detail::RendererImpl> impl_;
};

}  // namespace quorvex
