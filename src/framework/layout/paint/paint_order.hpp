// The order in which document painting visits blocks: stacking by effective z-index, cut into
// runs that share a z-index and a stacking root, and three passes per run (boxes, then content,
// then scrollbar thumbs). Also the per-parent structure that list markers and text read.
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

// What the order needs of one block. `parent` is -1 or smaller than the block's own index.
struct OrderInput {
  int32_t parent = -1;
  int32_t z_index = 0;
  bool list_item = false;
  bool scrollbar = false;  // shows a vertical scrollbar
  // z-index auto: the block opens no stacking context of its own (its z_index reads 0).
  bool z_auto = false;
  friend bool operator==(OrderInput const&, OrderInput const&) = default;
};

// What painting reads of the blocks' structure, rewritten by every measured paint and kept with
// the scene (text and list markers read it while items are painted). The arrays that only build
// the paint list live in that call: a large page would otherwise keep them between frames.
struct PaintScratch {
  std::vector<int32_t> child_count;
  std::vector<int32_t> first_child;   // -1 none
  std::vector<int32_t> list_ordinal;  // 1, 2, 3 ... per parent among its list items; 0 others
};

// Child counts, first children and list ordinals.
void build_structure(std::span<OrderInput const> blocks, PaintScratch& scratch);

// The paint list: blocks sorted stably by effective z-index (the largest z-index of the block
// and its ancestors, never below 0), cut into runs of equal effective z-index and stacking root;
// each run gives all its boxes, then all its content, then its scrollbars. A block with a
// negative z-index and no ancestor that opens a stacking context (every ancestor's z-index is
// auto) keeps its z-index, with its subtree: it paints under everything at level 0, after the
// canvas, more negative first. Inside a stacking context a negative z-index counts as 0.
void build_paint_list(std::span<OrderInput const> blocks, std::vector<PaintItem>& list);

// Where a block's text stands among the inline runs that block collection makes: whether
// text-indent applies (no inline-run parent, or its first child), whether that parent holds
// several children, and, for a lone child of an inline run, the first ancestor that is not an
// inline run (its content box aligns a wrapped label; -1 when there is none).
struct TextRunPlace {
  bool indent = true;
  bool several_in_run = false;
  int32_t lone_label_container = -1;
};
TextRunPlace text_run_place(std::span<OrderInput const> blocks, std::span<uint8_t const> inline_run,
                            PaintScratch const& scratch, int32_t block);

}  // namespace quorvex::detail
