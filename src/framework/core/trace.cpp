/*
 * Writes timed spans to a trace-event JSON file when an environment variable asks for it. The
 * first query opens the file and caches the decision in an atomic that the span constructor reads;
 * a span that started then measures its duration on finish and appends one event. The array is
 * never closed, which the trace-event format permits, so the file is usable wherever the process
 * stops.
 */
#include "framework/core/trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "framework/core/json_writer.hpp"

namespace quorvex::detail {
namespace {

struct TraceState {
  std::FILE* file = nullptr;
  std::mutex mutex;
};

TraceState& trace_state() {
  // Magic-static initialisation: exactly one thread opens the file.
  static TraceState* state = [] {
    auto* s = new TraceState;  // never destroyed: spans may end during static destruction
    char const* env = std::getenv("QUORVEX_TRACE_JSON");
    // Unset, empty, or anything beginning with '0' means off. A failed open leaves the file null,
    // which also counts as off.
    if (env && env[0] != '\0' && env[0] != '0') {
      s->file = std::fopen("quorvex_trace.json", "w");
      if (s->file) {
        std::fputs("[\n", s->file);
        std::fflush(s->file);
      }
    }
    return s;
  }();
  return *state;
}

// The steady clock never runs backwards, so durations can't be negative. Division truncates: 1999
// ns becomes 1 us.
int64_t now_us() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return int64_t(ns.count() / 1000);
}

}  // namespace

std::atomic<int> g_trace_json_state{-1};

bool trace_json_enabled() {
  static bool const enabled = [] {
    bool on = trace_state().file != nullptr;
    // Relaxed order is enough because the flag doesn't publish the file; writers reach that
    // through trace_state(), whose static initialisation synchronises.
    g_trace_json_state.store(on ? 1 : 0, std::memory_order_relaxed);
    return on;
  }();
  return enabled;
}

void trace_json_complete(char const* name, int64_t start_us, int64_t duration_us) {
  TraceState& state = trace_state();
  // Read without the lock, since the pointer doesn't change once initialised; the mutex only keeps
  // events from interleaving.
  if (!state.file) return;
  char line[512];
  FixedWriter w(line, sizeof line);
  w.str("{\"name\":\"").str(name ? name : "").str("\",\"ph\":\"X\",\"ts\":").num(start_us);
  w.str(",\"dur\":").num(duration_us).str(",\"pid\":1,\"tid\":1},\n");
  size_t n = w.finish();
  if (n == 0) return;
  std::lock_guard lock(state.mutex);
  std::fwrite(line, 1, n, state.file);
  std::fflush(state.file);
}

void maybe_start_stack_sampler() {}

void TraceSpan::start() {
  active = true;
  start_us = now_us();
}

void TraceSpan::finish() { trace_json_complete(name, start_us, now_us() - start_us); }

}  // namespace quorvex::detail
