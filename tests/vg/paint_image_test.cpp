// Paints (evaluated the way a back end shades them), images and raw triangles.
#include "fixture.hpp"

namespace quorvex::vg::test {
namespace {

// The colour a back end produces for a gradient paint at frame point (x, y).
ColorF shade(Paint const& p, float x, float y) {
  Transform inv;
  EXPECT_TRUE(transform_inverse(p.xform, inv));
  float qx, qy;
  transform_point(inv, x, y, qx, qy);
  // Signed distance to a rounded rectangle of half-size extent.
  float const ex = p.extent[0] - p.radius, ey = p.extent[1] - p.radius;
  float const dx = std::fabs(qx) - ex, dy = std::fabs(qy) - ey;
  float const outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
  float const sd = std::min(std::max(dx, dy), 0.0f) + outside - p.radius;
  float const t = std::clamp((sd + p.feather * 0.5f) / p.feather, 0.0f, 1.0f);
  auto mix = [t](float a, float b) { return a + (b - a) * t; };
  return ColorF{mix(p.inner_color.r, p.outer_color.r), mix(p.inner_color.g, p.outer_color.g),
                mix(p.inner_color.b, p.outer_color.b), mix(p.inner_color.a, p.outer_color.a)};
}

ColorF const kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

TEST(VgPaint, LinearGradientRunsFromStartToEnd) {
  Paint const p = linear_gradient(100, 50, 300, 50, kRed, kBlue);
  EXPECT_NEAR(shade(p, 100, 50).r, 1, 1e-2f);
  EXPECT_NEAR(shade(p, 300, 80).b, 1, 1e-2f);
  EXPECT_NEAR(shade(p, 200, -40).r, 0.5f, 1e-2f);
  EXPECT_NEAR(shade(p, 150, 10).r, 0.75f, 1e-2f);
  EXPECT_NEAR(shade(p, 20, 50).r, 1, 1e-2f);   // constant before the start
  EXPECT_NEAR(shade(p, 900, 50).b, 1, 1e-2f);  // and after the end
  // A diagonal gradient is constant across its axis.
  Paint const d = linear_gradient(0, 0, 100, 100, kRed, kBlue);
  EXPECT_NEAR(shade(d, 100, 0).r, shade(d, 0, 100).r, 1e-2f);
  EXPECT_NEAR(shade(d, 100, 0).r, 0.5f, 1e-2f);
}

TEST(VgPaint, RadialAndBoxGradients) {
  Paint const r = radial_gradient(50, 50, 10, 30, kRed, kBlue);
  EXPECT_NEAR(shade(r, 55, 50).r, 1, 1e-3f);
  EXPECT_NEAR(shade(r, 50, 70).r, 0.5f, 1e-3f);
  EXPECT_NEAR(shade(r, 50 + 30 / std::sqrt(2.0f), 50 + 30 / std::sqrt(2.0f)).b, 1, 1e-3f);

  Paint const b = box_gradient(10, 10, 100, 40, 5, 8, kRed, kBlue);
  EXPECT_NEAR(shade(b, 60, 30).r, 1, 1e-3f);      // deep inside
  EXPECT_NEAR(shade(b, 110, 30).r, 0.5f, 1e-3f);  // on the edge: half way
  EXPECT_NEAR(shade(b, 60, 54).b, 1, 1e-3f);      // a half feather outside
}

TEST_F(VgTest, PaintsFollowTheTransformAtSetTimeAndGlobalAlpha) {
  ctx->translate(100, 0);
  ctx->set_fill_paint(linear_gradient(0, 0, 10, 0, kRed, kBlue));
  ctx->reset_transform();  // later transform changes do not move the paint
  ctx->set_global_alpha(0.5f);
  ctx->begin_path();
  ctx->rect(0, 0, 200, 10);
  ctx->fill();
  Paint const& p = last_call().paint;
  EXPECT_NEAR(shade(p, 100, 5).r, 1, 1e-2f);     // the ramp starts at the moved start...
  EXPECT_NEAR(shade(p, 105, 5).r, 0.5f, 1e-2f);  // ...and is half way 5 units on
  EXPECT_FLOAT_EQ(p.inner_color.a, 0.5f);
  EXPECT_FLOAT_EQ(p.outer_color.a, 0.5f);
  // The paint in the state keeps full alpha.
  EXPECT_FLOAT_EQ(ctx->fill_paint().inner_color.a, 1);
}

TEST(VgPaint, ImagePatternPlacesTheImage) {
  Paint const p = image_pattern(10, 20, 64, 32, 0, 7, 0.5f);
  EXPECT_EQ(p.image, 7);
  EXPECT_FLOAT_EQ(p.extent[0], 64);
  EXPECT_FLOAT_EQ(p.inner_color.a, 0.5f);
  // Texture coordinates: inverse(xform) * p / extent.
  Transform inv;
  ASSERT_TRUE(transform_inverse(p.xform, inv));
  float u, v;
  transform_point(inv, 42, 36, u, v);
  EXPECT_FLOAT_EQ(u / 64, 0.5f);
  EXPECT_FLOAT_EQ(v / 32, 0.5f);
  ColorF const c = rgba(255, 0, 51, 102);
  EXPECT_FLOAT_EQ(c.b, 0.2f);
  EXPECT_FLOAT_EQ(c.a, 0.4f);
}

TEST_F(VgTest, ImagesCreateUpdateAndDelete) {
  std::vector<uint8_t> px(4 * 4 * 4, 9);
  int32_t const rgba_id = ctx->create_image_rgba(4, 4, ImageFlags::RepeatX | ImageFlags::Nearest, px.data());
  int32_t const alpha_id = ctx->create_image_alpha(8, 2, ImageFlags::None, nullptr);
  ASSERT_GT(rgba_id, 0);
  ASSERT_GT(alpha_id, 0);
  EXPECT_NE(rgba_id, alpha_id);
  EXPECT_EQ(ctx->image_size(rgba_id), (Size{4, 4}));
  EXPECT_EQ(ctx->image_size(alpha_id), (Size{8, 2}));
  auto const& tex = rec->textures.at(rgba_id);
  EXPECT_EQ(tex.type, TextureType::Rgba);
  EXPECT_TRUE(has_flag(tex.flags, ImageFlags::Nearest));
  EXPECT_FALSE(has_flag(tex.flags, ImageFlags::RepeatY));
  EXPECT_EQ(rec->textures.at(alpha_id).pixels, std::vector<uint8_t>(16, 0));

  // A region update takes the region out of a whole-image buffer, clipped to the image.
  std::vector<uint8_t> atlas(16);
  for (size_t i = 0; i < atlas.size(); ++i) atlas[i] = uint8_t(i + 1);
  EXPECT_TRUE(ctx->update_image_region(alpha_id, 6, 1, 10, 10, atlas.data()));
  ASSERT_FALSE(rec->updates.empty());
  EXPECT_EQ(rec->updates.back().x, 6);
  EXPECT_EQ(rec->updates.back().w, 2);
  EXPECT_EQ(rec->updates.back().h, 1);
  std::vector<uint8_t> want(16, 0);
  want[14] = 15, want[15] = 16;
  EXPECT_EQ(rec->textures.at(alpha_id).pixels, want);
  EXPECT_FALSE(ctx->update_image_region(alpha_id, 8, 0, 4, 4, atlas.data()));  // outside
  EXPECT_TRUE(ctx->update_image(alpha_id, atlas.data()));
  EXPECT_EQ(rec->textures.at(alpha_id).pixels, atlas);

  // Bad requests fail without reaching the back end's data.
  EXPECT_EQ(ctx->create_image_rgba(0, 4, ImageFlags::None, nullptr), 0);
  EXPECT_EQ(ctx->create_image_alpha(-1, 4, ImageFlags::None, nullptr), 0);
  EXPECT_EQ(ctx->create_image_rgba(1 << 16, 1 << 16, ImageFlags::None, nullptr), 0);
  EXPECT_FALSE(ctx->update_image(999, atlas.data()));
  EXPECT_FALSE(ctx->update_image(alpha_id, nullptr));
  EXPECT_EQ(ctx->image_size(999), (Size{0, 0}));

  ctx->delete_image(rgba_id);
  EXPECT_EQ(rec->textures.count(rgba_id), 0u);
  EXPECT_EQ(ctx->image_size(rgba_id), (Size{0, 0}));
}

TEST_F(VgTest, RenderTrianglesAppliesScissorAndAlpha) {
  ctx->scissor(0, 0, 50, 50);
  ctx->set_global_alpha(0.25f);
  Vertex const tri[3] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {0, 10, 0, 1}};
  Paint paint = color_paint(ColorF{1, 1, 1, 1});
  paint.image = 3;
  ctx->render_triangles(tri, 3, paint);
  auto const& call = last_call();
  ASSERT_EQ(call.kind, RecordingBackend::CallKind::Triangles);
  EXPECT_EQ(call.vertices.size(), 3u);
  EXPECT_EQ(call.paint.image, 3);
  EXPECT_FLOAT_EQ(call.paint.inner_color.a, 0.25f);
  EXPECT_FLOAT_EQ(call.scissor.extent[0], 25);
  EXPECT_EQ(ctx->frame_stats().text_triangles, 1u);

  size_t const before = rec->calls.size();
  Vertex const bad[3] = {{0, 0, 0, 0}, {std::nanf(""), 0, 1, 0}, {0, 10, 0, 1}};
  ctx->render_triangles(bad, 3, paint);
  ctx->render_triangles(tri, 2, paint);
  ctx->render_triangles(nullptr, 3, paint);
  EXPECT_EQ(rec->calls.size(), before);
}

}  // namespace
}  // namespace quorvex::vg::test
