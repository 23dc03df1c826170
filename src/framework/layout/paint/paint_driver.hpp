// The frame of document painting: the canvas, the stacking order and the three passes, and
// around every painted item its effects (scroll offset, transform, clip, opacity) pushed onto
// the painter and popped again. What a pass paints is the PaintTree's: document painting
// implements it over the document's blocks (box pass: box painting, inline drawings, custom
// paint, borders, drop indicators, list markers; content pass: grip texture, text, control
// glyphs).
//
// Balance: every push is popped by the same item, last first, also when a pass throws. The clip
// is pushed before the block's transform, under the transform of the box that clips; a
// scrollbar thumb, painted without its block's transform, is drawn inside a transform of its own
// that undoes the block's (so the clip and alpha around it stay nested).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/pixel_math.hpp"
#include "framework/layout/paint/paint_order.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// The thumb colour of scrollbars.
inline constexpr Color kScrollbarThumb{156, 160, 176, 192};

// One painted item as its pass receives it.
struct PaintContext {
  int32_t block = -1;
  Rect rect;  // border box, scroll applied
  bool clipped = false;
  Rect clip;
};

// What the submenu trace prints of a block.
struct PaintTraceInfo {
  uint32_t background = 0, border = 0;
  float opacity = 1;
  bool animated = false;
};

class PaintTree {
 public:
  virtual ~PaintTree() = default;
  virtual int32_t size() const = 0;
  virtual OrderInput order_input(int32_t block) const = 0;
  virtual ComputedStyle const& computed(int32_t block) const = 0;
  virtual bool inline_run(int32_t block) const = 0;
  // Samples the block's keyframe animation into its animated style.
  virtual void refresh_animation(int32_t block) = 0;
  virtual float opacity(int32_t block) const = 0;  // the block's own, animated
  virtual Rect rect(int32_t block) const = 0;      // as laid out
  virtual int32_t scroll_offset_y(int32_t block) const = 0;
  virtual Mat2x3 transform(int32_t block) const = 0;
  virtual bool clip_rect(int32_t block, Rect& clip) const = 0;
  // The transform the block's clip is taken under: the on-screen transform of the box that clips
  // (its own transform and those above it), not the block's.
  virtual Mat2x3 clip_space(int32_t block) const {
    (void)block;
    return {};
  }
  virtual bool scrollbar_thumb(int32_t block, Rect& thumb) const = 0;
  // False for blocks the trace does not follow.
  virtual bool trace_info(int32_t block, PaintTraceInfo& info) const = 0;
  virtual void paint_box(Painter& painter, PaintContext const& item) = 0;
  virtual void paint_content(Painter& painter, PaintContext const& item) = 0;
  // The block runs a keyframe animation: what it samples may move it and what it holds.
  virtual bool runs_animation(int32_t block) const {
    (void)block;
    return false;
  }
  // A rectangle in the coordinates of the block's box as laid out (no scroll applied) that holds
  // all the item can draw, found without painting it; false when the tree has none. The driver
  // asks only for items that no transform or animation moves, so that a scroll moves them as it
  // moves their box.
  virtual bool coarse_reach(int32_t block, PaintPass pass, Rect& reach) const {
    (void)block;
    (void)pass;
    (void)reach;
    return false;
  }
  // Blocks whose drawing may change while the scene stands still (custom paint, the focused text
  // control's caret): culling never leaves them out.
  virtual bool always_painted(int32_t block) const {
    (void)block;
    return false;
  }
  // How the block takes part in scrolling: it scrolls its content (overflow scroll or auto), it is
  // fixed, and its own vertical scroll offset. A block's scroll_offset_y is the sum of the offsets
  // of the scrolling blocks on its chain of containing blocks (containing_block).
  virtual bool scrolls_content(int32_t block) const {
    (void)block;
    return false;
  }
  virtual bool fixed(int32_t block) const {
    (void)block;
    return false;
  }
  virtual int32_t own_scroll_y(int32_t block) const {
    (void)block;
    return 0;
  }
  // The block whose scroll and clip reach the block: its containing block (the parent of a block
  // in flow, the nearest positioned ancestor of an absolutely positioned one); -1 none (the parent
  // when the tree says nothing more, none for a fixed block).
  virtual int32_t containing_block(int32_t block) const { return fixed(block) ? -1 : order_input(block).parent; }
  // Called before the whole scene is measured (kept per-block data must be taken afresh).
  virtual void begin_scene() {}
  // Paints the page's own box (the body's), above the page's negative layer and below its blocks.
  virtual void paint_page_box(Painter& painter) { (void)painter; }
};

// Blocks [first, end).
struct BlockRange {
  int32_t first = 0, end = 0;
};

// What changed since the last measured culled paint.
struct PaintChanges {
  // Anything may have changed: the scene is measured again.
  bool full = true;
  // Otherwise: the blocks whose drawing changed while no box moved (the tree has their
  // placements up to date). A block whose opacity or visibility changed comes with its subtree.
  // Scroll offsets are read again on every paint: the content of a scrolled block needs no entry
  // (its thumb does).
  std::vector<BlockRange> changed;
};

// An item of the paint list that draws something: the screen area its drawing can touch (width
// -1: always painted), the block whose scroll moves it (-1: none) and that scroll's offset when it
// was measured, so that a scroll shifts the area instead of measuring it again. An item a
// measured scene found far from the window is not measured (not `exact`): its area is the tree's
// coarse reach of it, and it is measured when a window it reaches is painted.
struct ItemArea {
  uint32_t item = 0;
  int32_t scroller = -1;
  int32_t measured_scroll = 0;
  Rect reach;
  bool exact = true;
};

// An item that a scroll moves under a transform (by the transform's measure): measured again when
// its scroll offset is no longer `measured_scroll`, whether it drew something or not (a scroll may
// bring it out from under a clip).
struct TurnedItem {
  uint32_t item = 0;
  int32_t measured_scroll = 0;
};

// Culling's index over PaintState::areas on large pages, so that a frame visits the areas near the
// window instead of all of them. The areas are listed (by position in `areas`, ascending) in every
// horizontal band they overlap: the page's (no scroll moves them) in bands of the page, those a
// scroll moves in bands of their scroller's content (their top plus the scroll offset they were
// measured at), one group of bands per scroller. The others are walked every frame: always
// painted, taller than a few bands (they would be listed in too many), or of a scroller with few
// areas. Taken afresh when `current` is false; a change of areas that keeps each one where it was
// listed keeps it.
struct AreaIndex {
  struct Group {
    int32_t scroller = -1;  // -1: the page
    int32_t shift = 8;      // bands of 1 << shift px
    int64_t origin = 0;     // top of the first band
    uint32_t first_band = 0, bands = 0;
  };
  // Pages with fewer areas walk them all (tests move it; scrollers need as many areas, up to 256,
  // for bands of their own).
  uint32_t from_areas = 4096;
  bool current = false;
  bool used = false;  // built over the areas (else they are walked plainly)
  std::vector<Group> groups;
  std::vector<int32_t> group_of;     // per entry of PaintState::scrollers and one more (the page): -1 none
  std::vector<uint32_t> band_start;  // into `banded`, per band of every group and one more
  std::vector<uint32_t> banded;
  std::vector<uint32_t> walked;
  std::vector<uint32_t> found;  // a frame's scratch
};

// Per-paint arrays kept by the document.
struct PaintState {
  PaintScratch scratch;
  std::vector<OrderInput> inputs;
  std::vector<uint8_t> hidden;
  std::vector<float> opacity;  // product along the parent chain
  std::vector<PaintItem> list;
  size_t page_flow = 0;  // where the page's own box paints in `list`
  // Culling: the items of `list` that draw something, in list order (on a page most items draw
  // nothing: boxes without background or border, blocks without text), and the items moved by a
  // scroll under a transform, in list order, measured again when their scroll offset changes.
  std::vector<ItemArea> areas;
  std::vector<TurnedItem> turned;
  AreaIndex index;
  // Per block: the block whose scroll moves it (-1: none), its scroll flags (1 scrolls, 2 fixed),
  // the offset its scrolled content sees (for the blocks in `scrollers`), and its items.
  std::vector<int32_t> scroller;
  std::vector<uint8_t> scroll_flags;
  std::vector<int32_t> scroll_total;
  std::vector<int32_t> scrollers;  // ascending
  std::vector<uint32_t> item_start, block_items;
  // Per block: no transform, opacity, fixed position or animation places it or an ancestor (its
  // items may be left unmeasured while their coarse reach misses the window).
  std::vector<uint8_t> plain;
  // A block that is not hidden runs an animation: the scene changes on its own (hidden blocks
  // paint nothing, whatever their animations do).
  bool shows_animation = false;
  bool measured = false;
  bool ordered = false;   // `list`, `page_flow` and `scratch` were made from `inputs`
  bool scrolled = false;  // some scroll moved since the scene was measured
  uint64_t items_measured = 0;  // items painted into a bounds painter, ever: counted work, for tests
};

// A page background (0xRRGGBBAA) over a rectangle, when it paints something.
void paint_background_rect(Painter& painter, Rect rect, uint32_t background);
// The canvas under everything: the page's background over the laid-out content size.
void paint_canvas(Painter& painter, Size content, uint32_t background);

// Paints every block of the tree in stacking order (the canvas is the caller's).
void paint_tree(PaintTree& tree, Painter& painter, PaintState& state);

// Paints the items whose area reaches `visible` (in the painter's coordinates); what lands inside
// `visible` equals paint_tree's. With `changes.full` (or nothing measured yet) the scene is
// prepared as paint_tree does and each item is measured first by painting it into a
// BoundsPainter (measuring through `painter`), but for the items whose coarse reach misses
// `visible`: those are measured when a later window reaches them. Otherwise the caller vouches that only what
// `changes` names changed since the last measured call (and scroll offsets): the order, the
// per-block state and the areas are taken from `state`, the named blocks are measured again,
// scrolled content has its area shifted, and only the items that reach `visible` are painted.
// A change the kept order cannot take (a new z-index, a block that starts or stops scrolling)
// measures everything. Returns whether the whole scene was measured.
bool paint_tree_culled(PaintTree& tree, Painter& painter, PaintState& state, Rect const& visible,
                       PaintChanges const& changes);

// Whether QUORVEX_PAINT_TRACE is set (read once per process).
bool paint_trace_enabled();

}  // namespace quorvex::detail
