/*
 * Copies a fixed set of OpenGL state into a HostGlState and later writes it back, so that drawing
 * in between can change that state freely. Everything goes through the context current on the
 * calling thread, so capture and restore need the same one, with capture first. Coverage is
 * limited: two indexed uniform buffer bindings, and the 2D texture and sampler of the first four
 * units. Two smaller helpers report the bound draw framebuffer with its viewport and set the pixel
 * storage modes for tightly packed rows.
 */
#include "framework/render/gl_state.hpp"

#include <epoxy/gl.h>

namespace quorvex::detail {

namespace {

// The zero start value is what the caller gets if GL rejects the query, since a failed glGet
// writes nothing.
int32_t get_int(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

void set_enabled(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

// The names without BACK report the front face. Masks are read as signed integers, and
// restore_face casts them back to unsigned.
void capture_face(HostGlState::StencilFace& f, bool back) {
  f.func = get_int(back ? GL_STENCIL_BACK_FUNC : GL_STENCIL_FUNC);
  f.ref = get_int(back ? GL_STENCIL_BACK_REF : GL_STENCIL_REF);
  f.value_mask = get_int(back ? GL_STENCIL_BACK_VALUE_MASK : GL_STENCIL_VALUE_MASK);
  f.fail = get_int(back ? GL_STENCIL_BACK_FAIL : GL_STENCIL_FAIL);
  f.depth_fail = get_int(back ? GL_STENCIL_BACK_PASS_DEPTH_FAIL : GL_STENCIL_PASS_DEPTH_FAIL);
  f.pass = get_int(back ? GL_STENCIL_BACK_PASS_DEPTH_PASS : GL_STENCIL_PASS_DEPTH_PASS);
  f.write_mask = get_int(back ? GL_STENCIL_BACK_WRITEMASK : GL_STENCIL_WRITEMASK);
}

// The Separate calls touch one face each; the plain versions would set both and lose a difference
// between front and back.
void restore_face(HostGlState::StencilFace const& f, GLenum face) {
  glStencilFuncSeparate(face, GLenum(f.func), f.ref, GLuint(f.value_mask));
  glStencilOpSeparate(face, GLenum(f.fail), GLenum(f.depth_fail), GLenum(f.pass));
  glStencilMaskSeparate(face, GLuint(f.write_mask));
}

}  // namespace

void HostGlState::capture() {
  // Draw and read framebuffers are separate bindings and may differ, so each is saved on its own.
  draw_framebuffer = get_int(GL_DRAW_FRAMEBUFFER_BINDING);
  read_framebuffer = get_int(GL_READ_FRAMEBUFFER_BINDING);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_SCISSOR_BOX, scissor_box);
  scissor_test = enabled(GL_SCISSOR_TEST);
  blend = enabled(GL_BLEND);
  blend_src_rgb = get_int(GL_BLEND_SRC_RGB);
  blend_dst_rgb = get_int(GL_BLEND_DST_RGB);
  blend_src_alpha = get_int(GL_BLEND_SRC_ALPHA);
  blend_dst_alpha = get_int(GL_BLEND_DST_ALPHA);
  blend_eq_rgb = get_int(GL_BLEND_EQUATION_RGB);
  blend_eq_alpha = get_int(GL_BLEND_EQUATION_ALPHA);
  depth_test = enabled(GL_DEPTH_TEST);
  GLboolean b = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &b);
  depth_mask = b == GL_TRUE;
  depth_func = get_int(GL_DEPTH_FUNC);
  glGetDoublev(GL_DEPTH_CLEAR_VALUE, &depth_clear);
  stencil_test = enabled(GL_STENCIL_TEST);
  capture_face(stencil_front, false);
  capture_face(stencil_back, true);
  stencil_clear = get_int(GL_STENCIL_CLEAR_VALUE);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int i = 0; i < 4; ++i) color_mask[i] = mask[i] == GL_TRUE;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, color_clear);
  cull_face = enabled(GL_CULL_FACE);
  cull_mode = get_int(GL_CULL_FACE_MODE);
  front_face = get_int(GL_FRONT_FACE);
  program = get_int(GL_CURRENT_PROGRAM);
  vertex_array = get_int(GL_VERTEX_ARRAY_BINDING);
  array_buffer = get_int(GL_ARRAY_BUFFER_BINDING);
  uniform_buffer = get_int(GL_UNIFORM_BUFFER_BINDING);
  // An indexed binding is a buffer plus a range. A size of 0 marks one made without an explicit
  // range, which restore has to bind differently.
  for (GLuint i = 0; i < 2; ++i) {
    GLint buffer = 0;
    GLint64 start = 0, size = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, i, &buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, i, &start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, i, &size);
    uniform_bindings[i] = {buffer, start, size};
  }
  // Must be read before the loop, which switches the active unit.
  active_texture = get_int(GL_ACTIVE_TEXTURE);
  for (int i = 0; i < 4; ++i) {
    // Both queries below answer for the active unit, so each unit is made active in turn.
    glActiveTexture(GLenum(GL_TEXTURE0 + i));
    textures[i] = get_int(GL_TEXTURE_BINDING_2D);
    samplers[i] = get_int(GL_SAMPLER_BINDING);
  }
  glActiveTexture(GLenum(active_texture));
  unpack_alignment = get_int(GL_UNPACK_ALIGNMENT);
  pack_alignment = get_int(GL_PACK_ALIGNMENT);
  unpack_row_length = get_int(GL_UNPACK_ROW_LENGTH);
}

// Writes every saved value without checking whether it changed. It needs an earlier capture on the
// same object.
void HostGlState::restore() const {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_framebuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
  set_enabled(GL_SCISSOR_TEST, scissor_test);
  set_enabled(GL_BLEND, blend);
  glBlendFuncSeparate(GLenum(blend_src_rgb), GLenum(blend_dst_rgb), GLenum(blend_src_alpha), GLenum(blend_dst_alpha));
  glBlendEquationSeparate(GLenum(blend_eq_rgb), GLenum(blend_eq_alpha));
  set_enabled(GL_DEPTH_TEST, depth_test);
  glDepthMask(depth_mask ? GL_TRUE : GL_FALSE);
  glDepthFunc(GLenum(depth_func));
  glClearDepth(depth_clear);
  set_enabled(GL_STENCIL_TEST, stencil_test);
  restore_face(stencil_front, GL_FRONT);
  restore_face(stencil_back, GL_BACK);
  glClearStencil(stencil_clear);
  glColorMask(color_mask[0], color_mask[1], color_mask[2], color_mask[3]);
  glClearColor(color_clear[0], color_clear[1], color_clear[2], color_clear[3]);
  set_enabled(GL_CULL_FACE, cull_face);
  glCullFace(GLenum(cull_mode));
  glFrontFace(GLenum(front_face));
  glUseProgram(GLuint(program));
  glBindVertexArray(GLuint(vertex_array));
  // The array buffer binding is not part of the vertex array object, so binding the vertex array
  // does not bring it back.
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(array_buffer));
  for (GLuint i = 0; i < 2; ++i) {
    UniformBinding const& u = uniform_bindings[i];
    // glBindBufferRange rejects a size of 0 for a real buffer, so whole-buffer and empty bindings
    // go through glBindBufferBase.
    if (u.size > 0)
      glBindBufferRange(GL_UNIFORM_BUFFER, i, GLuint(u.buffer), GLintptr(u.start), GLsizeiptr(u.size));
    else
      glBindBufferBase(GL_UNIFORM_BUFFER, i, GLuint(u.buffer));
  }
  // Comes after the loop because the indexed binds also replace this general binding.
  glBindBuffer(GL_UNIFORM_BUFFER, GLuint(uniform_buffer));
  for (int i = 0; i < 4; ++i) {
    glActiveTexture(GLenum(GL_TEXTURE0 + i));
    glBindTexture(GL_TEXTURE_2D, GLuint(textures[i]));
    // glBindSampler takes the plain unit index, unlike glActiveTexture, which takes GL_TEXTURE0
    // plus the index.
    glBindSampler(GLuint(i), GLuint(samplers[i]));
  }
  // The loop leaves unit 3 active, so the saved unit is selected last.
  glActiveTexture(GLenum(active_texture));
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, pack_alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, unpack_row_length);
}

// The viewport is x, y, width and height with GL's bottom-left origin; CallerPass turns it into a
// top-left target.
BoundTarget bound_target() {
  BoundTarget t;
  t.framebuffer = uint32_t(get_int(GL_DRAW_FRAMEBUFFER_BINDING));
  glGetIntegerv(GL_VIEWPORT, t.viewport);
  return t;
}

// Rows follow each other without padding: a row of three one-byte pixels takes 3 bytes, where GL's
// default alignment of 4 would step 4. A row length of 0 makes GL use the width of the upload
// itself.
void apply_layer_assumptions() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace quorvex::detail
