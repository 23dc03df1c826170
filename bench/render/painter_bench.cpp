// A frame of the vector painter on the GL back end: 1,000 text runs and 1,000 shadowed boxes.
// The CPU figure stops when the frame's commands are issued; the second figure also waits for
// the GPU (llvmpipe under Xvfb), so only the ratio of the two is meaningful on such machines.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/render/vector_painter.hpp"
#include "gfx/vg_backend.hpp"
#include "gl_harness.hpp"
#include "quorvex/renderer.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

// Lays the rows out as 20 columns and 50 rows that stay inside the 1280 x 1024 frame: i = 999
// gives x = 8 + 19 * 63 = 1205 and y = 8 + 49 * 20 = 988, so the last box ends at 1261, 1002. The
// labels pointer must lead to at least 1,000 strings. With a GL painter the caller has to have a
// pass open, as Scene::frame does.
void paint_page(Painter& painter, uint32_t font, std::string const* labels) {
  painter.begin_frame(1280, 1024, 1);
  for (int i = 0; i < 1000; ++i) {
    int const x = 8 + (i % 20) * 63, y = 8 + (i / 20) * 20;
    painter.fill_box_shadow({x, y, 56, 14}, 4, Color{0, 0, 0, 90}, 0, 2, 6, 0, false);
    painter.fill_rounded_rect({x, y, 56, 14}, 4, Color{250, 250, 252, 255});
    painter.draw_text(font, {x + 3, y + 1}, labels[i], Color{20, 20, 30, 255});
  }
  painter.end_frame();
}

// Takes the geometry and drops it: the painter's and the vector core's own CPU share.
class NullBackend : public vg::RenderBackend {
 public:
  bool create() override { return true; }
  int32_t create_texture(vg::TextureType, int32_t w, int32_t h, vg::ImageFlags, uint8_t const*) override {
    // The counter goes up before it is used, so the first id is 1 and 0 is never handed out; a
    // deleted id is not used again. Only the size is kept, for texture_size to answer with, and
    // the pixels are ignored.
    sizes[++next] = {w, h};
    return next;
  }
  bool delete_texture(int32_t id) override { return sizes.erase(id) > 0; }
  bool update_texture(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t const*) override { return true; }
  bool texture_size(int32_t id, int32_t& w, int32_t& h) override {
    auto it = sizes.find(id);
    // An unknown or deleted id returns false and leaves w and h as the caller had them.
    if (it == sizes.end()) return false;
    w = it->second.first, h = it->second.second;
    return true;
  }
  void viewport(float, float, float) override {}
  void cancel() override {}
  void flush() override {}
  void fill(vg::Paint const&, vg::CompositeState, vg::Scissor const&, float, vg::Bounds const&,
            std::span<vg::RenderPath const> paths) override {
    // Only the lengths of the spans are added up, so the back end's own work stays tiny next to
    // the geometry building being timed.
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
  std::map<int32_t, std::pair<int32_t, int32_t>> sizes;
  int32_t next = 0;
  size_t vertices = 0;
};

void BM_PainterFrameNoGpu(benchmark::State& state) {
  auto ctx = vg::Context::create(std::make_unique<NullBackend>(), true);
  vg::FontStore fonts;
  register_default_font(fonts);
  // The painter is built from references to the context and the fonts, so it is declared after
  // both: locals are destroyed in reverse order and the painter goes first.
  auto painter = make_vector_painter(*ctx, fonts);
  uint32_t const font = painter->resolve_font("sans-serif", 13, 400, false);
  std::string labels[1000];
  for (int i = 0; i < 1000; ++i) labels[i] = "Row " + std::to_string(i) + " label";
  for (auto _ : state) paint_page(*painter, font, labels);
}
BENCHMARK(BM_PainterFrameNoGpu)->Unit(benchmark::kMillisecond);

// The GL objects the benchmarks share. Member order matters: destruction runs from the bottom up,
// so the painter goes before the fonts and context it was made from, and the device goes last.
struct Scene {
  std::unique_ptr<gfx::Device> device;
  test::OffscreenTarget target;
  std::unique_ptr<vg::Context> ctx;
  vg::FontStore fonts;
  std::unique_ptr<VectorPainter> painter;
  uint32_t font = 0;
  std::string labels[1000];

  // Each early return comes before the painter is made, so a null painter marks a scene that
  // failed to open; the benchmarks test for that.
  bool open() {
    std::string error;
    if (!test::ensure_gl_context(&error)) return false;
    device = gfx::Device::create();
    if (!device || !target.create(*device, 1280, 1024)) return false;
    ctx = vg::Context::create(gfx::create_vg_backend(*device), true);
    register_default_font(fonts);
    painter = make_vector_painter(*ctx, fonts);
    font = painter->resolve_font("sans-serif", 13, 400, false);
    for (int i = 0; i < 1000; ++i) labels[i] = "Row " + std::to_string(i) + " label";
    return true;
  }

  // The painter's whole frame, including its end_frame, has to fall between begin_pass and
  // end_pass. Call it only after open has succeeded.
  void frame() {
    gfx::PassDesc pass;
    pass.framebuffer = target.framebuffer;
    device->begin_pass(pass);
    paint_page(*painter, font, labels);
    device->end_pass();
    device->commit();
  }
};

// Opening is tried once, on the first call, and the result is kept. The scene is returned even
// after a failure, so callers must check its painter before using it.
Scene& scene() {
  static Scene s;
  static bool ok = s.open();
  if (!ok) std::fprintf(stderr, "bench_render: no GL context (set DISPLAY)\n");
  return s;
}

void BM_PainterFrameCpu(benchmark::State& state) {
  Scene& s = scene();
  if (!s.painter) return state.SkipWithError("no GL context");
  // One untimed frame, waited for, keeps first-frame work out of the samples.
  s.frame();
  glFinish();
  for (auto _ : state) {
    s.frame();
    state.PauseTiming();
    glFinish();  // the GPU's share stays out of this figure
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PainterFrameCpu)->Unit(benchmark::kMillisecond);

void BM_PainterFrameWithGpu(benchmark::State& state) {
  Scene& s = scene();
  if (!s.painter) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    s.frame();
    glFinish();
  }
}
// Wall time is used because a thread waiting in glFinish may use little processor time of its own.
BENCHMARK(BM_PainterFrameWithGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// A page of 1,000 boxes with borders, for the renderer's frames.
class BoxPage : public detail::RenderDocument {
 public:
  uint8_t tint = 0;
  bool dirty = false;
  Size size;
  Size content_size() const override { return size; }
  void layout(int w, int h, Painter*) override { size = {w, h}; }
  std::vector<Rect> take_dirty_rects() override { return {}; }
  // Reading the flag clears it, so one change is reported for one frame only. As take_dirty_rects
  // returns nothing, this flag is the page's only report of a change.
  bool take_paint_dirty() override { return std::exchange(dirty, false); }
  bool has_active_animations() const override { return false; }
  void draw(Painter& p) override {
    for (int i = 0; i < 1000; ++i) {
      Rect const r{8 + (i % 25) * 50, 8 + (i / 25) * 25, 44, 20};
      // The red value stays within 200 to 249, so the cast loses nothing. When tint wraps from 255
      // to 0 the remainder still moves, for box 0 from 5 to 0, so the colours change on that frame
      // too.
      p.fill_rect(r, Color{uint8_t(200 + (i + tint) % 50), 220, 240, 255});
      p.stroke_rect(r, Color{60, 60, 80, 255}, 1);
    }
  }
};

struct RendererScene {
  Renderer renderer;
  BoxPage page;
  FrameTarget target;
  bool open() {
    Scene& s = scene();
    if (!s.painter) return false;
    target.width = 1280;
    target.height = 1024;
    target.gl_framebuffer = s.device->gl_name(s.target.framebuffer);
    // The first render happens here, before ready is asked and outside any timing. The target
    // borrows the framebuffer owned by scene().
    renderer.render_to(page, target);
    return renderer.ready();
  }
};

RendererScene* renderer_scene() {
  static RendererScene r;
  static bool ok = r.open();
  return ok ? &r : nullptr;
}

void BM_RendererIdleFrame(benchmark::State& state) {
  RendererScene* r = renderer_scene();
  if (!r) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    r->renderer.render_to(r->page, r->target);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  // This is the figure of the last frame rendered, not an average over the iterations.
  state.counters["prep_us"] = double(r->renderer.stats().prep_us);
}
BENCHMARK(BM_RendererIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_RendererFullRaster1000Boxes(benchmark::State& state) {
  RendererScene* r = renderer_scene();
  if (!r) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    ++r->page.tint;  // every box changes colour
    // The flag has to be set again for each frame, since the page clears it when it is read; a new
    // tint alone would not be reported.
    r->page.dirty = true;
    r->renderer.render_to(r->page, r->target);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["record_us"] = double(r->renderer.stats().record_us);
  state.counters["raster_us"] = double(r->renderer.stats().raster_us);
}
BENCHMARK(BM_RendererFullRaster1000Boxes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The first frame of a 256 x 256 box with an inset shadow (no cached shadow image: each frame
// has a painter of its own), blur given as the argument in px; the GPU's share included. A blur
// of 10^9 px (32767 px once a page's style has stored it) is the case to hold within twice the
// cost of an everyday 10 px blur.
void BM_InsetShadowFirstFrame(benchmark::State& state) {
  Scene& s = scene();
  if (!s.painter) return state.SkipWithError("no GL context");
  float const blur = float(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto painter = make_vector_painter(*s.ctx, s.fonts);
    state.ResumeTiming();
    gfx::PassDesc pass;
    pass.framebuffer = s.target.framebuffer;
    s.device->begin_pass(pass);
    painter->begin_frame(1280, 1024, 1);
    painter->fill_rect({8, 8, 256, 256}, Color{255, 255, 255, 255});
    painter->fill_box_shadow({8, 8, 256, 256}, 0, Color{255, 0, 0, 255}, 0, 0, blur, 0, true);
    painter->end_frame();
    s.device->end_pass();
    s.device->commit();
    // The wait comes before the timer is paused, so the GPU's work is part of the sample.
    glFinish();
    state.PauseTiming();
    // Destroyed by hand while the timer is paused; left to the end of the scope, its destruction
    // would run after ResumeTiming and be counted.
    painter.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsetShadowFirstFrame)->Arg(10)->Arg(32767)->Arg(1000000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
