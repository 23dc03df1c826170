// Timing spans written as trace-event JSON when QUORVEX_TRACE_JSON is switched on.
#pragma once

#include <cstdint>

namespace quorvex::detail {

// The first call decides, once per process, whether "quorvex_trace.json" is written.
bool trace_json_enabled();
void trace_json_complete(char const* name, int64_t start_us, int64_t duration_us);
void maybe_start_stack_sampler();

class TraceSpan {
public:
    // `name` is not copied: it must outlive the span.
    explicit TraceSpan(char const* name);
    ~TraceSpan();
    TraceSpan(TraceSpan const&) = delete;
    TraceSpan& operator=(TraceSpan const&) = delete;

    char const* name;
    int64_t start_us;
    bool active;
};

}  // namespace quorvex::detail
