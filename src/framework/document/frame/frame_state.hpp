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

// A run of scene changes of one kind: every version in (from, upto] came from such a change. A
// cache taken at version `taken` may follow the changes instead of starting over while the run
// covers everything since.
struct ChangeRun {
  uint64_t from = 0, upto = 0;
  bool covers(uint64_t taken, uint64_t now) const { return taken == now || (upto == now && from <= taken); }
};

// A change that moved no box: blocks [first, end) drew something else (a restyle that keeps the
// layout, a caret, the thumb of a scrolled block, a moved drag ghost), and the placements of
// blocks [moved_first, moved_end) (scroll offset, transform, clip) may have moved.
struct PaintChange {
  int32_t first = 0, end = 0;
  int32_t moved_first = 0, moved_end = 0;  // moved_end kSubtreeEnd: the end of first's subtree
  static constexpr int32_t kSubtreeEnd = -1;
};

struct FrameState {
  Size content_size;
  // The body's border box as the last layout laid it out (the body has no block of its own).
  Rect body_box;
  // The last layout measured text with a painter (a frame's), not with estimates.
  bool measured_layout = false;
  bool paint_dirty = true;
  std::vector<Rect> dirty_rects;
  std::vector<int32_t> relayout_roots;
  // Advanced by everything that may move, restyle or replace blocks: queued repaints and
  // relayouts, a layout, a load, a draw (it samples animations), and a frame taking the queued
  // repaint. What is derived from the laid-out blocks between frames (the hit-test index) is
  // kept only while it stands still.
  uint64_t scene_version = 0;
  mutable std::shared_ptr<HitIndex> hit_index;
  // Blocks the hit test and the scrollbar lookup examined, ever: counted work, for tests.
  mutable uint64_t hit_probes = 0;
  // Changes that moved no box, each written down (paint_changes, until the paint takes them), so
  // that the paint re-measures only their blocks; and changes that moved nothing the hit test
  // sees (a tab-drag ghost, which cannot be hit), so that the hit-test index is kept.
  ChangeRun paint_run, hit_run;
  std::vector<PaintChange> paint_changes;

  // Advances the scene version for a step that changes nothing (a frame taking the queued
  // repaints): the runs of changes in progress go on.
  void advance_unchanged();

  // A load: everything is to be painted, nothing laid out yet.
  void reset_for_load();
};

// A clicked widget: its name (empty when it has none) and, as in Document::WidgetChange, the View
// node it was built from (0 when it was not).
struct WidgetActivation {
  std::string name;
  uint64_t node = 0;
};

struct WidgetQueues {
  std::vector<WidgetActivation> activated_widgets;
  std::vector<Document::WidgetChange> widget_changes;
  std::vector<Document::WidgetChange> widget_scrolls;

  // A load drops the activations and value changes of the old page; list scrolls stay queued.
  void reset_for_load();
};

}  // namespace quorvex::detail
