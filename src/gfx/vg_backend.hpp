// The vector core's render back end on the gfx layer: stencil fills with antialiased fringes,
// stencil strokes, textured triangles with gamma-corrected glyph coverage.
//
// All drawing happens inside a pass the caller has begun on the Device; flush() draws the
// queued frame there and leaves viewport and scissor as the caller set them. The Device must
// outlive the back end. Several frames may be flushed within one pass or GPU frame: each
// frame's vertices are appended after the previous ones until Device::commit.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfx.hpp"
#include "vg/backend.hpp"

namespace quorvex::gfx {

namespace vg_flags {
inline constexpr uint32_t Antialias = 1;       // draw the antialiasing fringes of fills
inline constexpr uint32_t StencilStrokes = 2;  // strokes through the stencil: overlaps blend once
}  // namespace vg_flags

// Draw counts of the last flush, by what they drew.
struct VgFlushStats {
  uint32_t calls = 0;
  uint32_t convex_fills = 0;  // fan draws without the stencil
  uint32_t convex_fringes = 0;
  uint32_t stencil_fills = 0;  // fan draws into the stencil
  uint32_t stencil_fringes = 0;
  uint32_t cover_quads = 0;
  uint32_t stroke_draws = 0;  // every stroke strip draw, all passes
  uint32_t triangle_draws = 0;
  uint32_t vertices = 0;
  int64_t vertex_offset = -1;  // where the frame's vertices landed in the stream buffer
};

class VgBackend final : public vg::RenderBackend {
 public:
  VgBackend(Device& device, uint32_t flags);
  ~VgBackend() override;

  bool create() override;
  int32_t create_texture(vg::TextureType type, int32_t w, int32_t h, vg::ImageFlags flags,
                         uint8_t const* data) override;
  bool delete_texture(int32_t image) override;
  bool update_texture(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data) override;
  bool texture_size(int32_t image, int32_t& w, int32_t& h) override;
  void viewport(float width, float height, float device_pixel_ratio) override;
  void cancel() override;
  void flush() override;
  void fill(vg::Paint const& paint, vg::CompositeState composite, vg::Scissor const& scissor, float fringe,
            vg::Bounds const& bounds, std::span<vg::RenderPath const> paths) override;
  void stroke(vg::Paint const& paint, vg::CompositeState composite, vg::Scissor const& scissor, float fringe,
              float stroke_width, std::span<vg::RenderPath const> paths) override;
  void triangles(vg::Paint const& paint, vg::CompositeState composite, vg::Scissor const& scissor,
                 std::span<vg::Vertex const> vertices, float fringe) override;

  // An image over an RGBA texture made elsewhere (an offscreen layer, say). The texture is
  // destroyed with the image unless `flags` has NoDelete. An unset sampler means linear,
  // clamp to edge. 0 when the texture is invalid.
  int32_t wrap_texture(Texture texture, Sampler sampler, int32_t w, int32_t h, vg::ImageFlags flags);
  // The texture behind an image id, unset when there is no such image.
  Texture texture_of(int32_t image) const;

  VgFlushStats const& last_flush() const;
  uint32_t flags() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The back end's GPU objects are made by create(), which vg::Context::create calls; it fails
// (logging the reason) when the device cannot build the shader or the buffers. Null only when
// memory runs out.
std::unique_ptr<VgBackend> create_vg_backend(Device& device,
                                             uint32_t flags = vg_flags::Antialias | vg_flags::StencilStrokes);

}  // namespace quorvex::gfx
