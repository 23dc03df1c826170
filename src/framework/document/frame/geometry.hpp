// Block geometry over the laid-out block list: where a block is on screen once the scrolling of
// its ancestors and its transform are applied, the areas that cover a block with its shadows or
// a whole subtree, which ancestors clip a block and to what, and how a change queues repaint and
// relayout work. Hit testing (hit_test.hpp) and scrollbars (scrollbars.hpp) build on these.
//
// Coordinates are integer CSS pixels in document space; rectangles are half-open. A block's
// `rect` is its border box before any scrolling; its on-screen y is rect.y minus the scroll of
// its scrolling ancestors (x never scrolls); its transform is the product, from the root down, of
// every ancestor's and its own style transform (and the docking workspace's live drag offsets).
// A Rect of {0, 0, 0, 0} stands for nothing (bad index or empty).
//
// Only add_dirty_rect and mark_live_mutation_dirty change the document here. Bad indices answer
// 0, -1, false or the empty Rect; nothing throws except the allocator. UI thread only. The
// per-block queries walk the ancestor chain; the walks over many blocks (subtrees, the whole
// document, hit testing) carry each block's placement down from its parent instead, so they cost
// one step per block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/stacking.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- placement ----
// The block whose box contains the block for clipping and scrolling, by its containing block: the
// parent for a block in flow, a float and a relatively positioned block; for an absolutely
// positioned one the nearest ancestor that is positioned or transformed; for a fixed one the
// nearest transformed ancestor. -1 when it is the initial containing block or the window (no box
// clips or scrolls the block) and for a bad index. A box clips and scrolls only what it contains:
// the blocks whose chain of these reaches it.
int32_t containing_block_in(BlockList const& blocks, StyleStore const& store, int32_t block);
// The vertical scroll of the scrolling blocks (overflow scroll or auto) on the block's chain of
// containing blocks; 0 for a fixed block outside any transformed one and for a bad index.
int32_t scroll_offset_y_for(BlockList const& blocks, StyleStore const& store, int32_t block);
// How the block takes part in the paint order (stacking.hpp), from its style as painted: its
// position, float, z-index (auto but for positioned boxes and flex and grid items: an inline
// block in a line is none), transform (any but none) and opacity, and whether it is an inline
// block in a line. The scrollbar thumb is left out (false).
StackingInput stacking_input(DocumentImpl const& doc, int32_t block);
// The block's on-screen transform: from the root down, each block's live drag offsets (the
// floating panel being moved, the dragged tab's ghost) and its style transform over its scrolled
// box. The identity for a negative index.
Mat2x3 effective_transform_for(DocumentImpl const& doc, int32_t block);

// The docking workspace's live drag offsets as placement applies them: the floating panel being
// moved and the dragged tab's ghost (block -1 when no such drag applies).
struct DragOffsets {
  int32_t drag_block = -1, ghost_block = -1;
  float drag_dx = 0, drag_dy = 0, ghost_dx = 0, ghost_dy = 0;
  friend bool operator==(DragOffsets const&, DragOffsets const&) = default;
};
DragOffsets drag_offsets(DocumentImpl const& doc);

// What the placement of every block depends on besides the blocks' own records: everything that
// moves, restyles or replaces blocks advances the scene version or queues work, so caches of
// placements (the hit-test index, the culled paint's areas) hold while the stamp stays equal.
struct SceneStamp {
  uint64_t version = 0;
  Block const* blocks = nullptr;
  size_t count = 0, dirty = 0, relayout = 0;
  Size content;
  DragOffsets drags;
  friend bool operator==(SceneStamp const&, SceneStamp const&) = default;
};
SceneStamp scene_stamp(DocumentImpl const& doc);

// Where one block is on screen, as the walks over many blocks compute it.
struct BlockPlacement {
  int32_t scroll_y = 0;  // scroll_offset_y_for the block
  Mat2x3 transform;      // effective_transform_for the block
};

// Placements of blocks visited in list order (any increasing sequence of indices): each block's
// ancestors are kept on a stack, so a visit costs one step, not a walk up the chain. A block
// whose parent is not on the stack (the first visit, a damaged list) is placed from its parent's
// chain. Results equal the per-block queries bit for bit.
class PlacementWalk {
 public:
  explicit PlacementWalk(DocumentImpl const& doc);
  BlockPlacement const& place(int32_t block);  // valid until the next call

 private:
  struct Entry {
    int32_t block;
    int32_t child_scroll;  // the ancestor scroll a child of this block sees
    BlockPlacement placement;
  };
  Entry const* parent_entry(int32_t parent);
  Entry make_entry(int32_t block, Entry const* parent) const;

  DocumentImpl const& doc_;
  std::vector<Entry> stack_;
  int32_t drag_block_ = -1, ghost_block_ = -1;
  float drag_dx_ = 0, drag_dy_ = 0, ghost_dx_ = 0, ghost_dy_ = 0;
};

// ---- visual rectangles ----
// The smallest rectangle holding both when both are non-empty (width and height above 0); a when
// only a is; b when a is empty.
Rect union_visual_rects(Rect a, Rect b);
// The block's border box, moved up by `scroll_y` (saturating).
Rect scrolled_box(Block const& b, int32_t scroll_y);
// The border box on screen: scrolled, and for a transformed non-empty box the pixel bounds of its
// transformed corners.
Rect block_border_visual_rect(DocumentImpl const& doc, int32_t block);
// The scrolled box with its outer box shadows; transformed, the bounds grow by one pixel a side.
Rect block_visual_rect(DocumentImpl const& doc, int32_t block);
// The union over the block and its descendants.
Rect subtree_visual_rect(DocumentImpl const& doc, int32_t block);
// The union over every block.
Rect document_visual_rect(DocumentImpl const& doc);

// ---- dirty marking ----
// Queues the rectangle for repaint unless its width or height is below 1 (no merging).
void add_dirty_rect(DocumentImpl& doc, Rect rect);
// Queues `rect`. Without layout: also the block's subtree area (block >= 0), and when nothing
// was queued at all, a full repaint (paint_dirty). With layout: the block (>= 0) becomes a
// relayout root, and the content size is reset.
void mark_live_mutation_dirty(DocumentImpl& doc, int32_t block, Rect rect, bool layout);

// ---- changes that move no box ----
// These queue the repaint as the calls above do and also write the change down
// (FrameState::paint_changes), so that the paint re-measures only the blocks it names instead
// of the whole scene. Bad indices fall back to a full repaint.
//
// A restyle of the block's subtree that keeps the layout (colours, a hover class that moves no
// box; transforms and opacity may change): queues `rect` and the subtree's area.
void mark_subtree_paint_changed(DocumentImpl& doc, int32_t block, Rect rect);
// The block's own drawing changed (a caret shown or hidden): queues its area.
void mark_block_paint_changed(DocumentImpl& doc, int32_t block);
// Sets the block's vertical scroll offset: its thumb and the placement of its content move.
// Queues the block's area before and after.
void scroll_block_to(DocumentImpl& doc, int32_t block, int32_t scroll_y);
// The dragged tab's ghost moved (its live offset changed, `before` its area before): nothing the
// hit test sees moved, so the hit-test index is kept.
void mark_tab_ghost_moved(DocumentImpl& doc, int32_t block, Rect before);
// The block of the dragged tab's ghost, which the hit test never hits, with its subtree
// [block, end); -1 when no ghost shows.
int32_t tab_ghost_block(DocumentImpl const& doc, int32_t& end);
// A layout inside a run of such changes moved the boxes of the blocks the entries name (each
// with its subtree, whose clips and placements it moves), or none: the run goes on, so that the
// paint re-measures only those. A layout that cannot say what it moved advances the scene
// version instead.
void record_moved_boxes(DocumentImpl& doc, std::span<PaintChange const> moved);
// Stamps equal but for what changes of the runs that cover the change from `kept` to `now` may
// move (the version, the queued repaints, the ghost's offset, the relayouts and the content size).
bool same_scene_through(SceneStamp const& kept, SceneStamp const& now, ChangeRun const& run);

// ---- clipping ----
// A clip rectangle in the coordinates of `space`, the on-screen transform of the block that clips
// (each box clips in its own coordinates, before the transforms of what it contains).
struct BlockClip {
  Rect rect;
  Mat2x3 space;
  friend bool operator==(BlockClip const&, BlockClip const&) = default;
};
// The block's overflow is not visible (hidden, clip, scroll or auto).
bool block_clips_overflow(DocumentImpl const& doc, int32_t block);
// The nearest block that clips the block on its chain of containing blocks (containing_block_in),
// or -1: an absolutely positioned block escapes the clipping boxes between it and its containing
// block, a fixed one every clipping box outside its (transformed) containing block.
int32_t nearest_clip_ancestor_for_block(DocumentImpl const& doc, int32_t block);
// The intersection of the padding-and-content boxes (scrolled, styled borders taken off) of every
// block that clips the block on that chain, in the space of the nearest of them; false when none
// clips. Where the clipping boxes have different transforms, the outer clip is taken in the inner
// one's space when it maps onto an upright rectangle there, else as the bounds of its image.
bool clip_for_block(DocumentImpl const& doc, int32_t block, BlockClip& out);
// Its rectangle alone.
bool clip_rect_for_block(DocumentImpl const& doc, int32_t block, Rect& out);

// clip_for_block of blocks visited in list order (any increasing sequence of indices), each
// carried down from its containing block's as PlacementWalk carries placements: a visit costs one
// step, not a walk up the chain. A block whose containing block is not on the walk's chain is
// answered from that block's chain. Results equal clip_for_block.
class ClipWalk {
 public:
  explicit ClipWalk(DocumentImpl const& doc) : doc_(doc) {}
  // `placement`: the block's (PlacementWalk's).
  bool clip(int32_t block, BlockPlacement const& placement, BlockClip& out);
  // After clip(): the clip the contents of that block see (its own clip, narrowed to its box when
  // it clips its overflow); false when none clips them.
  bool clip_of_contents(BlockClip& out) const {
    if (stack_.empty() || !stack_.back().clipped) return false;
    out = stack_.back().clip;
    return true;
  }

 private:
  struct Entry {
    int32_t block;
    bool clipped;  // the clip the block's contents see, when any
    BlockClip clip;
  };
  DocumentImpl const& doc_;
  std::vector<Entry> stack_;
};

}  // namespace quorvex::detail
