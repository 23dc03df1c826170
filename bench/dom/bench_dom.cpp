// Parsing cost: the HTML5 parser alone against parsing plus conversion into our tree.
// Both use the same accounted allocator, so the difference is the conversion and the input
// guard. Machine load moves both; compare them interleaved:
//   bench_dom --benchmark_filter='ParserAlone/100000|ParseAndConvert/elements:100000/guard:1'
//             --benchmark_enable_random_interleaving=true --benchmark_repetitions=12
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// A page of cards; each card is 8 elements with attributes, text and an entity.
std::string make_document(int elements) {
  std::string s = "<!DOCTYPE html><html><head><title>bench</title></head><body>";
  int made = 3;
  for (int i = 0; made < elements; ++i, made += 8) {
    std::string n = std::to_string(i);
    s += "<div class=\"card c" + n + "\" id=\"card" + n + "\" data-index=\"" + n + "\">";
    s += "<h2 title=\"Card " + n + "\">Title " + n + "</h2>";
    s += "<p>Some <b>bold</b> text &amp; <a href=\"#x" + n + "\">a link</a>.</p>";
    s += "<ul><li>first</li><li class=\"on\">second</li></ul></div>\n";
  }
  s += "</body></html>";
  return s;
}

void* accounted_allocate(void*, size_t size) { return quorvex::mem::allocate(size ? size : 1, 8); }
void accounted_deallocate(void*, void* p) { quorvex::mem::deallocate(p); }

void BM_ParserAlone(benchmark::State& state) {
  std::string html = make_document(int(state.range(0)));
  GumboOptions o = kGumboDefaultOptions;
  o.allocator = accounted_allocate;
  o.deallocator = accounted_deallocate;
  o.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&o, html.data(), html.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&o, out);
  }
}

// range(1) = 0 switches the input guard's nesting and attribute limits off, to show its share.
void BM_ParseAndConvert(benchmark::State& state) {
  std::string html = make_document(int(state.range(0)));
  qd::ParseOptions options;
  if (state.range(1) == 0) options.max_depth = options.max_attributes = UINT32_MAX;
  size_t elements = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    auto before = quorvex::mem::stats().live_bytes;
    qd::Document* doc = qd::Document::create();
    doc->parse(html, options);
    benchmark::DoNotOptimize(doc);
    state.PauseTiming();
    bytes = quorvex::mem::stats().live_bytes - before;
    elements = 0;
    for (qd::Node* n = doc; n; n = n->next_in_tree(nullptr)) elements += n->is_element();
    qd::Document::destroy(doc);
    state.ResumeTiming();
  }
  state.counters["elements"] = double(elements);
  state.counters["bytes_per_element"] = double(bytes) / double(elements);
}

// One element with range(0) attributes: the attribute cap keeps the parse linear in the
// input (the parser alone takes quadratic time: seconds at 50k).
void BM_ManyAttributes(benchmark::State& state) {
  std::string html = "<p";
  for (int64_t i = 0; i < state.range(0); ++i) html += " a" + std::to_string(i);
  html += ">x</p>";
  for (auto _ : state) {
    qd::DocumentPtr doc(qd::Document::create());
    doc->parse(html);
    benchmark::DoNotOptimize(doc.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}

void BM_DestroyDocument(benchmark::State& state) {
  std::string html = make_document(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    qd::Document* doc = qd::Document::create();
    doc->parse(html);
    state.ResumeTiming();
    qd::Document::destroy(doc);
  }
}

void BM_Serialise(benchmark::State& state) {
  qd::DocumentPtr doc(qd::Document::create());
  doc->parse(make_document(int(state.range(0))));
  for (auto _ : state) {
    std::string out = qd::outer_html(doc.get());
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_ParserAlone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndConvert)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"elements", "guard"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyAttributes)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialise)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
