// The order in which the blocks of a page paint, shared by painting and hit testing (the topmost
// block under a point is the one painted last there).
//
// Within one stacking context, bottom to top: the context's own box; its children with a negative
// z-index (most negative first, then document order); the boxes of its in-flow blocks; its floats,
// each painted whole; the inline layer: the content (text, control glyphs) of the context and its
// in-flow blocks, and its inline blocks, each painted whole, in document order; then the in-flow
// blocks' scrollbar thumbs; the positioned blocks with z-index auto and the contexts at level
// 0 (z-index 0, or a transform, an opacity below 1 or a fixed position), in document order; its children with a
// positive z-index (smallest first, then document order). A context paints its whole subtree in
// its place. A positioned block with z-index auto, a float and an inline block paint like a
// context but for their positioned and context descendants, which take their places in the
// enclosing context. A
// scroller's thumb waits for the positioned descendants that paint after its content and that it
// contains, so that none covers it; a fixed box it does not contain paints over it in its place. Blocks outside any
// context paint in the page's, whose own box (the body's) is painted by the caller where its in-flow boxes start.
//
// Errors: a parent at or after its block, or out of range, is no parent (the block is a root).
// No recursion on the depth of the tree; nothing throws but allocation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvex::detail {

enum class PaintPass : uint8_t { Box = 0, Content = 1, Scrollbar = 2 };

// Packed into one word: a paint list holds two or three items per block of the page. Block
// indices stay far below 2^29 (a block costs far more than 2^29 blocks' worth of memory allows).
struct PaintItem {
  PaintItem() = default;
  PaintItem(int32_t b, PaintPass p) : block(b), pass(p) {}
  int32_t block : 30 = -1;
  PaintPass pass : 2 = PaintPass::Box;
  friend bool operator==(PaintItem, PaintItem) = default;
};
static_assert(sizeof(PaintItem) == 4);

// How one block takes part in the order.
struct StackingInput {
  int32_t parent = -1;
  int32_t z_index = 0;
  bool z_auto = true;       // z-index auto (a z_index other than 0 counts all the same)
  bool positioned = false;  // position other than static
  bool floated = false;
  bool isolated = false;       // a transform, an opacity below 1 or fixed: a context at level 0
  bool scrollbar = false;      // shows a scrollbar thumb
  bool atomic_inline = false;  // an inline block (inline-block, -flex, -grid) in a line
  bool escapes = false;        // fixed, and no transformed box holds it: no scroller contains it
};

// The block opens a stacking context of its own.
bool opens_stacking_context(StackingInput const& b);
// The block paints in its context's level-0 layer: positioned with z-index auto, or a context at
// level 0. A scroller's thumb waits for such descendants in its context.
bool in_level_zero_layer(StackingInput const& b);

// Every block's box and content items, and the thumbs of the blocks that show one, in paint order.
// `page_flow` (when given) receives where the page's in-flow boxes start in the list, after its
// negative layer: the body's own box paints there.
void stacking_order(std::span<StackingInput const> blocks, std::vector<PaintItem>& list, size_t* page_flow = nullptr);

}  // namespace quorvex::detail
