// What the next frame takes out of the document: the content size layout found, the repaint and
// relayout requests (FrameState), and the widget events the application drains (WidgetQueues).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvex/document.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

struct HitIndex;  // frame/hit_test.cpp

struct FrameState {
  Size content_size;
  bool paint_dirty = true;
  std::vector<Rect> dirty_rects;
  std::vector<int32_t> relayout_roots;
  // Advanced by everything that may move, restyle or replace blocks: queued repaints and
  // relayouts, a layout, a load, a draw (it samples animations), and a frame taking the queued
  // repaint. What is derived from the laid-out blocks between frames (the hit-test index) is
  // kept only while it stands still.
  uint64_t scene_version = 0;
  mutable std::shared_ptr<HitIndex> hit_index;

  // A load: everything is to be painted, nothing laid out yet.
  void reset_for_load();
};

struct WidgetQueues {
  std::vector<std::string> activated_widgets;
  std::vector<Document::WidgetChange> widget_changes;
  std::vector<Document::WidgetChange> widget_scrolls;

  // A load drops the activations and value changes of the old page; list scrolls stay queued.
  void reset_for_load();
};

}  // namespace quorvex::detail
