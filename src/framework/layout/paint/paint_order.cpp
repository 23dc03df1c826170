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
    if (s.first_child[size_t(p)] < 0) s.first_child[size_t(p)] = i;
    ++s.child_count[size_t(p)];
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!blocks[size_t(i)].list_item) continue;
    int32_t const p = blocks[size_t(i)].parent;
    size_t const slot = valid_parent(p, i) ? size_t(p) + 1 : 0;
    s.list_ordinal[size_t(i)] = ++list_counters[slot];
  }
}

void build_paint_list(std::span<OrderInput const> blocks, std::vector<PaintItem>& list) {
  int32_t const n = int32_t(blocks.size());
  struct Order {
    std::vector<int32_t> effective_z, stacking_root, order;  // order: block indices in paint order
  } s;
  s.effective_z.assign(size_t(n), 0);
  s.stacking_root.assign(size_t(n), -1);
  // Per block: whether an ancestor opens a stacking context (its z-index is not auto).
  std::vector<uint8_t> enclosed(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    OrderInput const& b = blocks[size_t(i)];
    bool const has_parent = valid_parent(b.parent, i);
    if (has_parent) enclosed[size_t(i)] = !blocks[size_t(b.parent)].z_auto || enclosed[size_t(b.parent)];
    int32_t const inherited = has_parent ? s.effective_z[size_t(b.parent)] : 0;
    bool const negative_root = b.z_index < 0 && !b.z_auto && !enclosed[size_t(i)];
    s.effective_z[size_t(i)] = negative_root   ? b.z_index
                               : inherited < 0 ? inherited
                                               : std::max({0, b.z_index, inherited});
    s.stacking_root[size_t(i)] = b.z_index >= 1 || negative_root ? i
                                 : has_parent                    ? s.stacking_root[size_t(b.parent)]
                                                                 : -1;
  }
  s.order.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) s.order[size_t(i)] = i;
  std::stable_sort(s.order.begin(), s.order.end(),
                   [&](int32_t a, int32_t b) { return s.effective_z[size_t(a)] < s.effective_z[size_t(b)]; });
  list.clear();
  list.reserve(size_t(n) * 2);
  size_t begin = 0;
  while (begin < s.order.size()) {
    int32_t const head = s.order[begin];
    size_t end = begin + 1;
    while (end < s.order.size() && s.effective_z[size_t(s.order[end])] == s.effective_z[size_t(head)] &&
           s.stacking_root[size_t(s.order[end])] == s.stacking_root[size_t(head)])
      ++end;
    for (size_t k = begin; k < end; ++k) list.push_back({s.order[k], PaintPass::Box});
    for (size_t k = begin; k < end; ++k) list.push_back({s.order[k], PaintPass::Content});
    for (size_t k = begin; k < end; ++k)
      if (blocks[size_t(s.order[k])].scrollbar) list.push_back({s.order[k], PaintPass::Scrollbar});
    begin = end;
  }
}

TextRunPlace text_run_place(std::span<OrderInput const> blocks, std::span<uint8_t const> inline_run,
                            PaintScratch const& s, int32_t block) {
  TextRunPlace place;
  auto const n = int32_t(std::min(blocks.size(), inline_run.size()));
  if (block < 0 || block >= n || size_t(n) > s.child_count.size()) return place;
  int32_t const parent = blocks[size_t(block)].parent;
  if (!valid_parent(parent, block) || !inline_run[size_t(parent)]) return place;
  place.indent = s.first_child[size_t(parent)] == block;
  place.several_in_run = s.child_count[size_t(parent)] > 1;
  if (place.several_in_run) return place;
  // Up through the inline runs; parents come first, so the walk ends.
  int32_t up = parent;
  while (up >= 0 && inline_run[size_t(up)]) {
    int32_t const next = blocks[size_t(up)].parent;
    up = valid_parent(next, up) ? next : -1;
  }
  place.lone_label_container = up;
  return place;
}

}  // namespace quorvex::detail
