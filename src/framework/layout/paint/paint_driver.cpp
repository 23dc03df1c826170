// The frame of document painting.
//
// Sections: 1 per-block state (hidden, opacity), 2 effects of one item, 3 the driver.
#include "framework/layout/paint/paint_driver.hpp"

#include "framework/layout/paint/paint_bounds.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorvex::detail {

bool invert(Mat2x3 const& m, Mat2x3& out) {
  double const det = double(m.a) * m.d - double(m.b) * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double const a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  // Adding 0 turns negative zeros positive, so that an inverse of a plain scale reads plainly.
  out = {float(a + 0.0),
         float(b + 0.0),
         float(c + 0.0),
         float(d + 0.0),
         float(-(a * m.e + c * m.f) + 0.0),
         float(-(b * m.e + d * m.f) + 0.0)};
  return true;
}

bool paint_trace_enabled() {
  static bool const enabled = std::getenv("QUORVEX_PAINT_TRACE") != nullptr;
  return enabled;
}

namespace {

// ---- 1. Per-block state -----------------------------------------------------------------------

bool valid_parent(int32_t parent, int32_t index) { return parent >= 0 && parent < index; }

// Hidden: display none on the block or an ancestor. Painted blocks have their animations sampled
// once per paint, then opacity is multiplied down the tree (parents come first).
void prepare_blocks(PaintTree& tree, PaintState& st) {
  int32_t const n = tree.size();
  st.hidden.assign(size_t(n), 0);
  st.opacity.assign(size_t(n), 1.0f);
  for (int32_t i = 0; i < n; ++i) {
    int32_t const p = st.inputs[size_t(i)].parent;
    bool const parent_hidden = valid_parent(p, i) && st.hidden[size_t(p)];
    st.hidden[size_t(i)] = parent_hidden || tree.computed(i).display == ComputedStyle::Display::None;
    if (!st.hidden[size_t(i)] && !tree.inline_run(i)) tree.refresh_animation(i);
    float const own = tree.opacity(i);
    st.opacity[size_t(i)] = (std::isnan(own) ? 1.0f : own) * (valid_parent(p, i) ? st.opacity[size_t(p)] : 1.0f);
  }
}

bool skipped(PaintTree& tree, PaintState const& st, int32_t block) {
  if (st.hidden[size_t(block)] || tree.inline_run(block)) return true;
  ComputedStyle const& s = tree.computed(block);
  return s.display == ComputedStyle::Display::None || s.visibility != ComputedStyle::Visibility::Visible;
}

// ---- 2. Effects of one item -------------------------------------------------------------------

// Pushes an item's transform, clip and alpha and pops them, last first, when it goes.
class ItemEffects {
 public:
  ItemEffects(Painter& p, Mat2x3 const& m, bool clipped, Rect const& clip, float alpha) : p_(p) {
    if (!m.is_identity()) {
      p_.push_transform(m);
      transform_ = true;
    }
    if (clipped) {
      p_.push_clip(clip);
      clip_ = true;
    }
    if (alpha < 0.99999f) {
      p_.push_alpha(alpha);
      alpha_ = true;
    }
  }
  ~ItemEffects() {
    if (alpha_) p_.pop_alpha();
    if (clip_) p_.pop_clip();
    if (transform_) p_.pop_transform();
  }
  ItemEffects(ItemEffects const&) = delete;
  ItemEffects& operator=(ItemEffects const&) = delete;

 private:
  Painter& p_;
  bool transform_ = false, clip_ = false, alpha_ = false;
};

// The thumb is not moved by the block's transform: inside the clip and alpha it is drawn under a
// transform that undoes the block's, pushed and popped around it alone.
void paint_thumb(PaintTree& tree, Painter& p, int32_t block, Mat2x3 const& m) {
  Rect thumb;
  if (!tree.scrollbar_thumb(block, thumb)) return;
  if (m.is_identity()) {
    p.fill_rounded_rect(thumb, 3, kScrollbarThumb);
    return;
  }
  Mat2x3 undo;
  if (!invert(m, undo)) return;
  p.push_transform(undo);
  p.fill_rounded_rect(thumb, 3, kScrollbarThumb);
  p.pop_transform();
}

void trace_item(PaintTree& tree, int32_t block, PaintContext const& item) {
  PaintTraceInfo info;
  if (!paint_trace_enabled() || !tree.trace_info(block, info)) return;
  Rect const c = item.clipped ? item.clip : Rect{};
  std::fprintf(stderr,
               "[paint %zu] sub eff=%d,%d %dx%d clipped=%d clip=%d,%d %dx%d bg=%08x border=%08x opacity=%.2f "
               "anim=%d\n",
               size_t(block), item.rect.x, item.rect.y, item.rect.w, item.rect.h, item.clipped ? 1 : 0, c.x, c.y, c.w,
               c.h, unsigned(info.background), unsigned(info.border), double(info.opacity), info.animated ? 1 : 0);
  std::fflush(stderr);
}

void paint_item(PaintTree& tree, Painter& p, PaintState const& st, PaintItem item) {
  int32_t const b = item.block;
  PaintContext ctx;
  ctx.block = b;
  ctx.rect = tree.rect(b);
  ctx.rect.y -= tree.scroll_offset_y(b);
  Mat2x3 const m = tree.transform(b);
  ctx.clipped = tree.clip_rect(b, ctx.clip);
  trace_item(tree, b, ctx);
  ItemEffects const effects(p, m, ctx.clipped, ctx.clip, st.opacity[size_t(b)]);
  switch (item.pass) {
    case PaintPass::Box: tree.paint_box(p, ctx); break;
    case PaintPass::Content: tree.paint_content(p, ctx); break;
    case PaintPass::Scrollbar: paint_thumb(tree, p, b, m); break;
  }
}

}  // namespace

// ---- 3. The driver ----------------------------------------------------------------------------

void paint_canvas(Painter& painter, Size content, uint32_t background) {
  if ((background & 0xffu) != 0 && content.w > 0 && content.h > 0)
    painter.fill_rect({0, 0, content.w, content.h}, to_color(background));
}

namespace {

void prepare_scene(PaintTree& tree, PaintState& st) {
  int32_t const n = tree.size();
  st.inputs.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) st.inputs[size_t(i)] = tree.order_input(i);
  build_structure(st.inputs, st.scratch);
  build_paint_list(st.inputs, st.scratch, st.list);
  prepare_blocks(tree, st);
}

bool reaches(Rect const& area, Rect const& visible) {
  if (area.w < 0) return true;  // always painted
  return area.w > 0 && area.h > 0 && int64_t(area.x) < int64_t(visible.x) + visible.w &&
         int64_t(visible.x) < int64_t(area.x) + area.w && int64_t(area.y) < int64_t(visible.y) + visible.h &&
         int64_t(visible.y) < int64_t(area.y) + area.h;
}

}  // namespace

void paint_tree(PaintTree& tree, Painter& painter, PaintState& st) {
  prepare_scene(tree, st);
  st.painted.clear();
  st.reach.clear();
  for (PaintItem const item : st.list)
    if (!skipped(tree, st, item.block)) paint_item(tree, painter, st, item);
}

void paint_tree_culled(PaintTree& tree, Painter& painter, PaintState& st, Rect const& visible, bool reuse) {
  if (!reuse || st.painted.size() != st.reach.size()) {
    prepare_scene(tree, st);
    st.painted.clear();
    st.reach.clear();
    BoundsPainter bounds(&painter);
    for (PaintItem const item : st.list) {
      if (skipped(tree, st, item.block)) continue;
      Rect area{0, 0, -1, -1};
      if (!tree.always_painted(item.block)) {
        bounds.reset();
        paint_item(tree, bounds, st, item);
        if (!bounds.unbounded()) area = bounds.area();
      }
      st.painted.push_back(item);
      st.reach.push_back(area);
    }
  }
  if (visible.w <= 0 || visible.h <= 0) {
    for (size_t i = 0; i < st.painted.size(); ++i)
      if (st.reach[i].w < 0) paint_item(tree, painter, st, st.painted[i]);
    return;
  }
  for (size_t i = 0; i < st.painted.size(); ++i)
    if (reaches(st.reach[i], visible)) paint_item(tree, painter, st, st.painted[i]);
}

}  // namespace quorvex::detail
