// Block geometry.
//
// Sections: 1 placement (scroll, stacking, transform), 2 the placement walk, 3 visual rectangles,
// 4 dirty marking, 5 clipping.
#include "framework/document/frame/geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/pixel_math.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/styles/restyle.hpp"
#include "framework/style/keyframes.hpp"

namespace quorvex::detail {

namespace {

// A block and its ancestors, the block first: 128 levels inline, deeper chains spill to the heap.
struct AncestorChain {
  std::array<int32_t, 128> inline_chain;
  std::vector<int32_t> spill;
  size_t depth = 0;

  AncestorChain(BlockList const& blocks, int32_t block) {
    for (int32_t i = block, below = INT32_MAX; valid_block_index(blocks, i) && i < below;
         below = i, i = blocks[size_t(i)].parent) {
      if (depth == inline_chain.size()) spill.assign(inline_chain.begin(), inline_chain.end());
      if (depth < inline_chain.size())
        inline_chain[depth] = i;
      else
        spill.push_back(i);
      ++depth;
    }
  }
  int32_t const* data() const { return spill.empty() ? inline_chain.data() : spill.data(); }
};

using CS = ComputedStyle;

CS const& style_of(DocumentImpl const& doc, int32_t block) {
  return doc.styles.style_store.computed(doc.model.blocks[size_t(block)].element);
}

bool scrolls(CS const& s) { return s.overflow == CS::Overflow::Scroll || s.overflow == CS::Overflow::Auto; }

// m · n: n applies first.
Mat2x3 multiply(Mat2x3 const& m, Mat2x3 const& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

Mat2x3 translation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }

// The block is the containing block of its absolutely positioned (`position`) or fixed
// descendants: it is positioned (for the first) or transformed.
bool holds_positioned(StyleStore const& store, Block const& b, CS::Position position) {
  CS const& s = store.computed(b.element);
  return (position == CS::Position::Absolute && s.position != CS::Position::Static) || s.transformed ||
         moves_box(store.animated(b.element));
}

// Where the containing block (containing_block_in) of a block with `position`, whose parent is
// `parent` and ends the stack when there is one, stands on a walk's stack of its ancestors: its
// index; -1 when it has none; -2 when it lies below the stack's first entry.
template <class Entry>
int32_t containing_entry(DocumentImpl const& doc, std::vector<Entry> const& stack, CS::Position position,
                         int32_t parent) {
  BlockList const& blocks = doc.model.blocks;
  if (parent < 0) return -1;
  if (stack.empty()) return -2;
  if (position != CS::Position::Absolute && position != CS::Position::Fixed) return int32_t(stack.size()) - 1;
  for (size_t k = stack.size(); k-- > 0;)
    if (holds_positioned(doc.styles.style_store, blocks[size_t(stack[k].block)], position)) return int32_t(k);
  int32_t const first = stack.front().block, up = blocks[size_t(first)].parent;
  return valid_block_index(blocks, up) && up < first ? -2 : -1;
}

// A live drag offset of the docking workspace applies to its block while the pointer has moved
// and the block still shows the dragged element.
bool drag_applies(DocumentImpl const& doc, dom::Element const* element, int32_t block, int32_t x0, int32_t y0,
                  int32_t x, int32_t y) {
  return element && valid_block_index(doc.model.blocks, block) && (x != x0 || y != y0) &&
         element_for_block(doc, block) == element;
}

// The block's own step of its transform: drag offsets, then its style transform over its box.
Mat2x3 apply_own_transform(DocumentImpl const& doc, DragOffsets const& drags, int32_t block, int32_t scroll_y,
                           Mat2x3 m) {
  if (block == drags.drag_block) m = multiply(m, translation(drags.drag_dx, drags.drag_dy));
  if (block == drags.ghost_block) m = multiply(m, translation(drags.ghost_dx, drags.ghost_dy));
  Block const& b = doc.model.blocks[size_t(block)];
  RectF box = b.rect_f;
  box.y -= float(scroll_y);
  Mat2x3 local = local_transform_for(doc.styles.style_store.animated(b.element), box);
  return local.is_identity() ? m : multiply(m, local);
}

}  // namespace

DragOffsets drag_offsets(DocumentImpl const& doc) {
  DragOffsets o;
  FloatDrag const& f = doc.dock.float_drag;
  if (drag_applies(doc, f.element, f.block, f.start_x, f.start_y, f.current_x, f.current_y)) {
    o.drag_block = f.block;
    o.drag_dx = float(int64_t(f.current_x) - f.start_x);
    o.drag_dy = float(int64_t(f.current_y) - f.start_y);
  }
  TabDragGhost const& g = doc.dock.tab_drag_ghost;
  if (drag_applies(doc, g.ghost, g.block, g.start_x, g.start_y, g.x, g.y)) {
    o.ghost_block = g.block;
    o.ghost_dx = float(int64_t(g.x) - g.start_x);
    o.ghost_dy = float(int64_t(g.y) - g.start_y);
  }
  return o;
}

SceneStamp scene_stamp(DocumentImpl const& doc) {
  SceneStamp s;
  s.version = doc.frame.scene_version;
  s.blocks = doc.model.blocks.data();
  s.count = doc.model.blocks.size();
  s.dirty = doc.frame.dirty_rects.size();
  s.relayout = doc.frame.relayout_roots.size();
  s.content = doc.frame.content_size;
  s.drags = drag_offsets(doc);
  return s;
}

// ---------------------------------------------------------------------------------------------
// 1. Placement.

int32_t containing_block_in(BlockList const& blocks, StyleStore const& store, int32_t block) {
  if (!valid_block_index(blocks, block)) return -1;
  auto parent_of = [&](int32_t i) {
    int32_t const p = blocks[size_t(i)].parent;
    return valid_block_index(blocks, p) && p < i ? p : -1;
  };
  CS::Position const position = store.computed(blocks[size_t(block)].element).position;
  int32_t p = parent_of(block);
  if (position != CS::Position::Absolute && position != CS::Position::Fixed) return p;
  for (; p >= 0; p = parent_of(p))
    if (holds_positioned(store, blocks[size_t(p)], position)) return p;
  return -1;
}

int32_t scroll_offset_y_for(BlockList const& blocks, StyleStore const& store, int32_t block) {
  int32_t sum = 0;
  for (int32_t i = containing_block_in(blocks, store, block); i >= 0; i = containing_block_in(blocks, store, i))
    if (scrolls(store.computed(blocks[size_t(i)].element))) sum += blocks[size_t(i)].scroll_y;
  return sum;
}

StackingInput stacking_input(DocumentImpl const& doc, int32_t block) {
  Block const& b = doc.model.blocks[size_t(block)];
  CS const& s = style_of(doc, block);
  AnimatedStyle const& a = doc.styles.style_store.animated(b.element);
  int32_t const parent = b.parent >= 0 && b.parent < block ? b.parent : -1;
  // An inline block sits in a line, an item of its container's inline run; a flex or grid
  // container's items are blocks whatever their display.
  bool atomic_inline = parent >= 0 && doc.model.blocks[size_t(parent)].inline_run &&
                       (s.display == CS::Display::InlineBlock || s.display == CS::Display::InlineFlex ||
                        s.display == CS::Display::InlineGrid);
  bool const positioned = s.position != CS::Position::Static;
  // z-index applies to positioned boxes and to flex and grid items; on any other box it is auto.
  // A line's run lays out as a flex row, but what stands in it is no flex item.
  bool z_applies = positioned;
  if (!z_applies && parent >= 0 && !doc.model.blocks[size_t(parent)].inline_run) {
    CS::Display const d = style_of(doc, parent).display;
    z_applies = d == CS::Display::Flex || d == CS::Display::InlineFlex || d == CS::Display::Grid ||
                d == CS::Display::InlineGrid;
    // A flex or grid item paints as an inline block does (CSS flexbox, grid): whole, above the
    // backgrounds of the blocks that follow it in the flow.
    atomic_inline = z_applies;
  }
  return {
      parent,
      z_applies ? s.z_index : 0,
      z_applies ? s.z_index_auto : true,
      positioned,
      s.float_side != CS::FloatSide::None,
      // A transform (even one that moves nothing), an opacity below 1 and a fixed position each
      // make a context at level 0.
      s.transformed || moves_box(a) || a.opacity < 1 || s.position == CS::Position::Fixed,
      false,
      atomic_inline,
      s.position == CS::Position::Fixed && containing_block_in(doc.model.blocks, doc.styles.style_store, block) < 0};
}

Mat2x3 effective_transform_for(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return {};
  AncestorChain const up(doc.model.blocks, block);
  size_t const depth = up.depth;
  int32_t const* chain = up.data();
  DragOffsets drags = drag_offsets(doc);
  Mat2x3 m;
  for (size_t k = depth; k-- > 0;)
    m = apply_own_transform(doc, drags, chain[k],
                            scroll_offset_y_for(doc.model.blocks, doc.styles.style_store, chain[k]), m);
  return m;
}

// ---------------------------------------------------------------------------------------------
// 2. The placement walk.

PlacementWalk::PlacementWalk(DocumentImpl const& doc) : doc_(doc) {
  DragOffsets d = drag_offsets(doc);
  drag_block_ = d.drag_block;
  ghost_block_ = d.ghost_block;
  drag_dx_ = d.drag_dx;
  drag_dy_ = d.drag_dy;
  ghost_dx_ = d.ghost_dx;
  ghost_dy_ = d.ghost_dy;
}

PlacementWalk::Entry PlacementWalk::make_entry(int32_t block, Entry const* parent) const {
  CS const& s = style_of(doc_, block);
  Entry e;
  e.block = block;
  // The scroll of what contains the block: its containing block's, which an absolutely positioned
  // or fixed block may find further up than its parent.
  int32_t const at = containing_entry(doc_, stack_, s.position, parent ? parent->block : -1);
  if (at >= 0) {
    e.placement.scroll_y = stack_[size_t(at)].child_scroll;
  } else if (at == -2) {
    BlockList const& blocks = doc_.model.blocks;
    int32_t const cb = containing_block_in(blocks, doc_.styles.style_store, block);
    e.placement.scroll_y = cb < 0 ? 0
                                  : scroll_offset_y_for(blocks, doc_.styles.style_store, cb) +
                                        (scrolls(style_of(doc_, cb)) ? blocks[size_t(cb)].scroll_y : 0);
  }
  DragOffsets drags{drag_block_, ghost_block_, drag_dx_, drag_dy_, ghost_dx_, ghost_dy_};
  e.placement.transform =
      apply_own_transform(doc_, drags, block, e.placement.scroll_y, parent ? parent->placement.transform : Mat2x3{});
  e.child_scroll = (scrolls(s) ? doc_.model.blocks[size_t(block)].scroll_y : 0) + e.placement.scroll_y;
  return e;
}

// The parent's entry on the stack (the stack then ends with it), or placed from its chain.
PlacementWalk::Entry const* PlacementWalk::parent_entry(int32_t parent) {
  while (!stack_.empty() && stack_.back().block != parent) stack_.pop_back();
  if (!stack_.empty()) return &stack_.back();
  if (!valid_block_index(doc_.model.blocks, parent)) return nullptr;
  Entry e;
  e.block = parent;
  e.placement = {scroll_offset_y_for(doc_.model.blocks, doc_.styles.style_store, parent),
                 effective_transform_for(doc_, parent)};
  CS const& s = style_of(doc_, parent);
  e.child_scroll = (scrolls(s) ? doc_.model.blocks[size_t(parent)].scroll_y : 0) + e.placement.scroll_y;
  stack_.push_back(e);
  return &stack_.back();
}

BlockPlacement const& PlacementWalk::place(int32_t block) {
  int32_t parent = doc_.model.blocks[size_t(block)].parent;
  if (parent >= block) parent = -1;  // a damaged list: treat as a root, as the chain walks do
  Entry const* p = parent_entry(parent);
  Entry e = make_entry(block, p);
  stack_.push_back(e);
  return stack_.back().placement;
}

// ---------------------------------------------------------------------------------------------
// 3. Visual rectangles.

Rect union_visual_rects(Rect a, Rect b) {
  auto non_empty = [](Rect r) { return r.w > 0 && r.h > 0; };
  if (!non_empty(a)) return b;
  if (!non_empty(b)) return a;
  int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  int64_t right = std::max(rect_right(a), rect_right(b)), bottom = std::max(rect_bottom(a), rect_bottom(b));
  return {x, y, saturate_i32(right - x), saturate_i32(bottom - y)};
}

Rect scrolled_box(Block const& b, int32_t scroll_y) {
  return {b.rect.x, saturate_i32(int64_t(b.rect.y) - scroll_y), b.rect.w, b.rect.h};
}

namespace {

// floor or ceil into the 32-bit range; a transform that is not finite gives 0, not undefined
// behaviour.
int32_t pixel(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, double(INT32_MIN / 4), double(INT32_MAX / 4)));
}

// Pixel bounds of the transformed corners of `r`, grown by `margin` on every side.
Rect transformed_bounds(Rect r, Mat2x3 const& m, int32_t margin) {
  if (!is_finite(m)) return {};  // such a box paints nothing
  float xs[2] = {float(r.x), float(rect_right(r))}, ys[2] = {float(r.y), float(rect_bottom(r))};
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (float x : xs)
    for (float y : ys) {
      float tx = m.a * x + m.c * y + m.e, ty = m.b * x + m.d * y + m.f;
      min_x = std::min(min_x, tx);
      max_x = std::max(max_x, tx);
      min_y = std::min(min_y, ty);
      max_y = std::max(max_y, ty);
    }
  int32_t left = pixel(std::floor(min_x)), top = pixel(std::floor(min_y));
  return {left - margin, top - margin, pixel(std::ceil(max_x)) - left + 2 * margin,
          pixel(std::ceil(max_y)) - top + 2 * margin};
}

// What one shadow layer adds to the box: its spread and blurred area when it shows outside the
// box, else the box itself.
Rect shadow_area(Rect box, BoxShadowLayer const& s) {
  bool outer = !s.inset && (s.color & 0xffu) != 0 && (s.blur != 0 || s.spread != 0 || s.x != 0 || s.y != 0);
  if (!outer) return box;
  int32_t g = std::max<int32_t>(s.spread, 0) + std::max<int32_t>(s.blur, 0);
  return {saturate_i32(int64_t(box.x) + s.x - g), saturate_i32(int64_t(box.y) + s.y - g),
          saturate_i32(int64_t(box.w) + 2 * g), saturate_i32(int64_t(box.h) + 2 * g)};
}

Rect with_shadows(DocumentImpl const& doc, Block const& b, Rect box) {
  Rect r = box;
  if (b.box_shadows()) {
    for (BoxShadowLayer const& layer : *b.box_shadows()) r = union_visual_rects(r, shadow_area(box, layer));
    return r;
  }
  AnimatedStyle const& a = doc.styles.style_store.animated(b.element);
  BoxShadowLayer first{a.shadow_color, a.shadow_x, a.shadow_y, a.shadow_blur, a.shadow_spread, a.shadow_inset};
  return union_visual_rects(r, shadow_area(box, first));
}

Rect border_rect_placed(DocumentImpl const& doc, int32_t block, int32_t scroll_y, Mat2x3 const& m) {
  Rect box = scrolled_box(doc.model.blocks[size_t(block)], scroll_y);
  return box.w > 0 && box.h > 0 && !m.is_identity() ? transformed_bounds(box, m, 0) : box;
}

Rect visual_rect_placed(DocumentImpl const& doc, int32_t block, int32_t scroll_y, Mat2x3 const& m) {
  Block const& b = doc.model.blocks[size_t(block)];
  Rect r = with_shadows(doc, b, scrolled_box(b, scroll_y));
  return r.w > 0 && r.h > 0 && !m.is_identity() ? transformed_bounds(r, m, 1) : r;
}

// The union of the visual rectangles of blocks [first, end).
Rect union_over(DocumentImpl const& doc, int32_t first, int32_t end) {
  Rect r;
  PlacementWalk walk(doc);
  for (int32_t i = first; i < end; ++i) {
    BlockPlacement const& p = walk.place(i);
    r = union_visual_rects(r, visual_rect_placed(doc, i, p.scroll_y, p.transform));
  }
  return r;
}

}  // namespace

Rect block_border_visual_rect(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return {};
  return border_rect_placed(doc, block, scroll_offset_y_for(doc.model.blocks, doc.styles.style_store, block),
                            effective_transform_for(doc, block));
}

Rect block_visual_rect(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return {};
  return visual_rect_placed(doc, block, scroll_offset_y_for(doc.model.blocks, doc.styles.style_store, block),
                            effective_transform_for(doc, block));
}

Rect subtree_visual_rect(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return {};
  return union_over(doc, block, subtree_end(doc.model.blocks, block));
}

Rect document_visual_rect(DocumentImpl const& doc) { return union_over(doc, 0, int32_t(doc.model.blocks.size())); }

// ---------------------------------------------------------------------------------------------
// 4. Dirty marking.

void add_dirty_rect(DocumentImpl& doc, Rect rect) {
  ++doc.frame.scene_version;
  if (rect.w < 1 || rect.h < 1) return;
  doc.frame.dirty_rects.push_back(rect);
}

namespace {

// Keeps the journal short: a frame with more changes than this measures the whole scene again.
constexpr size_t kMaxPaintChanges = 512;

// Runs `change` (which advances the scene version) as one the paint can follow, written down as
// `what`; with `hit_kept`, also as one the hit-test index can keep through.
template <class Change>
void paint_only_change(DocumentImpl& doc, PaintChange what, bool hit_kept, Change&& change) {
  FrameState& f = doc.frame;
  uint64_t const before = f.scene_version;
  bool const paint_goes_on = f.paint_run.upto == before, hit_goes_on = f.hit_run.upto == before;
  change();
  if (f.scene_version == before) ++f.scene_version;
  if (!paint_goes_on) {
    f.paint_run.from = before;
    f.paint_changes.clear();
  }
  // A full journal leaves the run broken (its end behind the version) until the next paint.
  if (f.paint_changes.size() < kMaxPaintChanges) {
    f.paint_changes.push_back(what);
    f.paint_run.upto = f.scene_version;
  } else {
    f.paint_changes.clear();
  }
  if (hit_kept) {
    if (!hit_goes_on) f.hit_run.from = before;
    f.hit_run.upto = f.scene_version;
  }
}

// Queues the repaint or relayout of a change (mark_live_mutation_dirty).
void queue_live_mutation(DocumentImpl& doc, int32_t block, Rect rect, bool layout) {
  ++doc.frame.scene_version;
  size_t queued = doc.frame.dirty_rects.size();
  add_dirty_rect(doc, rect);
  if (layout) {
    if (block >= 0) doc.frame.relayout_roots.push_back(block);
    doc.frame.content_size = {};
    return;
  }
  if (block >= 0) add_dirty_rect(doc, subtree_visual_rect(doc, block));
  if (doc.frame.dirty_rects.size() == queued) doc.frame.paint_dirty = true;
}

}  // namespace

void mark_subtree_paint_changed(DocumentImpl& doc, int32_t block, Rect rect) {
  if (!valid_block_index(doc.model.blocks, block)) return queue_live_mutation(doc, block, rect, false);
  int32_t const end = subtree_end(doc.model.blocks, block);
  paint_only_change(doc, {block, end, block, end}, false, [&] { queue_live_mutation(doc, block, rect, false); });
}

void mark_block_paint_changed(DocumentImpl& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return;
  paint_only_change(doc, {block, block + 1, 0, 0}, false, [&] { add_dirty_rect(doc, block_visual_rect(doc, block)); });
}

void scroll_block_to(DocumentImpl& doc, int32_t block, int32_t scroll_y) {
  if (!valid_block_index(doc.model.blocks, block)) return;
  // The subtree's end is the paint's to find (a walk over a large scroller's blocks per scroll
  // step would cost more than the step's paint).
  paint_only_change(doc, {block, block + 1, block + 1, PaintChange::kSubtreeEnd}, false, [&] {
    add_dirty_rect(doc, block_visual_rect(doc, block));
    doc.model.blocks[size_t(block)].scroll_y = scroll_y;
    add_dirty_rect(doc, block_visual_rect(doc, block));
  });
}

void mark_tab_ghost_moved(DocumentImpl& doc, int32_t block, Rect before) {
  if (!valid_block_index(doc.model.blocks, block)) {
    doc.frame.paint_dirty = true;
    return;
  }
  int32_t const end = subtree_end(doc.model.blocks, block);
  paint_only_change(doc, {block, end, block, end}, true, [&] {
    add_dirty_rect(doc, before);
    add_dirty_rect(doc, subtree_visual_rect(doc, block));
  });
}

int32_t tab_ghost_block(DocumentImpl const& doc, int32_t& end) {
  TabDragGhost const& g = doc.dock.tab_drag_ghost;
  end = -1;
  if (!g.ghost || !valid_block_index(doc.model.blocks, g.block) || element_for_block(doc, g.block) != g.ghost)
    return -1;
  end = subtree_end(doc.model.blocks, g.block);
  return g.block;
}

bool same_scene_through(SceneStamp const& kept, SceneStamp const& now, ChangeRun const& run) {
  if (kept == now) return true;
  if (!run.covers(kept.version, now.version)) return false;
  SceneStamp a = kept;
  a.version = now.version;
  a.dirty = now.dirty;
  // A relayout the run holds wrote down what it moved; the content size moves no block.
  a.relayout = now.relayout;
  a.content = now.content;
  a.drags.ghost_block = now.drags.ghost_block;
  a.drags.ghost_dx = now.drags.ghost_dx;
  a.drags.ghost_dy = now.drags.ghost_dy;
  return a == now;
}

void mark_live_mutation_dirty(DocumentImpl& doc, int32_t block, Rect rect, bool layout) {
  // A change without layout stays inside the block's subtree: the paint can follow it.
  if (!layout && valid_block_index(doc.model.blocks, block)) return mark_subtree_paint_changed(doc, block, rect);
  // So does the drawing of one that lays the block out again; the boxes the layout moves are the
  // layout's to write down (record_moved_boxes).
  if (layout && valid_block_index(doc.model.blocks, block)) {
    int32_t const end = subtree_end(doc.model.blocks, block);
    return paint_only_change(doc, {block, end, block, end}, false,
                             [&] { queue_live_mutation(doc, block, rect, true); });
  }
  queue_live_mutation(doc, block, rect, layout);
}

void record_moved_boxes(DocumentImpl& doc, std::span<PaintChange const> moved) {
  FrameState& f = doc.frame;
  if (moved.empty()) {
    bool const paint_goes_on = f.paint_run.upto == f.scene_version;
    ++f.scene_version;
    if (paint_goes_on) f.paint_run.upto = f.scene_version;
    return;
  }
  for (PaintChange const& c : moved) paint_only_change(doc, c, false, [] {});
}

// ---------------------------------------------------------------------------------------------
// 5. Clipping.

bool block_clips_overflow(DocumentImpl const& doc, int32_t block) {
  return valid_block_index(doc.model.blocks, block) && style_of(doc, block).overflow != CS::Overflow::Visible;
}

namespace {

int32_t containing_block(DocumentImpl const& doc, int32_t block) {
  return containing_block_in(doc.model.blocks, doc.styles.style_store, block);
}

// Calls fn(block) for every block that clips the block on its chain of containing blocks,
// nearest first, until fn is true.
template <class Fn>
void for_each_clipping_ancestor(DocumentImpl const& doc, int32_t block, Fn fn) {
  for (int32_t i = containing_block(doc, block); i >= 0; i = containing_block(doc, i))
    if (block_clips_overflow(doc, i) && fn(i)) return;
}

// The ancestor's border box, moved up by `scroll_y`, without its styled borders.
Rect clip_box_at(DocumentImpl const& doc, int32_t block, int32_t scroll_y) {
  CS const& s = style_of(doc, block);
  Rect r = scrolled_box(doc.model.blocks[size_t(block)], scroll_y);
  if (s.border_style != CS::BorderStyle::None) {
    auto side = [&](uint8_t bit, int16_t width) { return (s.border_sides & bit) ? int32_t(width) : 0; };
    int32_t left = side(kSideLeft, s.border_left_width), top = side(kSideTop, s.border_top_width);
    r.x += left;
    r.y += top;
    r.w -= left + side(kSideRight, s.border_right_width);
    r.h -= top + side(kSideBottom, s.border_bottom_width);
  }
  r.w = std::max(r.w, 0);
  r.h = std::max(r.h, 0);
  return r;
}

Rect intersect(Rect a, Rect b) {
  int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  int32_t right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
  return {x, y, std::max(right - x, 0), std::max(bottom - y, 0)};
}

// The pixel bounds of the rectangle's image; edges within a thousandth of a pixel of a whole one
// snap to it (a translation by whole pixels maps a clip exactly).
Rect snapped_bounds(Rect r, Mat2x3 const& m) {
  double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL;
  for (int k = 0; k < 4; ++k) {
    double const x = double(k & 1 ? rect_right(r) : r.x), y = double(k & 2 ? rect_bottom(r) : r.y);
    double const X = m.a * x + m.c * y + m.e, Y = m.b * x + m.d * y + m.f;
    lo_x = std::min(lo_x, X), hi_x = std::max(hi_x, X), lo_y = std::min(lo_y, Y), hi_y = std::max(hi_y, Y);
  }
  int32_t const left = pixel(std::floor(lo_x + 1e-3)), top = pixel(std::floor(lo_y + 1e-3));
  return {left, top, std::max(pixel(std::ceil(hi_x - 1e-3)) - left, 0),
          std::max(pixel(std::ceil(hi_y - 1e-3)) - top, 0)};
}

// The clip `outer` (null: none) narrowed to `box`, taken in the space `m`.
BlockClip narrow_clip(BlockClip const* outer, Rect box, Mat2x3 const& m) {
  if (!outer) return {box, m};
  if (outer->space == m) return {intersect(outer->rect, box), m};
  Mat2x3 undo;
  if (!invert(m, undo) || !is_finite(outer->space)) return {box, m};  // such a box paints nothing
  return {intersect(snapped_bounds(outer->rect, multiply(undo, outer->space)), box), m};
}

// The clip the contents of `block` see: its own clip narrowed to its box when it clips.
bool contents_clip(DocumentImpl const& doc, int32_t block, BlockClip& out) {
  if (block < 0) return false;
  BlockClip own;
  bool const clipped = clip_for_block(doc, block, own);
  if (!block_clips_overflow(doc, block)) {
    if (clipped) out = own;
    return clipped;
  }
  Rect const box = clip_box_at(doc, block, scroll_offset_y_for(doc.model.blocks, doc.styles.style_store, block));
  out = narrow_clip(clipped ? &own : nullptr, box, effective_transform_for(doc, block));
  return true;
}

}  // namespace

int32_t nearest_clip_ancestor_for_block(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return -1;
  int32_t found = -1;
  for_each_clipping_ancestor(doc, block, [&](int32_t a) {
    found = a;
    return true;
  });
  return found;
}

bool clip_for_block(DocumentImpl const& doc, int32_t block, BlockClip& out) {
  if (!valid_block_index(doc.model.blocks, block)) return false;
  // The clipping boxes on the block's chain of containing blocks, nearest first.
  std::vector<int32_t> clippers;
  for_each_clipping_ancestor(doc, block, [&](int32_t a) {
    clippers.push_back(a);
    return false;
  });
  if (clippers.empty()) return false;
  // The chain from the top down to the nearest clipping box, walked once for the placements of the
  // clipping boxes on it (each narrows the clip in its own space, outermost first).
  AncestorChain const up(doc.model.blocks, clippers.front());
  PlacementWalk walk(doc);
  BlockClip clip;
  bool clipped = false;
  for (size_t k = up.depth; k-- > 0;) {
    int32_t const i = up.data()[k];
    BlockPlacement const& p = walk.place(i);
    if (clippers.empty() || clippers.back() != i) continue;
    clippers.pop_back();
    clip = narrow_clip(clipped ? &clip : nullptr, clip_box_at(doc, i, p.scroll_y), p.transform);
    clipped = true;
  }
  out = clip;
  return clipped;
}

bool clip_rect_for_block(DocumentImpl const& doc, int32_t block, Rect& out) {
  BlockClip clip;
  if (!clip_for_block(doc, block, clip)) return false;
  out = clip.rect;
  return true;
}

bool ClipWalk::clip(int32_t block, BlockPlacement const& placement, BlockClip& out) {
  BlockList const& blocks = doc_.model.blocks;
  int32_t parent = blocks[size_t(block)].parent;
  if (parent >= block) parent = -1;  // a damaged list: a root, as the chain walks take it
  while (!stack_.empty() && stack_.back().block != parent) stack_.pop_back();
  if (stack_.empty() && valid_block_index(blocks, parent)) {
    Entry up{parent, false, {}};
    up.clipped = contents_clip(doc_, parent, up.clip);
    stack_.push_back(up);
  }
  // What contains the block clips it: its containing block's contents clip.
  CS const& s = style_of(doc_, block);
  int32_t const at = containing_entry(doc_, stack_, s.position, parent);
  stack_.emplace_back();
  Entry& e = stack_.back();
  e.block = block;
  e.clipped = false;
  if (at >= 0) {
    if (stack_[size_t(at)].clipped) {
      e.clipped = true;
      e.clip = stack_[size_t(at)].clip;
    }
  } else if (at == -2) {
    e.clipped = contents_clip(doc_, containing_block(doc_, block), e.clip);
  }
  bool const clipped = e.clipped;
  if (clipped) out = e.clip;
  if (s.overflow != CS::Overflow::Visible) {  // block_clips_overflow
    Rect const box = clip_box_at(doc_, block, placement.scroll_y);
    e.clip = narrow_clip(clipped ? &e.clip : nullptr, box, placement.transform);
    e.clipped = true;
  }
  return clipped;
}

}  // namespace quorvex::detail
