// Shared fixture: a context drawing into a recording back end.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "vg/recording_backend.hpp"
#include "vg/vg.hpp"

namespace quorvex::vg::test {

class VgTest : public ::testing::Test {
 protected:
  void SetUp() override { make(true); }

  // A test may call this again to swap in a fresh context; the assertion inside returns only from
  // this function, not from its caller.
  void make(bool antialias, float ratio = 1.0f) {
    ctx.reset();
    auto backend = std::make_unique<RecordingBackend>();
    // Taken before the move below empties `backend`; ownership goes to `create`, so `rec` only
    // observes.
    rec = backend.get();
    ctx = Context::create(std::move(backend), antialias);
    ASSERT_TRUE(ctx);
    ctx->begin_frame(800, 600, ratio);
  }

  // Needs at least one recorded call, since back() on an empty vector is undefined.
  RecordingBackend::Call const& last_call() const { return rec->calls.back(); }

  std::unique_ptr<Context> ctx;
  RecordingBackend* rec = nullptr;
};

// Shoelace sum over the closed outline: (0,0), (1,0), (1,1), (0,1) gives +1, the reverse order -1,
// and an empty list 0.
inline double signed_area(std::vector<Vertex> const& v) {
  double a = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    Vertex const& p = v[i];
    Vertex const& q = v[(i + 1) % v.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a * 0.5;
}

inline bool all_finite(std::vector<Vertex> const& v) {
  for (Vertex const& p : v)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.u) || !std::isfinite(p.v)) return false;
  return true;
}

struct Extent {
  // Inverted start values let the first ordinary vertex replace all four; an empty list leaves min
  // above max.
  float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
};

inline Extent extent_of(std::vector<Vertex> const& v) {
  Extent e;
  for (Vertex const& p : v) {
    // With the running value first, a NaN coordinate compares false and is skipped.
    e.min_x = std::min(e.min_x, p.x);
    e.min_y = std::min(e.min_y, p.y);
    e.max_x = std::max(e.max_x, p.x);
    e.max_y = std::max(e.max_y, p.y);
  }
  return e;
}

inline float distance_to_segment(float px, float py, float ax, float ay, float bx, float by) {
  float const dx = bx - ax, dy = by - ay;
  float const l2 = dx * dx + dy * dy;
  // A zero-length segment uses its start point, avoiding 0/0.
  float t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  // Clamping measures past the ends to the endpoint: (7,4) against (0,0)-(4,0) has t 1.75, cut to
  // 1, giving 5.
  t = std::clamp(t, 0.0f, 1.0f);
  float const cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

}  // namespace quorvex::vg::test
