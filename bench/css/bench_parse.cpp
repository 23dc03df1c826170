// Stylesheet parse throughput.
#include <benchmark/benchmark.h>

#include "css/stylesheet.hpp"
#include "css/syntax.hpp"
#include "synthetic.hpp"

namespace quorvex::css {
namespace {

// Times the whole stylesheet parse and the tokenizer alone on text from the same generator, so
// that their throughputs can be set side by side at 1 MiB. Both build the text before the timed
// loop starts.
void BM_ParseStylesheet(benchmark::State& state) {
  std::string css = bench::synthetic_sheet_bytes(static_cast<size_t>(state.range(0)));
  size_t rules = 0, storage = 0;
  for (auto _ : state) {
    auto sheet = Stylesheet::parse(css);
    // Copied out because the sheet is gone at the end of the iteration, while the counters are set
    // after the loop.
    rules = sheet->rules.size();
    storage = sheet->storage_bytes();
    benchmark::DoNotOptimize(sheet);
  }
  state.counters["storage_bytes"] = static_cast<double>(storage);
  // The generator runs past the requested size to finish a rule, so the real length is used.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * css.size()));
  state.counters["rules"] = static_cast<double>(rules);
}
BENCHMARK(BM_ParseStylesheet)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_Tokenize(benchmark::State& state) {
  std::string css = bench::synthetic_sheet_bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Tokenizer t(css);
    Token tok;
    size_t n = 0;
    // Eof ends the scan and is not counted.
    for (t.next(tok); tok.type != TokenType::Eof; t.next(tok)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * css.size()));
}
BENCHMARK(BM_Tokenize)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex::css
