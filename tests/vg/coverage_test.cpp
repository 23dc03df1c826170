// End-to-end coverage: recorded geometry rasterised the way a back end shades it. Areas come
// out right, antialiased edges are partial, holes stay empty, nonzero fills cover overlaps.
#include <numbers>

#include "fixture.hpp"
#include "raster.hpp"

namespace quorvex::vg::test {
namespace {

constexpr double kPi = std::numbers::pi;

class VgCoverage : public VgTest {
 protected:
  Raster render() {
    Raster r(200, 200);
    for (auto const& call : rec->calls) r.draw(call);
    rec->calls.clear();
    return r;
  }
};

TEST_F(VgCoverage, FillAreas) {
  struct Case {
    char const* name;
    void (*build)(Context&);
    double area;
    double tol;  // curves lose up to the tessellation tolerance along their length
  } const cases[] = {
      {"aligned rect", [](Context& c) { c.rect(10, 10, 50, 30); }, 1500, 1},
      {"unaligned rect", [](Context& c) { c.rect(10.3f, 10.6f, 50.5f, 30.25f); }, 50.5 * 30.25, 2},
      {"rounded rect", [](Context& c) { c.rounded_rect(10, 10, 100, 60, 12); }, 6000 - (4 - kPi) * 144,
       2 * kPi * 12 * 0.25 + 2},
      {"circle", [](Context& c) { c.circle(100, 100, 60); }, kPi * 3600, 2 * kPi * 60 * 0.25},
      {"ring",
       [](Context& c) {
         c.circle(100, 100, 60);
         c.circle(100, 100, 30);
         c.path_winding(Solidity::Hole);
       },
       kPi * (3600 - 900), 2 * kPi * 90 * 0.25},
      {"rect with hole",
       [](Context& c) {
         c.rect(20, 20, 100, 100);
         c.rect(40, 40, 20, 20);
         c.path_winding(Solidity::Hole);
       },
       10000 - 400, 4},
      {"rotated square",
       [](Context& c) {
         c.translate(100, 100);
         c.rotate(0.3f);
         c.rect(-40, -40, 80, 80);
       },
       6400, 6},
  };
  for (auto const& k : cases) {
    SCOPED_TRACE(k.name);
    ctx->begin_frame(200, 200, 1);
    ctx->begin_path();
    k.build(*ctx);
    ctx->fill();
    Raster const r = render();
    EXPECT_NEAR(r.sum(), k.area, k.tol);
  }
}

TEST_F(VgCoverage, AlignedRectIsCrispAndSlantedEdgesAreSoft) {
  ctx->begin_path();
  ctx->rect(10, 10, 50, 30);
  ctx->fill();
  Raster const r = render();
  EXPECT_EQ(r.partial(), 0);
  EXPECT_NEAR(r.at(10, 10), 1, 1e-3f);
  EXPECT_NEAR(r.at(9, 20), 0, 1e-3f);
  EXPECT_NEAR(r.at(59, 39), 1, 1e-3f);
  EXPECT_NEAR(r.at(60, 39), 0, 1e-3f);

  ctx->begin_path();
  ctx->circle(100, 100, 50);
  ctx->fill();
  Raster const c = render();
  EXPECT_GT(c.partial(), 100);  // the rim is antialiased
  EXPECT_NEAR(c.at(100, 100), 1, 1e-3f);
  EXPECT_NEAR(c.at(100, 160), 0, 1e-3f);
  // A half-pixel offset edge is half covered.
  ctx->begin_path();
  ctx->rect(10.5f, 10, 20, 20);
  ctx->fill();
  Raster const h = render();
  EXPECT_NEAR(h.at(10, 15), 0.5f, 1e-3f);
  EXPECT_NEAR(h.at(30, 15), 0.5f, 1e-3f);
}

TEST_F(VgCoverage, ConcaveAndSelfIntersectingFillsUseNonzero) {
  // A pentagram: under the nonzero rule its centre (wound twice) is filled.
  ctx->begin_path();
  for (int i = 0; i < 5; ++i) {
    double const a = -kPi / 2 + i * 4 * kPi / 5;
    float const x = float(100 + 80 * std::cos(a)), y = float(100 + 80 * std::sin(a));
    i == 0 ? ctx->move_to(x, y) : ctx->line_to(x, y);
  }
  ctx->close_path();
  ctx->fill();
  Raster const r = render();
  EXPECT_NEAR(r.at(100, 100), 1, 1e-3f);
  EXPECT_NEAR(r.at(100, 185), 0, 1e-3f);
  // Area of the star outline: the pentagon of the inner points plus five tips.
  double const R = 80, ri = R * std::sin(kPi / 10) / std::sin(7 * kPi / 10);
  double const star_area = 5 * R * ri * std::sin(kPi / 5);
  EXPECT_NEAR(r.sum(), star_area, 25);

  // A ten-point concave star has the same outline.
  ctx->begin_path();
  for (int i = 0; i < 10; ++i) {
    double const a = -kPi / 2 + i * kPi / 5;
    double const rr = i % 2 ? ri : R;
    float const x = float(100 + rr * std::cos(a)), y = float(100 + rr * std::sin(a));
    i == 0 ? ctx->move_to(x, y) : ctx->line_to(x, y);
  }
  ctx->close_path();
  ctx->fill();
  EXPECT_NEAR(render().sum(), star_area, 25);
}

TEST_F(VgCoverage, StrokeAreasByCap) {
  struct Case {
    LineCap cap;
    double area;
  } const cases[] = {{LineCap::Butt, 400}, {LineCap::Square, 416}, {LineCap::Round, 400 + kPi * 4}};
  for (auto const& k : cases) {
    SCOPED_TRACE(int(k.cap));
    ctx->set_line_cap(k.cap);
    ctx->set_stroke_width(4);
    ctx->begin_path();
    ctx->move_to(50, 50.5f);
    ctx->line_to(150, 50.5f);
    ctx->stroke();
    EXPECT_NEAR(render().sum(), k.area, 2);
  }
}

TEST_F(VgCoverage, JoinAreasDifferByTheOuterCorner) {
  auto corner = [&](LineJoin join) {
    ctx->set_line_join(join);
    ctx->set_stroke_width(10);
    ctx->begin_path();
    ctx->move_to(20, 20);
    ctx->line_to(120, 20);
    ctx->line_to(120, 120);
    ctx->stroke();
    return render().sum();
  };
  double const miter = corner(LineJoin::Miter);
  double const round = corner(LineJoin::Round);
  double const bevel = corner(LineJoin::Bevel);
  // Outer corner pieces: a 5 x 5 square, a quarter disc of radius 5, a half square.
  EXPECT_NEAR(miter - bevel, 12.5, 1.5);
  EXPECT_NEAR(round - bevel, kPi * 25 / 4 - 12.5, 1.5);
  EXPECT_NEAR(miter, 100 * 10 + 100 * 10 - 25 + 25, 4);
}

TEST_F(VgCoverage, HairlineCoverageScalesWithWidth) {
  ctx->set_stroke_width(0.5f);
  ctx->begin_path();
  ctx->move_to(20, 30.5f);
  ctx->line_to(120, 30.5f);
  ctx->stroke();
  // Drawn one pixel wide at a quarter of the paint alpha (the raster holds coverage only).
  EXPECT_FLOAT_EQ(last_call().paint.inner_color.a, 0.25f);
  EXPECT_NEAR(render().sum(), 100, 2);
}

TEST_F(VgCoverage, ScaledTransformScalesStrokedAndFilledAreas) {
  ctx->scale(2, 2);
  ctx->set_stroke_width(3);
  ctx->begin_path();
  ctx->rect(10, 10, 40, 30);
  ctx->stroke();
  // An 80 x 60 outline, 6 wide, mitered: outer 86 x 66 minus inner 74 x 54.
  EXPECT_NEAR(render().sum(), 86.0 * 66 - 74.0 * 54, 3);
}

}  // namespace
}  // namespace quorvex::vg::test
