// Frame telemetry: one record per rendered frame, written as JSON lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quorvex/memory.hpp"
#include "quorvex/render_stats.hpp"

namespace quorvex {

// One rendered frame of an App (App::frame_telemetry; the file's "frame" line groups the same
// fields as "fb", "stage_us", "ops", "flags" and "mem").
struct FrameTelemetry {
  uint32_t v = 1;      // record version
  uint64_t frame = 0;  // rendered frames of the App so far, this one included
  // Milliseconds: since the loop's first frame; since the previous frame, rendered or skipped;
  // and the frame's own work, from the start of the frame (resize, frame handlers, rebuild) to
  // the end of rendering and frame capture, without the buffer swap and the wait for events.
  double t_ms = 0, gap_ms = 0, cb_ms = 0;
  uint64_t skipped = 0;        // frames skipped (nothing changed) since the previous rendered one
  int32_t fb_w = 0, fb_h = 0;  // framebuffer in pixels
  float dpi = 1;               // pixels per CSS px
  // Microseconds: preparing the frame (layout and recording included), layout, recording the
  // display list, rasterising the layer, compositing it into the window.
  uint32_t prep_us = 0, layout_us = 0, dl_us = 0, rast_us = 0, comp_us = 0;
  // Operations in the display list, left out of a partial redraw, changed since the last list.
  uint32_t ops_cached = 0, ops_culled = 0, ops_changed = 0;
  uint32_t dirty_rects = 0;     // damaged rectangles
  uint32_t dirty_pct_x100 = 0;  // their share of the window, in hundredths of a percent
  // The list was recorded, and differed from the last; the layer was rasterised, only in its
  // damaged part; the window was drawn by the direct path; the layer was shown unchanged;
  // animations still run.
  uint8_t rec = 0, dl = 0, rast = 0, partial = 0, direct = 0, reused = 0, anim = 0;
  uint64_t mem_live = 0, mem_blocks = 0;   // live in the accounted allocations
  uint32_t mem_allocs = 0, mem_frees = 0;  // its allocations and frees since the last record
};

void fill_from_render_stats(FrameTelemetry& t, RenderStats const& s);
void fill_mem_delta(FrameTelemetry& t, mem::Stats const& before, mem::Stats const& after);

// Each writes one line (no newline) into buf and returns its length, or 0 when it does not fit.
// Numbers are written the same under every C locale.
size_t format_session_jsonl(char* buf, size_t size);
size_t format_frame_jsonl(FrameTelemetry const& t, char* buf, size_t size);
size_t format_idle_jsonl(double t_ms, uint64_t skipped, char* buf, size_t size);

namespace telemetry {

// Opens the file named by QUORVEX_TELEMETRY at most once per process.
bool sink_open_from_env();
bool sink_active();
void sink_write_frame(FrameTelemetry const& t);
void sink_write_idle(double t_ms, uint64_t skipped);
void sink_close();

}  // namespace telemetry
}  // namespace quorvex
