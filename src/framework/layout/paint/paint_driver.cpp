// The frame of document painting.
//
// Sections: 1 per-block state (hidden, opacity), 2 effects of one item, 3 the driver.
#include "framework/layout/paint/paint_driver.hpp"

#include "framework/core/pixel_math.hpp"
#include "framework/layout/paint/paint_bounds.hpp"
#include "framework/render/display_list.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace quorvex::detail {

bool paint_trace_enabled() {
  static bool const enabled = std::getenv("QUORVEX_PAINT_TRACE") != nullptr;
  return enabled;
}

namespace {

// ---- 1. Per-block state -----------------------------------------------------------------------

bool valid_parent(int32_t parent, int32_t index) { return parent >= 0 && parent < index; }

// Hidden: display none on the block or an ancestor. Painted blocks have their animations sampled
// once per paint, then opacity is multiplied down the tree (parents come first).
void prepare_block(PaintTree& tree, PaintState& st, int32_t i) {
  int32_t const p = st.inputs[size_t(i)].parent;
  bool const parent_hidden = valid_parent(p, i) && st.hidden[size_t(p)];
  st.hidden[size_t(i)] = parent_hidden || tree.computed(i).display == ComputedStyle::Display::None;
  if (!st.hidden[size_t(i)] && !tree.inline_run(i)) tree.refresh_animation(i);
  float const own = tree.opacity(i);
  st.opacity[size_t(i)] = (std::isnan(own) ? 1.0f : own) * (valid_parent(p, i) ? st.opacity[size_t(p)] : 1.0f);
}

void prepare_blocks(PaintTree& tree, PaintState& st) {
  int32_t const n = tree.size();
  st.hidden.assign(size_t(n), 0);
  st.opacity.assign(size_t(n), 1.0f);
  for (int32_t i = 0; i < n; ++i) prepare_block(tree, st, i);
}

// A box under a transform that is not finite paints nothing, as browsers treat one they cannot
// invert; its descendants inherit the transform and are skipped with it.
bool skipped(PaintTree& tree, PaintState const& st, int32_t block) {
  if (st.hidden[size_t(block)] || tree.inline_run(block)) return true;
  ComputedStyle const& s = tree.computed(block);
  return s.display == ComputedStyle::Display::None || s.visibility != ComputedStyle::Visibility::Visible ||
         !is_finite(tree.transform(block));
}

// ---- 2. Effects of one item -------------------------------------------------------------------

// Pushes an item's clip (under the transform of the box that clips, `space`), its own transform
// and alpha, and pops them, last first, when it goes. The clip comes first, so that the block's
// transform below the clipping box moves the block and not the clip.
class ItemEffects {
 public:
  ItemEffects(Painter& p, Mat2x3 const& m, bool clipped, Rect const& clip, Mat2x3 const& space, float alpha) : p_(p) {
    Mat2x3 rest = m;
    if (clipped) {
      if (!space.is_identity()) {
        p_.push_transform(space);
        space_ = true;
        Mat2x3 undo;
        rest = space == m ? Mat2x3{} : invert(space, undo) ? compose_pushed(undo, m) : Mat2x3{};
      }
      p_.push_clip(clip);
      clip_ = true;
    }
    if (!rest.is_identity()) {
      p_.push_transform(rest);
      transform_ = true;
    }
    if (alpha < 0.99999f) {
      p_.push_alpha(alpha);
      alpha_ = true;
    }
  }
  ~ItemEffects() {
    if (alpha_) p_.pop_alpha();
    if (transform_) p_.pop_transform();
    if (clip_) p_.pop_clip();
    if (space_) p_.pop_transform();
  }
  ItemEffects(ItemEffects const&) = delete;
  ItemEffects& operator=(ItemEffects const&) = delete;

 private:
  Painter& p_;
  bool space_ = false, transform_ = false, clip_ = false, alpha_ = false;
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
  bool const clipped = tree.clip_rect(b, ctx.clip);
  Mat2x3 const space = clipped ? tree.clip_space(b) : Mat2x3{};
  // The passes read the clip in the block's own coordinates: only when it is taken in them.
  ctx.clipped = clipped && space == m;
  trace_item(tree, b, ctx);
  ItemEffects const effects(p, m, clipped, ctx.clip, space, st.opacity[size_t(b)]);
  switch (item.pass) {
    case PaintPass::Box: tree.paint_box(p, ctx); break;
    case PaintPass::Content: tree.paint_content(p, ctx); break;
    case PaintPass::Scrollbar: paint_thumb(tree, p, b, m); break;
  }
}

}  // namespace

// ---- 3. The driver ----------------------------------------------------------------------------

void paint_background_rect(Painter& painter, Rect rect, uint32_t background) {
  if ((background & 0xffu) != 0 && rect.w > 0 && rect.h > 0) painter.fill_rect(rect, to_color(background));
}

void paint_canvas(Painter& painter, Size content, uint32_t background) {
  paint_background_rect(painter, {0, 0, content.w, content.h}, background);
}

namespace {

// The order is made from the blocks' order inputs alone: a scene whose inputs are those of the
// last one keeps its order and structure.
void prepare_scene(PaintTree& tree, PaintState& st) {
  int32_t const n = tree.size();
  bool same = st.ordered && st.inputs.size() == size_t(n);
  st.inputs.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    OrderInput const in = tree.order_input(i);
    same = same && in == st.inputs[size_t(i)];
    st.inputs[size_t(i)] = in;
  }
  if (!same) {
    build_structure(st.inputs, st.scratch);
    build_paint_list(st.inputs, st.list, &st.page_flow);
  }
  st.ordered = true;
  prepare_blocks(tree, st);
}

uint8_t scroll_flags_of(PaintTree const& tree, int32_t b) {
  return uint8_t((tree.scrolls_content(b) ? 1 : 0) | (tree.fixed(b) ? 2 : 0));
}

// Which block's scroll moves each block: the nearest block that scrolls on its chain of containing
// blocks (as scroll_offset_y sums them); and the items of every block.
void link_scrolls(PaintTree const& tree, PaintState& st) {
  auto const n = int32_t(st.inputs.size());
  st.scroll_flags.resize(size_t(n));
  st.scroller.assign(size_t(n), -1);
  st.scroll_total.assign(size_t(n), 0);
  st.scrollers.clear();
  std::vector<uint8_t> moved(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    st.scroll_flags[size_t(i)] = scroll_flags_of(tree, i);
    int32_t const c = tree.containing_block(i);
    if (!valid_parent(c, i)) continue;
    int32_t const s = (st.scroll_flags[size_t(c)] & 1) ? c : st.scroller[size_t(c)];
    st.scroller[size_t(i)] = s;
    if (s >= 0) moved[size_t(s)] = 1;
  }
  for (int32_t i = 0; i < n; ++i)
    if (moved[size_t(i)]) st.scrollers.push_back(i);
  st.item_start.assign(size_t(n) + 1, 0);
  for (PaintItem const item : st.list) ++st.item_start[size_t(item.block) + 1];
  for (int32_t i = 0; i < n; ++i) st.item_start[size_t(i) + 1] += st.item_start[size_t(i)];
  st.block_items.resize(st.list.size());
  std::vector<uint32_t> fill(st.item_start.begin(), st.item_start.end() - 1);
  for (size_t k = 0; k < st.list.size(); ++k) st.block_items[fill[size_t(st.list[k].block)]++] = uint32_t(k);
}

// The offsets scrolled content sees now.
void update_scroll_totals(PaintTree const& tree, PaintState& st) {
  for (int32_t const s : st.scrollers) {
    int32_t const up = st.scroller[size_t(s)];
    int32_t const total = tree.own_scroll_y(s) + (up >= 0 ? st.scroll_total[size_t(up)] : 0);
    if (total != st.scroll_total[size_t(s)]) st.scrolled = true;
    st.scroll_total[size_t(s)] = total;
  }
}

// The current scroll offset of the block that moves `block` (0: none).
int32_t block_scroll(PaintState const& st, int32_t block) {
  int32_t const s = st.scroller[size_t(block)];
  return s < 0 ? 0 : st.scroll_total[size_t(s)];
}

// Measures item i at the current scroll offsets: its area is empty when it draws nothing.
// `turned`: a scroll moves it under a transform (by the transform's own measure), so that it must
// be measured again when its scroll offset changes.
ItemArea measure_item(PaintTree& tree, BoundsPainter& bounds, PaintState& st, uint32_t i, bool& turned) {
  PaintItem const item = st.list[i];
  int32_t const b = item.block;
  ItemArea a{i, st.scroller[size_t(b)], block_scroll(st, b), Rect{0, 0, 0, 0}};
  turned = false;
  if (skipped(tree, st, b)) return a;
  ++st.items_measured;
  Rect area{0, 0, -1, -1};
  if (!tree.always_painted(b)) {
    bounds.reset();
    paint_item(tree, bounds, st, item);
    if (!bounds.unbounded()) area = bounds.area();
    if (area.w == 0 || area.h == 0) area = Rect{0, 0, 0, 0};
  }
  turned = area.w >= 0 && a.scroller >= 0 && !tree.transform(b).is_identity();
  a.reach = area;
  return a;
}

// Whether the area is kept: it is always painted or covers something.
bool draws(Rect const& r) { return r.w < 0 || (r.w > 0 && r.h > 0); }

bool item_before(ItemArea const& a, ItemArea const& b) { return a.item < b.item; }

// Culling's index. Bands of 256 px: a window of a few hundred px visits a handful of them.
constexpr int32_t kBandShift = 8;
// An area over more bands is walked every frame instead (a page-long box would be listed in
// every band).
constexpr int64_t kMostBands = 16;
// A scroller with fewer areas (or fewer than AreaIndex::from_areas) has them walked.
constexpr uint32_t kGroupAreas = 256;

// Which entry of AreaIndex::group_of an area belongs to (the last: the page's), or -1 when it is
// walked whatever its place.
int32_t group_slot(PaintState const& st, ItemArea const& a) {
  if (a.reach.w < 0) return -1;
  if (a.scroller < 0) return int32_t(st.scrollers.size());
  auto const it = std::lower_bound(st.scrollers.begin(), st.scrollers.end(), a.scroller);
  if (it == st.scrollers.end() || *it != a.scroller) return -1;
  return int32_t(it - st.scrollers.begin());
}

// The top of an area in its group's coordinates.
int64_t content_top(ItemArea const& a) { return int64_t(a.reach.y) + (a.scroller < 0 ? 0 : a.measured_scroll); }

// Where the index lists an area: its group and bands [first, last] within it; group -1: walked.
struct Listing {
  int32_t group = -1;
  int64_t first = 0, last = 0;
  bool operator==(Listing const&) const = default;
};

Listing listing_in(AreaIndex const& x, int32_t group, ItemArea const& a) {
  if (group < 0) return {};
  AreaIndex::Group const& g = x.groups[size_t(group)];
  int64_t const top = content_top(a);
  Listing l{group, (top - g.origin) >> g.shift, (top + a.reach.h - 1 - g.origin) >> g.shift};
  return l.last - l.first < kMostBands ? l : Listing{};
}

Listing listing(AreaIndex const& x, PaintState const& st, ItemArea const& a) {
  int32_t const slot = group_slot(st, a);
  if (slot < 0 || size_t(slot) >= x.group_of.size()) return {};
  return listing_in(x, x.group_of[size_t(slot)], a);
}

// Whether an area measured again to `now` is listed where it was as `was`. (A turned item keeps
// its place in its scroller's content as it scrolls, unless a clip cuts it differently.)
bool index_keeps(PaintState const& st, ItemArea const& was, ItemArea const& now) {
  return listing(st.index, st, was) == listing(st.index, st, now);
}

void build_index(PaintState& st) {
  AreaIndex& x = st.index;
  x.current = true;
  x.used = st.areas.size() >= size_t(x.from_areas);
  x.groups.clear();
  x.group_of.clear();
  x.band_start.clear();
  x.banded.clear();
  x.walked.clear();
  if (!x.used) return;
  auto const count = uint32_t(st.areas.size());
  size_t const slots = st.scrollers.size() + 1;
  std::vector<uint32_t> areas_in(slots, 0);
  std::vector<int64_t> low(slots, INT64_MAX), high(slots, INT64_MIN);
  for (uint32_t k = 0; k < count; ++k) {
    int32_t const slot = group_slot(st, st.areas[k]);
    if (slot < 0) continue;
    auto const s = size_t(slot);
    ++areas_in[s];
    int64_t const top = content_top(st.areas[k]);
    low[s] = std::min(low[s], top);
    high[s] = std::max(high[s], top + st.areas[k].reach.h);
  }
  // Far-flung areas widen the bands rather than make more of them than there are areas.
  x.group_of.assign(slots, -1);
  uint32_t const group_areas = std::min(kGroupAreas, x.from_areas);
  uint32_t bands = 0;
  for (size_t s = 0; s < slots; ++s) {
    if (areas_in[s] == 0 || (s + 1 < slots && areas_in[s] < group_areas)) continue;
    AreaIndex::Group g;
    g.scroller = s + 1 < slots ? st.scrollers[s] : -1;
    g.origin = low[s];
    g.shift = kBandShift;
    int64_t const most = std::max<int64_t>(1024, areas_in[s]);
    while (((high[s] - 1 - low[s]) >> g.shift) >= most) ++g.shift;
    g.first_band = bands;
    g.bands = uint32_t(((high[s] - 1 - low[s]) >> g.shift) + 1);
    bands += g.bands;
    x.group_of[s] = int32_t(x.groups.size());
    x.groups.push_back(g);
  }
  x.band_start.assign(size_t(bands) + 1, 0);
  for (uint32_t k = 0; k < count; ++k) {
    Listing const l = listing(x, st, st.areas[k]);
    if (l.group < 0) {
      x.walked.push_back(k);
      continue;
    }
    uint32_t const at = x.groups[size_t(l.group)].first_band;
    for (int64_t b = l.first; b <= l.last; ++b) ++x.band_start[at + size_t(b) + 1];
  }
  for (size_t b = 0; b < bands; ++b) x.band_start[b + 1] += x.band_start[b];
  x.banded.resize(x.band_start.back());
  std::vector<uint32_t> fill(x.band_start.begin(), x.band_start.end() - 1);
  for (uint32_t k = 0; k < count; ++k) {
    Listing const l = listing(x, st, st.areas[k]);
    if (l.group < 0) continue;
    uint32_t const at = x.groups[size_t(l.group)].first_band;
    for (int64_t b = l.first; b <= l.last; ++b) x.banded[fill[at + size_t(b)]++] = k;
  }
  x.band_start.shrink_to_fit();
  x.banded.shrink_to_fit();
  x.walked.shrink_to_fit();
}

// Whether the rectangle, moved up by `dy`, touches `visible` (written out: it runs per item).
bool touches_window(Rect const& r, int64_t dy, Rect const& visible) {
  int64_t const left = visible.x, top = visible.y, right = left + visible.w, bottom = top + visible.h;
  return int64_t(r.x) < right && left < int64_t(r.x) + r.w && int64_t(r.y) - dy < bottom &&
         top < int64_t(r.y) - dy + r.h;
}

// Leaves item i unmeasured when the tree bounds it and the bound misses `visible`: `a` gets the
// bound at the current scroll. Only for items that nothing but scrolling moves (`plain`: no
// transform, opacity, fixed position or animation on the block or above it) and that are not
// always painted.
bool defer_item(PaintTree& tree, PaintState const& st, std::vector<uint8_t> const& plain, uint32_t i,
                Rect const& visible, ItemArea& a) {
  PaintItem const item = st.list[i];
  int32_t const b = item.block;
  if (!plain[size_t(b)] || visible.w <= 0 || visible.h <= 0 || tree.always_painted(b)) return false;
  Rect reach;
  if (!tree.coarse_reach(b, item.pass, reach)) return false;
  int32_t const scroll = block_scroll(st, b);
  if (touches_window(reach, scroll, visible)) return false;
  reach.y = int32_t(std::clamp<int64_t>(int64_t(reach.y) - scroll, INT32_MIN / 2, INT32_MAX / 2));
  a = ItemArea{i, st.scroller[size_t(b)], scroll, reach, false};
  return true;
}

// The blocks that no transform, opacity, fixed position or animation places, nor any of their
// ancestors.
// Also notes a shown block that runs an animation.
void find_plain_blocks(PaintTree const& tree, PaintState& st, int32_t first, int32_t end) {
  for (int32_t b = first; b < end; ++b) {
    int32_t const p = st.inputs[size_t(b)].parent;
    bool const animated = tree.runs_animation(b);
    st.plain[size_t(b)] = !st.inputs[size_t(b)].isolated && (!valid_parent(p, b) || st.plain[size_t(p)]) && !animated;
    if (animated && !st.hidden[size_t(b)]) st.shows_animation = true;
  }
}

// What skipped() finds without asking for the block's transform.
bool skipped_by_style(PaintTree& tree, PaintState const& st, int32_t block) {
  if (st.hidden[size_t(block)] || tree.inline_run(block)) return true;
  ComputedStyle const& s = tree.computed(block);
  return s.display == ComputedStyle::Display::None || s.visibility != ComputedStyle::Visibility::Visible;
}

void measure_scene(PaintTree& tree, Painter& painter, PaintState& st, Rect const& visible) {
  tree.begin_scene();
  prepare_scene(tree, st);
  link_scrolls(tree, st);
  update_scroll_totals(tree, st);
  auto const count = uint32_t(st.list.size());
  st.areas.clear();
  st.turned.clear();
  st.plain.assign(st.inputs.size(), 0);
  st.shows_animation = false;
  find_plain_blocks(tree, st, 0, int32_t(st.inputs.size()));
  BoundsPainter bounds(&painter);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t const b = st.list[i].block;
    if (skipped_by_style(tree, st, b)) continue;
    ItemArea a;
    if (defer_item(tree, st, st.plain, i, visible, a)) {
      st.areas.push_back(a);
      continue;
    }
    bool turned = false;
    a = measure_item(tree, bounds, st, i, turned);
    if (draws(a.reach)) st.areas.push_back(a);
    if (turned) st.turned.push_back({i, a.measured_scroll});
  }
  st.areas.shrink_to_fit();  // kept for the frames to come, and grown by doubling
  st.index.current = false;
  st.measured = true;
  st.scrolled = false;
}

// Takes the items measured again into the kept areas (the last measure of an item counts): in
// place when each of them that draws now drew before and the other way round (a scrolled block
// measured for its thumb usually has a box and content that draw nothing), else by one merge.
void update_areas(PaintState& st, std::vector<ItemArea>& measured) {
  std::stable_sort(measured.begin(), measured.end(), item_before);
  size_t unique = 0;
  for (size_t k = 0; k < measured.size(); ++k)
    if (k + 1 == measured.size() || measured[k + 1].item != measured[k].item) measured[unique++] = measured[k];
  measured.resize(unique);
  std::vector<ItemArea>& areas = st.areas;
  bool in_place = true;
  for (size_t k = 0; k < measured.size() && in_place; ++k) {
    auto const it = std::lower_bound(areas.begin(), areas.end(), measured[k], item_before);
    bool const drew = it != areas.end() && it->item == measured[k].item;
    if (!drew && !draws(measured[k].reach)) continue;
    in_place = drew && draws(measured[k].reach);
    if (!in_place) break;
    if (st.index.used && !index_keeps(st, *it, measured[k])) st.index.current = false;
    *it = measured[k];
  }
  if (in_place) return;
  st.index.current = false;
  std::vector<ItemArea> merged;
  merged.reserve(areas.size() + measured.size());
  size_t k = 0;
  for (ItemArea const& kept : areas) {
    for (; k < measured.size() && measured[k].item < kept.item; ++k)
      if (draws(measured[k].reach)) merged.push_back(measured[k]);
    if (k < measured.size() && measured[k].item == kept.item) {
      if (draws(measured[k].reach)) merged.push_back(measured[k]);
      ++k;
    } else {
      merged.push_back(kept);
    }
  }
  for (; k < measured.size(); ++k)
    if (draws(measured[k].reach)) merged.push_back(measured[k]);
  areas.swap(merged);
}

// Notes the scroll offset an item was measured at when it is a turned one; a newly turned one
// joins the list (an item stays turned until the scene is measured again).
void note_turned(PaintState& st, uint32_t item, int32_t scroll, bool turned) {
  auto const it = std::lower_bound(st.turned.begin(), st.turned.end(), item,
                                   [](TurnedItem const& t, uint32_t i) { return t.item < i; });
  if (it != st.turned.end() && it->item == item)
    it->measured_scroll = scroll;
  else if (turned)
    st.turned.insert(it, {item, scroll});
}

// Some block in [first, end) is an ancestor of `block`.
bool inside_of(PaintState const& st, int32_t block, int32_t first, int32_t end) {
  for (int32_t p = st.inputs[size_t(block)].parent, below = block; valid_parent(p, below) && p >= first;
       below = p, p = st.inputs[size_t(p)].parent)
    if (p < end) return true;
  return false;
}

// Follows the changes on the kept scene; false when they need a new one. The items of the named
// blocks are measured again, but for those whose coarse reach misses `visible` (as a measured
// scene leaves them), so that a change that moves many boxes costs little for those out of view.
bool follow_changes(PaintTree& tree, Painter& painter, PaintState& st, Rect const& visible,
                    PaintChanges const& changes) {
  auto const n = int32_t(st.inputs.size());
  if (!st.measured || tree.size() != n) return false;
  for (BlockRange const& r : changes.changed) {
    int32_t const first = std::max(r.first, 0), end = std::min(r.end, n);
    for (int32_t b = first; b < end; ++b)
      if (!(tree.order_input(b) == st.inputs[size_t(b)]) || scroll_flags_of(tree, b) != st.scroll_flags[size_t(b)])
        return false;
    bool spread = false;  // a hidden state or an opacity that its descendants multiply changed
    for (int32_t b = first; b < end; ++b) {
      uint8_t const hidden = st.hidden[size_t(b)];
      float const opacity = st.opacity[size_t(b)];
      prepare_block(tree, st, b);
      spread = spread || hidden != st.hidden[size_t(b)] || opacity != st.opacity[size_t(b)];
    }
    if (spread && end < n && inside_of(st, end, first, end)) return false;
    find_plain_blocks(tree, st, first, end);
  }
  update_scroll_totals(tree, st);
  BoundsPainter bounds(&painter);
  std::vector<ItemArea> measured;
  auto measure_again = [&](uint32_t i) {
    bool turned = false;
    measured.push_back(measure_item(tree, bounds, st, i, turned));
    note_turned(st, i, measured.back().measured_scroll, turned);
  };
  for (BlockRange const& r : changes.changed) {
    int32_t const first = std::max(r.first, 0), end = std::min(r.end, n);
    for (int32_t b = first; b < end; ++b)
      for (uint32_t k = st.item_start[size_t(b)]; k < st.item_start[size_t(b) + 1]; ++k) {
        uint32_t const i = st.block_items[k];
        ItemArea a;
        if (!skipped_by_style(tree, st, b) && defer_item(tree, st, st.plain, i, visible, a))
          measured.push_back(a);
        else
          measure_again(i);
      }
  }
  for (size_t t = 0; t < st.turned.size(); ++t) {  // by index: measuring updates the entries
    uint32_t const i = st.turned[t].item;
    if (block_scroll(st, st.list[i].block) != st.turned[t].measured_scroll) measure_again(i);
  }
  if (!measured.empty()) update_areas(st, measured);
  return true;
}

}  // namespace

void paint_tree(PaintTree& tree, Painter& painter, PaintState& st) {
  prepare_scene(tree, st);
  st.measured = false;
  for (size_t k = 0; k < st.list.size(); ++k) {
    if (k == st.page_flow) tree.paint_page_box(painter);
    if (!skipped(tree, st, st.list[k].block)) paint_item(tree, painter, st, st.list[k]);
  }
  if (st.page_flow >= st.list.size()) tree.paint_page_box(painter);
}

bool paint_tree_culled(PaintTree& tree, Painter& painter, PaintState& st, Rect const& visible,
                       PaintChanges const& changes) {
  bool const full = changes.full || !follow_changes(tree, painter, st, visible, changes);
  if (full) measure_scene(tree, painter, st, visible);
  if (!st.index.current) build_index(st);
  AreaIndex& x = st.index;
  if (visible.w <= 0 || visible.h <= 0) {
    if (x.used) {
      for (uint32_t const k : x.walked)
        if (st.areas[k].reach.w < 0) paint_item(tree, painter, st, st.list[st.areas[k].item]);
      return full;
    }
    for (ItemArea const& a : st.areas)
      if (a.reach.w < 0) paint_item(tree, painter, st, st.list[a.item]);
    return full;
  }
  // The page's own box paints before the first item at or after its place.
  struct {
    PaintTree& tree;
    Painter& painter;
    size_t at;
    bool done = false;
    void before(uint32_t item) {
      if (done || item < at) return;
      tree.paint_page_box(painter);
      done = true;
    }
  } page_box{tree, painter, st.page_flow};
  // The loops below run over many drawing items each frame: the test is written out.
  int64_t const left = visible.x, top = visible.y, right = left + visible.w, bottom = top + visible.h;
  auto touches = [&](Rect const& r, int64_t dy) {
    return int64_t(r.x) < right && left < int64_t(r.x) + r.w && int64_t(r.y) - dy < bottom &&
           top < int64_t(r.y) - dy + r.h;
  };
  std::optional<BoundsPainter> bounds;
  // Whether area k reaches the window. An item left unmeasured is measured first, at the current
  // scroll; its area stays where the index lists it, as it lies inside its coarse reach.
  auto reaches = [&](uint32_t k) {
    ItemArea& a = st.areas[k];
    if (a.reach.w < 0) return true;
    int64_t const dy =
        !st.scrolled || a.scroller < 0 ? 0 : int64_t(st.scroll_total[size_t(a.scroller)]) - a.measured_scroll;
    if (!touches(a.reach, dy)) return false;
    if (a.exact) return true;
    if (!bounds) bounds.emplace(&painter);
    bool turned = false;
    ItemArea const measured = measure_item(tree, *bounds, st, a.item, turned);
    assert(measured.reach.w == 0 || measured.reach.h == 0 ||
           (int64_t(measured.reach.y) + measured.measured_scroll >= int64_t(a.reach.y) + a.measured_scroll &&
            int64_t(measured.reach.y) + measured.reach.h + measured.measured_scroll <=
                int64_t(a.reach.y) + a.reach.h + a.measured_scroll));
    a = measured;
    return a.reach.w < 0 || touches(a.reach, 0);
  };
  if (x.used) {
    // The walked areas and those listed in the bands the window overlaps, painted in list order
    // (an area over several bands is found in each).
    x.found.clear();
    for (uint32_t const k : x.walked)
      if (reaches(k)) x.found.push_back(k);
    // A group's bands are in its content's coordinates: the window moved by the scroll (until
    // something scrolls, each area was measured at the scroll it has now).
    for (AreaIndex::Group const& g : x.groups) {
      int64_t const scroll = g.scroller < 0 ? 0 : st.scroll_total[size_t(g.scroller)];
      int64_t const first = std::max<int64_t>((top + scroll - g.origin) >> g.shift, 0);
      int64_t const last = std::min<int64_t>((bottom - 1 + scroll - g.origin) >> g.shift, int64_t(g.bands) - 1);
      for (int64_t b = first; b <= last; ++b) {
        size_t const band = g.first_band + size_t(b);
        for (uint32_t j = x.band_start[band]; j < x.band_start[band + 1]; ++j)
          if (reaches(x.banded[j])) x.found.push_back(x.banded[j]);
      }
    }
    std::sort(x.found.begin(), x.found.end());
    x.found.erase(std::unique(x.found.begin(), x.found.end()), x.found.end());
    for (uint32_t const k : x.found) {
      page_box.before(st.areas[k].item);
      paint_item(tree, painter, st, st.list[st.areas[k].item]);
    }
    page_box.before(UINT32_MAX);
    return full;
  }
  for (uint32_t k = 0; k < uint32_t(st.areas.size()); ++k) {
    if (!reaches(k)) continue;
    page_box.before(st.areas[k].item);
    paint_item(tree, painter, st, st.list[st.areas[k].item]);
  }
  page_box.before(UINT32_MAX);
  return full;
}

}  // namespace quorvex::detail
