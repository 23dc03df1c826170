// Passes, state application and draws.
#include <algorithm>
#include <cstring>

#include "gfx/device_impl.hpp"

namespace quorvex::gfx {

namespace {

struct AttribFormat {
  GLint components;
  GLenum type;
  GLboolean normalized;
};

// Float2 is the fallthrough case, so a value outside the enumerators also ends up as two plain
// floats instead of leaving the function without a result.
AttribFormat attrib_format(VertexFormat f) {
  switch (f) {
    case VertexFormat::Float3: return {3, GL_FLOAT, GL_FALSE};
    case VertexFormat::Float4: return {4, GL_FLOAT, GL_FALSE};
    // Normalised bytes reach the shader as 0.0 to 1.0: 255 arrives as 1.0 and 51 as 0.2. A packed
    // colour thus takes four bytes per vertex instead of sixteen.
    case VertexFormat::UByte4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case VertexFormat::Float2: break;
  }
  return {2, GL_FLOAT, GL_FALSE};
}

// The faces differ in comparison and operations but share the reference value and read mask. The
// write mask is set once for both faces by apply_pipeline, through glStencilMask.
void apply_stencil_face(GLenum face, StencilFace const& f, StencilState const& s) {
  glStencilFuncSeparate(face, detail::gl_compare(f.compare), s.ref, s.read_mask);
  glStencilOpSeparate(face, detail::gl_stencil_op(f.fail), detail::gl_stencil_op(f.depth_fail),
                      detail::gl_stencil_op(f.pass));
}

bool same_face(StencilFace const& a, StencilFace const& b) {
  return a.compare == b.compare && a.fail == b.fail && a.depth_fail == b.depth_fail && a.pass == b.pass;
}

// Two disabled states are equal whatever their other fields hold, because OpenGL ignores those
// while the test is off. Going from disabled to enabled counts as a difference, so apply_pipeline
// then sends the whole stencil state and nothing stale survives from before.
bool same_stencil(StencilState const& a, StencilState const& b) {
  if (a.enabled != b.enabled) return false;
  if (!a.enabled) return true;
  return same_face(a.front, b.front) && same_face(a.back, b.back) && a.read_mask == b.read_mask &&
         a.write_mask == b.write_mask && a.ref == b.ref;
}

bool same_blend(BlendState const& a, BlendState const& b) {
  if (a.enabled != b.enabled) return false;
  if (!a.enabled) return true;
  return a.src_rgb == b.src_rgb && a.dst_rgb == b.dst_rgb && a.src_alpha == b.src_alpha && a.dst_alpha == b.dst_alpha &&
         a.op_rgb == b.op_rgb && a.op_alpha == b.op_alpha;
}

// Decides whether the attribute pointers must be set up again. Format and offset of an attribute
// disabled on both sides are ignored, since draw never reads them.
bool same_layout(PipelineDesc const& a, PipelineDesc const& b) {
  if (a.stride != b.stride) return false;
  for (int i = 0; i < kMaxAttributes; ++i) {
    VertexAttribute const &x = a.attributes[i], &y = b.attributes[i];
    if (x.enabled != y.enabled || (x.enabled && (x.format != y.format || x.offset != y.offset))) return false;
  }
  return true;
}

// Converts a top-left rectangle into OpenGL's bottom-left window coordinates.
void to_gl_rect(int32_t pass_h, int32_t x, int32_t y, int32_t w, int32_t h, GLint out[4]) {
  // Negative sizes are clamped before the flip, because glViewport and glScissor reject them and
  // because the flip uses h. In a pass 600 high, y = 10 and h = 100 give 600 - 110 = 490 as the
  // bottom edge.
  w = std::max(w, 0);
  h = std::max(h, 0);
  out[0] = x;
  out[1] = pass_h - (y + h);
  out[2] = w;
  out[3] = h;
}

}  // namespace

// Picks the target, clears what was asked for and puts the tracked state back to unknown, so a
// pass inherits no pipeline or bindings from an earlier one. The checks come before the first
// OpenGL call, so a refused pass leaves both OpenGL and the tracked state as they were.
bool Device::begin_pass(PassDesc const& desc) noexcept {
  Impl& d = *impl_;
  if (d.in_pass) {
    d.fail("begin_pass inside a pass");
    return false;
  }
  GLuint fbo = desc.external_framebuffer;
  int32_t w = desc.width, h = desc.height;
  // A framebuffer handle wins over the external framebuffer, and its recorded size replaces the
  // width and height in the description. Those two matter just for external targets.
  if (is_set(desc.framebuffer)) {
    auto const* r = d.framebuffers.get(desc.framebuffer.id);
    if (!r) {
      d.fail("pass on an invalid framebuffer");
      return false;
    }
    fbo = r->gl;
    w = r->width;
    h = r->height;
  }
  if (w <= 0 || h <= 0) {
    d.fail("pass with an empty target");
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindVertexArray(d.vao);
  glViewport(0, 0, w, h);
  // glClear obeys the scissor rectangle, so the test must be off for the clear to reach the whole
  // target.
  glDisable(GL_SCISSOR_TEST);

  GLbitfield clear = 0;
  if (desc.color_action == LoadAction::Clear) {
    // glClear also obeys the write masks, and the last pipeline may have left some channels off.
    // The depth and stencil branches below open their masks for the same reason.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(desc.clear_color[0], desc.clear_color[1], desc.clear_color[2], desc.clear_color[3]);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (desc.depth_action == LoadAction::Clear) {
    glDepthMask(GL_TRUE);
    glClearDepth(desc.clear_depth);
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  if (desc.stencil_action == LoadAction::Clear) {
    glStencilMask(0xff);
    glClearStencil(desc.clear_stencil);
    clear |= GL_STENCIL_BUFFER_BIT;
  }
  if (clear) glClear(clear);
  // The test stays on for the whole pass with a rectangle covering the target. Drawing is
  // therefore unrestricted until apply_scissor narrows it, and clear_scissored can rely on the
  // test being enabled.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w, h);

  d.in_pass = true;
  d.pass_w = w;
  d.pass_h = h;
  // With no current pipeline and no bindings, draw does nothing until apply_pipeline and
  // apply_bindings have both succeeded in this pass.
  d.pipeline_id = 0;
  d.pipeline = nullptr;
  d.state_known = false;  // the clear above changed masks
  d.bindings_set = false;
  d.attributes_dirty = true;
  return true;
}

// Takes top-left coordinates relative to the pass target, whose height is needed for the flip.
// Outside a pass there is no such height and the call is ignored.
void Device::apply_viewport(int32_t x, int32_t y, int32_t w, int32_t h) noexcept {
  Impl& d = *impl_;
  if (!d.in_pass) return;
  GLint r[4];
  to_gl_rect(d.pass_h, x, y, w, h, r);
  glViewport(r[0], r[1], r[2], r[3]);
}

void Device::apply_scissor(int32_t x, int32_t y, int32_t w, int32_t h) noexcept {
  Impl& d = *impl_;
  if (!d.in_pass) return;
  GLint r[4];
  to_gl_rect(d.pass_h, x, y, w, h, r);
  glScissor(r[0], r[1], r[2], r[3]);
}

// Clears colour and stencil inside the current scissor rectangle and leaves depth alone. The
// current pipeline is dropped, so apply_pipeline must come again before the next draw or
// apply_uniforms; the vertex buffer and textures stay bound.
void Device::clear_scissored(float const rgba[4]) noexcept {
  Impl& d = *impl_;
  if (!d.in_pass) return;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glStencilMask(0xff);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // the scissor test is on inside a pass
  d.state_known = false;  // the masks changed: the next pipeline is applied in full
  d.pipeline_id = 0;
  d.pipeline = nullptr;
}

bool Device::apply_pipeline(Pipeline h) noexcept {
  Impl& d = *impl_;
  auto const* p = d.pipelines.get(h.id);
  // The program is looked up again through its handle, so a pipeline whose program no longer
  // resolves is refused here.
  auto const* program = p ? d.programs.get(p->desc.program.id) : nullptr;
  if (!d.in_pass || !p || !program) {
    d.fail(!d.in_pass ? "apply_pipeline outside a pass" : "apply of an invalid pipeline or program");
    // A failed call drops the current pipeline, so the following draws are skipped instead of
    // running with the previous one. The record in applied stays valid, as OpenGL was not touched,
    // and the next success can still compare against it.
    d.pipeline_id = 0;
    d.pipeline = nullptr;
    return false;
  }
  // This shortcut holds because code that disturbs the pipeline state, such as clear_scissored or
  // make_program, also sets pipeline_id to 0. New code that changes such state directly must do
  // the same and clear state_known.
  if (d.pipeline_id == h.id) return true;
  PipelineDesc const& s = p->desc;
  // Only what differs from the state already set goes to OpenGL: a software rasteriser
  // revalidates on every change, and neighbouring draws often share most of it.
  PipelineDesc const* was = d.state_known ? &d.applied : nullptr;
  // The comparison uses the OpenGL program name, so two pipelines sharing one program switch
  // without a glUseProgram.
  if (!was || d.applied_program != program->gl) glUseProgram(program->gl);

  if (!was || was->cull != s.cull) {
    if (s.cull == CullMode::None) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
  }
  // Vertex shaders put y = 0 at the top of the target, so the winding OpenGL sees in window
  // coordinates is the winding seen on screen.
  if (!was || was->front_face != s.front_face)
    glFrontFace(s.front_face == FrontFace::CounterClockwise ? GL_CCW : GL_CW);

  if (!was || was->depth_compare != s.depth_compare || was->depth_write != s.depth_write) {
    glDepthFunc(detail::gl_compare(s.depth_compare));
    glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
    // Always passing and never writing is the same as no depth test, so the test is turned off.
    // Always with writes must keep it on, because OpenGL writes no depth while the test is
    // disabled.
    if (s.depth_compare == CompareFunc::Always && !s.depth_write)
      glDisable(GL_DEPTH_TEST);
    else
      glEnable(GL_DEPTH_TEST);
  }

  if (!was || !same_stencil(was->stencil, s.stencil)) {
    if (s.stencil.enabled) {
      glEnable(GL_STENCIL_TEST);
      apply_stencil_face(GL_FRONT, s.stencil.front, s.stencil);
      apply_stencil_face(GL_BACK, s.stencil.back, s.stencil);
      glStencilMask(s.stencil.write_mask);
    } else {
      glDisable(GL_STENCIL_TEST);
    }
  }

  if (!was || !same_blend(was->blend, s.blend)) {
    if (s.blend.enabled) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(detail::gl_blend_factor(s.blend.src_rgb), detail::gl_blend_factor(s.blend.dst_rgb),
                          detail::gl_blend_factor(s.blend.src_alpha), detail::gl_blend_factor(s.blend.dst_alpha));
      glBlendEquationSeparate(detail::gl_blend_op(s.blend.op_rgb), detail::gl_blend_op(s.blend.op_alpha));
    } else {
      glDisable(GL_BLEND);
    }
  }
  if (!was || was->color_write != s.color_write)
    glColorMask((s.color_write & color_mask::R) != 0, (s.color_write & color_mask::G) != 0,
                (s.color_write & color_mask::B) != 0, (s.color_write & color_mask::A) != 0);

  // The flag is raised here but never lowered: apply_bindings may have raised it already, and just
  // draw, once it has set the pointers, may clear it.
  if (!was || !same_layout(*was, s)) d.attributes_dirty = true;
  d.applied = s;
  d.applied_program = program->gl;
  d.state_known = true;
  d.pipeline_id = h.id;
  d.pipeline = p;
  return true;
}

// Binds textures and samplers at once but leaves the vertex buffer to draw, because the attribute
// pointers also depend on the pipeline. Pipeline and bindings can therefore be applied in either
// order.
bool Device::apply_bindings(Bindings const& b) noexcept {
  Impl& d = *impl_;
  if (!d.in_pass) {
    d.fail("apply_bindings outside a pass");
    return false;
  }
  if (!d.buffers.get(b.vertex_buffer.id)) {
    d.fail("bindings with an invalid vertex buffer");
    d.bindings_set = false;
    return false;
  }
  // Slot i is texture unit i, the same number make_program stores in the shader's sampler uniform.
  // A missing texture unbinds the unit and a missing sampler falls back to the default one;
  // neither counts as a failure. Units left out are reset too, so nothing lingers from earlier
  // bindings.
  for (int i = 0; i < kMaxTextures; ++i) {
    auto const* t = d.textures.get(b.textures[i].id);
    auto const* s = d.samplers.get(b.samplers[i].id);
    glActiveTexture(GLenum(GL_TEXTURE0 + i));
    glBindTexture(GL_TEXTURE_2D, t ? t->gl : 0);
    glBindSampler(GLuint(i), s ? s->gl : d.default_sampler);
  }
  glActiveTexture(GL_TEXTURE0);
  if (!d.bindings_set || d.bindings.vertex_buffer.id != b.vertex_buffer.id ||
      d.bindings.vertex_offset != b.vertex_offset)
    d.attributes_dirty = true;
  d.bindings = b;
  d.bindings_set = true;
  return true;
}

namespace {

// Past this the ring stops growing and restarts at the same size instead.
constexpr uint32_t kMaxUniformRingBytes = 16u << 20;

// Works for any nonzero alignment, not just powers of two: 300 with 256 gives 555 / 256 * 256 =
// 512, and 512 stays 512.
uint32_t align_up(uint32_t v, uint32_t align) { return (v + align - 1) / align * align; }

}  // namespace

// Gives the ring new storage when the next block does not fit, then uploads the blocks still bound
// again, since their bound ranges would otherwise point into empty storage. Sizes are summed after
// alignment because that is the room they take: with an alignment of 256, blocks of 100 and 300
// bytes need 256 + 512 = 768.
void Device::Impl::restart_uniform_ring(uint32_t needed) noexcept {
  uint32_t kept = 0;
  for (int i = 0; i < kMaxUniformBlocks; ++i)
    if (uniform_bound[i]) kept += align_up(uint32_t(uniform_blocks[i].size()), uniform_align);
  // The frame outgrew the ring: double it, so later frames of this size need no restart.
  uint64_t size = std::max<uint64_t>(uint64_t(uniform_ring_size) * 2, uint64_t(kept) + needed);
  uniform_ring_size = uint32_t(std::min<uint64_t>(std::max<uint64_t>(size, uniform_ring_size), kMaxUniformRingBytes));
  // Fresh storage: draws already issued keep the blocks they were issued with.
  glBindBuffer(GL_UNIFORM_BUFFER, uniform_ring);
  glBufferData(GL_UNIFORM_BUFFER, uniform_ring_size, nullptr, GL_STREAM_DRAW);
  uniform_ring_pos = 0;
  for (int i = 0; i < kMaxUniformBlocks; ++i)
    if (uniform_bound[i]) upload_uniform_block(i);
}

// Copies the block's bytes to the next aligned place in the ring and binds that range to the slot.
// With an alignment of 256 and a position of 100, a 64-byte block goes to 256 and the position
// becomes 320. The write does not wait for the GPU, which works because the position moves only
// forward until the storage is replaced. The caller must have checked that the block fits.
void Device::Impl::upload_uniform_block(int slot) noexcept {
  auto const& bytes = uniform_blocks[slot];
  uint32_t const block = uint32_t(bytes.size());
  uint32_t offset = align_up(uniform_ring_pos, uniform_align);
  glBindBuffer(GL_UNIFORM_BUFFER, uniform_ring);
  detail::write_unsynchronized(GL_UNIFORM_BUFFER, offset, block, bytes.data());
  glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(slot), uniform_ring, offset, block);
  uniform_ring_pos = offset + block;
}

// Keeps a copy of the block on the CPU side, which restart_uniform_ring needs to upload it again,
// and then places it in the ring. A pipeline must be current, because its program supplies the
// block size. Data beyond the declared size is ignored.
bool Device::apply_uniforms(int slot, void const* data, uint32_t size) noexcept {
  Impl& d = *impl_;
  auto const* program = d.pipeline ? d.programs.get(d.pipeline->desc.program.id) : nullptr;
  if (!program || slot < 0 || slot >= kMaxUniformBlocks || !data || program->block_sizes[slot] == 0) {
    d.fail("apply_uniforms without a pipeline or to an undeclared block");
    return false;
  }
  uint32_t block = program->block_sizes[slot];
  auto& bytes = d.uniform_blocks[slot];
  try {
    bytes.resize(block);
  } catch (...) {
    d.fail("out of memory for uniforms");
    return false;
  }
  // The whole declared block is bound, so the bytes the caller leaves out read as zero.
  std::memcpy(bytes.data(), data, std::min(size, block));
  if (size < block) std::memset(bytes.data() + size, 0, block - size);
  // Were the slot still marked as bound, a restart would count and upload this block once for
  // itself and once more below.
  d.uniform_bound[slot] = false;  // its old place is not kept across a restart
  if (align_up(d.uniform_ring_pos, d.uniform_align) + block > d.uniform_ring_size) d.restart_uniform_ring(block);
  d.uniform_bound[slot] = true;
  d.upload_uniform_block(slot);
  return true;
}

void Device::draw(int32_t first, int32_t count, int32_t instances) noexcept {
  Impl& d = *impl_;
  if (!d.in_pass || !d.pipeline || !d.bindings_set || count <= 0 || first < 0 || instances <= 0) return;
  // The pointers are set as late as possible, so several changes of pipeline or buffer between two
  // draws cost one setup.
  if (d.attributes_dirty) {
    auto const* buffer = d.buffers.get(d.bindings.vertex_buffer.id);
    if (!buffer) return;
    PipelineDesc const& s = d.pipeline->desc;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->gl);
    for (int i = 0; i < kMaxAttributes; ++i) {
      VertexAttribute const& a = s.attributes[i];
      if (!a.enabled) {
        glDisableVertexAttribArray(GLuint(i));
        continue;
      }
      AttribFormat f = attrib_format(a.format);
      glEnableVertexAttribArray(GLuint(i));
      // OpenGL records the buffer bound to GL_ARRAY_BUFFER along with the pointer, so later calls
      // may bind another buffer there without changing this one. The last argument is a byte
      // offset in pointer form: a vertex offset of 1024 and an attribute offset of 12 give 1036.
      glVertexAttribPointer(GLuint(i), f.components, f.type, f.normalized, GLsizei(s.stride),
                            reinterpret_cast<void const*>(uintptr_t(d.bindings.vertex_offset + a.offset)));
    }
    d.attributes_dirty = false;
  }
  GLenum mode = detail::gl_primitive(d.pipeline->desc.primitive);
  if (instances == 1)
    glDrawArrays(mode, first, count);
  else
    glDrawArraysInstanced(mode, first, count, instances);
}

// Forgets the pass size, pipeline and bindings, and marks the uniform slots unbound so that a
// restart in a later pass does not carry them along. The ring position stays, because blocks of
// this pass may still be in use by the GPU.
void Device::end_pass() noexcept {
  Impl& d = *impl_;
  if (!d.in_pass) return;
  d.in_pass = false;
  d.pass_w = d.pass_h = 0;
  d.pipeline_id = 0;
  d.pipeline = nullptr;
  d.state_known = false;
  d.bindings_set = false;
  std::fill(std::begin(d.uniform_bound), std::end(d.uniform_bound), false);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Closes a pass left open and starts the next frame. The new frame number also makes append_buffer
// begin each stream buffer afresh on its first use.
void Device::commit() noexcept {
  Impl& d = *impl_;
  if (d.in_pass) end_pass();
  ++d.frame;
  d.uniform_ring_pos = 0;
  // Next frame's first uniform upload must not overwrite blocks the GPU may still read.
  glBindBuffer(GL_UNIFORM_BUFFER, d.uniform_ring);
  glBufferData(GL_UNIFORM_BUFFER, d.uniform_ring_size, nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

bool Device::in_pass() const noexcept { return impl_->in_pass; }
int32_t Device::pass_width() const noexcept { return impl_->pass_w; }
int32_t Device::pass_height() const noexcept { return impl_->pass_h; }

bool Device::read_pixels(Framebuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, void* rgba_out,
                         uint32_t external_framebuffer, int32_t external_height) noexcept {
  Impl& d = *impl_;
  GLuint fbo = external_framebuffer;
  // The caller gives no width for an external framebuffer, so this large value stands in and the
  // horizontal check merely keeps x + w in range.
  int32_t fw = 1 << 30, fh = external_height;
  if (is_set(fb)) {
    auto const* r = d.framebuffers.get(fb.id);
    if (!r) {
      d.fail("read_pixels of an invalid framebuffer");
      return false;
    }
    fbo = r->gl;
    fw = r->width;
    fh = r->height;
  }
  // Written as x > fw - w because x + w could overflow for large arguments. A pass must not be
  // open, and the rectangle must lie wholly inside the known bounds.
  if (d.in_pass || !rgba_out || x < 0 || y < 0 || w <= 0 || h <= 0 || x > fw - w || y > fh - h) {
    d.fail("read_pixels inside a pass or outside the target");
    return false;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadPixels(x, fh - (y + h), w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba_out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // OpenGL hands rows bottom first; turn them round in place.
  auto* bytes = static_cast<unsigned char*>(rgba_out);
  // Four bytes per pixel make each row a multiple of four, so OpenGL's default pack alignment adds
  // no padding between rows.
  size_t row = size_t(w) * 4;
  // The two indices meet in the middle: with h = 5, rows 0 and 4 and then 1 and 3 are swapped, and
  // row 2 stays.
  for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bytes + size_t(top) * row, bytes + size_t(top + 1) * row, bytes + size_t(bottom) * row);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace quorvex::gfx
