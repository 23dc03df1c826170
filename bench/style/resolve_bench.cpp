// Resolving every element of generated documents (1k, 10k, 100k elements) under a framework-size
// stylesheet of 2,000 rules: the resolver alone (cache cleared each time), and matching plus
// resolving from a freshly parsed document, the work a browser does when a stylesheet is
// inserted and every element's computed style is read.
#include <benchmark/benchmark.h>

#include <vector>

#include "../css/synthetic.hpp"
#include "dom/dom.hpp"
#include "framework/style/style.hpp"
#include "synthetic_page.hpp"

namespace quorvex::detail {
namespace {

constexpr int kRules = 2000;

std::shared_ptr<css::Stylesheet const> const& framework_sheet() {
  static std::shared_ptr<css::Stylesheet const> const sheet =
      css::Stylesheet::parse(css::bench::synthetic_sheet_rules(kRules));
  return sheet;
}

// Every element in document order, resolved against its parent's style (a stack of the styles of
// the open ancestors, as block collection keeps it).
size_t resolve_document(dom::Document& document, StyleResolver& resolver) {
  ResolvedStyle root;
  std::vector<std::pair<dom::Element const*, ResolvedStyle>> open;
  size_t count = 0;
  for (dom::Node* n = document.document_element(); n; n = n->next_in_tree(nullptr)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    while (!open.empty() && open.back().first != e->parent_element()) open.pop_back();
    ResolvedStyle style = resolver.resolve(e, open.empty() ? root : open.back().second);
    open.emplace_back(e, std::move(style));
    ++count;
  }
  return count;
}

// Seconds per element (the benchmark library prints it with a time unit).
benchmark::Counter per_element(size_t elements) {
  return benchmark::Counter(double(elements),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

dom::DocumentPtr parsed_page(int elements) {
  dom::DocumentPtr document(dom::Document::create());
  document->parse(bench::synthetic_page(elements));
  return document;
}

void BM_ResolveAll(benchmark::State& state) {
  dom::DocumentPtr document = parsed_page(int(state.range(0)));
  css::DocumentStyles::of(*document)->attach(framework_sheet());
  auto resolver = make_style_resolver(document.get(), 1280, 800);
  size_t elements = 0;
  for (auto _ : state) {
    resolver->clear_cache();
    elements = resolve_document(*document, *resolver);
  }
  state.counters["elements"] = double(elements);
  state.counters["time_per_element"] = per_element(elements);
  state.counters["cache_bytes_per_element"] = double(resolver->cache_bytes()) / double(elements);
}
BENCHMARK(BM_ResolveAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MatchAndResolve(benchmark::State& state) {
  size_t elements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dom::DocumentPtr document = parsed_page(int(state.range(0)));
    state.ResumeTiming();
    css::DocumentStyles::of(*document)->attach(framework_sheet());
    auto resolver = make_style_resolver(document.get(), 1280, 800);
    elements = resolve_document(*document, *resolver);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["time_per_element"] = per_element(elements);
}
BENCHMARK(BM_MatchAndResolve)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MatchOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    dom::DocumentPtr document = parsed_page(int(state.range(0)));
    state.ResumeTiming();
    css::DocumentStyles::of(*document)->attach(framework_sheet());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MatchOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex::detail
