// Internal state of the vector back end, shared by its source files.
#pragma once

#include <optional>
#include <unordered_map>

#include "gfx/handle_pool.hpp"
#include "gfx/vg_backend.hpp"

namespace quorvex::gfx::vgb {

template <class T>
using Vector = detail::Vector<T>;

// Pipeline kinds: one primitive, stencil and colour-write combination each.
enum class Kind : uint8_t {
  ConvexFill,    // triangle list, no stencil
  Fringe,        // strip, no stencil: convex fringes, plain strokes
  StencilFill,   // list, stencil counts windings (front +1, back -1), no colour
  StencilAa,     // strip where stencil == 0: fill fringes, stroke antialiasing pass
  Cover,         // strip where stencil != 0, which is zeroed as it goes: fill cover quad
  StrokeBase,    // strip where stencil == 0, incremented: each pixel blended once
  StencilClear,  // strip, stencil zeroed, no colour
  Triangles,     // list, no stencil: text and images
  Count
};

enum class CallKind : uint8_t { Fill, ConvexFill, Stroke, Triangles };

// Eleven vec4 in std140 order; see the fragment shader for what each one holds.
struct FragUniforms {
  float scissor_mat[12];
  float paint_mat[12];
  float inner_color[4];
  float outer_color[4];
  float scissor_ext[2];
  float scissor_scale[2];
  float extent[2];
  float radius;
  float feather;
  float stroke_mult;
  float stroke_thr;
  float tex_type;
  float shader_type;
};
static_assert(sizeof(FragUniforms) == 176);

enum ShaderType { kShadeGradient = 0, kShadeImage = 1, kShadeStencil = 2, kShadeTriangles = 3 };
enum TexType { kTexPremultiplied = 0, kTexStraight = 1, kTexAlpha = 2 };

struct BlendKey {
  BlendFactor src_rgb = BlendFactor::One, dst_rgb = BlendFactor::OneMinusSrcAlpha;
  BlendFactor src_alpha = BlendFactor::One, dst_alpha = BlendFactor::OneMinusSrcAlpha;
};

struct Call {
  CallKind kind = CallKind::Fill;
  int32_t image = 0;
  uint32_t path_offset = 0, path_count = 0;
  uint32_t triangle_offset = 0, triangle_count = 0;
  uint32_t uniform_offset = 0;  // index of the first FragUniforms
  BlendKey blend;
};

struct PathRec {
  uint32_t fill_offset = 0, fill_count = 0;
  uint32_t stroke_offset = 0, stroke_count = 0;
};

struct TextureRec {
  Texture texture;
  Sampler sampler;
  int32_t width = 0, height = 0;
  vg::TextureType type = vg::TextureType::Rgba;
  vg::ImageFlags flags = vg::ImageFlags::None;
  bool owns_texture = true;
};

// GLSL sources of the one program every pipeline uses.
extern char const* const kVertexShader;
extern char const* const kFragmentShader;

// Paint conversion: fills `out` for the given paint; false when the paint's image is unknown
// (the block then draws with the gradient settings it got so far).
struct ImageInfo {
  vg::TextureType type;
  vg::ImageFlags flags;
};
bool convert_paint(FragUniforms& out, vg::Paint const& paint, vg::Scissor const& scissor, float width, float fringe,
                   float stroke_thr, ImageInfo const* image);

BlendKey convert_blend(vg::CompositeState c);

}  // namespace quorvex::gfx::vgb

namespace quorvex::gfx {

struct VgBackend::Impl {
  Device& device;
  uint32_t flags;

  Program program;
  Buffer vertex_buffer;
  Sampler samplers[16];  // by (nearest, mipmaps, repeat x, repeat y)
  int32_t dummy_texture = 0;

  std::unordered_map<int32_t, vgb::TextureRec, std::hash<int32_t>, std::equal_to<int32_t>,
                     mem::StdAllocator<std::pair<int32_t const, vgb::TextureRec>>>
      textures;
  int32_t next_texture_id = 0;

  struct PipelineKey {
    vgb::Kind kind;
    vgb::BlendKey blend;
  };
  vgb::Vector<std::pair<PipelineKey, Pipeline>> pipelines;

  float view_size[2] = {0, 0};

  vgb::Vector<vgb::Call> calls;
  vgb::Vector<vgb::PathRec> paths;
  vgb::Vector<vg::Vertex> vertices;
  vgb::Vector<vgb::FragUniforms> uniforms;

  VgFlushStats stats;
  bool warned_outside_pass = false;

  Impl(Device& d, uint32_t f) : device(d), flags(f) {}

  Sampler sampler_for(vg::ImageFlags flags);
  vgb::TextureRec const* find(int32_t image) const;
  // Texture type and flags of a paint's image; empty when the paint has no live image.
  std::optional<vgb::ImageInfo> image_info(int32_t image) const {
    vgb::TextureRec const* tex = find(image);
    if (!tex) return std::nullopt;
    return vgb::ImageInfo{tex->type, tex->flags};
  }
  int32_t add_texture(vgb::TextureRec const& rec);
  Pipeline pipeline(vgb::Kind kind, vgb::BlendKey const& blend);
  void clear_queues();
  void release_all();
};

}  // namespace quorvex::gfx
