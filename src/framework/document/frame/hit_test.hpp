// Hit testing: the block under a point in document coordinates. Every block is a candidate in
// list order; a block is hit when the point, mapped back through its on-screen transform, lies in
// its scrolled border box, and, mapped back through the transform of the box that clips, in its
// clip (clip_for_block: the scrolled padding boxes of the clipping boxes on its chain of
// containing blocks, each in its own coordinates), both half-open. So content scrolled or
// overflowing out of a box that clips is hit only where it is painted, and a box moved by its
// transform out of its clipping container is not hit there. Of the blocks under the point, the
// one whose box paints last wins (the paint order, stacking.hpp); the body's box, which paints
// above the page's negative z-index layer, takes the point over a block of that layer (-1).
// Blocks with the inline style text "pointer-events:none" or "pointer-events: none" and the
// docking workspace's resize grips ("plx-panel__resize-zones", "plx-panel__resize") are never
// hit, nor is an inline run that holds all of its container's flow (the container's box and the
// run's items are); a run beside blocks in flow, or among a flex or grid container's items, is hit
// over its box as a block of its own. A transform that collapses a block (|determinant| < 1e-6)
// makes it unhittable.
//
// The answers come from an index of the blocks' on-screen bounds, kept while the scene stands
// still (FrameState::scene_version and the queued repaints say when it moves); they equal a walk
// over every block. The first query on a changed scene walks the blocks instead, passing over the
// subtrees that a clip keeps away from the point.
//
// UI thread only; -1 when nothing is hit.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

int32_t hit_test_blocks(DocumentImpl const& doc, int32_t x, int32_t y);
// The same, also passing over the docking workspace's own overlays: the drop indicator
// ("__dropind"), the drag ghost ("__dockghost") and blocks of the classes "plx-drop",
// "plx-dockpane__tab-ghost" and "plx-panel__resize-zone".
int32_t hit_test_blocks_for_dock_target(DocumentImpl const& doc, int32_t x, int32_t y);
// The same answers by a walk over every block, never through the index (for comparisons).
int32_t hit_test_blocks_by_scan(DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays);
// The point, mapped back through the clip's space as painting maps it, lies in the block's clip;
// true when nothing clips it, false for a bad index. For the lookups that find a block under the
// pointer by its box alone (scrollbar tracks, tree rows, overlays).
bool point_in_block_clip(DocumentImpl const& doc, int32_t block, Point p);
// The scroller whose vertical scrollbar strip takes the pointer at the point: its track holds the
// point where it is painted (inside the block's clip) and its thumb paints above every block
// there, so a box stacked over the scroller (a fixed header, a modal's backdrop) keeps the
// pointer; of several, the thumb painted last. -1 for none. Through the index while it holds;
// the strips of the tab-drag ghost are never found.
int32_t scrollbar_block_at(DocumentImpl const& doc, Point p);
// The same answer by a walk over every block (for comparisons).
int32_t scrollbar_block_at_by_scan(DocumentImpl const& doc, Point p);
// hit_test_blocks and, in `scrollbar`, scrollbar_block_at at one point: on a changed scene from
// one walk, as the pointer resting over a page that changed asks for both.
int32_t hit_test_blocks_and_scrollbar(DocumentImpl const& doc, Point p, int32_t& scrollbar);
// The blocks that scroll vertically (block_is_scrollable_y), in list order, while the index of
// the current scene is built; null otherwise.
std::vector<int32_t> const* indexed_scrollable_blocks(DocumentImpl const& doc);

}  // namespace quorvex::detail
