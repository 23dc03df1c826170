// State stack, transforms, scissor, composite state and the frame bracket.
#include <numbers>

#include "fixture.hpp"

namespace quorvex::vg::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The tolerance is absolute for each coefficient. The default absorbs float rounding from chained
// multiplies and inverses; passing 0 demands exact equality, which the save and restore test uses.
void expect_transform(Transform const& t, Transform const& want, float tol = 1e-4f) {
  EXPECT_NEAR(t.a, want.a, tol);
  EXPECT_NEAR(t.b, want.b, tol);
  EXPECT_NEAR(t.c, want.c, tol);
  EXPECT_NEAR(t.d, want.d, tol);
  EXPECT_NEAR(t.e, want.e, tol);
  EXPECT_NEAR(t.f, want.f, tol);
}

TEST_F(VgTest, FortyNestedSavesRestoreEveryLevel) {
  constexpr int kLevels = 40;
  std::vector<Transform> transforms;
  std::vector<Scissor> scissors;
  for (int i = 0; i < kLevels; ++i) {
    EXPECT_EQ(ctx->save_depth(), size_t(i));
    float const f = float(i);
    // Nothing resets the transform between levels, so these steps accumulate and the expected
    // matrix is not a simple function of i. That is why it is recorded below, while scalar
    // properties are recomputed from i.
    ctx->translate(1, 2);
    ctx->rotate(0.01f);
    ctx->set_global_alpha(1.0f - f / 100);
    ctx->set_stroke_width(f + 1);
    ctx->set_fill_color(ColorF{f / 40, 0, 0, 1});
    // Cap and join are offset by one so that they hold different numbers at the same level: level
    // 4 has cap 1 and join 2.
    ctx->set_line_cap(LineCap(i % 3));
    ctx->set_line_join(LineJoin((i + 1) % 3));
    ctx->set_miter_limit(f + 2);
    ctx->intersect_scissor(f, f, 500 - f, 500 - f);
    ctx->set_font_id(i);
    ctx->set_font_size(10 + f);
    ctx->set_letter_spacing(f / 10);
    ctx->set_line_height(1 + f / 100);
    ctx->set_text_align(i % 2 ? AlignCenter | AlignMiddle : AlignRight | AlignTop);
    ctx->set_composite_operation(CompositeOperation(i % 11));
    transforms.push_back(ctx->current_transform());
    scissors.push_back(ctx->current_scissor());
    // Saving after the setters puts this level's values on the stack; the next pass then changes
    // only the live state.
    ctx->save();
  }
  EXPECT_EQ(ctx->save_depth(), size_t(kLevels));
  for (int i = kLevels - 1; i >= 0; --i) {
    // Scribble over the level before popping it.
    ctx->reset();
    // The live state must differ from the saved one, or a restore that did nothing could pass. The
    // depth check after it also shows that reset leaves the stack alone.
    ctx->scale(5, 5);
    ctx->restore();
    SCOPED_TRACE(i);
    float const f = float(i);
    EXPECT_EQ(ctx->save_depth(), size_t(i));
    expect_transform(ctx->current_transform(), transforms[size_t(i)], 0);
    expect_transform(ctx->current_scissor().xform, scissors[size_t(i)].xform, 0);
    EXPECT_EQ(ctx->current_scissor().extent[0], scissors[size_t(i)].extent[0]);
    EXPECT_FLOAT_EQ(ctx->global_alpha(), 1.0f - f / 100);
    EXPECT_FLOAT_EQ(ctx->stroke_width(), f + 1);
    EXPECT_FLOAT_EQ(ctx->fill_paint().inner_color.r, f / 40);
    EXPECT_EQ(ctx->line_cap(), LineCap(i % 3));
    EXPECT_EQ(ctx->line_join(), LineJoin((i + 1) % 3));
    EXPECT_FLOAT_EQ(ctx->miter_limit(), f + 2);
    EXPECT_EQ(ctx->font_id(), i);
    EXPECT_FLOAT_EQ(ctx->font_size(), 10 + f);
    EXPECT_FLOAT_EQ(ctx->letter_spacing(), f / 10);
    EXPECT_FLOAT_EQ(ctx->line_height(), 1 + f / 100);
    EXPECT_EQ(ctx->text_align(), i % 2 ? AlignCenter | AlignMiddle : AlignRight | AlignTop);
  }
  // Unbalanced restores are ignored; the frame start clears the stack.
  ctx->restore();
  ctx->restore();
  EXPECT_EQ(ctx->save_depth(), 0u);
  ctx->save();
  ctx->save();
  ctx->translate(3, 3);
  ctx->begin_frame(100, 100, 1);
  EXPECT_EQ(ctx->save_depth(), 0u);
  EXPECT_TRUE(ctx->current_transform().is_identity());
  // Unwinding left font 0 from the first level in the live state, so -1 shows that begin_frame
  // resets the state itself as well as emptying the stack.
  EXPECT_EQ(ctx->font_id(), -1);
}

TEST_F(VgTest, DeepNestingHasNoFixedLimit) {
  for (int i = 0; i < 10000; ++i) {
    ctx->save();
    // Each save captures the width set by the pass before it: the save at i = 5 stores 4.
    // Unwinding therefore meets 9999 first, and the last restore brings back the initial width of
    // 1.
    ctx->set_stroke_width(float(i));
  }
  EXPECT_EQ(ctx->save_depth(), 10000u);
  for (int i = 9999; i >= 0; --i) {
    ASSERT_FLOAT_EQ(ctx->stroke_width(), float(i));
    ctx->restore();
  }
  EXPECT_FLOAT_EQ(ctx->stroke_width(), 1.0f);
}

TEST_F(VgTest, TransformsApplyInnermostFirst) {
  ctx->translate(10, 20);
  ctx->scale(2, 3);
  ctx->rotate(kPi / 2);
  // Point (1, 0): rotated to (0, 1), scaled to (0, 3), translated to (10, 23).
  float x, y;
  transform_point(ctx->current_transform(), 1, 0, x, y);
  EXPECT_NEAR(x, 10, 1e-5f);
  EXPECT_NEAR(y, 23, 1e-5f);
  Transform inv;
  ASSERT_TRUE(transform_inverse(ctx->current_transform(), inv));
  expect_transform(transform_multiply(ctx->current_transform(), inv), Transform{});
  EXPECT_FALSE(transform_inverse(Transform{0, 0, 0, 0, 1, 1}, inv));
  // The arithmetic mean of the axis scales, (2 + 3) / 2; a geometric mean would give about 2.45.
  // The rotation adds nothing.
  EXPECT_NEAR(transform_average_scale(ctx->current_transform()), 2.5f, 1e-5f);

  ctx->reset_transform();
  // The skew adds y * tan(45 degrees) to x, so (0, 10) goes to (10, 10).
  ctx->skew_x(kPi / 4);
  transform_point(ctx->current_transform(), 0, 10, x, y);
  EXPECT_NEAR(x, 10, 1e-4f);
  EXPECT_NEAR(y, 10, 1e-4f);

  // Path points are mapped when they are added.
  make(false);
  ctx->translate(100, 0);
  ctx->begin_path();
  ctx->rect(0, 0, 10, 10);
  // Resetting between rect and fill tells the two possible mapping times apart: points mapped by
  // fill would start at x = 0, not 100.
  ctx->reset_transform();
  ctx->fill();
  EXPECT_FLOAT_EQ(last_call().bounds.min_x, 100);
}

TEST_F(VgTest, ScissorFollowsTheTransformAndIntersects) {
  EXPECT_FALSE(ctx->current_scissor().active());
  ctx->translate(100, 50);
  ctx->scale(2, 2);
  ctx->scissor(10, 10, 20, 40);
  Scissor const s = ctx->current_scissor();
  EXPECT_TRUE(s.active());
  // Extents are half sizes in user space, so the 20 x 40 rectangle gives 10 and 20 whatever the
  // scale. The factor 2 shows up only in xform.
  EXPECT_FLOAT_EQ(s.extent[0], 10);
  EXPECT_FLOAT_EQ(s.extent[1], 20);
  // The scissor centre (20, 30) in user space lands at (140, 110) on screen.
  EXPECT_FLOAT_EQ(s.xform.e, 140);
  EXPECT_FLOAT_EQ(s.xform.f, 110);
  EXPECT_FLOAT_EQ(s.xform.a, 2);

  // Intersection in user space: (10..30, 10..50) with (20..60, 0..30) is (20..30, 10..30).
  ctx->intersect_scissor(20, 0, 40, 30);
  Scissor const i = ctx->current_scissor();
  // The overlap is 10 x 20 around (25, 20), which gives half sizes 5 and 10 and a centre at (150,
  // 90) on screen.
  EXPECT_FLOAT_EQ(i.extent[0], 5);
  EXPECT_FLOAT_EQ(i.extent[1], 10);
  EXPECT_FLOAT_EQ(i.xform.e, 100 + 2 * 25);
  EXPECT_FLOAT_EQ(i.xform.f, 50 + 2 * 20);

  // Disjoint rectangles leave an empty, still active scissor.
  ctx->intersect_scissor(500, 500, 10, 10);
  EXPECT_TRUE(ctx->current_scissor().active());
  // Zero extent has to stay distinct from an inactive scissor: the first clips everything, the
  // second nothing.
  EXPECT_FLOAT_EQ(ctx->current_scissor().extent[0], 0);

  // Under a rotation the earlier scissor is taken as its bounding box in the new space.
  ctx->reset_transform();
  ctx->reset_scissor();
  ctx->scissor(0, 0, 100, 100);
  ctx->translate(50, 50);
  ctx->rotate(kPi / 4);
  // This rectangle is large enough to contain the old scissor, so the result is purely that
  // scissor's bounding box. A square of half size 50 turned by 45 degrees has a half extent of 50
  // * sqrt(2), about 70.7. Its centre is the new origin, so the translation stays at 50.
  ctx->intersect_scissor(-1000, -1000, 2000, 2000);
  float const half_diag = 50 * std::sqrt(2.0f);
  EXPECT_NEAR(ctx->current_scissor().extent[0], half_diag, 1e-3f);
  EXPECT_NEAR(ctx->current_scissor().xform.e, 50, 1e-3f);

  // Draw calls carry the scissor in force.
  ctx->begin_path();
  ctx->rect(0, 0, 5, 5);
  ctx->fill();
  EXPECT_NEAR(last_call().scissor.extent[0], half_diag, 1e-3f);
  ctx->reset_scissor();
  // The path is still there after the first fill, so only the scissor differs between the two
  // calls.
  ctx->fill();
  EXPECT_FALSE(last_call().scissor.active());
}

TEST_F(VgTest, CompositeOperationsMapToBlendFactors) {
  EXPECT_EQ(ctx->composite(), (CompositeState{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendFactor::One,
                                              BlendFactor::OneMinusSrcAlpha}));
  ctx->set_composite_operation(CompositeOperation::DestinationOut);
  EXPECT_EQ(ctx->composite().src_rgb, BlendFactor::Zero);
  EXPECT_EQ(ctx->composite().dst_rgb, BlendFactor::OneMinusSrcAlpha);
  // The arguments run source then destination for colour, then the same for alpha. All four
  // factors differ, so a swapped pair would show in the checks below.
  ctx->set_composite_blend_separate(BlendFactor::SrcAlpha, BlendFactor::One, BlendFactor::Zero, BlendFactor::DstAlpha);
  ctx->begin_path();
  ctx->rect(0, 0, 5, 5);
  ctx->fill();
  EXPECT_EQ(last_call().composite.dst_alpha, BlendFactor::DstAlpha);
  EXPECT_EQ(last_call().composite.src_rgb, BlendFactor::SrcAlpha);
}

TEST_F(VgTest, FrameBracketReachesTheBackend) {
  make(true, 2.0f);
  EXPECT_FLOAT_EQ(rec->view_width, 800);
  EXPECT_FLOAT_EQ(rec->view_ratio, 2);
  EXPECT_FLOAT_EQ(ctx->device_pixel_ratio(), 2);
  ctx->begin_path();
  ctx->rect(0, 0, 5, 5);
  ctx->fill();
  // The fringe is one device pixel measured in frame units: 1 / 2 at a ratio of 2.
  EXPECT_FLOAT_EQ(last_call().fringe, 0.5f);
  ctx->cancel_frame();
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_EQ(rec->cancel_count, 1);
  ctx->begin_frame(300, 200, 0);  // a bad ratio falls back to 1
  EXPECT_FLOAT_EQ(ctx->device_pixel_ratio(), 1);
  ctx->begin_path();
  ctx->rect(0, 0, 5, 5);
  ctx->fill();
  ctx->stroke();
  // The statistics count draws more finely than the recorder counts calls: this fill and stroke
  // give three draws but only two flushed calls.
  EXPECT_EQ(ctx->frame_stats().draw_calls, 3u);
  ctx->end_frame();
  // A count of one also shows that the cancelled frame was never flushed.
  EXPECT_EQ(rec->flush_count, 1);
  EXPECT_EQ(rec->flushed.size(), 2u);
}

TEST(VgContext, CreationFailsCleanlyAndOwnsTheBackend) {
  EXPECT_EQ(Context::create(nullptr), nullptr);
  bool destroyed = false;
  // The backend sets the flag through the pointer when it is destroyed. Ownership passes to create
  // even when it fails, so the flag must be set although no context comes back.
  EXPECT_EQ(Context::create(std::make_unique<RecordingBackend>(&destroyed, true)), nullptr);
  EXPECT_TRUE(destroyed);
  destroyed = false;
  {
    // The inner scope ends the context's life before the last check. The flag is declared outside
    // it because the backend still writes to it while being destroyed.
    auto ctx = Context::create(std::make_unique<RecordingBackend>(&destroyed), false);
    ASSERT_TRUE(ctx);
    EXPECT_FALSE(ctx->antialias());
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace quorvex::vg::test
