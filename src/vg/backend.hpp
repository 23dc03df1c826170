// The render-callback interface of the vector core and the value types it carries.
//
// The core builds all geometry on the CPU (fans, fringes, stroke strips, text quads) and hands
// it to a RenderBackend, which owns the GPU side: textures, shaders and the draw order. One
// back end serves one Context; the Context owns it and destroys it last.
//
// Coordinates are in device-independent pixels of the frame (origin top-left, y down); the
// back end maps them to clip space with the viewport it was given by viewport().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "quorvex/types.hpp"

namespace quorvex::vg {

// 2x3 affine transform: (x, y) -> (a x + c y + e, b x + d y + f). Helpers in vg/transform.hpp.
using Transform = quorvex::Mat2x3;

// Straight (not premultiplied) colour with float channels in 0..1.
struct ColorF {
  float r = 0, g = 0, b = 0, a = 1;
  friend constexpr bool operator==(ColorF const&, ColorF const&) = default;
};

// One vertex as the back end draws it.
//
// u and v carry coverage for antialiasing. For fringe and stroke strips, u runs across the strip
// from 0 on the left edge to 1 on the right edge; v is 1 except at the outer end of an
// antialiased cap, where it is 0. Fill interiors and fill fringes at full coverage use
// (u, v) = (0.5, 1). A back end computes the coverage of a fragment as
//     min(1, (1 - |2u - 1|) * stroke_multiplier) * min(1, v)
// with stroke_multiplier = (stroke_width * 0.5 + fringe * 0.5) / fringe, where fills pass
// stroke_width = fringe (so a fill fringe ramps from 1 at u = 0.5 to 0 at u = 0 or 1).
// For triangles(), (u, v) are texture coordinates instead.
struct Vertex {
  float x = 0, y = 0, u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 16);

// Texture formats a back end must support.
enum class TextureType : int32_t {
  Alpha = 1,  // one byte per texel (coverage, e.g. the glyph atlas)
  Rgba = 2,   // four bytes per texel, r g b a
};

inline constexpr int32_t bytes_per_texel(TextureType type) { return type == TextureType::Rgba ? 4 : 1; }

// Image flags, combinable with |.
enum class ImageFlags : uint32_t {
  None = 0,
  GenerateMipmaps = 1u << 0,  // build mipmaps and sample them (trilinear)
  RepeatX = 1u << 1,          // wrap u instead of clamping to the edge
  RepeatY = 1u << 2,          // wrap v instead of clamping to the edge
  FlipY = 1u << 3,            // the image's rows are stored bottom-up (render targets)
  Premultiplied = 1u << 4,    // RGBA data is already premultiplied by alpha
  Nearest = 1u << 5,          // nearest filtering instead of linear
  NoDelete = 1u << 16,        // wraps an image owned elsewhere: deleting the id keeps the image
};

constexpr ImageFlags operator|(ImageFlags a, ImageFlags b) { return ImageFlags(uint32_t(a) | uint32_t(b)); }
constexpr ImageFlags operator&(ImageFlags a, ImageFlags b) { return ImageFlags(uint32_t(a) & uint32_t(b)); }
constexpr ImageFlags& operator|=(ImageFlags& a, ImageFlags b) { return a = a | b; }
constexpr bool has_flag(ImageFlags set, ImageFlags flag) { return (uint32_t(set) & uint32_t(flag)) != 0; }

// How a fragment's colour is shaded.
//
// Without an image: q = inverse(xform) * p for the fragment position p; sd is the signed
// distance from q to the rectangle of half-size `extent` centred on the origin with corner
// radius `radius`; the colour is mix(inner_color, outer_color, clamp((sd + feather / 2) / feather,
// 0, 1)). Linear, radial and box gradients and plain colours are all this one form.
// With an image (image != 0): the texel at inverse(xform) * p / extent, times inner_color
// (alpha textures spread their one channel to all four). FlipY images are mirrored about the
// horizontal centre line of the extent before xform is applied.
struct Paint {
  Transform xform;
  float extent[2] = {0, 0};
  float radius = 0;
  float feather = 1;
  ColorF inner_color;
  ColorF outer_color;
  int32_t image = 0;  // image id from the back end, 0 for none
};

// The clip rectangle: q = inverse(xform) * p is inside when |q.x| <= extent[0] and
// |q.y| <= extent[1]. A back end softens the edge by about one fringe. An extent below -0.5
// (the default, -1) means no scissor.
struct Scissor {
  Transform xform;
  float extent[2] = {-1, -1};
  bool active() const { return extent[0] > -0.5f && extent[1] > -0.5f; }
};

// Blend factors of the composite state. Values are single bits so that a back end can detect
// malformed combinations; anything not in this list should be treated as One.
enum class BlendFactor : uint32_t {
  Zero = 1u << 0,
  One = 1u << 1,
  SrcColor = 1u << 2,
  OneMinusSrcColor = 1u << 3,
  DstColor = 1u << 4,
  OneMinusDstColor = 1u << 5,
  SrcAlpha = 1u << 6,
  OneMinusSrcAlpha = 1u << 7,
  DstAlpha = 1u << 8,
  OneMinusDstAlpha = 1u << 9,
  SrcAlphaSaturate = 1u << 10,
};

// Blending of premultiplied source colour onto the target; the default is source-over.
struct CompositeState {
  BlendFactor src_rgb = BlendFactor::One;
  BlendFactor dst_rgb = BlendFactor::OneMinusSrcAlpha;
  BlendFactor src_alpha = BlendFactor::One;
  BlendFactor dst_alpha = BlendFactor::OneMinusSrcAlpha;
  friend constexpr bool operator==(CompositeState const&, CompositeState const&) = default;
};

// Axis-aligned bounds of a fill's paths: min x, min y, max x, max y.
struct Bounds {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// One flattened sub-path of a fill or stroke.
//
// fill: a triangle fan (first vertex shared by every triangle), empty for strokes.
// stroke: a triangle strip; for a fill this is the antialiasing fringe (empty without
// antialiasing), for a stroke the whole stroke.
// convex: the sub-path is a simple convex polygon.
struct RenderPath {
  std::span<Vertex const> fill;
  std::span<Vertex const> stroke;
  bool convex = false;
  bool closed = false;
};

// The back end. Every call happens on the thread that owns the Context. Image ids are
// positive and never reused by one back end; 0 means failure or no image.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;  // releases every texture and GPU object

  // Called once by Context::create before anything else; false fails the creation.
  virtual bool create() = 0;

  // New texture of w x h texels; `data` holds w * h * bytes_per_texel(type) bytes, or is
  // null for a zeroed texture. Returns the id, 0 on failure.
  virtual int32_t create_texture(TextureType type, int32_t w, int32_t h, ImageFlags flags, uint8_t const* data) = 0;
  virtual bool delete_texture(int32_t image) = 0;
  // `data` is laid out as the whole texture (its full width and height); the rectangle
  // (x, y, w, h) says which part changed. The change must be visible to every draw flushed
  // after this call.
  virtual bool update_texture(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data) = 0;
  virtual bool texture_size(int32_t image, int32_t& w, int32_t& h) = 0;

  // Starts a frame of width x height device-independent pixels.
  virtual void viewport(float width, float height, float device_pixel_ratio) = 0;
  // Drops everything queued since viewport().
  virtual void cancel() = 0;
  // Draws everything queued since viewport(), in call order.
  virtual void flush() = 0;

  // A fill of one or more paths under the nonzero rule. A single path marked convex may be
  // drawn directly as a fan; anything else needs the stencil: fans into the stencil, then the
  // fringes where the stencil is clear, then a cover quad over `bounds` where it is set.
  virtual void fill(Paint const& paint, CompositeState composite, Scissor const& scissor, float fringe,
                    Bounds const& bounds, std::span<RenderPath const> paths) = 0;
  // A stroke: each path's stroke strip, antialiased through u and v.
  virtual void stroke(Paint const& paint, CompositeState composite, Scissor const& scissor, float fringe,
                      float stroke_width, std::span<RenderPath const> paths) = 0;
  // A triangle list with texture coordinates in u, v (text quads, image quads).
  virtual void triangles(Paint const& paint, CompositeState composite, Scissor const& scissor,
                         std::span<Vertex const> vertices, float fringe) = 0;
};

}  // namespace quorvex::vg
