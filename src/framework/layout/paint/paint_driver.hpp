// The frame of document painting: the canvas, the stacking order and the three passes, and
// around every painted item its effects (scroll offset, transform, clip, opacity) pushed onto
// the painter and popped again. What a pass paints is the PaintTree's: document painting
// implements it over the document's blocks (box pass: box painting, inline drawings, custom
// paint, borders, drop indicators, list markers; content pass: grip texture, text, control
// glyphs).
//
// Balance: every push is popped by the same item, last first, also when a pass throws; a
// scrollbar thumb, painted without its block's transform, is drawn inside a transform of its own
// that undoes the block's (so the clip and alpha around it stay nested).
#pragma once

#include <cstdint>
#include <vector>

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
  virtual bool scrollbar_thumb(int32_t block, Rect& thumb) const = 0;
  // False for blocks the trace does not follow.
  virtual bool trace_info(int32_t block, PaintTraceInfo& info) const = 0;
  virtual void paint_box(Painter& painter, PaintContext const& item) = 0;
  virtual void paint_content(Painter& painter, PaintContext const& item) = 0;
  // Blocks whose drawing may change while the scene stands still (custom paint, the focused text
  // control's caret): culling never leaves them out.
  virtual bool always_painted(int32_t block) const {
    (void)block;
    return false;
  }
};

// Per-paint arrays kept by the document.
struct PaintState {
  PaintScratch scratch;
  std::vector<OrderInput> inputs;
  std::vector<uint8_t> hidden;
  std::vector<float> opacity;  // product along the parent chain
  std::vector<PaintItem> list;
  // Culling: the items of the last measured scene that paint at all, and per item the screen
  // area its drawing can touch (width -1: always painted).
  std::vector<PaintItem> painted;
  std::vector<Rect> reach;
};

// The canvas under everything: the body's background over the laid-out content size, when it
// paints something (0xRRGGBBAA).
void paint_canvas(Painter& painter, Size content, uint32_t background);

// Paints every block of the tree in stacking order (the canvas is the caller's).
void paint_tree(PaintTree& tree, Painter& painter, PaintState& state);

// Paints the items whose area reaches `visible` (in the painter's coordinates); what lands inside
// `visible` equals paint_tree's. Without `reuse` the scene is prepared as paint_tree does and each
// item is measured first by painting it into a BoundsPainter (measuring through `painter`). With
// `reuse` the caller vouches that nothing moved or changed since the last measured call: the
// order, the per-block state and the areas are taken from `state`, and only the items that reach
// `visible` are painted.
void paint_tree_culled(PaintTree& tree, Painter& painter, PaintState& state, Rect const& visible, bool reuse);

// The inverse of an affine transform; false when it has none.
bool invert(Mat2x3 const& m, Mat2x3& out);

// Whether QUORVEX_PAINT_TRACE is set (read once per process).
bool paint_trace_enabled();

}  // namespace quorvex::detail
