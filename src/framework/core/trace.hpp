// Timing spans written as trace-event JSON when QUORVEX_TRACE_JSON is switched on.
#pragma once

#include <atomic>
#include <cstdint>

namespace quorvex::detail {

// The first call decides, once per process, whether "quorvex_trace.json" is written.
bool trace_json_enabled();
// Cached decision: -1 not yet decided, 0 off, 1 on. Lets a span with tracing off cost one load.
extern std::atomic<int> g_trace_json_state;
void trace_json_complete(char const* name, int64_t start_us, int64_t duration_us);
void maybe_start_stack_sampler();

class TraceSpan {
 public:
  // `name` is not copied: it must outlive the span.
  explicit TraceSpan(char const* span_name) : name(span_name), start_us(0), active(false) {
    int state = g_trace_json_state.load(std::memory_order_relaxed);
    if (state == 0) return;
    if (state == 1 || trace_json_enabled()) start();
  }
  ~TraceSpan() {
    if (active) finish();
  }
  TraceSpan(TraceSpan const&) = delete;
  TraceSpan& operator=(TraceSpan const&) = delete;

  void start();
  void finish();

  char const* name;
  int64_t start_us;
  bool active;
};

}  // namespace quorvex::detail
