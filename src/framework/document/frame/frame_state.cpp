// The frame part and the widget queues: what a load resets.
#include "framework/document/frame/frame_state.hpp"

namespace quorvex::detail {

void FrameState::reset_for_load() {
  paint_dirty = true;
  content_size = {};
  body_box = {};
  dirty_rects.clear();
  relayout_roots.clear();
  // Both runs' ends stay behind the new version, so neither covers a cache taken before the load.
  ++scene_version;
  hit_index.reset();
  paint_changes.clear();
}

void FrameState::advance_unchanged() {
  // Compared before the increment: at version 7, a run ending at 7 moves on to 8, while one that
  // ended at 5 stays broken.
  bool const paint_goes_on = paint_run.upto == scene_version, hit_goes_on = hit_run.upto == scene_version;
  ++scene_version;
  if (paint_goes_on) paint_run.upto = scene_version;
  if (hit_goes_on) hit_run.upto = scene_version;
}

void WidgetQueues::reset_for_load() {
  activated_widgets.clear();
  widget_changes.clear();
}

}  // namespace quorvex::detail
