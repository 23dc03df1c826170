// Shows the diagnostic outputs every Quorvex application has: accounted memory, log records and
// the telemetry line format. Run with QUORVEX_TELEMETRY=path or QUORVEX_TRACE_JSON=1 to get files.
#include <cstdio>

#include "framework/core/trace.hpp"
#include "quorvex/log.hpp"
#include "quorvex/memory.hpp"
#include "quorvex/telemetry.hpp"

int main() {
  using namespace quorvex;
  telemetry::sink_open_from_env();
  for (uint64_t frame = 1; frame <= 3; ++frame) {
    detail::TraceSpan span("frame");
    mem::Stats before = mem::stats();
    void* block = mem::allocate(1024 * frame, 16);
    FrameTelemetry t;
    t.frame = frame;
    t.t_ms = 16.67 * double(frame);
    t.gap_ms = 16.67;
    t.fb_w = 1024;
    t.fb_h = 768;
    fill_mem_delta(t, before, mem::stats());
    telemetry::sink_write_frame(t);
    char line[512];
    if (format_frame_jsonl(t, line, sizeof line)) std::printf("%s\n", line);
    mem::deallocate(block);
  }
  log(LogLevel::Warn, "diagnostics example finished");
  mem::Stats s = mem::stats();
  std::printf("accounted: %llu allocations, %llu frees, peak %llu bytes, %llu live blocks\n",
              (unsigned long long)s.allocs, (unsigned long long)s.frees, (unsigned long long)s.peak_bytes,
              (unsigned long long)s.live_blocks);
  return 0;
}
