// Internal state of a gfx::Device, shared by the files that implement it.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "gfx/gfx.hpp"
#include "gfx/handle_pool.hpp"

namespace quorvex::gfx {

namespace detail {

struct BufferRec {
  GLuint gl = 0;
  uint64_t size = 0;
  BufferUsage usage = BufferUsage::Dynamic;
  uint64_t append_pos = 0;
  uint64_t append_frame = 0;  // frame of the last append; another frame restarts at 0
};

struct TextureRec {
  GLuint gl = 0;
  int32_t width = 0, height = 0;
  PixelFormat format = PixelFormat::RGBA8;
};

struct SamplerRec {
  GLuint gl = 0;
};

struct FramebufferRec {
  GLuint gl = 0;
  int32_t width = 0, height = 0;
};

struct ProgramRec {
  GLuint gl = 0;
  uint32_t block_sizes[kMaxUniformBlocks] = {};
};

struct PipelineRec {
  PipelineDesc desc;
  GLuint program_gl = 0;
};

using String = std::basic_string<char, std::char_traits<char>, mem::StdAllocator<char>>;

}  // namespace detail

struct Device::Impl {
  detail::HandlePool<detail::BufferRec> buffers;
  detail::HandlePool<detail::TextureRec> textures;
  detail::HandlePool<detail::SamplerRec> samplers;
  detail::HandlePool<detail::FramebufferRec> framebuffers;
  detail::HandlePool<detail::ProgramRec> programs;
  detail::HandlePool<detail::PipelineRec> pipelines;

  GLuint vao = 0;
  GLuint default_sampler = 0;
  // Uniform blocks go into one ring per frame. A frame that needs more restarts the ring on
  // fresh, larger storage; the blocks still bound in the pass are kept here so the restart
  // can put them back (draws after it would otherwise read the fresh, empty storage).
  GLuint uniform_ring = 0;
  uint32_t uniform_ring_size = 0;
  uint32_t uniform_ring_pos = 0;
  uint32_t uniform_align = 256;
  detail::Vector<unsigned char> uniform_blocks[kMaxUniformBlocks];  // last bytes applied per slot
  bool uniform_bound[kMaxUniformBlocks] = {};                       // applied in this pass

  // Writes slot's kept block at the ring's next free place and binds it there.
  void upload_uniform_block(int slot) noexcept;
  // Fresh ring storage with room for `needed` bytes more than the blocks still bound.
  void restart_uniform_ring(uint32_t needed) noexcept;

  uint64_t frame = 1;
  bool has_debug_labels = false;  // labels show up in OpenGL debuggers

  void label(GLenum kind, GLuint name, char const* text) noexcept {
    if (has_debug_labels && text && *text) glObjectLabel(kind, name, -1, text);
  }

  // Pass state.
  bool in_pass = false;
  int32_t pass_w = 0, pass_h = 0;
  uint32_t pipeline_id = 0;
  detail::PipelineRec const* pipeline = nullptr;
  // The OpenGL state last set by apply_pipeline in this pass (valid when state_known).
  PipelineDesc applied;
  GLuint applied_program = 0;
  bool state_known = false;
  Bindings bindings;
  bool bindings_set = false;
  bool attributes_dirty = true;

  detail::String error;

  // Records a failure: kept for last_error() and logged at error level. Never throws.
  void fail(char const* what, std::string_view detail_text = {}, char const* label = nullptr) noexcept;
  void clear_error() noexcept { error.clear(); }
};

namespace detail {
GLenum gl_compare(CompareFunc f);
GLenum gl_stencil_op(StencilOp op);
GLenum gl_blend_factor(BlendFactor f);
GLenum gl_blend_op(BlendOp op);
GLenum gl_primitive(Primitive p);
// Writes into the bound buffer without waiting for draws that read it: callers only write
// ranges no issued draw reads (fresh storage, or space past everything appended this frame).
// A write that waits would make a software rasteriser finish every pending draw first.
void write_unsynchronized(GLenum target, GLintptr offset, GLsizeiptr size, void const* data);
}  // namespace detail

}  // namespace quorvex::gfx
