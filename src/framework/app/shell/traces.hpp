// The frame loop's diagnostic switches and the lines they print. Each switch is an environment
// variable read once per process and on when set to any value; each line goes to standard error
// and is flushed (write_trace_line).
#pragma once

#include <cstdint>
#include <string>

#include "quorvex/render_stats.hpp"

namespace quorvex::detail {

bool frame_trace_on();                  // QUORVEX_FRAME_TRACE
bool input_trace_on();                  // QUORVEX_INPUT_TRACE
bool abort_on_frame_reentry();          // QUORVEX_ABORT_ON_FRAME_REENTRY
bool perf_overlay_from_env();           // QUORVEX_PERF_OVERLAY, read at each App construction
bool env_switch_on(char const* value);  // set and not starting with '0'

// "[frame] ..." after a rendered frame: the render time and the renderer's statistics.
std::string frame_trace_line(double render_ms, RenderStats const& stats);

struct InputTraceFigures {
  double gap_ms = 0;
  double input_age_ms = -1;  // since the last pointer move; -1 when none was seen
  uint32_t moves = 0, moves_dispatched = 0;
  int32_t framebuffer_width = 0, framebuffer_height = 0;
  int32_t window_width = 0, window_height = 0;
  bool viewport_changed = false;
  int32_t settle_frames = 0;
  uint64_t input_time_us = 0;
  double callback_ms = 0;
};
// "[input] ..." after a rendered frame.
std::string input_trace_line(InputTraceFigures const& figures, RenderStats const& stats);
// "[skip] ..." for a skipped frame.
std::string skip_trace_line(InputTraceFigures const& figures, bool resize_pending);
// "[resize-evt] ..." when the window reports a new size.
std::string resize_trace_line(int32_t window_width, int32_t window_height, int32_t framebuffer_width,
                              int32_t framebuffer_height);

}  // namespace quorvex::detail
