// What a layout moved, for the paint: the layout takes the boxes it may rewrite before it runs
// and, when it ran inside a run of changes the paint follows (frame_state.hpp), writes down the
// blocks whose box, scroll offset, content height or text lines it changed. The paint then
// measures only those blocks again, with their subtrees, instead of the whole scene.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

struct BoxSnapshot {
  struct Box {
    Rect rect;
    RectF rect_f;
    int32_t content_h = 0, scroll_y = 0;
    uint32_t line_start = 0;  // into `lines`; the next block's start ends them
  };
  bool taken = false;
  uint64_t version = 0;
  Block const* blocks = nullptr;
  size_t count = 0;
  std::vector<Box> boxes;  // per block and one more
  std::vector<TextLine> lines;
};

// Takes the boxes when the paint follows the changes so far (else nothing: the layout's moves
// are not written down, and the paint measures the scene again).
void take_box_snapshot(DocumentImpl const& doc, BoxSnapshot& snapshot);

// After the layout: writes down the blocks it moved (record_moved_boxes), or advances the scene
// version when it cannot say (nothing taken, or the blocks were collected again meanwhile).
void report_moved_boxes(DocumentImpl& doc, BoxSnapshot& snapshot);

}  // namespace quorvex::detail
