// GL frame time of the vector core's scenes under the GL back end, beside the CPU time of
// building the same geometry with a back end that draws nothing. Under a software rasteriser
// only the ratio of the two says something.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gfx/vg_backend.hpp"
#include "gl_harness.hpp"
#include "vg/vg.hpp"

namespace {

using namespace quorvex;

constexpr int kWidth = 1920, kHeight = 1080;

// Counts vertices so the geometry work cannot be optimised away; draws nothing.
class NullBackend : public vg::RenderBackend {
 public:
  bool create() override { return true; }
  int32_t create_texture(vg::TextureType, int32_t, int32_t, vg::ImageFlags, uint8_t const*) override { return 1; }
  bool delete_texture(int32_t) override { return true; }
  bool update_texture(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t const*) override { return true; }
  bool texture_size(int32_t, int32_t& w, int32_t& h) override { return (w = 1, h = 1, true); }
  void viewport(float, float, float) override {}
  void cancel() override {}
  void flush() override {}
  void fill(vg::Paint const&, vg::CompositeState, vg::Scissor const&, float, vg::Bounds const&,
            std::span<vg::RenderPath const> paths) override {
    for (auto const& p : paths) vertices += p.fill.size() + p.stroke.size();
  }
  void stroke(vg::Paint const&, vg::CompositeState, vg::Scissor const&, float, float,
              std::span<vg::RenderPath const> paths) override {
    for (auto const& p : paths) vertices += p.stroke.size();
  }
  void triangles(vg::Paint const&, vg::CompositeState, vg::Scissor const&, std::span<vg::Vertex const> v,
                 float) override {
    vertices += v.size();
  }
  size_t vertices = 0;
};

// The scenes of the vector core's own benchmark.
void rounded_rects(vg::Context& ctx) {
  for (int i = 0; i < 10000; ++i) {
    float const x = float(i % 100) * 19, y = float(i / 100) * 10.5f;
    ctx.begin_path();
    ctx.rounded_rect(x, y, 16, 9, 3);
    ctx.set_fill_color(vg::rgba(uint8_t(i), 120, 200, 255));
    ctx.fill();
  }
}

void strokes(vg::Context& ctx) {
  ctx.set_stroke_width(1.5f);
  ctx.set_line_join(vg::LineJoin::Miter);
  for (int i = 0; i < 1000; ++i) {
    float const y = float(i % 100) * 10.0f;
    ctx.begin_path();
    ctx.move_to(0, y);
    for (int k = 1; k <= 50; ++k) ctx.line_to(float(k) * 30.0f, y + 4.0f * std::sin(float(k + i) * 0.7f));
    ctx.stroke();
  }
}

void cpu_geometry(benchmark::State& state, void (*scene)(vg::Context&)) {
  auto ctx = vg::Context::create(std::make_unique<NullBackend>());
  for (auto _ : state) {
    ctx->begin_frame(kWidth, kHeight, 1);
    scene(*ctx);
    ctx->end_frame();
  }
}

// One GPU frame: a cleared offscreen pass, the scene, the pass ended, and a one-pixel read
// that waits for the rasteriser to finish.
void gl_frame(benchmark::State& state, void (*scene)(vg::Context&), uint32_t flags) {
  std::string error;
  if (!test::ensure_gl_context(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto device = gfx::Device::create();
  test::OffscreenTarget target;
  if (!device || !target.create(*device, kWidth, kHeight)) {
    state.SkipWithError("no device or offscreen target");
    return;
  }
  {
    gfx::VgBackend* backend = nullptr;
    auto owned = gfx::create_vg_backend(*device, flags);
    backend = owned.get();
    auto ctx = vg::Context::create(std::move(owned));
    auto frame = [&] {
      uint8_t pixel[4];
      gfx::PassDesc pass;
      pass.framebuffer = target.framebuffer;
      device->begin_pass(pass);
      ctx->begin_frame(kWidth, kHeight, 1);
      scene(*ctx);
      ctx->end_frame();
      device->end_pass();
      device->commit();
      device->read_pixels(target.framebuffer, 0, 0, 1, 1, pixel);
    };
    // The first frame compiles the rasteriser's shader variants; it is not timed.
    frame();
    for (auto _ : state) frame();
    state.counters["draw_vertices"] = double(backend->last_flush().vertices);
  }
  target.destroy(*device);
}

void BM_CpuGeometry_RoundedRects10k(benchmark::State& s) { cpu_geometry(s, rounded_rects); }
void BM_CpuGeometry_Strokes1kOf50Segments(benchmark::State& s) { cpu_geometry(s, strokes); }
void BM_GlFrame_RoundedRects10k(benchmark::State& s) {
  gl_frame(s, rounded_rects, gfx::vg_flags::Antialias | gfx::vg_flags::StencilStrokes);
}
void BM_GlFrame_Strokes1kOf50Segments(benchmark::State& s) {
  gl_frame(s, strokes, gfx::vg_flags::Antialias | gfx::vg_flags::StencilStrokes);
}
void BM_GlFrame_Strokes1kOf50SegmentsNoStencil(benchmark::State& s) { gl_frame(s, strokes, gfx::vg_flags::Antialias); }

BENCHMARK(BM_CpuGeometry_RoundedRects10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuGeometry_Strokes1kOf50Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlFrame_RoundedRects10k)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GlFrame_Strokes1kOf50Segments)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GlFrame_Strokes1kOf50SegmentsNoStencil)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
