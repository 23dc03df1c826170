// Inflating the compiled-in framework bundle: every file, and the stylesheet alone (which every
// App inflates once).
#include <benchmark/benchmark.h>

#include "framework/app/shell/bundle.hpp"
#include "quorvex/pellax.hpp"

namespace {

using namespace quorvex;

void BM_InflateWholeBundle(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    // Starts again at zero on each pass, so after the loop it holds the inflated size of one pass;
    // the multiplication by the iteration count below would otherwise count earlier passes twice.
    bytes = 0;
    for (pellax::detail::BundleAsset const& asset : pellax::detail::bundle_directory()) {
      std::string const data = pellax::detail::inflate_asset(asset);
      bytes += data.size();
      benchmark::DoNotOptimize(data.data());
    }
  }
  state.counters["files"] = double(pellax::detail::bundle_directory().size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_InflateStylesheet(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string const css = pellax::css_bundle();
    // Assigned, not summed: each pass inflates the same sheet, so the last size times the
    // iterations gives the total, e.g. 10 passes of 1,000 bytes report 10,000.
    bytes = css.size();
    benchmark::DoNotOptimize(css.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

BENCHMARK(BM_InflateWholeBundle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateStylesheet)->Unit(benchmark::kMicrosecond);
