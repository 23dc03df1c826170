// Random command streams with hostile values (NaN, infinities, huge and tiny numbers): the
// context never crashes and never hands a non-finite vertex or bound to the back end.
#include <cstdlib>
#include <random>

#include "fixture.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::vg::test {
namespace {

bool finite_call(RecordingBackend::Call const& call) {
  for (auto const& p : call.paths)
    if (!all_finite(p.fill) || !all_finite(p.stroke)) return false;
  if (!all_finite(call.vertices)) return false;
  if (call.kind == RecordingBackend::CallKind::Fill) {
    Bounds const& b = call.bounds;
    if (!std::isfinite(b.min_x) || !std::isfinite(b.min_y) || !std::isfinite(b.max_x) || !std::isfinite(b.max_y))
      return false;
    if (b.min_x > b.max_x || b.min_y > b.max_y) return false;
  }
  Paint const& p = call.paint;
  return std::isfinite(call.stroke_width) && transform_is_finite(call.scissor.xform) &&
         std::isfinite(call.scissor.extent[0]) && std::isfinite(call.scissor.extent[1]) &&
         transform_is_finite(p.xform) && std::isfinite(p.extent[0]) && std::isfinite(p.extent[1]) &&
         std::isfinite(p.feather) && std::isfinite(p.inner_color.a);
}

TEST_F(VgTest, HostileCommandStreamsStayFinite) {
  std::mt19937 rng(1234);
  float const specials[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 3e38f, 1e-30f, 0.0f, -0.0f, 1e7f};
  std::uniform_real_distribution<float> plain(-300, 300);
  std::uniform_int_distribution<int> pick(0, 99);
  auto value = [&]() { return pick(rng) < 8 ? specials[size_t(pick(rng)) % std::size(specials)] : plain(rng); };

  for (int round = 0; round < 1000; ++round) {
    ctx->begin_frame(400, 400, round % 3 == 0 ? 2.0f : 1.0f);
    ctx->set_line_join(LineJoin(round % 3));
    ctx->set_line_cap(LineCap((round / 3) % 3));
    for (int step = 0; step < 40; ++step) {
      switch (pick(rng) % 24) {
        case 0: ctx->move_to(value(), value()); break;
        case 1:
        case 2: ctx->line_to(value(), value()); break;
        case 3: ctx->bezier_to(value(), value(), value(), value(), value(), value()); break;
        case 4: ctx->quad_to(value(), value(), value(), value()); break;
        case 5: ctx->arc_to(value(), value(), value(), value(), value()); break;
        case 6: ctx->arc(value(), value(), value(), value(), value(), Winding(1 + pick(rng) % 2)); break;
        case 7:
          ctx->rounded_rect_varying(value(), value(), value(), value(), value(), value(), value(), value());
          break;
        case 8: ctx->ellipse(value(), value(), value(), value()); break;
        case 9: ctx->close_path(); break;
        case 10: ctx->path_winding(Solidity(1 + pick(rng) % 2)); break;
        case 11: ctx->fill(); break;
        case 12: ctx->stroke(); break;
        case 13: ctx->transform(value(), value(), value(), value(), value(), value()); break;
        case 14: ctx->rotate(value()); break;
        case 15: ctx->scale(value(), value()); break;
        case 16: ctx->intersect_scissor(value(), value(), value(), value()); break;
        case 17: ctx->set_stroke_width(value()); break;
        case 18: ctx->set_miter_limit(value()); break;
        case 19: ctx->save(); break;
        case 20: ctx->restore(); break;
        case 21: ctx->begin_path(); break;
        case 22: ctx->set_fill_paint(linear_gradient(value(), value(), value(), value(), ColorF{}, ColorF{})); break;
        case 23: ctx->set_global_alpha(value()); break;
      }
    }
    ctx->fill();
    ctx->stroke();
    for (auto const& call : rec->calls) {
      ASSERT_TRUE(finite_call(call)) << "round " << round;
      for (auto const& p : call.paths) ASSERT_LE(p.fill.size() + p.stroke.size(), 1u << 20);
    }
    ctx->end_frame();
  }
}

// Refuses every request above `limit` bytes: growing buffers hit it, small blocks still work.
struct CappedAllocator {
  size_t limit;
  Allocator record{};
  explicit CappedAllocator(size_t cap) : limit(cap) {
    record.alloc = [](size_t size, size_t, void* user) -> void* {
      return size > static_cast<CappedAllocator*>(user)->limit ? nullptr : std::malloc(size);
    };
    record.free = [](void* block, void*) { std::free(block); };
    record.user = this;
  }
};

// Out of memory, recording drops the commands that do not fit and drawing drops what it
// cannot expand; the path keeps its earlier commands, and nothing broken reaches the back end.
TEST_F(VgTest, RunningOutOfMemoryDropsWorkWithoutCorruptingThePath) {
  ctx->begin_path();
  ctx->rect(0, 0, 1, 1);                // fits before the cap
  static CappedAllocator capped(4096);  // outlives the blocks it makes, freed with the context
  Allocator const* previous = mem::set_allocator(&capped.record);
  for (int i = 0; i < 20000; ++i) ctx->line_to(float(i % 300), float(i % 7) * 40);
  ctx->fill();
  ctx->stroke();
  mem::set_allocator(previous);
  for (auto const& call : rec->calls) ASSERT_TRUE(finite_call(call));
  // With memory back, the path holds the rectangle and the lines that fitted, nothing else.
  size_t const before = rec->calls.size();
  ctx->stroke();
  ASSERT_EQ(rec->calls.size(), before + 1);
  Bounds b{1e30f, 1e30f, -1e30f, -1e30f};
  size_t stroked = 0;
  for (auto const& p : last_call().paths) {
    Extent const e = extent_of(p.stroke);
    b = Bounds{std::min(b.min_x, e.min_x), std::min(b.min_y, e.min_y), std::max(b.max_x, e.max_x),
               std::max(b.max_y, e.max_y)};
    stroked += p.stroke.size();
  }
  EXPECT_GT(stroked, 10u);
  EXPECT_TRUE(b.min_x >= -2 && b.min_y >= -2 && b.max_x <= 302 && b.max_y <= 242);
  EXPECT_LT(b.min_x, 0);  // the rectangle recorded before memory ran short
  // With memory back, the same context draws normally.
  size_t const calls = rec->calls.size();
  ctx->begin_path();
  ctx->rect(10, 10, 20, 20);
  ctx->fill();
  ASSERT_EQ(rec->calls.size(), calls + 1);
  Extent const e = extent_of(last_call().paths.at(0).fill);
  EXPECT_NEAR(e.min_x, 10, 0.5f);
  EXPECT_NEAR(e.max_x, 30, 0.5f);
}

}  // namespace
}  // namespace quorvex::vg::test
