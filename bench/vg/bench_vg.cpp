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

void rounded_rects(benchmark::State& state, bool recording) {
  NullBackend* null = nullptr;
  auto ctx = make_context(recording, &null);
  for (auto _ : state) {
    ctx->begin_frame(1920, 1080, 1);
    for (int i = 0; i < 10000; ++i) {
      float const x = float(i % 100) * 19, y = float(i / 100) * 10.5f;
      ctx->begin_path();
      ctx->rounded_rect(x, y, 16, 9, 3);
      ctx->set_fill_color(rgba(uint8_t(i), 120, 200, 255));
      ctx->fill();
    }
    ctx->end_frame();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  if (null) state.counters["vertices/frame"] = double(null->vertices) / double(state.iterations());
}

void strokes(benchmark::State& state, bool recording) {
  NullBackend* null = nullptr;
  auto ctx = make_context(recording, &null);
  for (auto _ : state) {
    ctx->begin_frame(1920, 1080, 1);
    ctx->set_stroke_width(1.5f);
    ctx->set_line_join(LineJoin::Miter);
    for (int i = 0; i < 1000; ++i) {
      float const y = float(i % 100) * 10.0f;
      ctx->begin_path();
      ctx->move_to(0, y);
      for (int k = 1; k <= 50; ++k) ctx->line_to(float(k) * 30.0f, y + 4.0f * std::sin(float(k + i) * 0.7f));
      ctx->stroke();
    }
    ctx->end_frame();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  if (null) state.counters["vertices/frame"] = double(null->vertices) / double(state.iterations());
}

void BM_RoundedRects10k(benchmark::State& s) { rounded_rects(s, false); }
void BM_RoundedRects10kRecording(benchmark::State& s) { rounded_rects(s, true); }
void BM_Strokes1kOf50Segments(benchmark::State& s) { strokes(s, false); }
void BM_Strokes1kOf50SegmentsRecording(benchmark::State& s) { strokes(s, true); }

BENCHMARK(BM_RoundedRects10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedRects10kRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strokes1kOf50Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strokes1kOf50SegmentsRecording)->Unit(benchmark::kMillisecond);

}  // namespace
