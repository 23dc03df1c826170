// Trace switches and line formats of the frame loop and the event translation.
#include "framework/app/shell/traces.hpp"

#include <cstdlib>

#include "framework/app/shell/format.hpp"

namespace quorvex::detail {

namespace {

// Turns environment variables into yes-or-no answers and the figures of a frame or a resize into
// one line of text ending in a newline. The functions built on env_set test presence alone and
// keep the first answer in a static, so a variable changed later has no effect. The overlay switch
// judges the value instead and asks the environment at each call. The line builders return strings
// and print nothing themselves.
bool env_set(char const* name) { return std::getenv(name) != nullptr; }

char letter(uint8_t on, char c) { return on ? c : '-'; }
char const* word(uint8_t on, char const* s) { return on ? s : "-"; }
double ms(uint32_t us) { return us / 1000.0; }

}  // namespace

bool frame_trace_on() {
  // Even a value of "0" turns this on, because env_set does not look at the text.
  static bool const on = env_set("QUORVEX_FRAME_TRACE");
  return on;
}

bool input_trace_on() {
  static bool const on = env_set("QUORVEX_INPUT_TRACE");
  return on;
}

bool abort_on_frame_reentry() {
  static bool const on = env_set("QUORVEX_ABORT_ON_FRAME_REENTRY");
  return on;
}

// The null test must come first, since getenv returns null for an unset variable. Empty text, "0"
// and "01" give off; "1" gives on.
bool env_switch_on(char const* value) { return value && value[0] != 0 && value[0] != '0'; }

bool perf_overlay_from_env() { return env_switch_on(std::getenv("QUORVEX_PERF_OVERLAY")); }

// The dirty area is cut to whole percents by integer division, so 4275 prints as 42%. A clear flag
// prints as a dash: with only layout_dirty and recorded set, the line ends in L-R--.
std::string frame_trace_line(double render_ms, RenderStats const& s) {
  return format_text(
      "[frame] %7.2f ms  prep=%.1f layout=%.1f record=%.1f raster=%.1f composite=%.1f  dl_changed=%u culled=%u "
      "dirty_rects=%u area=%u%%  %s%s%s%s%s\n",
      render_ms, ms(s.prep_us), ms(s.layout_us), ms(s.record_us), ms(s.raster_us), ms(s.composite_us), s.changed_ops,
      s.culled, s.dirty_rects, s.dirty_pct_x100 / 100, word(s.layout_dirty, "L"), word(s.paint_dirty, "P"),
      word(s.recorded, "R"), word(s.rasterized, "Z"), word(s.animating, "A"));
}

// input_time_us has 64 bits and is divided in place, because passing it to ms would narrow it to
// 32.
std::string input_trace_line(InputTraceFigures const& f, RenderStats const& s) {
  return format_text(
      "[input] gap=%.1f age=%.1f raw=%u dsp=%u sc=%dx%d sapp=%dx%d vp_ch=%d settle=%d rndr[%c%c%c%c%c] rndr_vp=%d "
      "rndr_ldirty=%d rndr_pdirty=%d dlchg=%d dlops=%u cap=%ux%u ct=%ux%u | input=%.1f prep=%.1f layout=%.1f "
      "dlrec=%.1f rast=%.1f comp=%.1f | cb=%.1f\n",
      f.gap_ms, f.input_age_ms, f.moves, f.moves_dispatched, f.framebuffer_width, f.framebuffer_height, f.window_width,
      f.window_height, int(f.viewport_changed), f.settle_frames, letter(s.rasterized, 'R'), letter(s.partial, 'P'),
      letter(s.direct, 'D'), letter(s.reused, 'u'), letter(s.layer_allocated, 'A'), int(s.viewport_changed != 0),
      int(s.layout_dirty != 0), int(s.paint_dirty != 0), int(s.list_changed != 0), s.ops, s.layer_width, s.layer_height,
      s.layer_content_width, s.layer_content_height, f.input_time_us / 1000.0, ms(s.prep_us), ms(s.layout_us),
      ms(s.record_us), ms(s.raster_us), ms(s.composite_us), f.callback_ms);
}

// dirty, anim and vp_ch are fixed zeros in the text; f.viewport_changed is not read.
std::string skip_trace_line(InputTraceFigures const& f, bool resize_pending) {
  return format_text("[skip] gap=%.1f sc=%dx%d sapp=%dx%d dirty=0 anim=0 vp_ch=0 settle=%d pend_resize=%d\n", f.gap_ms,
                     f.framebuffer_width, f.framebuffer_height, f.window_width, f.window_height, f.settle_frames,
                     int(resize_pending));
}

std::string resize_trace_line(int32_t window_width, int32_t window_height, int32_t framebuffer_width,
                              int32_t framebuffer_height) {
  return format_text("[resize-evt] sapp=%dx%d fb=%dx%d\n", window_width, window_height, framebuffer_width,
                     framebuffer_height);
}

}  // namespace quorvex::detail
