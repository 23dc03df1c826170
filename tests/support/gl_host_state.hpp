// The GL state a host expects an embedded render to leave as it found it: bindings, viewport and
// scissor, blending, depth and culling, the colour mask and clear colour, texture unit and unpack
// alignment. Read it before and after, then compare.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace quorvex::test {

// A plain snapshot that owns no GL objects: names such as `vao` and `program` are only numbers to
// compare. A default-initialised one holds indeterminate values, so obtain it from read().
struct HostGlState {
  GLint framebuffer, viewport[4], scissor[4], blend_src, blend_dst, blend_eq, depth_func, cull_mode, vao, texture,
      active, unpack, program;
  GLboolean scissor_on, blend_on, cull_on, depth_on, mask[4];
  GLfloat clear[4];

  // Needs the host's context to be current, and only queries, so taking a snapshot changes none of
  // the state it records.
  static HostGlState read() {
    // Zeroed first because a query that GL rejects writes nothing to its output.
    HostGlState s{};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blend_dst);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blend_eq);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depth_func);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cull_mode);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
    // Reports the 2D binding of the active unit only, so this value has meaning together with
    // `active`; bindings on other units are not recorded.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpack);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    s.scissor_on = glIsEnabled(GL_SCISSOR_TEST);
    s.blend_on = glIsEnabled(GL_BLEND);
    s.cull_on = glIsEnabled(GL_CULL_FACE);
    s.depth_on = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.mask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
    return s;
  }
};

// Uses EXPECT throughout, so one run reports each field that differs instead of stopping at the
// first. A field added to the snapshot needs a line here too, or its changes go unnoticed.
inline void expect_same(HostGlState const& a, HostGlState const& b) {
  EXPECT_EQ(a.framebuffer, b.framebuffer);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.viewport[i], b.viewport[i]);
    EXPECT_EQ(a.scissor[i], b.scissor[i]);
    EXPECT_EQ(a.mask[i], b.mask[i]);
    EXPECT_FLOAT_EQ(a.clear[i], b.clear[i]);
  }
  EXPECT_EQ(a.blend_src, b.blend_src);
  EXPECT_EQ(a.blend_dst, b.blend_dst);
  EXPECT_EQ(a.blend_eq, b.blend_eq);
  EXPECT_EQ(a.depth_func, b.depth_func);
  EXPECT_EQ(a.cull_mode, b.cull_mode);
  EXPECT_EQ(a.vao, b.vao);
  EXPECT_EQ(a.active, b.active);
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(a.unpack, b.unpack);
  EXPECT_EQ(a.program, b.program);
  EXPECT_EQ(a.scissor_on, b.scissor_on);
  EXPECT_EQ(a.blend_on, b.blend_on);
  EXPECT_EQ(a.cull_on, b.cull_on);
  EXPECT_EQ(a.depth_on, b.depth_on);
}

}  // namespace quorvex::test
