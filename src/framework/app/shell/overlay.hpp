// The performance overlay's state: a ring of the last 64 frame gaps and a text panel that is
// composed at most twice a second from the frame rate and the last render's statistics. The
// renderer draws it (FrameTarget::overlay_text and overlay_values).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "quorvex/render_stats.hpp"

namespace quorvex::detail {

inline constexpr int32_t kOverlayRingSize = 64;
inline constexpr size_t kOverlayTextSize = 512;

struct PerfOverlay {
  bool enabled = false;
  int32_t corner = 1;  // DebugOverlayCorner
  double seconds = 0;  // frame gaps summed since the last refresh
  int32_t frames = 0;  // rendered frames since the last refresh
  double ms_per_frame = 0, fps = 0;
  float gaps[kOverlayRingSize] = {};  // milliseconds
  int32_t head = 0;                   // next slot to write
  int32_t count = 0;                  // samples in the ring
  char text[kOverlayTextSize] = {};   // NUL-terminated

  std::string_view text_view() const;
};

// What the text shows besides the overlay's own figures.
struct OverlayFigures {
  float max_gap_ms = 0;
  uint64_t skipped_total = 0;
  int32_t framebuffer_width = 0, framebuffer_height = 0;
  float dpi = 1;
  RenderStats const* stats = nullptr;  // the previous rendered frame's
};

// Adds one rendered frame's gap; a gap of 0 (the first frame) adds nothing.
void overlay_add_gap(PerfOverlay& overlay, double gap_ms);
// True at most twice a second, and at once while the text is empty.
bool overlay_refresh_due(PerfOverlay const& overlay);
// Recomputes the rate and composes the text; resets the refresh window. The caller resets the
// largest gap it keeps.
void overlay_refresh(PerfOverlay& overlay, OverlayFigures const& figures);
// The ring oldest first into `out`; returns the sample count.
std::span<float const> overlay_samples(PerfOverlay const& overlay, float (&out)[kOverlayRingSize]);

// The panel text for the given figures, as the overlay shows it.
void compose_overlay_text(PerfOverlay& overlay, OverlayFigures const& figures);

}  // namespace quorvex::detail
