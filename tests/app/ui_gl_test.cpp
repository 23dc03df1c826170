// The host facade on a real OpenGL context: both render forms draw into the host's framebuffer
// what a reference image says and leave the host's GL state as it was; needs_update follows
// changes, builder requests and animations.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_harness.hpp"
#include "quorvex/ui.hpp"

namespace quorvex {
namespace {

using test::Pixels;
using test::Rgba;

struct HostState {
  GLint framebuffer, viewport[4], scissor[4], blend_src, blend_dst, blend_eq, depth_func, cull_mode, vao, texture,
      active, unpack, program;
  GLboolean scissor_on, blend_on, cull_on, depth_on;
  GLfloat clear[4];

  static HostState read() {
    HostState s{};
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
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpack);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    s.scissor_on = glIsEnabled(GL_SCISSOR_TEST);
    s.blend_on = glIsEnabled(GL_BLEND);
    s.cull_on = glIsEnabled(GL_CULL_FACE);
    s.depth_on = glIsEnabled(GL_DEPTH_TEST);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
    return s;
  }
};

void expect_same(HostState const& a, HostState const& b) {
  EXPECT_EQ(a.framebuffer, b.framebuffer);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.viewport[i], b.viewport[i]);
    EXPECT_EQ(a.scissor[i], b.scissor[i]);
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

constexpr int kW = 320, kH = 240;

// A white page with a red and a blue box on whole pixels, and the image it must give.
constexpr char const* kBoxes =
    "<style>html,body{margin:0;background:#fff}"
    "#a{position:absolute;left:10px;top:20px;width:50px;height:30px;background:#f00}"
    "#b{position:absolute;left:100px;top:60px;width:80px;height:40px;background:#00f}</style>"
    "<div id=a></div><div id=b></div>";

Pixels reference_image() {
  Pixels ref;
  ref.width = kW;
  ref.height = kH;
  ref.rgba.assign(size_t(kW) * kH * 4, 255);
  auto fill = [&](int x0, int y0, int w, int h, Rgba c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        uint8_t* p = &ref.rgba[(size_t(y) * kW + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
  };
  fill(10, 20, 50, 30, {255, 0, 0, 255});
  fill(100, 60, 80, 40, {0, 0, 255, 255});
  return ref;
}

// Pixels further than `tolerance` from the reference in any channel.
int differing_pixels(Pixels const& got, Pixels const& ref, int tolerance = 2) {
  if (got.width != ref.width || got.height != ref.height) return -1;
  int n = 0;
  for (size_t i = 0; i < got.rgba.size(); i += 4)
    for (size_t c = 0; c < 4; ++c)
      if (std::abs(int(got.rgba[i + c]) - int(ref.rgba[i + c])) > tolerance) {
        ++n;
        break;
      }
  return n;
}

class UiGl : public test::GlTest {
 protected:
  UiGl() : GlTest(kW, kH) {}

  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &tex_);
    gpu_.backend = kOpenGlBackend;
    Ui::InitDesc desc;
    desc.gpu = &gpu_;
    ASSERT_TRUE(ui_.init(desc));
  }

  void TearDown() override {
    ui_.renderer().shutdown();
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &tex_);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glClearColor(0, 0, 0, 0);
    GlTest::TearDown();
  }

  GLuint host_fbo() { return device().gl_name(target().framebuffer); }

  // Unusual host state that a host could leave bound between its own draws.
  void set_host_state(bool scissor) {
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, host_fbo());
    glViewport(0, 0, kW, kH);
    if (scissor) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(1, 2, 30, 40);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_COLOR, GL_DST_COLOR, GL_ZERO, GL_ONE_MINUS_DST_ALPHA);
    glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  }

  FrameTarget full_target() {
    FrameTarget t;
    t.width = kW;
    t.height = kH;
    t.gl_framebuffer = host_fbo();
    return t;
  }

  GpuContext gpu_;
  Ui ui_;
  GLuint vao_ = 0, tex_ = 0;
};

TEST_F(UiGl, RenderingToATargetMatchesTheReferenceAndKeepsTheHostState) {
  ui_.html(kBoxes);
  set_host_state(/*scissor=*/true);
  HostState const before = HostState::read();
  ui_.render(full_target());
  expect_same(HostState::read(), before);
  EXPECT_EQ(ui_.render_epoch(), 1u);
  Pixels const& got = read_target();
  EXPECT_EQ(differing_pixels(got, reference_image()), 0);
}

TEST_F(UiGl, RenderingIntoTheHostsPassMatchesTheReferenceAndKeepsTheHostState) {
  ui_.html(kBoxes);
  set_host_state(/*scissor=*/false);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 1, 0, 1);  // the host's own content, which the page covers
  glClear(GL_COLOR_BUFFER_BIT);
  HostState const before = HostState::read();
  ui_.render(kW, kH, 1.0f);
  expect_same(HostState::read(), before);
  glFinish();
  Pixels const& got = read_target();
  EXPECT_EQ(differing_pixels(got, reference_image()), 0);
}

TEST_F(UiGl, NeedsUpdateFollowsChangesBuilderRequestsAndAnimations) {
  EXPECT_TRUE(ui_.needs_update());
  ui_.html("<p id=p>text</p>");
  ui_.render(full_target());
  EXPECT_FALSE(ui_.needs_update());
  EXPECT_FALSE(ui_.needs_update());  // asking changes nothing

  EXPECT_FALSE(ui_.set_attr("none", "class", "x"));
  EXPECT_FALSE(ui_.needs_update());
  EXPECT_TRUE(ui_.set_attr("p", "class", "x"));
  EXPECT_TRUE(ui_.needs_update());
  ui_.render(full_target());
  EXPECT_FALSE(ui_.needs_update());

  ui_.set_clear_color({1, 2, 3, 255});
  EXPECT_TRUE(ui_.needs_update());
  ui_.render(full_target());

  int runs = 0;
  ui_.mount([&] { ++runs; });
  EXPECT_TRUE(ui_.needs_update());
  ui_.render(full_target());
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(ui_.needs_update());
  ui_.invalidate();
  EXPECT_TRUE(ui_.needs_update());
  ui_.render(full_target());
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(ui_.needs_update());
  ui_.document().invalidate_imm();  // the builder asked for a run by itself
  EXPECT_TRUE(ui_.needs_update());
  ui_.render(full_target());

  ui_.mount({});
  ui_.html("<style>@keyframes f{from{opacity:0}to{opacity:1}} p{animation:f 1s linear infinite}</style><p>x</p>");
  ui_.render(full_target());
  EXPECT_TRUE(ui_.needs_update());  // the frame was animating
  EXPECT_EQ(ui_.render_epoch(), 7u);
}

}  // namespace
}  // namespace quorvex
