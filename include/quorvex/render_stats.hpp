// Statistics of the renderer's last frame (counters run for the renderer's life).
#pragma once

#include <cstdint>

#include "quorvex/types.hpp"

namespace quorvex {

// Plain counters, timings and flags that Renderer::stats hands out by const reference and
// fill_from_render_stats takes as the source for a telemetry record.
struct RenderStats {
  uint64_t frames = 0, lists_recorded = 0, replays = 0, culled_total = 0, lists_changed = 0, lists_unchanged = 0,
           full_rasters = 0, partial_rasters = 0, composites = 0, pipeline_composites = 0;

  // dirty_pct_x100 holds hundredths of a percent, so 1250 means 12.5% of the window.
  uint32_t ops = 0, dirty_rects = 0, dirty_area = 0, dirty_pct_x100 = 0, culled = 0, changed_ops = 0;

  uint8_t first_changed_kind = 255;
  Rect first_changed_old, first_changed_new;
  uint8_t largest_changed_kind = 255;
  Rect largest_changed;

  // Microseconds; prep_us already includes layout_us and record_us, so adding all five counts
  // those two twice.
  uint32_t prep_us = 0, layout_us = 0, record_us = 0, raster_us = 0, composite_us = 0;
  uint32_t layer_width = 0, layer_height = 0, layer_content_width = 0, layer_content_height = 0;

  uint8_t recorded = 0, list_changed = 0, rasterized = 0, partial = 0, direct = 0, reused = 0, layer_allocated = 0,
          viewport_changed = 0, layout_dirty = 0, paint_dirty = 0, animating = 0;
};

}  // namespace quorvex
