// The frame loop's decisions as named rules over plain values.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quorvex::detail {

// Frames rendered after any change, so that whatever settles over the following frames (a
// layout that depends on the last paint, a resize in steps) is shown too.
inline constexpr int32_t kSettleFrames = 3;
// How often an idle window looks at the caret blink while text can be typed.
inline constexpr double kCaretWakeSeconds = 0.05;
// The least time between two idle telemetry samples.
inline constexpr double kIdleSampleMs = 1000.0;

struct FrameWork {
  bool render = false;
  int32_t settle_frames = 0;
};

// A change renders and (re)starts the settling frames; without one, a frame renders only while
// settling or when something is always shown (the overlay, a window that lost its contents).
inline FrameWork decide_frame_work(bool changed, bool always, int32_t settle_frames) {
  if (changed) return {true, std::max(settle_frames, kSettleFrames)};
  return {always || settle_frames > 0, settle_frames};
}

// Milliseconds a frame must still wait for the minimum frame time; 0 when it may render.
inline double throttle_wait_ms(double min_frame_time_ms, bool rendered_once, double since_last_render_ms) {
  if (!(min_frame_time_ms > 0) || !rendered_once || since_last_render_ms >= min_frame_time_ms) return 0;
  return min_frame_time_ms - since_last_render_ms;
}

// A rendered frame without running animations uses up one settling frame.
inline int32_t settle_after_render(int32_t settle_frames, bool animating) {
  return settle_frames > 0 && !animating ? settle_frames - 1 : settle_frames;
}

inline bool idle_sample_due(bool wanted, double t_ms, double last_idle_ms) {
  return wanted && t_ms - last_idle_ms >= kIdleSampleMs;
}

}  // namespace quorvex::detail
