// Cost of accounted allocation against plain malloc, and of a trace span with tracing off.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/core/trace.hpp"
#include "quorvex/memory.hpp"

namespace {

void BM_MallocFree(benchmark::State& state) {
  size_t size = size_t(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    // Lets the pointer escape, since a compiler may otherwise drop a malloc and free pair whose
    // memory is never used.
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

void BM_MemAllocateDeallocate(benchmark::State& state) {
  uint64_t size = uint64_t(state.range(0));
  for (auto _ : state) {
    void* p = quorvex::mem::allocate(size, 16);
    benchmark::DoNotOptimize(p);
    quorvex::mem::deallocate(p);
  }
}

void BM_TraceSpanOff(benchmark::State& state) {
  // Clears a value inherited from the shell before the loop opens its first span.
  unsetenv("QUORVEX_TRACE_JSON");
  for (auto _ : state) {
    quorvex::detail::TraceSpan span("frame");
    benchmark::DoNotOptimize(span.active);
  }
}

// One thread, then eight running the loop at once, which brings out contention in the allocator;
// timing goes by the wall clock instead of processor time.
BENCHMARK(BM_MallocFree)->Arg(64)->Arg(4096)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_MemAllocateDeallocate)->Arg(64)->Arg(4096)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TraceSpanOff);

}  // namespace
