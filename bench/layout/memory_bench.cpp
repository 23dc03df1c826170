// Peak memory of a page of 100,000 paragraphs loaded, laid out and painted once, through the
// pipeline the preview example uses (document model, style engine, document layout, renderer
// on OpenGL). The GL driver's fixed cost is taken first: a hidden window, the renderer started and
// one empty frame drawn; then the peak resident size is reset and the page goes through. Reported
// per block and per paragraph, beyond that fixed cost. Needs a display (Xvfb will do).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "process_memory.hpp"
#include "framework/document/document_impl.hpp"
#include "preview_document.hpp"
#include "quorvex/renderer.hpp"

namespace quorvex {
namespace {

constexpr int kParagraphs = 100000;

std::string paragraphs_page(int count) {
  std::string html = "<!doctype html><html><head><style>p{margin:6px 12px;line-height:1.4}</style></head><body>";
  for (int i = 0; i < count; ++i)
    html += "<p>Paragraph " + std::to_string(i) + " of the page, a line of ordinary words.</p>";
  return html + "</body></html>";
}

struct GlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  bool open() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window = SDL_CreateWindow("memory", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    return context != nullptr;
  }
  ~GlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void BM_PeakMemoryOfParagraphs(benchmark::State& state) {
  GlWindow gl;
  if (!gl.open()) return state.SkipWithError("no OpenGL context (run under a display)");
  Renderer renderer;
  renderer.init_gl();
  FrameTarget target;
  target.width = 1024;
  target.height = 768;
  preview::PreviewDocument empty;
  empty.load("<p>x</p>");
  renderer.render_to(empty, target);  // the driver's fixed cost: shaders, buffers, the root layer
  std::string const html = paragraphs_page(kParagraphs);
  double const baseline = bench::status_bytes("VmRSS");
  bench::reset_peak();
  size_t blocks = 0;
  for (auto _ : state) {
    preview::PreviewDocument page;
    page.load(html);
    state.counters["load_MB"] = (bench::status_bytes("VmHWM") - baseline) / 1e6;
    state.counters["loaded_MB"] = (bench::status_bytes("VmRSS") - baseline) / 1e6;
    page.layout(1024, 768, renderer.painter());
    state.counters["layout_MB"] = (bench::status_bytes("VmHWM") - baseline) / 1e6;
    state.counters["laidout_MB"] = (bench::status_bytes("VmRSS") - baseline) / 1e6;
    renderer.render_to(page, target);
    blocks = page.document().impl().model.blocks.size();
    double const peak = bench::status_bytes("VmHWM");
    state.counters["blocks"] = double(blocks);
    state.counters["peak_MB"] = (peak - baseline) / 1e6;
    state.counters["B_per_block"] = (peak - baseline) / double(blocks);
    state.counters["B_per_paragraph"] = (peak - baseline) / kParagraphs;
  }
  renderer.shutdown();
}
BENCHMARK(BM_PeakMemoryOfParagraphs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
