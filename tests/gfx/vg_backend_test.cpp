// The GL back end driven directly with hand-made geometry: draw structure, textures, samplers,
// blend conversion and glyph coverage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/vg_backend.hpp"
#include "gl_harness.hpp"

namespace quorvex::gfx {
namespace {

using test::color_near;
using test::Pixels;
using test::Rgba;

// The default state puts a premultiplied source over the target: half-transparent red over opaque
// blue ends as about (128, 0, 127, 255), as MalformedBlendFactorBecomesOne checks on its right
// half.
constexpr vg::CompositeState kSourceOver{};

// Equal inner and outer colours make the paint's gradient constant, so the geometry alone decides
// what shows. The colour is passed unpremultiplied: (1, 0, 0, 0.5) reaches a cleared target as
// (128, 0, 0, 128).
vg::Paint solid(float r, float g, float b, float a = 1) {
  vg::Paint p;
  p.inner_color = p.outer_color = {r, g, b, a};
  return p;
}

// An image spread over the rectangle (x, y, w, h).
vg::Paint pattern(int32_t image, float x, float y, float w, float h, vg::ColorF tint = {1, 1, 1, 1}) {
  vg::Paint p;
  // The transform only translates, so the image's top-left corner lands on (x, y) and the extent
  // gives the size of one copy. A shape larger than the extent samples outside the image, which
  // the sampler test relies on.
  p.xform = vg::Transform{1, 0, 0, 1, x, y};
  p.extent[0] = w;
  p.extent[1] = h;
  p.inner_color = p.outer_color = tint;
  p.image = image;
  return p;
}

// A rectangle as a fan, with full coverage (u, v) = (0.5, 1).
std::vector<vg::Vertex> rect_fan(float x, float y, float w, float h) {
  // The corners run around the outline because every triangle of a fan shares the first vertex;
  // another order would make the triangles overlap or leave a gap.
  return {{x, y, 0.5f, 1}, {x + w, y, 0.5f, 1}, {x + w, y + h, 0.5f, 1}, {x, y + h, 0.5f, 1}};
}

// A horizontal stroke strip from x0 to x1 at y, `width` wide, u across it.
std::vector<vg::Vertex> strip(float x0, float x1, float y, float width) {
  float h = width / 2;
  // The vertices alternate between the two long edges, as a triangle strip needs. strip(8, 28, 8,
  // 1) covers y 7.5 to 8.5, with u 0 on the upper edge and 1 on the lower, so u = 0.5 is the
  // centre line.
  return {{x0, y - h, 0, 1}, {x0, y + h, 1, 1}, {x1, y - h, 0, 1}, {x1, y + h, 1, 1}};
}

// Two quads as a triangle list with texture coordinates.
std::vector<vg::Vertex> quad_list(float x, float y, float w, float h, float u1 = 1, float v1 = 1) {
  // The first three vertices form the upper right triangle by themselves, which the buffer growth
  // test uses to add one triangle at a time.
  return {{x, y, 0, 0}, {x + w, y, u1, 0},      {x + w, y + h, u1, v1},
          {x, y, 0, 0}, {x + w, y + h, u1, v1}, {x, y + h, 0, v1}};
}

// Each test calls start(), queues draws on the back end and calls finish(), then checks both the
// pixels and the counters of last_flush(). Bounds passed to fill() are min x, min y, max x, max y.
// The viewport has the size of the target at ratio 1, so vertex coordinates are target pixels with
// y running down.
class VgBackendTest : public test::GlTest {
 protected:
  VgBackendTest() : GlTest(64, 64) {}

  // May be called again inside a test to switch flags: the assignment destroys the previous back
  // end, and image ids obtained from that one must not be used afterwards. A failed ASSERT leaves
  // only this function, not the calling test.
  void make(uint32_t flags) {
    backend_ = create_vg_backend(device(), flags);
    ASSERT_TRUE(backend_);
    ASSERT_TRUE(backend_->create()) << device().last_error();
  }

  void SetUp() override {
    GlTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check
    // make() would go on to use a device that may not be ready.
    if (HasFatalFailure()) return;
    make(vg_flags::Antialias | vg_flags::StencilStrokes);
  }

  void TearDown() override {
    // The back end was made from the device, so it has to go before the base class tears down.
    backend_.reset();
    GlTest::TearDown();
  }

  void start(float const clear[4] = nullptr) {
    float none[4] = {0, 0, 0, 0};
    // A null clear colour means transparent black, so untouched pixels read back as (0, 0, 0, 0).
    clear = clear ? clear : none;
    ASSERT_TRUE(begin_target_pass(clear[0], clear[1], clear[2], clear[3]));
    backend_->viewport(float(width_), float(height_), 1);
  }

  Pixels const& finish() {
    // The queued draws are issued here, so this must come before end_pass(): a flush with no pass
    // open drops the frame. The target is read only after the commit.
    backend_->flush();
    device().end_pass();
    device().commit();
    return read_target();
  }

  std::unique_ptr<VgBackend> backend_;
};

TEST_F(VgBackendTest, OneConvexPathSkipsTheStencilAndTwoPathsUseIt) {
  auto fan = rect_fan(8, 8, 20, 20);
  auto fringe = strip(8, 28, 8, 1);
  vg::RenderPath convex{fan, fringe, true, true};
  start();
  backend_->fill(solid(1, 0, 0), kSourceOver, {}, 1, {8, 8, 28, 28}, {&convex, 1});
  finish();
  VgFlushStats s = backend_->last_flush();
  EXPECT_EQ(s.convex_fills, 1u);
  EXPECT_EQ(s.convex_fringes, 1u);
  // Both counters are unsigned, so a zero sum means that each of them is zero.
  EXPECT_EQ(s.stencil_fills + s.cover_quads, 0u);
  EXPECT_EQ(s.vertices, 6u + 4u) << "a 4-vertex fan becomes 6 list vertices, plus the fringe strip";

  auto fan2 = rect_fan(36, 36, 20, 20);
  vg::RenderPath two[] = {{fan, fringe, true, true}, {fan2, {}, true, true}};
  start();
  // Both paths are convex, yet a fill of more than one path goes through the stencil. The bounds
  // enclose both rectangles, and the single cover quad spans them.
  backend_->fill(solid(1, 0, 0), kSourceOver, {}, 1, {8, 8, 56, 56}, two);
  auto const& px = finish();
  s = backend_->last_flush();
  EXPECT_EQ(s.convex_fills, 0u);
  EXPECT_EQ(s.stencil_fills, 2u);
  EXPECT_EQ(s.stencil_fringes, 1u) << "only the path with fringe vertices";
  EXPECT_EQ(s.cover_quads, 1u);
  // Fan, fringe strip, second fan and cover quad: 6 + 4 + 6 + 4 = 20 vertices.
  EXPECT_EQ(s.vertices, 6u + 4u + 6u + 4u);
  EXPECT_TRUE(color_near(px, 18, 18, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 46, 46, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 46, 18, {0, 0, 0, 0}, 0)) << "inside the cover quad but outside both paths";
}

TEST_F(VgBackendTest, WithoutAntialiasingFillsSkipTheirFringes) {
  // Replaces the back end from SetUp with one that has neither antialiasing nor stencil strokes.
  // Both paths below carry fringe vertices, so a fringe count of zero can only come from the
  // flags.
  make(0);
  auto fan = rect_fan(8, 8, 20, 20), fan2 = rect_fan(36, 36, 20, 20);
  auto fringe = strip(8, 28, 8, 1);
  vg::RenderPath two[] = {{fan, fringe, true, true}, {fan2, fringe, true, true}};
  start();
  backend_->fill(solid(1, 0, 0), kSourceOver, {}, 1, {8, 8, 56, 56}, two);
  auto const& px = finish();
  EXPECT_EQ(backend_->last_flush().stencil_fills, 2u);
  EXPECT_EQ(backend_->last_flush().stencil_fringes, 0u);
  EXPECT_EQ(backend_->last_flush().cover_quads, 1u);
  EXPECT_TRUE(color_near(px, 18, 18, {255, 0, 0, 255}, 0));
}

TEST_F(VgBackendTest, FlipYShowsAnOffscreenLayerUpright) {
  // A layer drawn with the top-left convention: red on top, blue below.
  test::OffscreenTarget layer;
  ASSERT_TRUE(layer.create(device(), 64, 64));
  PassDesc pass;
  pass.framebuffer = layer.framebuffer;
  ASSERT_TRUE(device().begin_pass(pass));
  backend_->viewport(64, 64, 1);
  auto top = rect_fan(0, 0, 64, 32), bottom = rect_fan(0, 32, 64, 32);
  vg::RenderPath p_top{top, {}, true, true}, p_bottom{bottom, {}, true, true};
  backend_->fill(solid(1, 0, 0), kSourceOver, {}, 1, {0, 0, 64, 32}, {&p_top, 1});
  backend_->fill(solid(0, 0, 1), kSourceOver, {}, 1, {0, 32, 64, 64}, {&p_bottom, 1});
  // The layer's draws must be flushed while its own pass is open; start() later opens a separate
  // pass on the test target.
  backend_->flush();
  device().end_pass();

  // FlipY makes up for GL storing the bottom row of a framebuffer first. NoDelete leaves the
  // texture with the layer, so deleting the image id below removes only the id and layer.destroy()
  // can still release the texture.
  int32_t img = backend_->wrap_texture(
      layer.color, {}, 64, 64, vg::ImageFlags::FlipY | vg::ImageFlags::NoDelete | vg::ImageFlags::Premultiplied);
  ASSERT_GT(img, 0);
  auto whole = rect_fan(0, 0, 64, 64);
  vg::RenderPath p_whole{whole, {}, true, true};
  start();
  backend_->fill(pattern(img, 0, 0, 64, 64), kSourceOver, {}, 1, {0, 0, 64, 64}, {&p_whole, 1});
  auto const& px = finish();
  EXPECT_TRUE(color_near(px, 32, 8, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 32, 56, {0, 0, 255, 255}, 0));
  EXPECT_TRUE(backend_->delete_texture(img));
  EXPECT_TRUE(device().valid(layer.color));
  layer.destroy(device());
}

TEST_F(VgBackendTest, FansBecomeTriangleListsAndDegenerateFansDrawNothing) {
  std::vector<vg::Vertex> five = {
      {32, 4, .5f, 1}, {60, 24, .5f, 1}, {50, 60, .5f, 1}, {14, 60, .5f, 1}, {4, 24, .5f, 1}};
  std::vector<vg::Vertex> two = {{0, 0, .5f, 1}, {10, 10, .5f, 1}};
  vg::RenderPath p5{five, {}, true, true};
  vg::RenderPath p2{two, {}, true, true};
  start();
  backend_->fill(solid(0, 1, 0), kSourceOver, {}, 1, {4, 4, 60, 60}, {&p5, 1});
  backend_->fill(solid(0, 1, 0), kSourceOver, {}, 1, {0, 0, 10, 10}, {&p2, 1});
  auto const& px = finish();
  // A fan of n vertices gives 3 * (n - 2) list vertices: 9 for the pentagon and none for the
  // two-point fan, which is not counted as a fill either.
  EXPECT_EQ(backend_->last_flush().vertices, 9u);
  EXPECT_EQ(backend_->last_flush().convex_fills, 1u);
  EXPECT_TRUE(color_near(px, 32, 40, {0, 255, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 2, 2, {0, 0, 0, 0}, 0));
}

TEST_F(VgBackendTest, StrokePassesDependOnStencilStrokes) {
  auto s1 = strip(4, 60, 20, 6);
  // A stroke has no fill vertices, only the strip, which covers y 17 to 23; row 20 lies at its
  // middle, away from the soft edges.
  vg::RenderPath path{{}, s1, false, false};
  start();
  backend_->stroke(solid(1, 1, 1), kSourceOver, {}, 1, 6, {&path, 1});
  auto const& px = finish();
  // With StencilStrokes one stroke takes three draws; without it, as below, a single draw gives
  // the same colour at the centre.
  EXPECT_EQ(backend_->last_flush().stroke_draws, 3u);
  EXPECT_TRUE(color_near(px, 30, 20, {255, 255, 255, 255}, 0));

  make(vg_flags::Antialias);
  start();
  backend_->stroke(solid(1, 1, 1), kSourceOver, {}, 1, 6, {&path, 1});
  auto const& px2 = finish();
  EXPECT_EQ(backend_->last_flush().stroke_draws, 1u);
  EXPECT_TRUE(color_near(px2, 30, 20, {255, 255, 255, 255}, 0));
}

TEST_F(VgBackendTest, NearestRepeatXSamplerRepeatsAcrossAndClampsDown) {
  // 2 x 2: red, green / blue, white. The pattern is 16 x 16 and drawn over 64 x 64.
  uint8_t const texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  int32_t img =
      backend_->create_texture(vg::TextureType::Rgba, 2, 2, vg::ImageFlags::Nearest | vg::ImageFlags::RepeatX, texels);
  ASSERT_GT(img, 0);
  auto fan = rect_fan(0, 0, 64, 64);
  vg::RenderPath path{fan, {}, true, true};
  start();
  // Each texel covers 8 x 8 pixels. Pixel 20 samples u = 20.5 / 16 = 1.28, which wraps to 0.28 and
  // so hits the left, red texel again. Row 40 samples v = 2.53, beyond the image, and takes the
  // last row.
  backend_->fill(pattern(img, 0, 0, 16, 16), kSourceOver, {}, 1, {0, 0, 64, 64}, {&path, 1});
  auto const& px = finish();
  EXPECT_TRUE(color_near(px, 4, 4, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 12, 4, {0, 255, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 20, 4, {255, 0, 0, 255}, 0)) << "repeated in x";
  EXPECT_TRUE(color_near(px, 36, 12, {0, 0, 255, 255}, 0));
  EXPECT_TRUE(color_near(px, 4, 40, {0, 0, 255, 255}, 0)) << "clamped in y: the last row";
  EXPECT_TRUE(color_near(px, 12, 60, {255, 255, 255, 255}, 0));
}

struct GlyphCase {
  char const* name;
  vg::ColorF color;
  float expected_alpha;  // of coverage 0.5
};

TEST_F(VgBackendTest, GlyphCoverageGetsALuminanceDependentGamma) {
  uint8_t half = 128;
  float a = 128.0f / 255.0f;
  // Smoothing by t * t * (3 - 2 * t) gives 0.25 * 2 = 0.5, so the grey case is an even mix of the
  // white and black curves. The expected alphas come to about 186 for white, 152 for black and 169
  // for grey.
  float mid_t = 0.5f;  // luminance 0.4: (0.4 - 0.15) / 0.5, smoothed, stays 0.5
  GlyphCase const cases[] = {
      {"white", {1, 1, 1, 1}, std::pow(a, 1 / 2.2f)},
      {"black", {0, 0, 0, 1}, std::pow(a, 0.75f)},
      {"grey 0.4", {0.4f, 0.4f, 0.4f, 1}, std::pow(a, 0.75f) * (1 - mid_t) + std::pow(a, 1 / 2.2f) * mid_t},
  };
  // A single texel gives the same coverage, 128, at any texture coordinate, so filtering cannot
  // affect the result.
  int32_t atlas = backend_->create_texture(vg::TextureType::Alpha, 1, 1, vg::ImageFlags::None, &half);
  ASSERT_GT(atlas, 0);
  start();
  for (int i = 0; i < 3; ++i) {
    // The paint is opaque and the target starts transparent, so the alpha read back is the
    // corrected coverage itself.
    vg::Paint p = solid(cases[i].color.r, cases[i].color.g, cases[i].color.b);
    p.image = atlas;
    // The quads stand side by side at x 0, 20 and 40, so the pixels checked at 10, 30 and 50 each
    // belong to one case.
    auto quad = quad_list(float(i) * 20, 0, 20, 20);
    backend_->triangles(p, kSourceOver, {}, quad, 1);
  }
  auto const& px = finish();
  EXPECT_EQ(backend_->last_flush().triangle_draws, 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    uint8_t alpha = uint8_t(std::lround(cases[i].expected_alpha * 255));
    EXPECT_NEAR(px.at(i * 20 + 10, 10).a, alpha, 1);
  }
}

TEST_F(VgBackendTest, MalformedBlendFactorBecomesOne) {
  float blue[4] = {0, 0, 1, 1};
  auto fan = rect_fan(0, 0, 32, 64);
  auto fan2 = rect_fan(32, 0, 32, 64);
  vg::RenderPath left{fan, {}, true, true};
  vg::RenderPath right{fan2, {}, true, true};
  // src = Zero|One (malformed) reads as One, dst = Zero: the source replaces the target.
  vg::CompositeState replace{vg::BlendFactor(3), vg::BlendFactor::Zero, vg::BlendFactor(3), vg::BlendFactor::Zero};
  start(blue);
  backend_->fill(solid(1, 0, 0, 0.5f), replace, {}, 1, {0, 0, 32, 64}, {&left, 1});
  backend_->fill(solid(1, 0, 0, 0.5f), kSourceOver, {}, 1, {32, 0, 64, 64}, {&right, 1});
  auto const& px = finish();
  // Alpha drops from the 255 of the clear to 128, which shows that nothing of the target was kept;
  // the source-over half stays opaque.
  EXPECT_TRUE(color_near(px, 16, 32, {128, 0, 0, 128}, 1));
  EXPECT_TRUE(color_near(px, 48, 32, {128, 0, 127, 255}, 1));
}

TEST_F(VgBackendTest, ScissorSoftensItsEdgeAndClips) {
  vg::Scissor sc;
  // The transform places the scissor's centre and the extents are half sizes, so y runs from 22 to
  // 42.
  sc.xform = vg::Transform{1, 0, 0, 1, 32, 32};
  sc.extent[0] = 10.5f;  // x 21.5 .. 42.5
  sc.extent[1] = 10;
  auto fan = rect_fan(0, 0, 64, 64);
  vg::RenderPath path{fan, {}, true, true};
  start();
  backend_->fill(solid(0, 1, 0), kSourceOver, sc, 1, {0, 0, 64, 64}, {&path, 1});
  auto const& px = finish();
  EXPECT_TRUE(color_near(px, 32, 32, {0, 255, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 10, 32, {0, 0, 0, 0}, 0));
  EXPECT_TRUE(color_near(px, 32, 50, {0, 0, 0, 0}, 0));
  // Pixel 21 has its centre at 21.5, exactly on the scissor's left edge, so it is neither full nor
  // empty.
  EXPECT_TRUE(test::partly_covered(px, 21, 32)) << px.at(21, 32);
}

TEST_F(VgBackendTest, WrappedTexturesFollowTheNoDeleteFlag) {
  Texture kept = device().make_texture({.width = 8, .height = 8});
  Texture owned = device().make_texture({.width = 8, .height = 8});
  int32_t a = backend_->wrap_texture(kept, {}, 8, 8, vg::ImageFlags::NoDelete);
  int32_t b = backend_->wrap_texture(owned, {}, 8, 8, vg::ImageFlags::None);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(backend_->texture_of(a).id, kept.id);
  int32_t w = 0, h = 0;
  EXPECT_TRUE(backend_->texture_size(b, w, h));
  EXPECT_EQ(w, 8);
  EXPECT_TRUE(backend_->delete_texture(a));
  EXPECT_TRUE(backend_->delete_texture(b));
  EXPECT_TRUE(device().valid(kept));
  EXPECT_FALSE(device().valid(owned));
  // Deleting the image id left this texture alive, so the test has to destroy it.
  device().destroy(kept);

  EXPECT_EQ(backend_->wrap_texture(owned, {}, 8, 8, vg::ImageFlags::None), 0) << "a destroyed texture";
  int32_t c = backend_->create_texture(vg::TextureType::Alpha, 2, 2, vg::ImageFlags::None, nullptr);
  EXPECT_GT(c, b) << "ids are never reused";
}

TEST_F(VgBackendTest, UnknownImagesAreRefusedAndDrawWithTheDummyTexture) {
  uint8_t data[16] = {};
  int32_t w = 0, h = 0;
  EXPECT_FALSE(backend_->texture_size(999, w, h));
  EXPECT_FALSE(backend_->update_texture(999, 0, 0, 1, 1, data));
  EXPECT_FALSE(backend_->delete_texture(999));
  // Zero is what creation and wrapping return on failure, so it must never name an image.
  EXPECT_FALSE(backend_->delete_texture(0));
  EXPECT_FALSE(is_set(backend_->texture_of(999)));
  EXPECT_EQ(backend_->create_texture(vg::TextureType::Rgba, 0, 4, vg::ImageFlags::None, nullptr), 0);
  EXPECT_EQ(backend_->create_texture(vg::TextureType(7), 4, 4, vg::ImageFlags::None, nullptr), 0);

  // A paint naming a missing image still draws (with the dummy texture) and crashes nothing.
  auto fan = rect_fan(0, 0, 64, 64);
  vg::RenderPath path{fan, {}, true, true};
  start();
  backend_->fill(pattern(999, 0, 0, 64, 64), kSourceOver, {}, 1, {0, 0, 64, 64}, {&path, 1});
  auto const& px = finish();
  EXPECT_EQ(backend_->last_flush().convex_fills, 1u);
  EXPECT_TRUE(color_near(px, 32, 32, {255, 255, 255, 255}, 0)) << "the paint's own colour";
}

TEST_F(VgBackendTest, FlushOutsideAPassDropsTheFrameAndCancelEmptiesIt) {
  auto fan = rect_fan(0, 0, 64, 64);
  vg::RenderPath path{fan, {}, true, true};
  // start() is not used here because it would open a pass, and the flush below needs to run
  // without one.
  backend_->viewport(64, 64, 1);
  backend_->fill(solid(1, 0, 0), kSourceOver, {}, 1, {0, 0, 64, 64}, {&path, 1});
  backend_->flush();  // no pass: logged and dropped
  EXPECT_EQ(backend_->last_flush().calls, 0u);

  start();
  backend_->fill(solid(1, 0, 0), kSourceOver, {}, 1, {0, 0, 64, 64}, {&path, 1});
  backend_->cancel();
  // The flush in finish() finds an empty frame. The clear pixel also shows that the fill dropped
  // earlier was not carried over into this pass.
  auto const& px = finish();
  EXPECT_EQ(backend_->last_flush().calls, 0u);
  EXPECT_TRUE(color_near(px, 32, 32, {0, 0, 0, 0}, 0));
}

TEST_F(VgBackendTest, TrianglesWithoutAnImageDrawInThePaintColour) {
  auto quad = quad_list(0, 0, 32, 32);
  start();
  backend_->triangles(solid(0, 0, 1, 0.5f), kSourceOver, {}, quad, 1);
  auto const& px = finish();
  EXPECT_TRUE(color_near(px, 16, 16, {0, 0, 128, 128}, 1));
  EXPECT_TRUE(color_near(px, 48, 48, {0, 0, 0, 0}, 0));
}

TEST_F(VgBackendTest, AFrameLargerThanTheVertexBufferGrowsIt) {
  // 70000 list vertices exceed the initial 65536.
  std::vector<vg::Vertex> many;
  many.reserve(70002);
  // One triangle per round: 23334 * 3 = 70002 vertices in a single draw, just past the 70000 aimed
  // for.
  for (int i = 0; i < 23334; ++i) {
    auto q = quad_list(float(i % 60), 0, 4, 64);
    many.insert(many.end(), q.begin(), q.begin() + 3);
  }
  start();
  backend_->triangles(solid(1, 1, 0), kSourceOver, {}, many, 1);
  auto const& px = finish();
  EXPECT_EQ(backend_->last_flush().vertices, many.size());
  EXPECT_GE(backend_->last_flush().vertex_offset, 0);
  // Row 1 is near the top, where each triangle is almost its full 4 pixels wide; they narrow to a
  // point at y 64.
  EXPECT_TRUE(color_near(px, 30, 1, {255, 255, 0, 255}, 0));
}

}  // namespace
}  // namespace quorvex::gfx
