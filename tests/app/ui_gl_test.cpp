// The host facade on a real OpenGL context: both render forms draw into the host's framebuffer
// what a reference image says and leave the host's GL state as it was; needs_update follows
// changes, builder requests and animations.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_harness.hpp"
#include "gl_host_state.hpp"
#include "quorvex/ui.hpp"

namespace quorvex {
namespace {

using test::expect_same;
using test::HostGlState;
using test::Pixels;
using test::Rgba;

// The harness target, the reference image and both render calls share this size, so a pixel index
// means the same place in each of them.
constexpr int kW = 320, kH = 240;

// A white page with a red and a blue box on whole pixels, and the image it must give.
constexpr char const* kBoxes =
    "<style>html,body{margin:0;background:#fff}"
    "#a{position:absolute;left:10px;top:20px;width:50px;height:30px;background:#f00}"
    "#b{position:absolute;left:100px;top:60px;width:80px;height:40px;background:#00f}</style>"
    "<div id=a></div><div id=b></div>";

// The page is drawn by hand here: every byte starts at 255, which is opaque white, and the two
// fills repeat the rectangles of kBoxes. A change to the page's boxes must be made here too.
Pixels reference_image() {
  Pixels ref;
  ref.width = kW;
  ref.height = kH;
  ref.rgba.assign(size_t(kW) * kH * 4, 255);
  auto fill = [&](int x0, int y0, int w, int h, Rgba c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        // Row 0 is the top of the page, as in CSS. The red box starts at (10, 20), so its first
        // byte is (20 * 320 + 10) * 4 = 25640.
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
  // A wrong size gives -1, which also fails the tests' comparison with 0, and the loop below does
  // not run on images of different sizes.
  if (got.width != ref.width || got.height != ref.height) return -1;
  int n = 0;
  for (size_t i = 0; i < got.rgba.size(); i += 4)
    for (size_t c = 0; c < 4; ++c)
      if (std::abs(int(got.rgba[i + c]) - int(ref.rgba[i + c])) > tolerance) {
        ++n;
        // Leaves the channel loop only, so a pixel that is wrong in several channels counts once.
        break;
      }
  return n;
}

class UiGl : public test::GlTest {
 protected:
  UiGl() : GlTest(kW, kH) {}

  void SetUp() override {
    GlTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only. Without this check the
    // GL calls below would run after a failed set-up.
    if (HasFatalFailure()) return;
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &tex_);
    gpu_.backend = kOpenGlBackend;
    Ui::InitDesc desc;
    // The pointer stays good for the whole life of ui_: gpu_ is declared before it and so is
    // destroyed after it.
    desc.gpu = &gpu_;
    ASSERT_TRUE(ui_.init(desc));
  }

  void TearDown() override {
    // ui_ is a member and dies only after TearDown, so its renderer is shut down by hand before
    // the base class tears down.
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
      // The box covers only 30 x 40 pixels, while the reference needs the whole target drawn. A
      // render that kept the host's scissor would fail the image comparison.
      glScissor(1, 2, 30, 40);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_BLEND);
    // Colour and alpha get different factors here and different equations below, so a restore that
    // set both alike would not bring this state back.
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
  HostGlState const before = HostGlState::read();
  ui_.render(full_target());
  // The state is compared before read_target, so that reading the pixels back cannot disturb what
  // is being checked.
  expect_same(HostGlState::read(), before);
  EXPECT_EQ(ui_.render_epoch(), 1u);
  Pixels const& got = read_target();
  EXPECT_EQ(differing_pixels(got, reference_image()), 0);
}

TEST_F(UiGl, RenderingIntoTheHostsPassMatchesTheReferenceAndKeepsTheHostState) {
  ui_.html(kBoxes);
  // glClear obeys the scissor box, so with the scissor on the green below would fill only a corner
  // of the target.
  set_host_state(/*scissor=*/false);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 1, 0, 1);  // the host's own content, which the page covers
  glClear(GL_COLOR_BUFFER_BIT);
  HostGlState const before = HostGlState::read();
  // This form names no framebuffer: the page has to land in the one that set_host_state left
  // bound.
  ui_.render(kW, kH, 1.0f);
  expect_same(HostGlState::read(), before);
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

  // No element has the id "none", so the call returns false and must not ask for a new frame.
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
  // Mounting only asks for an update. The builder runs inside the next render, which is why the
  // count is read after it.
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
  // Seven render calls were made above, one epoch each; the needs_update queries added none.
  EXPECT_EQ(ui_.render_epoch(), 7u);
}

}  // namespace
}  // namespace quorvex
