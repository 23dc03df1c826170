// The whole pipeline on an application-like page: load (parse, style, block list), layout and a
// recorded draw of the cards page of the layout benchmarks (sections of headings, paragraphs and
// wrapping flex rows of cards with text and badges) under a stylesheet of about 300 rules, in a
// 1280 x 800 viewport, through the vector painter on a recording back end (real font metrics, no
// GPU).
//
// BM_LoadStyleLayout times a fresh document's load and first layout at 1k, 10k and 100k
// elements. BM_PeakMemory takes a 100k page once through load, layout and draw and reports the
// peak resident size above the start per block, with the live heap at each step: the DOM and
// the cascade (the parser's own accounting), the block list (what clearing it gives back), the
// style store and the rest of the load, the layout's kept state and the draw. The draw is the
// renderer's first frame: the window's part of the page recorded into a display list (the
// document keeps what later frames cull with; draw_list_MB is the recorded list alone). Run it
// on its own (--benchmark_filter=PeakMemory) so that nothing before it raised the process's peak.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "../layout/generated_page.hpp"
#include "../layout/measuring_painter.hpp"
#include "../layout/process_memory.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/core/large_arrays.hpp"
#include "framework/render/display_list.hpp"
#include "quorvex/document.hpp"
#include "quorvex/memory.hpp"
#include "synthetic_ui.hpp"

namespace quorvex {
namespace {

// The cards page with a framework-like sheet of about 300 rules in its head.
std::string cards_page(int elements) {
  static std::string const sheet = detail::bench::synthetic_framework_sheet(18 * 1024);
  return std::string("<!doctype html><html><head><style>") + bench::kGeneratedPageStyle + sheet +
         "</style></head><body>" + bench::generated_page_body(elements) + "</body></html>";
}

// Bytes the C library's allocator has handed out and not had back (every arena, mapped blocks
// included).
double live_heap() {
  struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd);
}

void BM_LoadStyleLayout(benchmark::State& state) {
  bench::MeasuringPainter m;
  std::string const html = cards_page(int(state.range(0)));
  size_t blocks = 0;
  for (auto _ : state) {
    auto doc = std::make_unique<Document>();
    doc->set_html(html);
    doc->layout(1280, 800, m.painter.get());
    state.PauseTiming();
    blocks = doc->impl().model.blocks.size();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["blocks"] = double(blocks);
}
BENCHMARK(BM_LoadStyleLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The load alone (parse, style, block list), for the share the block list takes.
void BM_Load(benchmark::State& state) {
  std::string const html = cards_page(int(state.range(0)));
  for (auto _ : state) {
    auto doc = std::make_unique<Document>();
    doc->set_html(html);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) {
  bench::MeasuringPainter m;
  std::string const html = cards_page(100000);
  double const mb = 1e6;
  for (auto _ : state) {
    detail::release_kept_chunks();  // an earlier run's arrays would be reused unseen
    double const rss0 = bench::status_bytes("VmRSS");
    double const heap0 = live_heap();
    double const parser0 = double(mem::stats().live_bytes);
    bench::reset_peak();
    auto doc = std::make_unique<Document>();
    doc->set_html(html);
    double const heap_load = live_heap();
    double const parser = double(mem::stats().live_bytes) - parser0;
    double const load_peak = bench::status_bytes("VmHWM") - rss0;
    doc->layout(1280, 800, m.painter.get());
    double const heap_layout = live_heap();
    detail::DisplayListBuilder builder(m.painter.get());
    builder.begin_frame(1280, 800, 1);
    doc->draw(builder, Rect{0, 0, 1280, 800});
    builder.end_frame();
    double const heap_draw = live_heap();
    double const peak = bench::status_bytes("VmHWM") - rss0;
    detail::DocumentImpl& d = doc->impl();
    double const blocks = double(d.model.blocks.size());
    // What the block list holds: given back by emptying it (its storage with it).
    BlockList().swap(d.model.blocks);
    double const block_list = heap_draw - live_heap();
    double const before_list = live_heap();
    builder.list() = detail::DisplayList();
    double const list_bytes = before_list - live_heap();
    state.counters["blocks"] = blocks;
    state.counters["sizeof_Block"] = double(sizeof(Block));
    state.counters["peak_MB"] = peak / mb;
    state.counters["peak_B_per_block"] = peak / blocks;
    state.counters["load_peak_MB"] = load_peak / mb;
    state.counters["heap_B_per_block"] = (heap_draw - heap0) / blocks;
    state.counters["dom_cascade_MB"] = parser / mb;
    state.counters["block_list_MB"] = block_list / mb;
    state.counters["store_rest_MB"] = (heap_load - heap0 - parser - block_list) / mb;
    state.counters["layout_MB"] = (heap_layout - heap_load) / mb;
    state.counters["draw_MB"] = (heap_draw - heap_layout) / mb;
    state.counters["draw_list_MB"] = list_bytes / mb;
    state.counters["distinct_styles"] = double(d.styles.style_store.distinct_computed_count());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
