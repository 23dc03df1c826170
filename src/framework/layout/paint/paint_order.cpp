/*
 * Reads the blocks as a flat array in which parents precede children, and derives child counts,
 * first children, list numbers and the paint list from it. The structure pass must run over the
 * same blocks before text placement is asked for, since that reads its child counts. Both treat a
 * parent index that is negative or not below the block's own as no parent.
 */
#include "framework/layout/paint/paint_order.hpp"

#include <algorithm>

namespace quorvex::detail {

namespace {

bool valid_parent(int32_t parent, int32_t index) { return parent >= 0 && parent < index; }

}  // namespace

void build_structure(std::span<OrderInput const> blocks, PaintScratch& s) {
  int32_t const n = int32_t(blocks.size());
  s.child_count.assign(size_t(n), 0);
  s.first_child.assign(size_t(n), -1);
  s.list_ordinal.assign(size_t(n), 0);
  std::vector<int32_t> list_counters(size_t(n) + 1, 0);  // per parent + 1 (slot 0: no parent)
  for (int32_t i = 0; i < n; ++i) {
    int32_t const p = blocks[size_t(i)].parent;
    if (!valid_parent(p, i)) continue;
    // Blocks are visited in ascending order, so the first one seen is the child with the lowest
    // index.
    if (s.first_child[size_t(p)] < 0) s.first_child[size_t(p)] = i;
    ++s.child_count[size_t(p)];
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!blocks[size_t(i)].list_item) continue;
    int32_t const p = blocks[size_t(i)].parent;
    size_t const slot = valid_parent(p, i) ? size_t(p) + 1 : 0;
    // Blocks that are not list items leave the counter alone: an item, a plain block and an item
    // under one parent get 1, 0 and 2.
    s.list_ordinal[size_t(i)] = ++list_counters[slot];
  }
}

void build_paint_list(std::span<OrderInput const> blocks, std::vector<PaintItem>& list, size_t* page_flow) {
  std::vector<StackingInput> stacking(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    OrderInput const& b = blocks[i];
    // Filled by position, so the values must follow the field order of StackingInput.
    stacking[i] = {b.parent,   b.z_index,   b.z_auto,        b.positioned, b.floated,
                   b.isolated, b.scrollbar, b.atomic_inline, b.escapes};
  }
  stacking_order(stacking, list, page_flow);
}

TextRunPlace text_run_place(std::span<OrderInput const> blocks, std::span<uint8_t const> inline_run,
                            PaintScratch const& s, int32_t block) {
  TextRunPlace place;
  auto const n = int32_t(std::min(blocks.size(), inline_run.size()));
  // Also covers a scratch built for fewer blocks; the default place is returned instead of reading
  // past its arrays.
  if (block < 0 || block >= n || size_t(n) > s.child_count.size()) return place;
  int32_t const parent = blocks[size_t(block)].parent;
  if (!valid_parent(parent, block) || !inline_run[size_t(parent)]) return place;
  place.indent = false;
  place.several_in_run = s.child_count[size_t(parent)] > 1;
  if (place.several_in_run) return place;
  // Up through the inline runs; parents come first, so the walk ends.
  int32_t up = parent;
  // If block 7 sits in run 5, run 5 in run 3 and run 3 in block 1, the walk goes 5, 3, 1 and stops
  // at 1.
  while (up >= 0 && inline_run[size_t(up)]) {
    int32_t const next = blocks[size_t(up)].parent;
    up = valid_parent(next, up) ? next : -1;
  }
  place.lone_label_container = up;
  return place;
}

}  // namespace quorvex::detail
