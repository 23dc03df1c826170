/*
 * Turns per-frame measurements into one-line JSON records and appends them to a file named by an
 * environment variable. Render and memory figures are copied into a FrameTelemetry, a formatter
 * writes it into a caller's buffer, and the sink adds the newline and flushes. Nothing reaches the
 * file until sink_open_from_env has succeeded, which also writes the session record first. All
 * sink calls share one Sink, whose mutex guards the file and whose atomic flag lets callers leave
 * early when telemetry is off.
 */
#include "quorvex/telemetry.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "framework/core/json_writer.hpp"

namespace quorvex {

using detail::FixedWriter;

// Sets only the render-stage fields; frame number, wall timings, framebuffer size, dpi and memory
// fields stay as the caller left them.
void fill_from_render_stats(FrameTelemetry& t, RenderStats const& s) {
  t.prep_us = s.prep_us;
  t.layout_us = s.layout_us;
  t.dl_us = s.record_us;
  t.rast_us = s.raster_us;
  t.comp_us = s.composite_us;
  t.ops_cached = s.ops;
  t.ops_culled = s.culled;
  t.ops_changed = s.changed_ops;
  t.dirty_rects = s.dirty_rects;
  t.dirty_pct_x100 = s.dirty_pct_x100;
  t.rec = s.recorded;
  t.dl = s.list_changed;
  t.rast = s.rasterized;
  t.partial = s.partial;
  t.direct = s.direct;
  t.reused = s.reused;
  t.anim = s.animating;
}

void fill_mem_delta(FrameTelemetry& t, mem::Stats const& before, mem::Stats const& after) {
  t.mem_live = after.live_bytes;
  t.mem_blocks = after.live_blocks;
  // The counters are running totals, so the frame's share is their difference: 1,050 allocations
  // after and 1,000 before give 50. The live figures above are levels and are taken as they stand.
  t.mem_allocs = uint32_t(after.allocs - before.allocs);
  t.mem_frees = uint32_t(after.frees - before.frees);
}

size_t format_session_jsonl(char* buf, size_t size) {
  char t0[32] = "unknown";
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (gmtime_r(&now, &tm)) {
    // A zero return from strftime leaves the buffer contents unspecified, so the fallback text is
    // put back.
    if (std::strftime(t0, sizeof t0, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) std::strcpy(t0, "unknown");
  }
  FixedWriter w(buf, size);
  w.str("{\"v\":1,\"type\":\"session\",\"schema\":\"telemetry/1\",\"quorvex\":\"").str(kVersion);
  w.str("\",\"platform\":\"linux\",\"pid\":").num(int(getpid())).str(",\"t0_wall\":\"").str(t0).str("\"}");
  return w.finish();
}

size_t format_frame_jsonl(FrameTelemetry const& t, char* buf, size_t size) {
  FixedWriter w(buf, size);
  w.str("{\"v\":").num(t.v).str(",\"type\":\"frame\",\"frame\":").num(t.frame);
  w.str(",\"t_ms\":").fixed2(t.t_ms).str(",\"gap_ms\":").fixed2(t.gap_ms).str(",\"cb_ms\":").fixed2(t.cb_ms);
  w.str(",\"skipped\":").num(t.skipped).str(",\"fb\":[").num(t.fb_w).str(",").num(t.fb_h).str("]");
  w.str(",\"dpi\":").fixed2(double(t.dpi));
  w.str(",\"stage_us\":{\"prep\":").num(t.prep_us).str(",\"layout\":").num(t.layout_us);
  w.str(",\"dl\":").num(t.dl_us).str(",\"rast\":").num(t.rast_us).str(",\"comp\":").num(t.comp_us).str("}");
  w.str(",\"ops\":{\"cached\":").num(t.ops_cached).str(",\"culled\":").num(t.ops_culled);
  w.str(",\"changed\":").num(t.ops_changed).str(",\"rects\":").num(t.dirty_rects);
  // The percentage is held in hundredths and printed without floating point. A fraction below 10
  // needs a padding zero: 1205 gives 12 and 5, written as 12.05, where a bare point would give
  // 12.5.
  unsigned frac = t.dirty_pct_x100 % 100;
  w.str(",\"dirty_pct\":").num(t.dirty_pct_x100 / 100).str(frac < 10 ? ".0" : ".").num(frac).str("}");
  w.str(",\"flags\":{\"rec\":").num(int(t.rec)).str(",\"dl\":").num(int(t.dl)).str(",\"rast\":").num(int(t.rast));
  w.str(",\"partial\":").num(int(t.partial)).str(",\"direct\":").num(int(t.direct));
  w.str(",\"reused\":").num(int(t.reused)).str(",\"anim\":").num(int(t.anim)).str("}");
  w.str(",\"mem\":{\"live\":").num(t.mem_live).str(",\"blocks\":").num(t.mem_blocks);
  w.str(",\"allocs\":").num(t.mem_allocs).str(",\"frees\":").num(t.mem_frees).str("}}");
  return w.finish();
}

size_t format_idle_jsonl(double t_ms, uint64_t skipped, char* buf, size_t size) {
  FixedWriter w(buf, size);
  w.str("{\"v\":1,\"type\":\"idle\",\"t_ms\":").fixed2(t_ms).str(",\"skipped\":").num(skipped).str("}");
  return w.finish();
}

namespace telemetry {
namespace {

struct Sink {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::atomic<bool> active{false};
  uint32_t every = 1;    // frame thread only
  uint64_t offered = 0;  // frame thread only
  std::once_flag opened;
};

Sink& sink() {
  static Sink* s = new Sink;  // outlives the exit handler that closes it
  return *s;
}

// Expects a line without its newline. The file is tested under the lock because sink_close may
// have cleared it after the caller saw the sink active. Flushing each line hands it to the system,
// so a later crash of the process doesn't lose it.
void write_line(char const* line, size_t n) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  if (!s.file) return;
  std::fwrite(line, 1, n, s.file);
  std::fputc('\n', s.file);
  std::fflush(s.file);
}

void open_once() {
  char const* path = std::getenv("QUORVEX_TELEMETRY");
  if (!path || !*path) return;
  // Mode "w" empties a file left by an earlier run.
  std::FILE* f = std::fopen(path, "w");
  if (!f) {
    std::fprintf(stderr, "[telemetry] cannot open '%s'\n", path);
    std::fflush(stderr);
    return;
  }
  Sink& s = sink();
  if (char const* every = std::getenv("QUORVEX_TELEMETRY_EVERY"); every && *every) {
    long long n = 0;
    char const* end = every + std::strlen(every);
    auto r = std::from_chars(every, end, n);
    // Zero, one, negative, unparsable or too large values leave the default of 1, so `every` is
    // never zero when sink_write_frame divides by it.
    if (r.ec == std::errc() && n > 1 && n <= UINT32_MAX) s.every = uint32_t(n);
  }
  {
    // The lock must end with this scope: write_line below takes the same non-recursive mutex and
    // would deadlock.
    std::lock_guard lock(s.mutex);
    s.file = f;
  }
  char line[512];
  if (size_t n = format_session_jsonl(line, sizeof line)) write_line(line, n);
  std::atexit([] { sink_close(); });
  // Set last, so that a thread seeing the flag also sees `every` and the file, and no frame can
  // precede the session line.
  s.active.store(true);
}

}  // namespace

// Safe to call repeatedly, but the environment is read once: after a failed open or a sink_close,
// later calls return false and do not try again.
bool sink_open_from_env() {
  std::call_once(sink().opened, open_once);
  return sink_active();
}

bool sink_active() { return sink().active.load(); }

void sink_write_frame(FrameTelemetry const& t) {
  Sink& s = sink();
  if (!s.active.load()) return;
  // Frames offered while inactive are not counted. With `every` at 3, offers 0, 3 and 6 are
  // written, so the first one always qualifies.
  uint64_t taken = s.offered++;
  if (taken % s.every != 0) return;
  char line[512];
  if (size_t n = format_frame_jsonl(t, line, sizeof line)) write_line(line, n);
}

void sink_write_idle(double t_ms, uint64_t skipped) {
  if (!sink().active.load()) return;
  char line[128];
  if (size_t n = format_idle_jsonl(t_ms, skipped, line, sizeof line)) write_line(line, n);
}

void sink_close() {
  Sink& s = sink();
  // Cleared before taking the lock so new writers turn back early; one already past its check
  // finds a null file in write_line. A second call, such as the exit handler after an explicit
  // close, finds nothing to do.
  s.active.store(false);
  std::lock_guard lock(s.mutex);
  if (s.file) {
    std::fflush(s.file);
    std::fclose(s.file);
    s.file = nullptr;
  }
}

}  // namespace telemetry
}  // namespace quorvex
