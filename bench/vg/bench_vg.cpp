// CPU cost of building geometry per frame, with a back end that only consumes the vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "vg/recording_backend.hpp"
#include "vg/vg.hpp"

namespace {

using namespace quorvex::vg;

// Touches every vertex count so the work cannot be optimised away, and keeps nothing.
class NullBackend : public RenderBackend {
 public:
  bool create() override { return true; }
  int32_t create_texture(TextureType, int32_t, int32_t, ImageFlags, uint8_t const*) override { return 1; }
  bool delete_texture(int32_t) override { return true; }
  bool update_texture(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t const*) override { return true; }
  bool texture_size(int32_t, int32_t& w, int32_t& h) override { return (w = 1, h = 1, true); }
  void viewport(float, float, float) override {}
  void cancel() override {}
  void flush() override {}
  void fill(Paint const&, CompositeState, Scissor const&, float, Bounds const&,
            std::span<RenderPath const> paths) override {
    for (RenderPath const& p : paths) vertices += p.fill.size() + p.stroke.size();
  }
  void stroke(Paint const&, CompositeState, Scissor const&, float, float, std::span<RenderPath const> paths) override {
    for (RenderPath const& p : paths) vertices += p.stroke.size();
  }
  void triangles(Paint const&, CompositeState, Scissor const&, std::span<Vertex const> v, float) override {
    vertices += v.size();
  }
  size_t vertices = 0;
};

std::unique_ptr<Context> make_context(bool recording, NullBackend** null_out) {
  if (recording) return Context::create(std::make_unique<RecordingBackend>());
  auto backend = std::make_unique<NullBackend>();
  *null_out = backend.get();
  return Context::create(std::move(backend));
}

// Frames of `items` drawings each, made by draw(ctx, i); items are counted per second, and the
// vertices the null back end saw per frame are reported.
template <class Draw>
void frames(benchmark::State& state, bool recording, int items, Draw const& draw) {
  NullBackend* null = nullptr;
  auto ctx = make_context(recording, &null);
  for (auto _ : state) {
    ctx->begin_frame(1920, 1080, 1);
    for (int i = 0; i < items; ++i) draw(*ctx, i);
    ctx->end_frame();
  }
  state.SetItemsProcessed(state.iterations() * items);
  if (null) state.counters["vertices/frame"] = double(null->vertices) / double(state.iterations());
}

// 10,000 small rounded rectangles, each its own fill.
void rounded_rects(benchmark::State& state, bool recording) {
  frames(state, recording, 10000, [](Context& c, int i) {
    c.begin_path();
    c.rounded_rect(float(i % 100) * 19, float(i / 100) * 10.5f, 16, 9, 3);
    c.set_fill_color(rgba(uint8_t(i), 120, 200, 255));
    c.fill();
  });
}

// 1,000 polylines of 50 segments each that wander up and down, stroked with the given join.
void strokes(benchmark::State& state, bool recording, LineJoin join) {
  frames(state, recording, 1000, [join](Context& c, int i) {
    c.set_stroke_width(1.5f);
    c.set_line_join(join);
    float const y = float(i % 100) * 10.0f;
    c.begin_path();
    c.move_to(0, y);
    for (int k = 1; k <= 50; ++k) c.line_to(float(k) * 30.0f, y + 4.0f * std::sin(float(k + i) * 0.7f));
    c.stroke();
  });
}

// 5,000 rectangles, each filled with its own linear gradient.
void BM_GradientRects5k(benchmark::State& state) {
  frames(state, false, 5000, [](Context& c, int i) {
    float const x = float(i % 100) * 19, y = float(i / 100) * 21;
    c.begin_path();
    c.rect(x, y, 16, 18);
    c.set_fill_paint(linear_gradient(x, y, x, y + 18, rgba(uint8_t(i), 40, 90, 255), rgba(250, 250, 250, 255)));
    c.fill();
  });
}

// 10,000 circles of radii 2 to 21 px: curves flattened into convex fans with fringes.
void BM_Circles10k(benchmark::State& state) {
  frames(state, false, 10000, [](Context& c, int i) {
    c.begin_path();
    c.circle(float(i % 100) * 19 + 10, float(i / 100) * 10.5f + 10, float(2 + i % 20));
    c.set_fill_color(rgba(200, uint8_t(i), 60, 255));
    c.fill();
  });
}

// Recording alone: 100,000 path commands (moves, lines, curves and closes in equal measure)
// under a non-trivial transform, with nothing drawn. Items = commands.
void BM_RecordPathCommands(benchmark::State& state) {
  NullBackend* null = nullptr;
  auto ctx = make_context(false, &null);
  ctx->begin_frame(1920, 1080, 1);
  ctx->translate(3, 5);
  ctx->scale(1.25f, 1.25f);
  for (auto _ : state) {
    ctx->begin_path();
    for (int i = 0; i < 25000; ++i) {
      float const x = float(i % 200), y = float(i / 200);
      ctx->move_to(x, y);
      ctx->line_to(x + 4, y);
      ctx->bezier_to(x + 5, y + 1, x + 5, y + 3, x + 4, y + 4);
      ctx->close_path();
    }
  }
  ctx->end_frame();
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_RoundedRects10k(benchmark::State& s) { rounded_rects(s, false); }
void BM_RoundedRects10kRecording(benchmark::State& s) { rounded_rects(s, true); }
void BM_Strokes1kOf50Segments(benchmark::State& s) { strokes(s, false, LineJoin::Miter); }
void BM_Strokes1kOf50SegmentsRecording(benchmark::State& s) { strokes(s, true, LineJoin::Miter); }
void BM_RoundJoinStrokes1kOf50Segments(benchmark::State& s) { strokes(s, false, LineJoin::Round); }

BENCHMARK(BM_RoundedRects10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedRects10kRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientRects5k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Circles10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strokes1kOf50Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strokes1kOf50SegmentsRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundJoinStrokes1kOf50Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordPathCommands)->Unit(benchmark::kMicrosecond);

}  // namespace
