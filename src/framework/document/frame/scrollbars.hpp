// Vertical scrolling of blocks: which blocks scroll, the geometry of a block's scrollbar (a 6 px
// track inset 2 px from the right and top of its on-screen border box, the thumb at least 24 px
// long), the scrollbar under a point, and the scroll operations, which queue the repaint they
// need and report a virtual list's new offset to the application.
//
// Bad indices and blocks that do not scroll answer false and change nothing. UI thread only.
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"

namespace quorvex {

// The vertical scrollbar of one block.
struct ScrollbarGeometry {
  Rect track;                // x, y, width 6, height
  Rect thumb;                // the track's x, y, width 6, height
  int32_t scroll_range = 1;  // how far the content can scroll, at least 1
  int32_t thumb_travel = 0;  // how far the thumb can move inside the track, 0 or more
};

}  // namespace quorvex

namespace quorvex::detail {

// Overflow scroll or auto, and content taller than the block.
bool block_is_scrollable_y(DocumentImpl const& doc, int32_t block);
// The block itself or the nearest block that scrolls vertically on its chain of containing blocks
// (containing_block_in); -1 when none.
int32_t find_scrollable_y_ancestor(DocumentImpl const& doc, int32_t block);

// The block shows a vertical scrollbar (it scrolls and its on-screen box is wider than 10 and
// taller than 5 pixels); fills `geometry`.
bool vertical_scrollbar_geometry(DocumentImpl const& doc, int32_t block, ScrollbarGeometry& geometry);
// The scrollbar that takes the pointer at the point (scrollbar_block_at, hit_test.hpp): its track
// holds the point where it is painted and nothing paints above it there; the outputs are left
// alone when there is none.
bool find_vertical_scrollbar_at(DocumentImpl const& doc, Point point, int32_t& block, ScrollbarGeometry& geometry);

// Scrolls the block to y clamped into [0, content height - height]; false when that is the
// current offset. Queues the block's area before and after; a virtual list ("data-qvx-virtual")
// reports the new offset as a widget scroll.
bool set_block_scroll_y(DocumentImpl& doc, int32_t block, int32_t y);
// Queues a widget scroll record with the offset in decimal under the widget name ("data-qvx-name",
// else "id") of the element or its nearest named ancestor; nothing when none is named.
void emit_widget_scroll(DocumentImpl& doc, dom::Element const* element, long offset);
// Scrolls so that the thumb's top follows the pointer's y on the track.
bool scrollbar_scroll_from_thumb_y(DocumentImpl& doc, int32_t block, int32_t y);

}  // namespace quorvex::detail
