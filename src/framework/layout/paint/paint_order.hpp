// The order in which document painting visits blocks (stacking.hpp: layers of stacking contexts,
// each block's box and content items, and scrollbar thumbs). Also the per-parent structure that
// list markers and text read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/stacking.hpp"

namespace quorvex::detail {

// What the order needs of one block. `parent` is -1 or smaller than the block's own index.
struct OrderInput {
  int32_t parent = -1;
  int32_t z_index = 0;
  bool list_item = false;
  bool scrollbar = false;  // shows a vertical scrollbar
  // z-index auto: the block opens no stacking context of its own (its z_index reads 0).
  bool z_auto = true;
  bool positioned = false;  // position other than static
  bool floated = false;
  bool isolated = false;       // a transform, an opacity below 1 or a fixed position
  bool atomic_inline = false;  // an inline block (inline-block, -flex, -grid) in a line
  bool escapes = false;        // fixed, and no transformed box holds it: no scroller contains it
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

// The paint list: stacking_order over the blocks (stacking.hpp), and where the page's own box
// paints in it.
void build_paint_list(std::span<OrderInput const> blocks, std::vector<PaintItem>& list, size_t* page_flow = nullptr);

// Where a block's text stands among the inline runs that block collection makes: whether
// text-indent applies to it as its run's text (only without an inline-run parent: a run indents
// its first line itself, and a block container in a run its own text), whether that parent holds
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
