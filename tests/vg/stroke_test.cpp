// Stroke geometry: caps, joins, miter limit, width under transforms, hairlines, and a sweep of
// polylines checking that no vertex strays from the stroked outline.
#include <numbers>
#include <random>

#include "fixture.hpp"

namespace quorvex::vg::test {
namespace {

std::vector<Vertex> const& stroke_line(Context& c, RecordingBackend& rec, LineCap cap, float width) {
  c.set_line_cap(cap);
  c.set_stroke_width(width);
  c.begin_path();
  c.move_to(10, 50);
  c.line_to(110, 50);
  c.stroke();
  return rec.calls.back().paths.at(0).stroke;
}

TEST_F(VgTest, CapsExtendTheLineAsDeclared) {
  make(false);
  struct Case {
    LineCap cap;
    float min_x, max_x, tol;
  } const cases[] = {{LineCap::Butt, 10, 110, 1e-4f},
                     {LineCap::Square, 5, 115, 1e-4f},
                     {LineCap::Round, 5, 115, ctx->tessellation_tolerance()}};
  for (Case const& k : cases) {
    SCOPED_TRACE(int(k.cap));
    auto const& s = stroke_line(*ctx, *rec, k.cap, 10);
    Extent const e = extent_of(s);
    EXPECT_NEAR(e.min_x, k.min_x, k.tol);
    EXPECT_NEAR(e.max_x, k.max_x, k.tol);
    EXPECT_NEAR(e.min_y, 45, 1e-4f);
    EXPECT_NEAR(e.max_y, 55, 1e-4f);
    for (Vertex const& v : s) EXPECT_FLOAT_EQ(v.u, 0.5f);  // no antialiasing: full coverage
  }
  // Round caps: the rim lies on the circle of half the width around each end.
  auto const& s = stroke_line(*ctx, *rec, LineCap::Round, 10);
  int rim = 0;
  for (Vertex const& v : s) {
    if (v.x < 10 - 1e-3f) {
      EXPECT_NEAR(std::hypot(v.x - 10, v.y - 50), 5, 1e-3f);
      ++rim;
    }
    if (v.x > 110 + 1e-3f) {
      EXPECT_NEAR(std::hypot(v.x - 110, v.y - 50), 5, 1e-3f);
      ++rim;
    }
  }
  EXPECT_GT(rim, 4);
}

TEST_F(VgTest, AntialiasedCapsFadeOverOneFringe) {
  auto const& s = stroke_line(*ctx, *rec, LineCap::Butt, 10);
  Extent const e = extent_of(s);
  EXPECT_NEAR(e.min_x, 9.5f, 1e-4f);
  EXPECT_NEAR(e.max_x, 110.5f, 1e-4f);
  EXPECT_NEAR(e.min_y, 44.5f, 1e-4f);
  // The tip vertices carry zero coverage in v, everything else full.
  for (Vertex const& v : s) EXPECT_FLOAT_EQ(v.v, (v.x < 10 || v.x > 110) ? 0.0f : 1.0f);
  EXPECT_FLOAT_EQ(last_call().stroke_width, 10);
}

struct JoinResult {
  bool has_miter_tip = false;  // a vertex at the outer miter corner
  float max_outer = 0;         // largest distance from the corner on the outer side
};

JoinResult stroke_corner(Context& c, RecordingBackend& rec, LineJoin join, float miter_limit = 10) {
  c.set_line_join(join);
  c.set_miter_limit(miter_limit);
  c.set_stroke_width(10);
  c.begin_path();
  c.move_to(10, 10);
  c.line_to(60, 10);
  c.line_to(60, 60);
  c.stroke();
  JoinResult r;
  for (Vertex const& v : rec.calls.back().paths.at(0).stroke) {
    if (std::fabs(v.x - 65) < 1e-3f && std::fabs(v.y - 5) < 1e-3f) r.has_miter_tip = true;
    if (v.x > 60 && v.y < 10) r.max_outer = std::max(r.max_outer, std::hypot(v.x - 60, v.y - 10));
  }
  return r;
}

TEST_F(VgTest, JoinsShapeTheOuterCorner) {
  make(false);
  JoinResult const miter = stroke_corner(*ctx, *rec, LineJoin::Miter);
  EXPECT_TRUE(miter.has_miter_tip);
  EXPECT_NEAR(miter.max_outer, 5 * std::sqrt(2.0f), 1e-3f);

  JoinResult const bevel = stroke_corner(*ctx, *rec, LineJoin::Bevel);
  EXPECT_FALSE(bevel.has_miter_tip);
  EXPECT_EQ(bevel.max_outer, 0);  // the cut runs from (60, 5) to (65, 10)

  JoinResult const round = stroke_corner(*ctx, *rec, LineJoin::Round);
  EXPECT_FALSE(round.has_miter_tip);
  EXPECT_NEAR(round.max_outer, 5, 1e-3f);  // arc points between the two edge offsets

  // A miter longer than the limit (sqrt 2 for a right angle) falls back to a bevel.
  JoinResult const limited = stroke_corner(*ctx, *rec, LineJoin::Miter, 1.2f);
  EXPECT_FALSE(limited.has_miter_tip);
  JoinResult const allowed = stroke_corner(*ctx, *rec, LineJoin::Miter, 1.5f);
  EXPECT_TRUE(allowed.has_miter_tip);
}

TEST_F(VgTest, StrokeWidthScalesWithTheTransform) {
  ctx->scale(3, 3);
  ctx->set_stroke_width(2);
  ctx->begin_path();
  ctx->move_to(0, 10);
  ctx->line_to(10, 10);
  ctx->stroke();
  EXPECT_FLOAT_EQ(last_call().stroke_width, 6);
  Extent const e = extent_of(last_call().paths.at(0).stroke);
  EXPECT_NEAR(e.max_y - e.min_y, 6 + 1, 1e-4f);  // width plus one fringe
}

TEST_F(VgTest, ThinStrokesBecomeFadedHairlines) {
  ctx->set_stroke_color(ColorF{1, 0, 0, 1});
  ctx->set_global_alpha(0.5f);
  ctx->set_stroke_width(0.25f);
  ctx->begin_path();
  ctx->move_to(0, 10);
  ctx->line_to(10, 10);
  ctx->stroke();
  auto const& call = last_call();
  EXPECT_FLOAT_EQ(call.stroke_width, 1.0f);
  EXPECT_FLOAT_EQ(call.paint.inner_color.a, 0.25f * 0.25f * 0.5f);
  // Zero width draws nothing.
  size_t const before = rec->calls.size();
  ctx->set_stroke_width(0);
  ctx->stroke();
  EXPECT_EQ(rec->calls.size(), before);
}

TEST_F(VgTest, ClosedStrokeLoopsWithoutCaps) {
  make(false);
  ctx->set_line_cap(LineCap::Square);
  ctx->set_stroke_width(4);
  ctx->begin_path();
  ctx->rect(10, 10, 20, 20);
  ctx->stroke();
  auto const& s = last_call().paths.at(0).stroke;
  EXPECT_EQ(s.size(), 10u);  // four miter pairs and the closing pair
  Extent const e = extent_of(s);
  EXPECT_FLOAT_EQ(e.min_x, 8);
  EXPECT_FLOAT_EQ(e.max_x, 32);
  EXPECT_FLOAT_EQ(s[0].x, s[8].x);
  EXPECT_FLOAT_EQ(s[1].y, s[9].y);
}

// Every vertex of a stroke lies within reach of the polyline: half the width plus the fringe,
// stretched by the miter limit at joins and by the diagonal of a square cap.
TEST_F(VgTest, StrokeVerticesStayNearThePolyline) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0, 300);
  LineJoin const joins[] = {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel};
  LineCap const caps[] = {LineCap::Butt, LineCap::Round, LineCap::Square};
  for (int trial = 0; trial < 60; ++trial) {
    LineJoin const join = joins[trial % 3];
    LineCap const cap = caps[(trial / 3) % 3];
    float const width = 1 + float(trial % 7) * 3;
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 2 + trial % 9; ++i) pts.emplace_back(coord(rng), coord(rng));
    ctx->set_line_join(join);
    ctx->set_line_cap(cap);
    ctx->set_miter_limit(4);
    ctx->set_stroke_width(width);
    ctx->begin_path();
    ctx->move_to(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) ctx->line_to(pts[i].first, pts[i].second);
    ctx->stroke();
    auto const& s = last_call().paths.at(0).stroke;
    ASSERT_TRUE(all_finite(s));
    ASSERT_GE(s.size(), 4u);
    float const half = width * 0.5f + 0.5f;
    float const reach = half * std::max(4.0f, std::sqrt(2.0f)) + 1e-2f;
    for (Vertex const& v : s) {
      float best = 1e30f;
      for (size_t i = 0; i + 1 < pts.size(); ++i)
        best = std::min(
            best, distance_to_segment(v.x, v.y, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
      ASSERT_LE(best, reach) << "trial " << trial;
      ASSERT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1);
    }
  }
}

TEST_F(VgTest, CurvedStrokeHasNoInteriorJoinsButFollowsTheCurve) {
  make(false);
  ctx->set_stroke_width(2);
  size_t counts[3] = {};
  LineJoin const joins[] = {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel};
  for (int j = 0; j < 3; ++j) {
    ctx->set_line_join(joins[j]);
    ctx->begin_path();
    ctx->arc(100, 100, 40, 0, 1.5f, Winding::Clockwise);  // within a quarter turn: one cubic
    ctx->stroke();
    auto const& s = last_call().paths.at(0).stroke;
    ASSERT_GT(s.size(), 12u);
    for (Vertex const& v : s) {
      float const r = std::hypot(v.x - 100, v.y - 100);
      EXPECT_NEAR(r, 40, 1.0f + 0.05f);
    }
    counts[j] = s.size();
  }
  // Samples inside a curve are not corners: the join style adds no vertices along it.
  EXPECT_EQ(counts[1], counts[0]);
  EXPECT_EQ(counts[2], counts[0]);
}

// A round join's outer arc reaches the circle of half the width, within the tessellation
// tolerance, in every direction between the two edges it joins, for gentle and sharp turns
// either way round and for an exact reversal, where it must round the front of the turn.
TEST_F(VgTest, RoundJoinsFollowTheCircleWithinTheTolerance) {
  make(false);
  constexpr float kDeg = std::numbers::pi_v<float> / 180;
  float const tol = ctx->tessellation_tolerance();
  ctx->set_line_join(LineJoin::Round);
  for (float width : {3.0f, 20.0f})
    for (float turn : {10.0f, 60.0f, 120.0f, 170.0f, 180.0f})
      for (float side : {1.0f, -1.0f})
        for (float heading : {0.0f, 37.0f, 90.0f, 180.0f, 270.0f}) {
          SCOPED_TRACE(testing::Message() << "width " << width << " turn " << side * turn << " heading " << heading);
          float const a0 = heading * kDeg, a1 = a0 + side * turn * kDeg;
          float const d0x = std::cos(a0), d0y = std::sin(a0);
          float const px = 300, py = 300;
          ctx->set_stroke_width(width);
          ctx->begin_path();
          ctx->move_to(px - 100 * d0x, py - 100 * d0y);
          ctx->line_to(px, py);
          if (turn == 180.0f)
            ctx->line_to(px - 100 * d0x, py - 100 * d0y);  // exactly back along the way it came
          else
            ctx->line_to(px + 100 * std::cos(a1), py + 100 * std::sin(a1));
          ctx->stroke();
          auto const& strip = last_call().paths.at(0).stroke;
          float const r = width / 2;
          // The outer arc is centred on the direction pointing away from the inside of the turn.
          float const mid = a0 + side * turn * kDeg / 2 - side * 90 * kDeg;
          for (int k = 0; k <= 40; ++k) {
            float const a = mid + (float(k) / 40 - 0.5f) * turn * kDeg;
            float const ux = std::cos(a), uy = std::sin(a);
            float reach = -1e30f;
            for (Vertex const& v : strip)
              if (std::hypot(v.x - px, v.y - py) < r + 1e-3f)
                reach = std::max(reach, (v.x - px) * ux + (v.y - py) * uy);
            ASSERT_GE(reach, r - tol - 1e-3f) << "direction " << k;
            ASSERT_LE(reach, r + 1e-3f) << "direction " << k;
          }
        }
}

}  // namespace
}  // namespace quorvex::vg::test
