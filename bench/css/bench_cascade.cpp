// Attaching a 2,000-rule sheet to documents of growing size, and rematching. The same document
// and sheet as a browser page: css_cascade_page (tools/reference/cascade_timing.py times Chromium).
#include <benchmark/benchmark.h>

#include "css/cascade.hpp"
#include "dom/dom.hpp"
#include "quorvex/memory.hpp"
#include "synthetic.hpp"

namespace quorvex::css {
namespace {

void BM_AttachSheet(benchmark::State& state) {
  auto sheet = Stylesheet::parse(bench::synthetic_sheet_rules(2000));
  int elements = static_cast<int>(state.range(0));
  double bytes_per_element = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dom::DocumentPtr doc = bench::synthetic_document(elements);
    DocumentStyles& styles = *DocumentStyles::of(*doc);
    uint64_t before = mem::stats().live_bytes;
    state.ResumeTiming();
    styles.attach(sheet);
    state.PauseTiming();
    bytes_per_element = double(mem::stats().live_bytes - before) / elements;
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_element"] = bytes_per_element;
}
BENCHMARK(BM_AttachSheet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RematchOne(benchmark::State& state) {
  auto sheet = Stylesheet::parse(bench::synthetic_sheet_rules(2000));
  dom::DocumentPtr doc = bench::synthetic_document(10000);
  DocumentStyles& styles = *DocumentStyles::of(*doc);
  styles.attach(sheet);
  dom::Element* target = doc->body()->first_element_child()->first_element_child()->next_element_sibling();
  for (auto _ : state) styles.rematch(*target);
}
BENCHMARK(BM_RematchOne)->Unit(benchmark::kMicrosecond);

void BM_RematchSubtree1k(benchmark::State& state) {
  auto sheet = Stylesheet::parse(bench::synthetic_sheet_rules(2000));
  dom::DocumentPtr doc = bench::synthetic_document(10000);
  DocumentStyles& styles = *DocumentStyles::of(*doc);
  styles.attach(sheet);
  // Move the first 1,000 elements' worth of sections under one wrapper.
  dom::Element* wrapper = doc->create_element("div");
  int moved = 0;
  while (moved < 1000) {
    dom::Element* s = doc->body()->first_element_child();
    int count = 0;
    for (dom::Node* n = s; n; n = n->next_in_tree(s)) count += n->is_element();
    wrapper->append_child(s);
    moved += count;
  }
  doc->body()->append_child(wrapper);
  state.counters["elements"] = moved + 1;
  for (auto _ : state) styles.rematch_subtree(*wrapper);
}
BENCHMARK(BM_RematchSubtree1k)->Unit(benchmark::kMillisecond);

// Every element of the 100,000-element document matched again: the attach walk without building
// the sheet's index.
void BM_RematchDocument100k(benchmark::State& state) {
  auto sheet = Stylesheet::parse(bench::synthetic_sheet_rules(2000));
  dom::DocumentPtr doc = bench::synthetic_document(100000);
  DocumentStyles& styles = *DocumentStyles::of(*doc);
  styles.attach(sheet);
  for (auto _ : state) styles.rematch_subtree(*doc);
}
BENCHMARK(BM_RematchDocument100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex::css
