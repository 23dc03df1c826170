// A RenderBackend that keeps every call and its data, for tests and tools without a GPU.
// Textures live in memory with their pixels, so updates can be checked too.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "vg/backend.hpp"

namespace quorvex::vg {

class RecordingBackend : public RenderBackend {
 public:
  enum class Op {
    Create,
    CreateTexture,
    DeleteTexture,
    UpdateTexture,
    TextureSize,
    Viewport,
    Cancel,
    Flush,
    Fill,
    Stroke,
    Triangles
  };

  struct Path {
    std::vector<Vertex> fill;
    std::vector<Vertex> stroke;
    bool convex = false;
    bool closed = false;
  };

  enum class CallKind { Fill, Stroke, Triangles };

  struct Call {
    CallKind kind = CallKind::Fill;
    Paint paint;
    CompositeState composite;
    Scissor scissor;
    float fringe = 0;
    float stroke_width = 0;        // strokes
    Bounds bounds;                 // fills
    std::vector<Path> paths;       // fills and strokes
    std::vector<Vertex> vertices;  // triangles
  };

  struct Texture {
    TextureType type = TextureType::Rgba;
    int32_t w = 0, h = 0;
    ImageFlags flags = ImageFlags::None;
    std::vector<uint8_t> pixels;
    int32_t updates = 0;
  };

  struct UpdateRect {
    int32_t image = 0, x = 0, y = 0, w = 0, h = 0;
  };

  // `destroyed`, when given, is set when the back end is destroyed.
  explicit RecordingBackend(bool* destroyed = nullptr, bool fail_create = false)
      : destroyed_(destroyed), fail_create_(fail_create) {}
  ~RecordingBackend() override;

  bool create() override;
  int32_t create_texture(TextureType type, int32_t w, int32_t h, ImageFlags flags, uint8_t const* data) override;
  bool delete_texture(int32_t image) override;
  bool update_texture(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data) override;
  bool texture_size(int32_t image, int32_t& w, int32_t& h) override;
  void viewport(float width, float height, float device_pixel_ratio) override;
  void cancel() override;
  void flush() override;
  void fill(Paint const& paint, CompositeState composite, Scissor const& scissor, float fringe, Bounds const& bounds,
            std::span<RenderPath const> paths) override;
  void stroke(Paint const& paint, CompositeState composite, Scissor const& scissor, float fringe, float stroke_width,
              std::span<RenderPath const> paths) override;
  void triangles(Paint const& paint, CompositeState composite, Scissor const& scissor, std::span<Vertex const> vertices,
                 float fringe) override;

  // Every call in order, data included.
  std::vector<Op> ops;
  // Draw calls queued since the last viewport() and not cancelled.
  std::vector<Call> calls;
  // Draw calls of the last flush.
  std::vector<Call> flushed;
  std::map<int32_t, Texture> textures;
  std::vector<UpdateRect> updates;
  float view_width = 0, view_height = 0, view_ratio = 0;
  int32_t flush_count = 0;
  int32_t cancel_count = 0;

 private:
  bool* destroyed_ = nullptr;
  bool fail_create_ = false;
  int32_t next_id_ = 0;
};

}  // namespace quorvex::vg
