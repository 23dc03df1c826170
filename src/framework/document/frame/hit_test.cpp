// Hit testing.
#include "framework/core/framework_names.hpp"
#include "framework/document/frame/hit_test.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/core/pixel_math.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/style/box_rules.hpp"

namespace quorvex::detail {

// The placements of the hittable blocks and, per horizontal band of the document, the ones whose
// on-screen bounds reach into it; with the blocks that scroll. Built from the scene the stamp
// names and used only while the document still shows it.
struct HitIndex {
  struct Entry {
    int32_t block;
    BlockPlacement placement;
    int32_t x0, y0, x1, y1;  // bounds on screen, half-open, holding every point the block contains
    bool dock_overlay;
    bool clipped;  // clip_for_block, as the walk that built the index found it
    BlockClip clip;
    bool hittable;  // false: kept only for its scrollbar strip (a scroller that is never hit)
    bool scroller;  // block_is_scrollable_y
  };

  SceneStamp stamp;
  bool built = false;
  std::vector<Entry> entries;       // in list order
  std::vector<uint32_t> always;     // entries tested for every point (huge or odd bounds)
  std::vector<uint32_t> band_start;  // per band, its first item; one more at the end
  std::vector<uint32_t> band_items;  // entry indices, ascending within a band
  int32_t band_origin = 0, band_height = 32;
  std::vector<int32_t> scrollable;  // block_is_scrollable_y, in list order
  // Per block, the descendant its scrollbar thumb waits for (thumb_waits_for), found when first
  // asked: kUnknown until then.
  mutable std::vector<int32_t> thumb_waits;
  static constexpr int32_t kUnknown = -2;
};

namespace {

bool pointer_events_none(DocumentImpl const& doc, Block const& b) {
  std::optional<std::string_view> const style = block_attr_value(doc, b, "style");
  // The attribute text as written; 'pointer-events : none' is not recognised.
  return style && (style->find("pointer-events:none") != std::string_view::npos ||
                   style->find("pointer-events: none") != std::string_view::npos);
}

// The block lays out in its parent's block flow as a block: no inline run, float, or absolutely
// positioned or fixed box.
bool in_flow_block(DocumentImpl const& doc, Block const& b) {
  if (b.inline_run) return false;
  ComputedStyle const& s = doc.styles.style_store.computed(b.element);
  return s.float_side == ComputedStyle::FloatSide::None && s.position != ComputedStyle::Position::Absolute &&
         s.position != ComputedStyle::Position::Fixed;
}

// An inline run beside blocks in flow, or among a flex or grid container's items, is a block of
// its own lines, which takes the pointer for its container over its whole box. A run that holds
// all of its container's flow stands for the container's own lines: the container's box and the
// run's items take the pointer, not the space a line takes beside its items (a tall line may
// reach out of a fixed-height box).
bool run_is_box(DocumentImpl const& doc, int32_t run) {
  BlockList const& blocks = doc.model.blocks;
  int32_t const c = blocks[size_t(run)].parent;
  if (c >= run) return false;  // a damaged list
  if (c >= 0) {
    ComputedStyle::Display const d = doc.styles.style_store.computed(blocks[size_t(c)].element).display;
    if (is_flex_container_display(d) || d == ComputedStyle::Display::Grid || d == ComputedStyle::Display::InlineGrid)
      return true;
  }
  // The siblings after it, past its own subtree; a subtree ends at a block whose parent is before it.
  for (int32_t j = run + 1; j < int32_t(blocks.size()); ++j) {
    int32_t const p = blocks[size_t(j)].parent;
    if (p < c || p >= j) break;
    if (p == c && in_flow_block(doc, blocks[size_t(j)])) return true;
  }
  // The siblings before it, each reached from the last block of its subtree.
  for (int32_t j = run - 1; j > c;) {
    int32_t s = j;
    while (blocks[size_t(s)].parent != c) {
      int32_t const p = blocks[size_t(s)].parent;
      if (p < c || p >= s) return false;
      s = p;
    }
    if (in_flow_block(doc, blocks[size_t(s)])) return true;
    j = s - 1;
  }
  return false;
}

bool never_hit(DocumentImpl const& doc, int32_t block) {
  Block const& b = doc.model.blocks[size_t(block)];
  if (b.inline_run) return !run_is_box(doc, block);  // a run has no element: no class or attribute
  return block_has_class(doc, b, names::kPanelResizeZones) || block_has_class(doc, b, names::kPanelResize) ||
         pointer_events_none(doc, b);
}

bool is_dock_overlay(DocumentImpl const& doc, Block const& b) {
  std::string_view const id = block_id(doc, b);
  return id == "__dropind" || id == "__dockghost" || block_has_class(doc, b, names::kDrop) ||
         block_has_class(doc, b, names::kDockpaneTabGhost) || block_has_class(doc, b, names::kPanelResizeZone);
}

bool box_contains(Rect const& box, float x, float y) {
  return float(box.x) <= x && x < float(rect_right(box)) && float(box.y) <= y && y < float(rect_bottom(box));
}

// The point mapped back through the transform; false when the transform collapses the plane
// (|determinant| < 1e-6) or is not finite (painting skips such a box: it holds no point).
bool map_back(Mat2x3 const& m, int32_t x, int32_t y, float& lx, float& ly) {
  if (!is_finite(m)) return false;
  float const det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-6f) return false;
  float const dx = float(x) - m.e, dy = float(y) - m.f;
  lx = (m.d * dx - m.c * dy) / det, ly = (-m.b * dx + m.a * dy) / det;
  return true;
}

// The point, mapped back through the clip's space, lies in its rectangle.
bool clip_contains(BlockClip const& clip, int32_t x, int32_t y) {
  if (clip.space.is_identity()) return rect_contains(clip.rect, {x, y});
  float lx, ly;
  return map_back(clip.space, x, y, lx, ly) && box_contains(clip.rect, lx, ly);
}

// The point, mapped back through the block's transform, lies in its scrolled border box, and,
// mapped back through the clip's space (the clipping box's transform, which painting pushes the
// clip under), in its clip rectangle (null: none clips).
bool block_contains(Block const& b, BlockPlacement const& p, BlockClip const* clip, int32_t x, int32_t y) {
  Rect const box = scrolled_box(b, p.scroll_y);
  Mat2x3 const& m = p.transform;
  // The box first: most blocks tested do not hold the point.
  float lx = float(x), ly = float(y);
  if (m.is_identity()) {
    if (!rect_contains(box, {x, y})) return false;
  } else {
    if (!map_back(m, x, y, lx, ly) || !box_contains(box, lx, ly)) return false;
  }
  // Text broken over lines holds its lines' pieces, not the whole box around them.
  if (b.lines.has()) {
    bool const on_a_line = std::any_of(b.lines.get().begin(), b.lines.get().end(), [&](TextLine const& l) {
      float const left = float(box.x) + l.x, top = float(box.y) + l.y;
      return left <= lx && lx < left + l.w && top <= ly && ly < top + l.h;
    });
    if (!on_a_line) return false;
  }
  return !clip || clip_contains(*clip, x, y);
}

// A scroller whose scrollbar strip holds the point, and the descendant its thumb waits for
// (thumb_waits_for), -1 for none.
struct Strip {
  int32_t block, waits;
};

// What paints last at a point: a block's box, or with `strip` a scroller's scrollbar.
struct Topmost {
  int32_t block = -1;
  bool strip = false;
};

// Of the blocks under a point (`hits`, ascending) and the scrollbar strips there, the one that
// paints last. How two blocks stack follows from them and their ancestors alone: only those are
// put in order; a thumb also depends on the descendant it waits for, which joins them.
Topmost painted_last(DocumentImpl const& doc, std::vector<int32_t> const& hits, std::vector<Strip> const& strips = {}) {
  if (hits.size() < 2 && strips.empty()) return {hits.empty() ? -1 : hits[0], false};
  BlockList const& blocks = doc.model.blocks;
  std::vector<int32_t> chains;
  auto add_chain = [&](int32_t h) {
    for (int32_t i = h, below = INT32_MAX; valid_block_index(blocks, i) && i < below;
         below = i, i = blocks[size_t(i)].parent)
      chains.push_back(i);
  };
  for (int32_t h : hits) add_chain(h);
  for (Strip const& s : strips) add_chain(s.block), add_chain(s.waits);
  std::sort(chains.begin(), chains.end());
  chains.erase(std::unique(chains.begin(), chains.end()), chains.end());
  auto place_of = [&](int32_t b) {
    return int32_t(std::lower_bound(chains.begin(), chains.end(), b) - chains.begin());
  };
  std::vector<StackingInput> inputs(chains.size());
  for (size_t k = 0; k < chains.size(); ++k) {
    inputs[k] = stacking_input(doc, chains[k]);
    if (inputs[k].parent >= 0) inputs[k].parent = place_of(inputs[k].parent);
  }
  for (Strip const& s : strips) inputs[size_t(place_of(s.block))].scrollbar = true;
  std::vector<PaintItem> order;
  stacking_order(inputs, order);
  Topmost last;
  for (PaintItem const item : order) {
    int32_t const b = chains[size_t(item.block)];
    if (item.pass == PaintPass::Box && std::binary_search(hits.begin(), hits.end(), b)) last = {b, false};
    if (item.pass == PaintPass::Scrollbar) last = {b, true};
  }
  return last;
}

// The last descendant of a scroller that paints in the level-0 layer of the context the
// scroller's thumb paints in and that the scroller contains (a fixed box outside any transformed
// one escapes it): the thumb waits for it and what it holds (stacking.hpp); -1 for none.
// Descendants that open a context of their own are passed over with their subtrees.
int32_t thumb_waits_for(DocumentImpl const& doc, int32_t s) {
  BlockList const& blocks = doc.model.blocks;
  int32_t skip = -1;  // a context inside the scroller, whose subtree is passed over
  int32_t waits = -1;
  for (int32_t d = s + 1; d < int32_t(blocks.size()); ++d) {
    int32_t const parent = blocks[size_t(d)].parent;
    if (parent < s || parent >= d) break;  // past the scroller's subtree
    if (skip >= 0 && parent >= skip) continue;
    skip = -1;
    StackingInput const in = stacking_input(doc, d);
    if (in_level_zero_layer(in) && !in.escapes) waits = d;
    if (opens_stacking_context(in)) skip = d;
  }
  return waits;
}

// The scroller's strip holds the point where it is painted (inside the block's clip).
bool strip_holds(DocumentImpl const& doc, int32_t block, Point p) {
  ++doc.frame.hit_probes;
  ScrollbarGeometry g;
  return vertical_scrollbar_geometry(doc, block, g) && rect_contains(g.track, p) && point_in_block_clip(doc, block, p);
}

// The block paints in the page's negative layer: the outermost stacking context on its chain has a
// negative z-index.
bool in_page_negative_layer(DocumentImpl const& doc, int32_t block) {
  int32_t z = 0;
  for (int32_t i = block, below = INT32_MAX; valid_block_index(doc.model.blocks, i) && i < below;
       below = i, i = doc.model.blocks[size_t(i)].parent) {
    StackingInput const s = stacking_input(doc, i);
    if (opens_stacking_context(s)) z = s.z_index;
  }
  return z < 0;
}

// The body's box, which paints above the page's negative layer, covers the block at the point.
bool body_covers(DocumentImpl const& doc, int32_t block, Point p) {
  return rect_contains(doc.frame.body_box, p) && in_page_negative_layer(doc, block);
}

// The topmost of the hits, or -1 (the body) where the body's box, which paints above the page's
// negative layer, covers a block of that layer.
int32_t topmost(DocumentImpl const& doc, std::vector<int32_t> const& hits, int32_t x, int32_t y) {
  int32_t const last = painted_last(doc, hits).block;
  return last >= 0 && body_covers(doc, last, {x, y}) ? -1 : last;
}

// The scroller whose strip paints last at the point, or -1: a block painted over it, or the body's
// box covering a strip of the page's negative layer.
int32_t topmost_strip(DocumentImpl const& doc, Topmost top, Point p) {
  return top.strip && !body_covers(doc, top.block, p) ? top.block : -1;
}

// A walk over the blocks for the hits at a point and, with `strips`, the scrollers whose strips
// hold it. `prune` passes over the subtree of a box whose clip on its contents leaves the point
// out: nothing it clips can hold the point, nor any strip in it. An absolutely positioned or fixed
// box may escape that clip (its containing block lies further out): the walk takes up every block
// again from the first such box on. Without `prune` every block is examined (the reference).
std::vector<int32_t> hits_by_scan(DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays,
                                  bool prune = false, std::vector<Strip>* strips = nullptr) {
  std::vector<int32_t> hits;
  BlockList const& blocks = doc.model.blocks;
  PlacementWalk walk(doc);
  ClipWalk clips(doc);
  int32_t ghost_end = -1;
  int32_t const ghost = tab_ghost_block(doc, ghost_end);
  BlockClip clip;
  int32_t passed_over = -1;  // the box whose subtree is being passed over
  for (int32_t i = 0; i < int32_t(blocks.size()); ++i) {
    Block const& b = blocks[size_t(i)];
    if (passed_over >= 0) {
      if (b.parent >= passed_over && b.parent < i) {
        ComputedStyle::Position const position = doc.styles.style_store.computed(b.element).position;
        if (position != ComputedStyle::Position::Absolute && position != ComputedStyle::Position::Fixed) continue;
      }
      passed_over = -1;
    }
    BlockPlacement const& p = walk.place(i);
    bool const clipped = clips.clip(i, p, clip);
    if (i >= ghost && i < ghost_end) continue;
    if (strips && block_is_scrollable_y(doc, i) && strip_holds(doc, i, {x, y}))
      strips->push_back({i, thumb_waits_for(doc, i)});
    ++doc.frame.hit_probes;
    BlockClip inner;
    if (prune && clips.clip_of_contents(inner) && !clip_contains(inner, x, y)) passed_over = i;
    // Containment first: it reads the block and its placement only, while the skip rules read
    // the class and attribute strings, which most blocks need not touch.
    if (!block_contains(b, p, clipped ? &clip : nullptr, x, y) || never_hit(doc, i) ||
        (skip_dock_overlays && is_dock_overlay(doc, b)))
      continue;
    hits.push_back(i);
  }
  return hits;
}

int32_t hit_test_scan(DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays, bool prune) {
  return topmost(doc, hits_by_scan(doc, x, y, skip_dock_overlays, prune), x, y);
}

// The ghost of a dragged tab is never hit, nor its scrollbars.
int32_t scrollbar_at_by_scan(DocumentImpl const& doc, Point p, bool prune) {
  std::vector<Strip> strips;
  std::vector<int32_t> const hits = hits_by_scan(doc, p.x, p.y, false, prune, &strips);
  if (strips.empty()) return -1;
  return topmost_strip(doc, painted_last(doc, hits, strips), p);
}

constexpr double kBoundsLimit = 1e8;
constexpr int32_t kMaxBands = 1 << 16, kMaxSpan = 1024;

// Bounds that hold every point block_contains accepts; false when the block can never be hit.
// Transformed boxes take the bounds of their corners, widened for the rounding of the inverse
// mapping; where that cannot be bounded (`always`) the block is tested for every point.
bool entry_bounds(Block const& b, BlockPlacement const& p, HitIndex::Entry& e, bool& always) {
  always = false;
  // A transform that is not finite is never hit (its NaN corners would leave the bounds below at
  // their infinite starting values); a finite one maps the 32-bit corners to finite doubles.
  if (b.rect.w <= 0 || b.rect.h <= 0 || !is_finite(p.transform)) return false;
  Rect const box = scrolled_box(b, p.scroll_y);
  Mat2x3 const& m = p.transform;
  // A far edge past the 32-bit range does not fit the bounds: such a box is tested always.
  bool const fits = rect_right(box) <= INT32_MAX && rect_bottom(box) <= INT32_MAX;
  if (m.is_identity() && fits) {
    e.x0 = box.x, e.y0 = box.y, e.x1 = int32_t(rect_right(box)), e.y1 = int32_t(rect_bottom(box));
    return true;
  }
  float const det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-6f) return false;
  // The inverse mapping runs in floats: its error grows with the coordinates and with how far the
  // transform is from a rotation and scale; the bounds grow by as much, and transforms too far
  // from one are tested always.
  double const cond = (double(m.a) * m.a + double(m.b) * m.b + double(m.c) * m.c + double(m.d) * m.d) /
                      std::fabs(double(det));
  double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL, magnitude = 0;
  for (int k = 0; k < 4; ++k) {
    double const lx = double(float(k & 1 ? rect_right(box) : box.x));
    double const ly = double(float(k & 2 ? rect_bottom(box) : box.y));
    double const X = double(m.a) * lx + double(m.c) * ly + double(m.e);
    double const Y = double(m.b) * lx + double(m.d) * ly + double(m.f);
    lo_x = std::min(lo_x, X), hi_x = std::max(hi_x, X), lo_y = std::min(lo_y, Y), hi_y = std::max(hi_y, Y);
    magnitude = std::max({magnitude, std::fabs(X), std::fabs(Y), std::fabs(lx), std::fabs(ly)});
  }
  magnitude = std::max({magnitude, std::fabs(double(m.e)), std::fabs(double(m.f))});
  if (!fits || !(cond < 1e4) || !(magnitude < kBoundsLimit)) {
    always = true;
    e.x0 = e.y0 = INT32_MIN, e.x1 = e.y1 = INT32_MAX;
    return true;
  }
  double const pad = 2 + 1e-3 * magnitude;
  e.x0 = int32_t(std::floor(lo_x - pad)), e.y0 = int32_t(std::floor(lo_y - pad));
  e.x1 = int32_t(std::ceil(hi_x + pad)) + 1, e.y1 = int32_t(std::ceil(hi_y + pad)) + 1;
  return true;
}

// Narrows the bounds of an entry to a clip taken on screen; false when nothing of it shows.
bool clip_entry_bounds(HitIndex::Entry& e, bool always) {
  if (!e.clipped || always || !e.clip.space.is_identity()) return true;
  Rect const& c = e.clip.rect;
  int64_t const x0 = std::max<int64_t>(e.x0, c.x), x1 = std::min<int64_t>(e.x1, rect_right(c));
  int64_t const y0 = std::max<int64_t>(e.y0, c.y), y1 = std::min<int64_t>(e.y1, rect_bottom(c));
  if (x0 >= x1 || y0 >= y1) return false;
  e.x0 = int32_t(x0), e.x1 = int32_t(x1), e.y0 = int32_t(y0), e.y1 = int32_t(y1);
  return true;
}

void build_index(HitIndex& ix, DocumentImpl const& doc) {
  ix.entries.clear(), ix.always.clear(), ix.band_start.clear(), ix.band_items.clear(), ix.scrollable.clear();
  ix.thumb_waits.assign(doc.model.blocks.size(), HitIndex::kUnknown);
  BlockList const& blocks = doc.model.blocks;
  PlacementWalk walk(doc);
  ClipWalk clips(doc);
  std::vector<uint8_t> always_flag;
  int32_t ghost_end = -1;
  int32_t const ghost = tab_ghost_block(doc, ghost_end);
  for (int32_t i = 0; i < int32_t(blocks.size()); ++i) {
    Block const& b = blocks[size_t(i)];
    BlockPlacement const& p = walk.place(i);
    HitIndex::Entry e{i, p, 0, 0, 0, 0, false, false, {}, true, false};
    e.clipped = clips.clip(i, p, e.clip);
    e.scroller = block_is_scrollable_y(doc, i);
    if (e.scroller) ix.scrollable.push_back(i);
    if (i >= ghost && i < ghost_end) continue;  // never hit, and moved without a new index
    bool always = false;
    if (!entry_bounds(b, p, e, always) || !clip_entry_bounds(e, always)) continue;
    e.hittable = !never_hit(doc, i);
    if (!e.hittable && !e.scroller) continue;
    e.dock_overlay = is_dock_overlay(doc, b);
    ix.entries.push_back(e);
    always_flag.push_back(always);
  }
  // Bands over the bounds of what is not tested always.
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (size_t k = 0; k < ix.entries.size(); ++k)
    if (!always_flag[k]) lo = std::min<int64_t>(lo, ix.entries[k].y0), hi = std::max<int64_t>(hi, ix.entries[k].y1);
  int32_t bands = 0;
  ix.band_height = 32;
  if (lo < hi) {
    while ((hi - lo + ix.band_height - 1) / ix.band_height > kMaxBands) ix.band_height *= 2;
    bands = int32_t((hi - lo + ix.band_height - 1) / ix.band_height);
    ix.band_origin = int32_t(lo);
  }
  auto band_of = [&](int64_t y) { return int32_t((y - lo) / ix.band_height); };
  for (size_t k = 0; k < ix.entries.size(); ++k) {
    HitIndex::Entry const& e = ix.entries[k];
    if (!always_flag[k] && band_of(e.y1 - 1) - band_of(e.y0) >= kMaxSpan) always_flag[k] = 1;
    if (always_flag[k]) ix.always.push_back(uint32_t(k));
  }
  ix.band_start.assign(size_t(bands) + 1, 0);
  for (size_t k = 0; k < ix.entries.size(); ++k) {
    if (always_flag[k]) continue;
    for (int32_t band = band_of(ix.entries[k].y0), last = band_of(ix.entries[k].y1 - 1); band <= last; ++band)
      ++ix.band_start[size_t(band) + 1];
  }
  for (size_t band = 0; band < size_t(bands); ++band) ix.band_start[band + 1] += ix.band_start[band];
  ix.band_items.resize(ix.band_start.back());
  std::vector<uint32_t> fill(ix.band_start.begin(), ix.band_start.end() - 1);
  for (size_t k = 0; k < ix.entries.size(); ++k) {
    if (always_flag[k]) continue;
    for (int32_t band = band_of(ix.entries[k].y0), last = band_of(ix.entries[k].y1 - 1); band <= last; ++band)
      ix.band_items[fill[size_t(band)]++] = uint32_t(k);
  }
  ix.built = true;
}

// The index of the scene the document shows, or null while it is settling: a query on a scene
// first seen scans (a scene that changes with every event never pays for an index), the next
// one builds it. Nothing is trusted while a full repaint is queued.
HitIndex const* current_index(DocumentImpl const& doc, bool may_build) {
  if (doc.frame.paint_dirty) return nullptr;
  SceneStamp const stamp = scene_stamp(doc);
  std::shared_ptr<HitIndex>& slot = doc.frame.hit_index;
  if (!slot) slot = std::make_shared<HitIndex>();
  HitIndex& ix = *slot;
  // The ghost of a dragged tab is never hit: its moves keep the index.
  if (!same_scene_through(ix.stamp, stamp, doc.frame.hit_run)) {
    ix.stamp = stamp;
    ix.built = false;
    return nullptr;
  }
  ix.stamp = stamp;
  if (!ix.built && may_build) build_index(ix, doc);
  return ix.built ? &ix : nullptr;
}

// Calls `visit` with every entry whose bounds may hold the point: those of the point's band, then
// those tested always.
template <class Visit>
void entries_near(HitIndex const& ix, int32_t x, int32_t y, Visit visit) {
  auto near = [&](uint32_t k) {
    HitIndex::Entry const& e = ix.entries[k];
    if (x >= e.x0 && x < e.x1 && y >= e.y0 && y < e.y1) visit(e);
  };
  int64_t const rel = int64_t(y) - ix.band_origin;
  if (rel >= 0 && ix.band_start.size() > 1 && rel / ix.band_height < int64_t(ix.band_start.size() - 1)) {
    size_t const band = size_t(rel / ix.band_height);
    for (uint32_t i = ix.band_start[band]; i < ix.band_start[band + 1]; ++i) near(ix.band_items[i]);
  }
  for (uint32_t k : ix.always) near(k);
}

std::vector<int32_t> hits_indexed(HitIndex const& ix, DocumentImpl const& doc, int32_t x, int32_t y,
                                  bool skip_dock_overlays) {
  std::vector<int32_t> hits;
  entries_near(ix, x, y, [&](HitIndex::Entry const& e) {
    if (!e.hittable || (skip_dock_overlays && e.dock_overlay)) return;
    ++doc.frame.hit_probes;
    if (block_contains(doc.model.blocks[size_t(e.block)], e.placement, e.clipped ? &e.clip : nullptr, x, y))
      hits.push_back(e.block);
  });
  std::sort(hits.begin(), hits.end());
  return hits;
}

int32_t hit_test_indexed(HitIndex const& ix, DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays) {
  return topmost(doc, hits_indexed(ix, doc, x, y, skip_dock_overlays), x, y);
}

// A scroller's strip lies inside its on-screen bounds: only the scrollers whose bounds hold the
// point are asked.
int32_t scrollbar_at_indexed(HitIndex const& ix, DocumentImpl const& doc, Point p) {
  std::vector<Strip> strips;
  entries_near(ix, p.x, p.y, [&](HitIndex::Entry const& e) {
    if (!e.scroller || !strip_holds(doc, e.block, p)) return;
    int32_t& waits = ix.thumb_waits[size_t(e.block)];
    if (waits == HitIndex::kUnknown) waits = thumb_waits_for(doc, e.block);
    strips.push_back({e.block, waits});
  });
  if (strips.empty()) return -1;
  std::sort(strips.begin(), strips.end(), [](Strip a, Strip b) { return a.block < b.block; });
  return topmost_strip(doc, painted_last(doc, hits_indexed(ix, doc, p.x, p.y, false), strips), p);
}

int32_t hit_test(DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays) {
  if (HitIndex const* ix = current_index(doc, true)) return hit_test_indexed(*ix, doc, x, y, skip_dock_overlays);
  return hit_test_scan(doc, x, y, skip_dock_overlays, true);
}

}  // namespace

int32_t hit_test_blocks(DocumentImpl const& doc, int32_t x, int32_t y) { return hit_test(doc, x, y, false); }

int32_t hit_test_blocks_for_dock_target(DocumentImpl const& doc, int32_t x, int32_t y) {
  return hit_test(doc, x, y, true);
}

int32_t hit_test_blocks_by_scan(DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays) {
  return hit_test_scan(doc, x, y, skip_dock_overlays, false);
}

int32_t hit_test_blocks_and_scrollbar(DocumentImpl const& doc, Point p, int32_t& scrollbar) {
  if (HitIndex const* ix = current_index(doc, true)) {
    scrollbar = scrollbar_at_indexed(*ix, doc, p);
    return hit_test_indexed(*ix, doc, p.x, p.y, false);
  }
  std::vector<Strip> strips;
  std::vector<int32_t> const hits = hits_by_scan(doc, p.x, p.y, false, true, &strips);
  scrollbar = strips.empty() ? -1 : topmost_strip(doc, painted_last(doc, hits, strips), p);
  return topmost(doc, hits, p.x, p.y);
}

bool point_in_block_clip(DocumentImpl const& doc, int32_t block, Point p) {
  if (!valid_block_index(doc.model.blocks, block)) return false;
  BlockClip clip;
  return !clip_for_block(doc, block, clip) || clip_contains(clip, p.x, p.y);
}

int32_t scrollbar_block_at(DocumentImpl const& doc, Point p) {
  if (HitIndex const* ix = current_index(doc, true)) return scrollbar_at_indexed(*ix, doc, p);
  return scrollbar_at_by_scan(doc, p, true);
}

int32_t scrollbar_block_at_by_scan(DocumentImpl const& doc, Point p) { return scrollbar_at_by_scan(doc, p, false); }

std::vector<int32_t> const* indexed_scrollable_blocks(DocumentImpl const& doc) {
  HitIndex const* ix = current_index(doc, false);
  return ix ? &ix->scrollable : nullptr;
}

}  // namespace quorvex::detail
