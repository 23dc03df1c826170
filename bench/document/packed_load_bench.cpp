// A page of nothing but empty elements ("<i></i>" repeated), loaded into a fresh document and
// laid out, at 250k, 500k and 1M elements: the elements lie tightly packed in memory, so every
// structure keyed by element address sees a million keys spanning a hundred MB and more. A load
// must grow linearly with the page; the 1M page is 7 MB of HTML.
//   load/N   set_html + layout; counters split it into set_html_ms and layout_ms
// One size alone: --benchmark_filter=load/1000000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../layout/measuring_painter.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"

namespace quorvex {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

std::string packed_page(int64_t elements) {
  std::string html;
  html.reserve(size_t(elements) * 7);
  for (int64_t i = 0; i < elements; ++i) html += "<i></i>";
  return html;
}

void load(benchmark::State& state) {
  bench::MeasuringPainter m;
  std::string const html = packed_page(state.range(0));
  std::unique_ptr<Document> doc;
  using Clock = std::chrono::steady_clock;
  double set_html_ms = 0, layout_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.reset();  // the previous page's teardown is not timed
    doc = std::make_unique<Document>();
    state.ResumeTiming();
    Clock::time_point const start = Clock::now();
    doc->set_html(html);
    Clock::time_point const parsed = Clock::now();
    doc->layout(kWidth, kHeight, m.painter.get());
    set_html_ms += std::chrono::duration<double, std::milli>(parsed - start).count();
    layout_ms += std::chrono::duration<double, std::milli>(Clock::now() - parsed).count();
  }
  state.counters["set_html_ms"] = set_html_ms / double(state.iterations());
  state.counters["layout_ms"] = layout_ms / double(state.iterations());
  // The parsed page's elements: a load that lost them is no measure.
  double elements = 0;
  for (dom::Node* node = doc->impl().model.dom; node; node = node->next_in_tree(nullptr))
    elements += node->is_element();
  state.counters["elements"] = elements;
}

}  // namespace
}  // namespace quorvex

BENCHMARK(quorvex::load)
    ->Name("load")
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
