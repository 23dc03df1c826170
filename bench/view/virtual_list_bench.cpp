// Provider lists at scale: the first build of a list and one scroll step (a patching rebuild
// after the list moved by one row), for row counts from a thousand to a million, with uniform
// row sizes (arithmetic window: the cost must not depend on the row count) and with per-row
// sizes from item_size (every row is asked once per build, so the cost grows with the count).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "quorvex/view.hpp"

#include "counting_sink.hpp"

namespace {

using namespace quorvex;

using bench::CountingSink;

constexpr double kRow = 24;
constexpr double kViewport = 480;  // 20 rows visible

// A list of `count` text rows scrolled to its middle, optionally with per-row sizes.
struct Fixture {
  VirtualListProvider provider;
  View view;
  int64_t offset;

  Fixture(std::size_t count, bool measured) : offset(int64_t(double(count / 2) * kRow)) {
    provider.item_count = [count] { return count; };
    provider.item_text = [](std::size_t i) { return "Row " + std::to_string(i); };
    provider.is_selected = [](std::size_t i) { return i % 7 == 0; };
    if (measured) provider.item_size = [](std::size_t) { return kRow; };
    view.set_scroll_provider([this](std::string_view, Axis) { return ScrollGeometry{offset, kViewport, true}; });
  }
  void build(ViewSink* sink) {
    view.rebuild(sink, [this](View& v) { v.virtual_list("rows", provider); });
  }
};

void BM_ProviderListBuild(benchmark::State& state) {
  std::size_t const count = std::size_t(state.range(0));
  Fixture f(count, state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    f.view = View();
    f.view.set_scroll_provider([&f](std::string_view, Axis) { return ScrollGeometry{f.offset, kViewport, true}; });
    CountingSink sink;
    state.ResumeTiming();
    f.build(&sink);
    benchmark::DoNotOptimize(sink.calls);
  }
}

void BM_ProviderListScrollStep(benchmark::State& state) {
  std::size_t const count = std::size_t(state.range(0));
  Fixture f(count, state.range(1) != 0);
  CountingSink sink;
  f.build(&sink);
  sink.calls = 0;
  int64_t step = int64_t(kRow);
  for (auto _ : state) {
    f.offset += step;
    step = -step;  // back and forth by one row
    f.build(&sink);
  }
  state.counters["sink_calls_per_step"] = double(sink.calls) / double(state.iterations());
}

void Counts(benchmark::internal::Benchmark* b) {
  for (int measured : {0, 1}) {
    for (int64_t count : {1'000, 10'000, 100'000, 1'000'000}) b->Args({count, measured});
  }
  b->ArgNames({"rows", "item_size"});
}

BENCHMARK(BM_ProviderListBuild)->Apply(Counts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProviderListScrollStep)->Apply(Counts)->Unit(benchmark::kMicrosecond);

}  // namespace
