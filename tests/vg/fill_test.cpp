// Fill geometry: fans, fringes, convexity, holes, non-finite input and tessellation tolerance.
#include <numbers>

#include "fixture.hpp"

namespace quorvex::vg::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST_F(VgTest, RectFillIsOneConvexFanWithInsetAndFringe) {
  ctx->begin_path();
  ctx->rect(10, 20, 100, 50);
  ctx->fill();
  ASSERT_EQ(rec->calls.size(), 1u);
  auto const& call = last_call();
  ASSERT_EQ(call.kind, RecordingBackend::CallKind::Fill);
  ASSERT_EQ(call.paths.size(), 1u);
  auto const& path = call.paths[0];
  EXPECT_TRUE(path.convex);
  EXPECT_EQ(path.fill.size(), 4u);
  EXPECT_EQ(path.stroke.size(), 10u);  // a pair per corner, plus the closing pair
  EXPECT_FLOAT_EQ(call.bounds.min_x, 10);
  EXPECT_FLOAT_EQ(call.bounds.min_y, 20);
  EXPECT_FLOAT_EQ(call.bounds.max_x, 110);
  EXPECT_FLOAT_EQ(call.bounds.max_y, 70);
  EXPECT_FLOAT_EQ(call.fringe, 1.0f);

  // The fan is inset by half a fringe; the fringe reaches half a fringe outside.
  Extent const fe = extent_of(path.fill);
  EXPECT_FLOAT_EQ(fe.min_x, 10.5f);
  EXPECT_FLOAT_EQ(fe.max_x, 109.5f);
  EXPECT_FLOAT_EQ(fe.min_y, 20.5f);
  EXPECT_FLOAT_EQ(fe.max_y, 69.5f);
  Extent const se = extent_of(path.stroke);
  EXPECT_FLOAT_EQ(se.min_x, 9.5f);
  EXPECT_FLOAT_EQ(se.max_y, 70.5f);
  // Coverage: inner fringe vertices full (u = 0.5), outer ones zero (u = 1).
  for (size_t i = 0; i < path.stroke.size(); ++i) {
    Vertex const& v = path.stroke[i];
    bool const inside = v.x > 10 && v.x < 110 && v.y > 20 && v.y < 70;
    EXPECT_FLOAT_EQ(v.u, inside ? 0.5f : 1.0f) << i;
    EXPECT_FLOAT_EQ(v.v, 1.0f);
  }
}

TEST_F(VgTest, FillWithoutAntialiasHasExactCornersAndNoFringe) {
  make(false);
  ctx->begin_path();
  ctx->rect(10, 20, 100, 50);
  ctx->fill();
  auto const& path = last_call().paths.at(0);
  EXPECT_TRUE(path.stroke.empty());
  Extent const e = extent_of(path.fill);
  EXPECT_FLOAT_EQ(e.min_x, 10);
  EXPECT_FLOAT_EQ(e.max_x, 110);
  // Shape antialiasing off in the state has the same effect.
  make(true);
  ctx->set_shape_antialias(false);
  ctx->begin_path();
  ctx->rect(10, 20, 100, 50);
  ctx->fill();
  EXPECT_TRUE(last_call().paths.at(0).stroke.empty());
}

struct ShapeCase {
  char const* name;
  void (*build)(Context&);
  bool convex;
  size_t paths;
};

ShapeCase const kShapes[] = {
    {"rect", [](Context& c) { c.rect(0, 0, 50, 30); }, true, 1},
    {"rect drawn backwards", [](Context& c) { c.rect(50, 30, -50, -30); }, true, 1},
    {"rounded rect", [](Context& c) { c.rounded_rect(0, 0, 80, 40, 8); }, true, 1},
    {"rounded rect radius past half", [](Context& c) { c.rounded_rect(0, 0, 10, 40, 30); }, true, 1},
    {"four radii", [](Context& c) { c.rounded_rect_varying(0, 0, 80, 40, 0, 4, 12, 20); }, true, 1},
    {"circle", [](Context& c) { c.circle(100, 100, 40); }, true, 1},
    {"ellipse", [](Context& c) { c.ellipse(100, 100, 60, 20); }, true, 1},
    {"pie",
     [](Context& c) {
       c.move_to(100, 100);
       c.arc(100, 100, 50, 0, kPi / 2, Winding::Clockwise);
       c.close_path();
     },
     true, 1},
    {"triangle with collinear point",
     [](Context& c) {
       c.move_to(0, 0);
       c.line_to(50, 0);
       c.line_to(100, 0);
       c.line_to(50, 80);
       c.close_path();
     },
     true, 1},
    {"L shape",
     [](Context& c) {
       c.move_to(0, 0);
       c.line_to(60, 0);
       c.line_to(60, 20);
       c.line_to(20, 20);
       c.line_to(20, 60);
       c.line_to(0, 60);
       c.close_path();
     },
     false, 1},
    {"ten-point star",
     [](Context& c) {
       for (int i = 0; i < 10; ++i) {
         float const r = i % 2 ? 20.0f : 50.0f;
         float const a = -kPi / 2 + float(i) * kPi / 5;
         if (i == 0)
           c.move_to(100 + r * std::cos(a), 100 + r * std::sin(a));
         else
           c.line_to(100 + r * std::cos(a), 100 + r * std::sin(a));
       }
       c.close_path();
     },
     false, 1},
    // Self-intersecting: every turn goes the same way, but it winds twice around its centre.
    {"pentagram",
     [](Context& c) {
       for (int i = 0; i < 5; ++i) {
         float const a = -kPi / 2 + float(i) * 4 * kPi / 5;
         if (i == 0)
           c.move_to(100 + 50 * std::cos(a), 100 + 50 * std::sin(a));
         else
           c.line_to(100 + 50 * std::cos(a), 100 + 50 * std::sin(a));
       }
       c.close_path();
     },
     false, 1},
    {"two rects", [](Context& c) { c.rect(0, 0, 10, 10), c.rect(20, 0, 10, 10); }, true, 2},
};

TEST_F(VgTest, ConvexityOfShapes) {
  for (ShapeCase const& s : kShapes) {
    SCOPED_TRACE(s.name);
    ctx->begin_path();
    s.build(*ctx);
    ctx->fill();
    auto const& call = last_call();
    ASSERT_EQ(call.paths.size(), s.paths);
    for (auto const& p : call.paths) {
      EXPECT_EQ(p.convex, s.convex);
      EXPECT_GE(p.fill.size(), 3u);
      EXPECT_TRUE(all_finite(p.fill));
      EXPECT_TRUE(all_finite(p.stroke));
      // Solid sub-paths come out with positive area whatever their input direction.
      EXPECT_GT(signed_area(p.fill), 0) << s.name;
    }
  }
}

TEST_F(VgTest, ConcaveStarGoesThroughTheStencilWithAWideFringe) {
  ctx->begin_path();
  kShapes[10].build(*ctx);  // ten-point star
  ctx->fill();
  auto const& path = last_call().paths.at(0);
  EXPECT_FALSE(path.convex);
  EXPECT_EQ(path.fill.size(), 10u);
  // A stencilled fringe reaches further inside than the half fringe of a direct fan: some of
  // its vertices have zero coverage (u = 0) on the inner side.
  bool inner_zero = false;
  for (Vertex const& v : path.stroke) inner_zero |= v.u == 0.0f;
  EXPECT_TRUE(inner_zero);
  // The convex rect has no such vertices.
  ctx->begin_path();
  ctx->rect(0, 0, 10, 10);
  ctx->fill();
  for (Vertex const& v : last_call().paths.at(0).stroke) EXPECT_NE(v.u, 0.0f);
}

TEST_F(VgTest, HolesAreReversedAgainstSolids) {
  make(false);
  for (bool hole_same_direction : {true, false}) {
    SCOPED_TRACE(hole_same_direction);
    ctx->begin_path();
    ctx->rect(0, 0, 100, 100);
    if (hole_same_direction)
      ctx->rect(25, 25, 50, 50);
    else
      ctx->rect(75, 25, -50, 50);
    ctx->path_winding(Solidity::Hole);
    ctx->fill();
    auto const& call = last_call();
    ASSERT_EQ(call.paths.size(), 2u);
    EXPECT_NEAR(signed_area(call.paths[0].fill), 10000, 1e-3);
    EXPECT_NEAR(signed_area(call.paths[1].fill), -2500, 1e-3);
    EXPECT_FALSE(call.paths[1].convex);  // a lone hole is never drawn as a direct fan
  }
  // Without the mark, both sub-paths are solid.
  ctx->begin_path();
  ctx->rect(0, 0, 100, 100);
  ctx->rect(75, 25, -50, 50);
  ctx->fill();
  EXPECT_GT(signed_area(last_call().paths[1].fill), 0);
}

TEST_F(VgTest, RingFringeOfTheHoleLiesInsideTheHole) {
  // The hole's fringe must fade towards the hole's centre, not into the ring.
  ctx->begin_path();
  ctx->circle(100, 100, 50);
  ctx->circle(100, 100, 30);
  ctx->path_winding(Solidity::Hole);
  ctx->fill();
  auto const& hole = last_call().paths.at(1);
  int faded = 0;
  for (Vertex const& v : hole.stroke) {
    float const r = std::hypot(v.x - 100, v.y - 100);
    if (v.u == 1.0f) {
      EXPECT_LT(r, 30.0f);  // zero coverage on the hole side
      ++faded;
    }
  }
  EXPECT_GT(faded, 8);
  for (Vertex const& v : hole.fill) EXPECT_GT(std::hypot(v.x - 100, v.y - 100), 30.0f);
}

TEST_F(VgTest, NonFiniteCoordinatesAreDropped) {
  float const nan = std::nanf(""), inf = INFINITY;
  ctx->begin_path();
  ctx->move_to(nan, 0);
  ctx->line_to(10, 10);  // becomes the start of the sub-path
  ctx->line_to(inf, 5);
  ctx->line_to(50, 10);
  ctx->bezier_to(nan, 1, 2, 3, 4, 5);
  ctx->line_to(50, 50);
  ctx->rect(nan, 0, 10, 10);
  ctx->rounded_rect(0, 0, inf, 10, 2);
  ctx->circle(0, 0, nan);
  ctx->arc(0, 0, 10, 0, nan, Winding::Clockwise);
  ctx->fill();
  auto const& call = last_call();
  ASSERT_EQ(call.paths.size(), 1u);
  EXPECT_EQ(call.paths[0].fill.size(), 3u);
  EXPECT_TRUE(all_finite(call.paths[0].fill));
  EXPECT_TRUE(all_finite(call.paths[0].stroke));
  EXPECT_FLOAT_EQ(call.bounds.min_x, 10);
  EXPECT_FLOAT_EQ(call.bounds.min_y, 10);
  EXPECT_FLOAT_EQ(call.bounds.max_x, 50);
  EXPECT_FLOAT_EQ(call.bounds.max_y, 50);

  // A path of nothing but bad points draws nothing at all.
  size_t const before = rec->calls.size();
  ctx->begin_path();
  ctx->move_to(nan, nan);
  ctx->line_to(inf, -inf);
  ctx->fill();
  ctx->stroke();
  EXPECT_EQ(rec->calls.size(), before);

  // A transform that would make coordinates non-finite is refused.
  ctx->scale(nan, 1);
  ctx->translate(inf, 0);
  EXPECT_TRUE(ctx->current_transform().is_identity());
}

TEST_F(VgTest, HugeCoordinatesStayBounded) {
  ctx->begin_path();
  ctx->move_to(0, 0);
  ctx->bezier_to(1e30f, 0, -1e30f, 1e30f, 1, 1);
  ctx->circle(0, 0, 1e20f);
  ctx->fill();
  ctx->stroke();
  for (auto const& call : rec->calls)
    for (auto const& p : call.paths) {
      EXPECT_LE(p.fill.size(), 8192u);
      EXPECT_LE(p.stroke.size(), 65536u);
    }
}

size_t circle_fill_vertices(Context& c, RecordingBackend& rec) {
  c.begin_path();
  c.circle(0, 0, 10);
  c.fill();
  return rec.calls.back().paths.at(0).fill.size();
}

TEST_F(VgTest, TessellationFollowsTransformScaleAndPixelRatio) {
  make(false);
  size_t const plain = circle_fill_vertices(*ctx, *rec);
  ctx->scale(8, 8);
  size_t const scaled = circle_fill_vertices(*ctx, *rec);
  EXPECT_GT(scaled, plain * 2);
  make(false, 4.0f);
  EXPECT_FLOAT_EQ(ctx->tessellation_tolerance(), 0.25f / 4);
  EXPECT_FLOAT_EQ(ctx->fringe_width(), 0.25f);
  size_t const dense = circle_fill_vertices(*ctx, *rec);
  EXPECT_GT(dense, plain);

  // Every sample lies on the circle, and every chord midpoint within the tolerance of it.
  for (float s : {1.0f, 8.0f, 100.0f}) {
    make(false);
    ctx->scale(s, s);
    ctx->begin_path();
    ctx->circle(0, 0, 10);
    ctx->fill();
    auto const& fill = last_call().paths.at(0).fill;
    float const r = 10 * s;
    for (size_t i = 0; i < fill.size(); ++i) {
      Vertex const& a = fill[i];
      Vertex const& b = fill[(i + 1) % fill.size()];
      EXPECT_NEAR(std::hypot(a.x, a.y), r, 0.01f * r);
      float const mid = std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2);
      EXPECT_LE(r - mid, ctx->tessellation_tolerance() + 0.002f * r) << s;
    }
  }
}

TEST_F(VgTest, ArcRunsClockwiseOnScreenFromStartToEndAngle) {
  make(false);
  ctx->begin_path();
  ctx->move_to(100, 100);
  ctx->arc(100, 100, 50, 0, kPi / 2, Winding::Clockwise);
  ctx->close_path();
  ctx->fill();
  // A clockwise quarter from 3 o'clock lies in the lower right quadrant (y down).
  for (Vertex const& v : last_call().paths.at(0).fill) {
    EXPECT_GE(v.x, 100 - 1e-3f);
    EXPECT_GE(v.y, 100 - 1e-3f);
  }
  ctx->begin_path();
  ctx->move_to(100, 100);
  ctx->arc(100, 100, 50, 0, kPi / 2, Winding::CounterClockwise);  // the other three quarters
  ctx->close_path();
  ctx->fill();
  EXPECT_NEAR(std::fabs(signed_area(last_call().paths.at(0).fill)), 0.75 * kPi * 2500, 30);
}

TEST_F(VgTest, ArcToRoundsTheCornerTangentially) {
  make(false);
  ctx->begin_path();
  ctx->move_to(0, 0);
  ctx->arc_to(100, 0, 100, 100, 20);
  ctx->line_to(100, 100);
  ctx->stroke();
  // The stroke's edges round the corner on circles of radius 20 -/+ half the width around
  // (80, 20).
  int on_edges = 0;
  for (Vertex const& v : last_call().paths.at(0).stroke)
    if (v.x > 81 && v.y < 19) {
      float const r = std::hypot(v.x - 80, v.y - 20);
      EXPECT_NEAR(std::min(std::fabs(r - 19.5f), std::fabs(r - 20.5f)), 0, 0.05f) << v.x << ", " << v.y;
      ++on_edges;
    }
  EXPECT_GT(on_edges, 4);
  ctx->begin_path();
  ctx->move_to(0, 0);
  ctx->arc_to(100, 0, 100, 100, 20);
  ctx->line_to(100, 100);
  ctx->line_to(0, 100);
  ctx->close_path();
  ctx->fill();
  auto const& fill = last_call().paths.at(0).fill;
  int on_arc = 0;
  for (Vertex const& v : fill) {
    if (v.x > 80.5f && v.y < 19.5f) {
      EXPECT_NEAR(std::hypot(v.x - 80, v.y - 20), 20, 0.05f);
      ++on_arc;
    }
    EXPECT_FALSE(v.x > 99 && v.y < 1);  // the sharp corner is gone
  }
  EXPECT_GT(on_arc, 2);
}

TEST_F(VgTest, PathAfterCloseStartsAtTheClosedStart) {
  make(false);
  ctx->begin_path();
  ctx->move_to(0, 0);
  ctx->line_to(10, 0);
  ctx->line_to(10, 10);
  ctx->close_path();
  ctx->line_to(0, 20);
  ctx->line_to(-10, 20);
  ctx->fill();
  auto const& call = last_call();
  ASSERT_EQ(call.paths.size(), 2u);
  Extent const e = extent_of(call.paths[1].fill);
  EXPECT_FLOAT_EQ(e.max_x, 0);
  EXPECT_FLOAT_EQ(e.min_y, 0);
}

}  // namespace
}  // namespace quorvex::vg::test
