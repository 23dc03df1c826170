// A thin layer over OpenGL 3.3 core: buffers, textures, samplers, framebuffers, programs,
// pipelines and passes behind generation-checked handles.
//
// Coordinates of passes, viewports and scissor rectangles have their origin at the top left.
// Nothing throws out of this interface: a failed creation returns an invalid handle, a failed
// operation returns false or -1, and the reason is kept in `Device::last_error()` and logged.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvex::gfx {

// A handle is a slot index (low 16 bits, plus one) and the slot's generation (high 16 bits);
// 0 is never a valid handle, and a destroyed handle stays invalid after its slot is reused.
struct Buffer {
  uint32_t id = 0;
};
struct Texture {
  uint32_t id = 0;
};
struct Sampler {
  uint32_t id = 0;
};
struct Framebuffer {
  uint32_t id = 0;
};
struct Program {
  uint32_t id = 0;
};
struct Pipeline {
  uint32_t id = 0;
};

template <class H>
constexpr bool is_set(H h) {
  return h.id != 0;
}

// ---- buffers -------------------------------------------------------------------------------

enum class BufferUsage : uint8_t {
  Immutable,  // contents given at creation
  Dynamic,    // replaced now and then with update_buffer
  Stream,     // filled every frame with append_buffer
};

struct BufferDesc {
  uint64_t size = 0;  // bytes, > 0
  BufferUsage usage = BufferUsage::Dynamic;
  void const* data = nullptr;  // initial contents (size bytes) or null
  char const* label = nullptr;
};

// ---- textures and samplers ---------------------------------------------------------------------

enum class PixelFormat : uint8_t { RGBA8, R8, Depth24Stencil8 };

struct TextureDesc {
  int32_t width = 0, height = 0;
  PixelFormat format = PixelFormat::RGBA8;
  void const* data = nullptr;  // tightly packed rows, top row first; null leaves it undefined
  char const* label = nullptr;
};

enum class Filter : uint8_t { Nearest, Linear };
enum class Wrap : uint8_t { ClampToEdge, Repeat, MirroredRepeat };

struct SamplerDesc {
  Filter min_filter = Filter::Linear;
  Filter mag_filter = Filter::Linear;
  Filter mipmap_filter = Filter::Nearest;  // matters only for textures with mip levels
  Wrap wrap_u = Wrap::ClampToEdge;
  Wrap wrap_v = Wrap::ClampToEdge;
};

// ---- framebuffers --------------------------------------------------------------------------

// An offscreen target: a colour texture and, optionally, a depth-stencil texture of the same size.
struct FramebufferDesc {
  Texture color;
  Texture depth_stencil;
  char const* label = nullptr;
};

// ---- programs ------------------------------------------------------------------------------

inline constexpr int kMaxAttributes = 8;
inline constexpr int kMaxUniformBlocks = 4;
inline constexpr int kMaxTextures = 4;

struct ProgramDesc {
  char const* vertex_source = nullptr;  // GLSL 330 core
  char const* fragment_source = nullptr;
  char const* attributes[kMaxAttributes] = {};  // attribute i gets location i
  // Uniform block i is bound to slot i; its std140 size must equal the declared one.
  struct Block {
    char const* name = nullptr;
    uint32_t size = 0;
  } uniform_blocks[kMaxUniformBlocks];
  char const* textures[kMaxTextures] = {};  // sampler uniform i reads texture unit i
  char const* label = nullptr;
};

// ---- pipelines -----------------------------------------------------------------------------

enum class VertexFormat : uint8_t { Float2, Float3, Float4, UByte4N };
enum class Primitive : uint8_t { Triangles, TriangleStrip, Lines, LineStrip, Points };
enum class CullMode : uint8_t { None, Front, Back };
enum class FrontFace : uint8_t { CounterClockwise, Clockwise };  // as seen on screen
enum class CompareFunc : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp : uint8_t {
  Keep,
  Zero,
  Replace,
  IncrementClamp,
  DecrementClamp,
  Invert,
  IncrementWrap,
  DecrementWrap
};
enum class BlendFactor : uint8_t {
  Zero,
  One,
  SrcColor,
  OneMinusSrcColor,
  DstColor,
  OneMinusDstColor,
  SrcAlpha,
  OneMinusSrcAlpha,
  DstAlpha,
  OneMinusDstAlpha,
  SrcAlphaSaturated,
};
enum class BlendOp : uint8_t { Add, Subtract, ReverseSubtract };

namespace color_mask {
inline constexpr uint8_t R = 1, G = 2, B = 4, A = 8, None = 0, All = 15;
}

struct VertexAttribute {
  VertexFormat format = VertexFormat::Float2;
  uint32_t offset = 0;
  bool enabled = false;
};

struct StencilFace {
  CompareFunc compare = CompareFunc::Always;
  StencilOp fail = StencilOp::Keep;
  StencilOp depth_fail = StencilOp::Keep;
  StencilOp pass = StencilOp::Keep;
};

struct StencilState {
  bool enabled = false;
  StencilFace front, back;
  uint8_t read_mask = 0xff;
  uint8_t write_mask = 0xff;
  uint8_t ref = 0;
};

struct BlendState {
  bool enabled = false;
  BlendFactor src_rgb = BlendFactor::One, dst_rgb = BlendFactor::Zero;
  BlendFactor src_alpha = BlendFactor::One, dst_alpha = BlendFactor::Zero;
  BlendOp op_rgb = BlendOp::Add, op_alpha = BlendOp::Add;
};

struct PipelineDesc {
  Program program;
  uint32_t stride = 0;                         // bytes per vertex of buffer 0
  VertexAttribute attributes[kMaxAttributes];  // attribute i feeds location i
  Primitive primitive = Primitive::Triangles;
  CullMode cull = CullMode::None;
  FrontFace front_face = FrontFace::CounterClockwise;
  CompareFunc depth_compare = CompareFunc::Always;
  bool depth_write = false;
  StencilState stencil;
  BlendState blend;
  uint8_t color_write = color_mask::All;
  char const* label = nullptr;
};

// ---- passes and draws ----------------------------------------------------------------------

enum class LoadAction : uint8_t { Clear, Load, DontCare };

struct PassDesc {
  // An offscreen framebuffer; when unset, the pass draws into `external_framebuffer` (an OpenGL
  // framebuffer name, 0 for the window) of size `width` x `height`.
  Framebuffer framebuffer;
  uint32_t external_framebuffer = 0;
  int32_t width = 0, height = 0;
  LoadAction color_action = LoadAction::Clear;
  float clear_color[4] = {0, 0, 0, 0};
  LoadAction depth_action = LoadAction::Clear;
  float clear_depth = 1.0f;
  LoadAction stencil_action = LoadAction::Clear;
  uint8_t clear_stencil = 0;
};

struct Bindings {
  Buffer vertex_buffer;
  uint64_t vertex_offset = 0;  // bytes
  Texture textures[kMaxTextures];
  Sampler samplers[kMaxTextures];  // unset: linear filtering, clamp to edge
};

struct ResourceCounts {
  uint32_t buffers = 0, textures = 0, samplers = 0, framebuffers = 0, programs = 0, pipelines = 0;
};

struct DeviceDesc {
  // Per-frame uniform storage at the start (64 KB at least); a frame that needs more grows it.
  uint32_t uniform_ring_bytes = 1u << 16;
};

class Device {
 public:
  // Needs a current OpenGL 3.3 core context on the calling thread; null (with `error` filled
  // when given) when there is none or it is too old. Every call must come from that thread.
  static std::unique_ptr<Device> create(DeviceDesc const& desc = {}, std::string_view* error = nullptr) noexcept;
  ~Device();
  Device(Device const&) = delete;
  Device& operator=(Device const&) = delete;

  Buffer make_buffer(BufferDesc const& desc) noexcept;
  Texture make_texture(TextureDesc const& desc) noexcept;
  Sampler make_sampler(SamplerDesc const& desc) noexcept;
  Framebuffer make_framebuffer(FramebufferDesc const& desc) noexcept;
  Program make_program(ProgramDesc const& desc) noexcept;
  Pipeline make_pipeline(PipelineDesc const& desc) noexcept;

  // Destroying an invalid or stale handle does nothing. OpenGL keeps an object's storage
  // alive until draws already issued from it have finished, so destroying is always safe.
  void destroy(Buffer h) noexcept;
  void destroy(Texture h) noexcept;
  void destroy(Sampler h) noexcept;
  void destroy(Framebuffer h) noexcept;
  void destroy(Program h) noexcept;
  void destroy(Pipeline h) noexcept;

  bool valid(Buffer h) const noexcept;
  bool valid(Texture h) const noexcept;
  bool valid(Sampler h) const noexcept;
  bool valid(Framebuffer h) const noexcept;
  bool valid(Program h) const noexcept;
  bool valid(Pipeline h) const noexcept;

  // Replaces the first `size` bytes of a dynamic or stream buffer.
  bool update_buffer(Buffer h, void const* data, uint64_t size) noexcept;
  // Appends to a stream buffer and returns the byte offset of the data, -1 on failure (bad
  // handle, or more bytes than the buffer holds). Appends within one frame land at distinct,
  // increasing offsets; when the rest of the buffer is too small the buffer gets fresh storage
  // and appending starts again at 0: draws issued before keep the old contents, but data
  // appended earlier is gone for draws issued after. Draw what you append before appending
  // more, or size the buffer for the frame (append_position helps).
  int64_t append_buffer(Buffer h, void const* data, uint64_t size) noexcept;
  // Bytes appended to a stream buffer since the frame began (commit), for growth decisions.
  uint64_t append_position(Buffer h) const noexcept;
  uint64_t buffer_size(Buffer h) const noexcept;

  // Rows of `w` texels starting at texel (x, y) from the top; `row_stride` in bytes (0: tight).
  bool update_texture(Texture h, int32_t x, int32_t y, int32_t w, int32_t h_, void const* data,
                      uint32_t row_stride = 0) noexcept;
  bool texture_size(Texture h, int32_t* width, int32_t* height) const noexcept;
  PixelFormat texture_format(Texture h) const noexcept;
  // Rebuilds the mip chain of a colour texture from level 0.
  bool generate_mipmaps(Texture h) noexcept;

  bool begin_pass(PassDesc const& desc) noexcept;
  void apply_viewport(int32_t x, int32_t y, int32_t w, int32_t h) noexcept;
  void apply_scissor(int32_t x, int32_t y, int32_t w, int32_t h) noexcept;
  // Clears the colour (to rgba) and the stencil (to 0) inside the scissor rectangle only: a pass
  // that keeps its target's content redraws a part of it.
  void clear_scissored(float const rgba[4]) noexcept;
  bool apply_pipeline(Pipeline h) noexcept;
  bool apply_bindings(Bindings const& b) noexcept;
  // Copies `size` bytes (the block's declared size at most; the rest reads as zero) for uniform
  // block `slot`. A block stays bound across pipeline changes until it is applied again or
  // the pass ends.
  bool apply_uniforms(int slot, void const* data, uint32_t size) noexcept;
  void draw(int32_t first, int32_t count, int32_t instances = 1) noexcept;
  void end_pass() noexcept;
  // Ends the GPU frame: stream buffers start appending at offset 0 again.
  void commit() noexcept;
  bool in_pass() const noexcept;
  // Size of the current pass target (0 x 0 outside a pass).
  int32_t pass_width() const noexcept;
  int32_t pass_height() const noexcept;

  // Reads RGBA8 pixels of a framebuffer's colour texture (unset: `external_framebuffer` of the
  // given height), rows top first. Must be called outside a pass.
  bool read_pixels(Framebuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, void* rgba_out,
                   uint32_t external_framebuffer = 0, int32_t external_height = 0) noexcept;

  // The OpenGL name behind a handle, 0 when invalid (for interop with code outside the layer).
  uint32_t gl_name(Texture h) const noexcept;
  uint32_t gl_name(Framebuffer h) const noexcept;

  std::string_view last_error() const noexcept;
  ResourceCounts live_counts() const noexcept;
  uint64_t frame_index() const noexcept;

  struct Impl;

 private:
  explicit Device(Impl* impl) noexcept;
  Impl* impl_;
};

}  // namespace quorvex::gfx
