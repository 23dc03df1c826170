// The renderer on a real OpenGL context: statistics, the root layer's sizes, direct frames,
// composite orientation, the overlay, images across threads and embedding in a host.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "framework/render/renderer_impl.hpp"
#include "gl_harness.hpp"
#include "gl_host_state.hpp"
#include "render_test_document.hpp"

namespace {

using namespace quorvex;
using test::BoxDocument;
using test::color_near;
using test::expect_same;
using test::HostGlState;
using test::Pixels;
using test::Rgba;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

class RendererGl : public test::GlTest {
 protected:
  RendererGl() : GlTest(1280, 1024) {}

  void TearDown() override {
    renderer_.shutdown();
    GlTest::TearDown();
  }

  FrameTarget target_of(int w, int h) {
    FrameTarget t;
    t.width = w;
    t.height = h;
    t.gl_framebuffer = device().gl_name(target().framebuffer);
    return t;
  }
  FrameTarget full_target() { return target_of(width_, height_); }
  detail::RendererImpl& impl() { return renderer_.impl(); }

  Renderer renderer_;
  BoxDocument doc_;
};

TEST_F(RendererGl, StatisticsOverUnchangedAndChangedFrames) {
  doc_.boxes = {{{10, 10, 100, 50}, kRed}};
  renderer_.render_to(doc_, full_target());
  RenderStats const& s = renderer_.stats();
  EXPECT_EQ(s.recorded, 1);
  EXPECT_EQ(s.rasterized, 1);
  EXPECT_EQ(s.layer_allocated, 1);
  EXPECT_EQ(s.composites, 1u);
  EXPECT_EQ(s.ops, 1u);

  renderer_.render_to(doc_, full_target());  // nothing dirty
  EXPECT_EQ(s.recorded, 0);
  EXPECT_EQ(s.rasterized, 0);
  EXPECT_EQ(s.reused, 1);
  EXPECT_EQ(s.composites, 2u);
  EXPECT_EQ(s.full_rasters, 1u);

  doc_.boxes[0].second = kBlue;
  doc_.paint_dirty = true;
  renderer_.render_to(doc_, full_target());
  EXPECT_EQ(s.recorded, 1);
  EXPECT_EQ(s.list_changed, 1);
  EXPECT_EQ(s.rasterized, 1);
  EXPECT_EQ(s.changed_ops, 1u);
  EXPECT_EQ(s.lists_changed, 2u);
  EXPECT_EQ(s.frames, 3u);
  EXPECT_TRUE(color_near(read_target(), 50, 30, {0, 0, 255, 255}, 2));
}

// Frames whose list changes inside a small area clear and redraw only that area of the layer;
// every frame equals a whole rendering of the same document by a fresh renderer, antialiased
// edges and translucent boxes over others included.
TEST_F(RendererGl, ASmallChangeRedrawsOnlyItsDamageAndMatchesAWholeFrame) {
  doc_.circles = 300;
  doc_.boxes = {{{10, 10, 100, 50}, kRed}, {{300, 200, 80, 80}, Color{0, 128, 0, 160}},
                {{330, 230, 90, 40}, Color{20, 40, 200, 120}}, {{700, 500, 200, 120}, kBlue}};
  renderer_.render_to(doc_, full_target());
  RenderStats const& s = renderer_.stats();
  EXPECT_EQ(s.partial, 0);
  for (int step = 1; step <= 6; ++step) {
    Rect const before = doc_.boxes[0].first;
    doc_.boxes[0].first.x += 7;  // a box moves
    doc_.boxes[2].second.a = uint8_t(120 + step * 20);  // another turns more opaque over a third
    doc_.dirty = {before, doc_.boxes[0].first, doc_.boxes[2].first};
    renderer_.render_to(doc_, full_target());
    EXPECT_EQ(s.partial, 1) << step;
    EXPECT_EQ(s.rasterized, 1) << step;
    EXPECT_GT(s.culled, 0u) << "ops away from the damage are not replayed (step " << step << ")";
    Pixels const partial = read_target();

    Renderer whole;
    test::BoxDocument same;
    same.boxes = doc_.boxes;
    same.circles = doc_.circles;
    whole.render_to(same, full_target());
    EXPECT_EQ(whole.stats().partial, 0);
    Pixels const full = read_target();
    whole.shutdown();
    ASSERT_EQ(partial.rgba.size(), full.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < full.rgba.size(); ++i)
      if (std::abs(int(partial.rgba[i]) - int(full.rgba[i])) > 1) ++differing;
    EXPECT_EQ(differing, 0u) << "step " << step;
    if (differing) keep_image("partial", partial);
  }
  EXPECT_EQ(s.partial_rasters, 6u);
  EXPECT_EQ(s.full_rasters, 1u);
  // A requested full repaint still rasterises everything.
  doc_.paint_dirty = true;
  doc_.boxes[3].second = kRed;
  renderer_.render_to(doc_, full_target());
  EXPECT_EQ(s.partial, 0);
  EXPECT_EQ(s.full_rasters, 2u);
}

TEST_F(RendererGl, RootLayerGrowsInStepsAndNeverShrinks) {
  doc_.boxes = {{{10, 10, 100, 50}, kRed}};
  renderer_.render_to(doc_, target_of(1000, 700));
  EXPECT_EQ(impl().layer_width, 1024);
  EXPECT_EQ(impl().layer_height, 768);
  EXPECT_EQ(renderer_.stats().layer_content_width, 1000u);
  EXPECT_FLOAT_EQ(impl().composite_uv_scale[0], 0.9765625f);
  EXPECT_NEAR(impl().composite_uv_scale[1], 0.9114583f, 1e-6);

  renderer_.render_to(doc_, target_of(1030, 700));
  EXPECT_EQ(renderer_.stats().direct, 1);  // the quad composite reports itself as direct
  EXPECT_EQ(renderer_.stats().layer_allocated, 1);
  EXPECT_EQ(impl().layer_width, 1280);
  EXPECT_EQ(impl().layer_height, 768);

  renderer_.render_to(doc_, target_of(1000, 700));
  EXPECT_EQ(impl().layer_width, 1280);
  EXPECT_EQ(renderer_.stats().layer_allocated, 0);
  EXPECT_EQ(renderer_.stats().rasterized, 1);  // the used part changed: refilled whole
}

TEST_F(RendererGl, ALargeChangeDuringAResizeIsDrawnDirectly) {
  doc_.fill_viewport = true;
  renderer_.render_to(doc_, target_of(400, 300));
  uint64_t const composites = renderer_.stats().composites;
  renderer_.render_to(doc_, target_of(420, 300));  // the whole page changes colour
  RenderStats const& s = renderer_.stats();
  EXPECT_EQ(s.direct, 1);
  EXPECT_EQ(s.rasterized, 0);
  EXPECT_EQ(s.composites, composites);
  renderer_.render_to(doc_, target_of(420, 300));
  EXPECT_EQ(s.rasterized, 1);  // the direct frame left the layer stale
  EXPECT_EQ(s.composites, composites + 1);
}

TEST_F(RendererGl, PagesComeOutUprightThroughBothComposites) {
  doc_.boxes = {{{0, 0, 1280, 512}, kRed}, {{0, 512, 1280, 512}, kBlue}};
  renderer_.render_to(doc_, full_target());
  EXPECT_EQ(renderer_.stats().pipeline_composites, 1u);
  Pixels quad = read_target();
  EXPECT_TRUE(color_near(quad, 10, 10, {255, 0, 0, 255}, 2));
  EXPECT_TRUE(color_near(quad, 10, 1000, {0, 0, 255, 255}, 2));

  impl().quad_composite = false;
  renderer_.render_to(doc_, full_target());
  EXPECT_EQ(renderer_.stats().pipeline_composites, 1u);
  EXPECT_EQ(renderer_.stats().composites, 2u);
  Pixels const& fallback = read_target();
  EXPECT_TRUE(color_near(fallback, 10, 10, {255, 0, 0, 255}, 2));
  EXPECT_TRUE(color_near(fallback, 10, 1000, {0, 0, 255, 255}, 2));
  EXPECT_TRUE(color_near(fallback, 640, 508, {255, 0, 0, 255}, 2));
}

TEST_F(RendererGl, OverlayPanelAndGraph) {
  float const values[] = {0, 25, 100};
  FrameTarget t = full_target();
  t.overlay_text = "fps 60";
  t.overlay_values = values;
  renderer_.render_to(doc_, t);
  Pixels const& px = read_target();
  EXPECT_TRUE(color_near(px, 310, 70, {14, 15, 23, 255}, 3));  // panel over the clear colour
  EXPECT_TRUE(color_near(px, 400, 70, {30, 30, 46, 255}, 1));  // outside the panel
  // The second segment runs from (175, 110) to (332, 103).
  auto cyan_in_column = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      if (px.at(x, y).g > 150 && px.at(x, y).b > 150 && px.at(x, y).r < 150) return true;
    return false;
  };
  EXPECT_TRUE(cyan_in_column(254, 104, 109));
  EXPECT_TRUE(cyan_in_column(96, 111, 116));
  EXPECT_FALSE(cyan_in_column(254, 90, 100));
}

TEST_F(RendererGl, OverlayCorners) {
  struct Case {
    int corner;
    int inside_x, inside_y, outside_x, outside_y;
  } const cases[] = {
      {2, 945, 887, 935, 877},  // bottom right: (1280 - 340, 1024 - 142)
      {7, 3, 60, 335, 60},      // not a corner: (0, 0)
  };
  for (Case const& c : cases) {
    FrameTarget t = full_target();
    t.overlay_text = "corner";
    t.overlay_corner = DebugOverlayCorner(c.corner);
    renderer_.render_to(doc_, t);
    Pixels const& px = read_target();
    EXPECT_TRUE(color_near(px, c.inside_x, c.inside_y, {14, 15, 23, 255}, 3)) << c.corner;
    EXPECT_TRUE(color_near(px, c.outside_x, c.outside_y, {30, 30, 46, 255}, 1)) << c.corner;
  }
}

// A viewport rectangle of the target: the page lands there, everything else is left as it was
// (even when asked to clear), a negative x starts at 0 and one past the target draws nothing.
TEST_F(RendererGl, AViewportRectangleDrawsOnlyThere) {
  ASSERT_TRUE(begin_target_pass(0, 1, 0, 1));
  device().end_pass();
  doc_.boxes = {{{0, 0, 20, 20}, kRed}};
  FrameTarget t = full_target();
  t.viewport_x = 100, t.viewport_y = 200, t.viewport_width = 300, t.viewport_height = 100;
  renderer_.render_to(doc_, t);
  EXPECT_EQ(renderer_.stats().layer_content_width, 300u);
  EXPECT_EQ(renderer_.stats().layer_content_height, 100u);
  Pixels quad = read_target();
  EXPECT_TRUE(color_near(quad, 110, 210, {255, 0, 0, 255}, 2));
  EXPECT_TRUE(color_near(quad, 300, 250, {0, 255, 0, 255}, 2));  // the layer is clear there
  EXPECT_TRUE(color_near(quad, 50, 50, {0, 255, 0, 255}, 2));    // outside the rectangle

  t.viewport_x = -50;
  renderer_.render_to(doc_, t);
  EXPECT_EQ(renderer_.stats().layer_content_width, 300u);
  EXPECT_TRUE(color_near(read_target(), 10, 210, {255, 0, 0, 255}, 2));

  uint64_t const frames = renderer_.stats().frames;
  t.viewport_x = 1280;
  renderer_.render_to(doc_, t);
  EXPECT_EQ(renderer_.stats().frames, frames);
}

// The raster's vector frame needs far more vertices and uniform blocks than the buffers start
// with, and the overlay's frame follows it in the same GPU frame.
TEST_F(RendererGl, ManyVectorFramesInOneGpuFrame) {
  doc_.circles = 3000;
  float const values[] = {10, 20};
  FrameTarget t = full_target();
  t.overlay_text = "overlay after a large raster";
  t.overlay_values = values;
  renderer_.render_to(doc_, t);
  Pixels const& px = read_target();
  int const last = 2999;
  EXPECT_TRUE(color_near(px, 10 + (last % 64) * 20, 10 + (last / 64) * 20, {0, 255, 0, 255}, 2));
  for (int i = 448; i < 3000; i += 97)
    EXPECT_TRUE(color_near(px, 10 + (i % 64) * 20, 10 + (i / 64) * 20, {0, 255, 0, 255}, 2)) << "circle " << i;
  EXPECT_TRUE(color_near(px, 300, 80, {14, 15, 23, 255}, 3));  // the panel, drawn after the raster
  EXPECT_NEAR(px.at(110, 70).g, 55, 6);                        // a circle seen through the panel
}

TEST_F(RendererGl, UnusableScaleRendersAsOne) {
  doc_.boxes = {{{100, 100, 20, 20}, kRed}};
  FrameTarget t = full_target();
  for (float dpr : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    t.dpr = dpr;
    doc_.paint_dirty = true;
    renderer_.render_to(doc_, t);
    Pixels const& px = read_target();
    EXPECT_TRUE(color_near(px, 110, 110, {255, 0, 0, 255}, 2)) << dpr;
    EXPECT_TRUE(color_near(px, 130, 130, {30, 30, 46, 255}, 1)) << dpr;
  }
}

TEST_F(RendererGl, ImagesReleasedOnAWorkerAreDeletedOnTheNextRender) {
  renderer_.init_gl();
  std::vector<uint8_t> const px(2 * 2 * 4, 255);
  ImageHandle h = renderer_.create_image_rgba(2, 2, px);
  ASSERT_TRUE(h.is_valid());
  uint32_t const id = h.backend_id();
  EXPECT_EQ(renderer_.painter()->image_size(id), (Size{2, 2}));
  std::thread([h = std::move(h)]() mutable { h.reset(); }).join();
  EXPECT_EQ(renderer_.painter()->image_size(id), (Size{2, 2}));  // only marked
  renderer_.render_to(doc_, full_target());
  EXPECT_EQ(renderer_.painter()->image_size(id), (Size{}));
}

TEST_F(RendererGl, HandlesDrawnByAPageAndStaleAfterShutdown) {
  renderer_.init_gl();
  std::vector<uint8_t> const px(2 * 2 * 4, 255);
  doc_.image = renderer_.create_image_rgba(2, 2, px);
  doc_.image_rect = {40, 40, 20, 20};
  renderer_.render_to(doc_, full_target());
  EXPECT_TRUE(color_near(read_target(), 50, 50, {255, 255, 255, 255}, 2));
  ImageHandle old = doc_.image;
  renderer_.shutdown();
  EXPECT_FALSE(renderer_.ready());
  EXPECT_FALSE(old.is_valid());
  renderer_.init_gl();
  ImageHandle fresh = renderer_.create_image_rgba(2, 2, px);
  EXPECT_EQ(fresh.lease()->slot, old.lease()->slot);
  EXPECT_FALSE(old.is_valid());
  EXPECT_EQ(old.backend_id(), 0u);
  EXPECT_NE(fresh.backend_id(), 0u);
}

// A host with its own pass open (its framebuffer and viewport bound) gets the page drawn there,
// over what it drew before.
TEST_F(RendererGl, RenderDrawsIntoTheTargetTheCallerHasBound) {
  ASSERT_TRUE(begin_target_pass(0, 1, 0, 1));
  device().end_pass();
  glBindFramebuffer(GL_FRAMEBUFFER, device().gl_name(target().framebuffer));
  glViewport(100, 200, 400, 300);  // bottom-left origin: the top edge is 524 rows down
  doc_.boxes = {{{10, 10, 50, 50}, kRed}};
  renderer_.render(doc_, 400, 300, 1);
  EXPECT_EQ(renderer_.stats().replays, 1u);
  Pixels const& px = read_target();
  EXPECT_TRUE(color_near(px, 135, 559, {255, 0, 0, 255}, 2));
  EXPECT_TRUE(color_near(px, 300, 700, {0, 255, 0, 255}, 2));  // the host's content stays
  EXPECT_TRUE(color_near(px, 135, 500, {0, 255, 0, 255}, 2));  // above the viewport
}

// ---- Embedding ----------------------------------------------------------------------------------

TEST_F(RendererGl, AnEmbeddedRenderLeavesTheHostStateAsItWas) {
  GLuint const host_fbo = device().gl_name(target().framebuffer);
  GLuint vao = 0, tex = 0;
  glGenVertexArrays(1, &vao);
  glGenTextures(1, &tex);
  // Deliberately unusual host state (and no program left current by an earlier test's
  // renderer, whose deleted program could not be bound again).
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, host_fbo);
  glViewport(3, 4, 50, 60);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 30, 40);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_COLOR, GL_DST_COLOR, GL_ZERO, GL_ONE_MINUS_DST_ALPHA);
  glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
  glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
  glDepthFunc(GL_GREATER);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glBindVertexArray(vao);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  HostGlState const before = HostGlState::read();

  GpuContext ctx;
  ctx.backend = kOpenGlBackend;
  ctx.color_format = GpuPixelFormat(7);  // out of range: RGBA8
  Renderer embedded;
  Allocator half;  // no free: the graphics layer keeps its own allocator
  half.alloc = [](size_t, size_t, void*) -> void* { return nullptr; };
  embedded.init_embedded(ctx, &half);
  ASSERT_TRUE(embedded.ready());
  EXPECT_FALSE(embedded.impl().has_allocator);
  EXPECT_EQ(embedded.impl().color_format, GpuPixelFormat::RGBA8);
  expect_same(HostGlState::read(), before);

  doc_.boxes = {{{400, 400, 40, 40}, kRed}};
  FrameTarget t = full_target();
  t.overlay_text = "host";
  embedded.render_to(doc_, t);
  expect_same(HostGlState::read(), before);
  embedded.render(doc_, 50, 60, 1);
  expect_same(HostGlState::read(), before);
  embedded.draw_debug_overlay("host", {}, 50, 60, 1, DebugOverlayCorner::TopLeft);
  expect_same(HostGlState::read(), before);
  std::vector<uint8_t> const px(4 * 4 * 4, 9);
  ImageHandle image = embedded.create_image_rgba(4, 4, px);
  EXPECT_TRUE(image.is_valid());
  expect_same(HostGlState::read(), before);
  ImageHandle elsewhere;
  std::thread([&] { elsewhere = embedded.create_image_rgba(4, 4, px); }).join();
  EXPECT_FALSE(elsewhere.is_valid());
  embedded.shutdown();
  expect_same(HostGlState::read(), before);

  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &tex);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_TRUE(color_near(read_target(), 420, 420, {255, 0, 0, 255}, 2));
}

}  // namespace

TEST_F(RendererGl, DispatchHandsTheDocumentThePainterOnceThereIsOne) {
  BoxDocument doc;
  Event e;
  e.type = EventType::MouseDown;
  EXPECT_TRUE(renderer_.dispatch(doc, e).redraw_requested);
  renderer_.init_gl();
  ASSERT_TRUE(renderer_.ready());
  e.type = EventType::KeyDown;
  renderer_.dispatch(doc, e);
  ASSERT_EQ(doc.dispatched.size(), 2u);
  EXPECT_EQ(doc.dispatched[0], std::make_pair(EventType::MouseDown, static_cast<Painter*>(nullptr)));
  EXPECT_EQ(doc.dispatched[1].first, EventType::KeyDown);
  EXPECT_NE(doc.dispatched[1].second, nullptr);
}
