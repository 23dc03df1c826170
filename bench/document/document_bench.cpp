// Document load and block-list rebuild on generated pages of 1k, 10k and 100k elements with a
// framework-size (90 KB) stylesheet as the user sheet, as an application installs it.
//
// Reported per run: the time; from the parser's memory accounting (the DOM and the cascade) the
// live bytes per element once loaded and, for loads, the peak above the start (valid because
// the sizes ascend, so each first load raises the process's peak); the block list's own size.
#include <benchmark/benchmark.h>

#include "framework/document/model/load.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "quorvex/document.hpp"
#include "quorvex/memory.hpp"
#include "synthetic_ui.hpp"

namespace {

using namespace quorvex;

std::string const& framework_sheet() {
  static std::string const sheet = detail::bench::synthetic_framework_sheet(90 * 1024);
  return sheet;
}

Document make_document() {
  Document doc;
  doc.impl().styles.viewport_width = 1280;
  doc.impl().styles.viewport_height = 800;
  doc.impl().model.user_css = framework_sheet();
  return doc;
}

size_t element_count(detail::DocumentImpl const& d) {
  size_t n = 0;
  for (dom::Node* node = d.model.dom; node; node = node->next_in_tree(nullptr)) n += node->is_element();
  return n;
}

void report_memory(benchmark::State& state, Document& doc, mem::Stats const& start, bool with_peak) {
  mem::Stats now = mem::stats();
  size_t elements = element_count(doc.impl());
  double const mb = 1024.0 * 1024.0;
  state.counters["elements"] = double(elements);
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  if (with_peak) state.counters["peak_MB"] = double(now.peak_bytes - start.live_bytes) / mb;
  state.counters["bytes_per_element"] = double(now.live_bytes - start.live_bytes) / double(elements);
  state.counters["block_list_MB"] = double(doc.impl().model.blocks.capacity() * sizeof(Block)) / mb;
}

// A load into a fresh document: every structure is new memory.
void BM_FirstLoad(benchmark::State& state) {
  std::string page = detail::bench::synthetic_ui_page(int(state.range(0)));
  Document doc = make_document();
  mem::Stats start{};
  for (auto _ : state) {
    state.PauseTiming();
    doc = make_document();
    start = mem::stats();
    state.ResumeTiming();
    doc.set_html(page);
  }
  report_memory(state, doc, start, true);
}

// A page loaded again into the same document, as an application reloads its page: the old DOM
// goes inside the call, the block list and the store keep their storage.
void BM_SetHtml(benchmark::State& state) {
  std::string page = detail::bench::synthetic_ui_page(int(state.range(0)));
  Document doc = make_document();
  mem::Stats start = mem::stats();
  doc.set_html(page);
  for (auto _ : state) doc.set_html(page);
  report_memory(state, doc, start, false);
}

void BM_Rebuild(benchmark::State& state) {
  std::string page = detail::bench::synthetic_ui_page(int(state.range(0)));
  Document doc = make_document();
  mem::Stats start = mem::stats();
  doc.set_html(page);
  for (auto _ : state) detail::recollect_blocks_from_current_dom(doc.impl());
  report_memory(state, doc, start, false);
}

BENCHMARK(BM_FirstLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetHtml)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
