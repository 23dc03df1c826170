// Frame preparation: logical viewport, layout decision, dirty rectangles, recording, the
// unchanged-list shortcut, the diff and the damage rectangle. No GPU work happens here.
#include <algorithm>
#include <cmath>

#include "framework/render/renderer_impl.hpp"

namespace quorvex::detail {

using Clock = std::chrono::steady_clock;

// A NaN, infinite, zero or negative ratio becomes 1, so the result can be divided by and compared
// without further checks.
float effective_dpr(float dpr) { return std::isfinite(dpr) && dpr > 0 ? dpr : 1.0f; }

// Whole microseconds since start, rounded down: 1999 ns gives 1. A span too long for 32 bits stays
// at UINT32_MAX instead of wrapping.
uint32_t elapsed_us(Clock::time_point start) {
  int64_t const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  if (ns <= 999) return 0;
  return uint32_t(std::min<int64_t>(ns / 1000, UINT32_MAX));
}

// Grows r by margin on each side and cuts it to 0..width by 0..height. The sums are 64-bit, so a
// rectangle near the int32 limits cannot overflow. With x = 1, w = 10, margin 2 and width 100,
// left is -1 cut to 0 and right is 13, giving w = 13. An empty r stays empty and is not grown to
// the size of its margins.
Rect inflate_clip_rect(Rect r, int margin, int width, int height) {
  if (r.w <= 0 || r.h <= 0 || width <= 0 || height <= 0) return {};
  int64_t const left = std::clamp<int64_t>(int64_t(r.x) - margin, 0, width);
  int64_t const top = std::clamp<int64_t>(int64_t(r.y) - margin, 0, height);
  int64_t right = int64_t(r.x) + r.w + margin, bottom = int64_t(r.y) + r.h + margin;
  if (right < 0 || bottom < 0) return {};
  right = std::min<int64_t>(right, width);
  bottom = std::min<int64_t>(bottom, height);
  if (left >= right || top >= bottom) return {};
  return Rect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

namespace {

// The first rectangle replaces an empty union (even when empty itself); later ones grow it
// only when they are not empty.
Rect union_of_dirty(std::vector<Rect> const& rects) {
  Rect u;
  for (Rect const& r : rects) {
    if (u.w <= 0 || u.h <= 0)
      u = r;
    else if (r.w > 0 && r.h > 0)
      u = rect_union(u, r);
  }
  return u;
}

// The viewport flag is also set by force_layout, not just by a new size or ratio. A document whose
// content width is 0 needs layout too, but leaves the flag false.
bool needs_layout(RendererImpl const& impl, RenderDocument const& doc, int pw, int ph, float dpr, bool& viewport) {
  viewport = impl.force_layout || pw != impl.last_pixel_width || ph != impl.last_pixel_height || dpr != impl.last_dpr;
  return viewport || doc.content_size().w == 0;
}

// Records the document into a fresh list, compares it with the previous one and keeps it.
void record_and_compare(RendererImpl& impl, RenderDocument& doc, PreparedFrame& f) {
  Clock::time_point const start = Clock::now();
  DisplayListBuilder builder(impl.painter.get());
  doc.draw_visible(builder, Rect{0, 0, f.logical_width, f.logical_height});
  DisplayList& fresh = builder.list();
  fresh.hash = fresh.compute_hash();
  prepare_replay_metadata(fresh);
  DisplayList& previous = impl.list;
  if (!impl.has_list) {
    f.changed = true;
  } else if (fresh.hash != previous.hash || fresh.ops.size() != previous.ops.size() ||
             fresh.payload.size() != previous.payload.size()) {
    // Sizes are compared as well as hashes, so two lists with equal hashes but different lengths
    // still count as changed.
    f.changed = true;
    // The diff has to run before the move below, because previous refers to impl.list, which the
    // move overwrites.
    DisplayListDiff const d = display_list_diff_bounds(previous, fresh);
    f.changed_ops = d.changed_ops;
    f.first_changed_kind = d.first_kind;
    f.first_changed_old = d.first_old_bounds;
    f.first_changed_new = d.first_new_bounds;
    f.largest_changed_kind = d.largest_kind;
    f.largest_changed = d.largest_bounds;
    // Without usable bounds diff_bounded is not set here, and prepare_frame then takes its damage
    // from the dirty rectangles alone.
    if (d.valid && !rect_empty(d.bounds)) {
      f.diff_bounded = true;
      f.diff_rect = inflate_clip_rect(d.bounds, 4, f.logical_width, f.logical_height);
    }
  }
  impl.list = std::move(fresh);  // the previous list's images are released here
  impl.has_list = true;
  f.recorded = true;
  f.record_us = elapsed_us(start);
  // Remembered so that the first frame after an animation stops is recorded once more and picks up
  // its end state.
  impl.prev_animating = f.animating;
}

uint32_t saturate32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, UINT32_MAX)); }

// Running totals such as frames and lists_recorded are added to, while the values of a single
// frame are overwritten. Raster and composite values are zeroed here because drawing comes later
// and fills them in.
void fill_stats(RenderStats& s, RendererImpl const& impl, PreparedFrame const& f, Clock::time_point start) {
  if (!rect_empty(f.damage)) {
    uint64_t const area = uint64_t(f.damage.w) * uint64_t(f.damage.h);
    // At least 1 each way, so the division below never has a zero divisor.
    uint64_t const viewport = uint64_t(std::max(f.logical_width, 1)) * uint64_t(std::max(f.logical_height, 1));
    s.dirty_area = saturate32(area);
    // Hundredths of a percent: damage of 200 x 150 in a viewport of 800 x 600 is 30000 * 10000 /
    // 480000 = 625, or 6.25%.
    s.dirty_pct_x100 = saturate32(area * 10000 / viewport);
  } else {
    s.dirty_area = s.dirty_pct_x100 = 0;
  }
  ++s.frames;
  if (f.recorded) {
    ++s.lists_recorded;
    ++(f.changed ? s.lists_changed : s.lists_unchanged);
  }
  s.ops = uint32_t(impl.list.ops.size());
  s.dirty_rects = f.dirty_rects;
  s.culled = 0;
  s.changed_ops = f.changed_ops;
  s.first_changed_kind = f.first_changed_kind;
  s.first_changed_old = f.first_changed_old;
  s.first_changed_new = f.first_changed_new;
  s.largest_changed_kind = f.largest_changed_kind;
  s.largest_changed = f.largest_changed;
  s.prep_us = elapsed_us(start);
  s.layout_us = f.layout_us;
  s.record_us = f.record_us;
  s.raster_us = s.composite_us = 0;
  s.recorded = f.recorded, s.list_changed = f.changed, s.viewport_changed = f.viewport_changed;
  s.layout_dirty = f.layout_dirty, s.paint_dirty = f.paint_dirty, s.animating = f.animating;
  s.rasterized = s.partial = s.direct = s.reused = s.layer_allocated = 0;
}

}  // namespace

// Swaps the painter's resource loader for one that asks the document, until the destructor puts
// the old one back. The lambda holds the document by reference, so the document must outlive this
// object. Without a painter both ends do nothing.
DocumentImages::DocumentImages(RendererImpl& impl, RenderDocument& document) : painter_(impl.painter.get()) {
  if (!painter_) return;
  previous_ = painter_->resource_loader();
  painter_->set_resource_loader(
      [&document](std::string_view path, std::string& bytes) { return document.load_resource(path, bytes); });
}

DocumentImages::~DocumentImages() {
  if (painter_) painter_->set_resource_loader(std::move(previous_));
}

// The order is layout, dirty state, recording, damage, statistics. The caller gets the frame's
// facts back, while the list to replay stays in impl.list.
PreparedFrame prepare_frame(RendererImpl& impl, RenderDocument& doc, int pixel_width, int pixel_height, float dpr) {
  Clock::time_point const start = Clock::now();
  impl.images->collect();  // images released on other threads since the last frame
  PreparedFrame f;
  float const s = effective_dpr(dpr);
  // Rounds to the nearest logical pixel: 1000 at a ratio of 1.5 is 666.67 and becomes 667.
  f.logical_width = int32_t(float(pixel_width) / s + 0.5f);
  f.logical_height = int32_t(float(pixel_height) / s + 0.5f);

  // Images the page names are read through the document's own loader while it lays out and draws.
  DocumentImages const images(impl, doc);

  bool viewport = false;
  bool const layout = needs_layout(impl, doc, pixel_width, pixel_height, s, viewport);
  f.viewport_changed = viewport;
  // Read before doc.layout runs, so it tells whether the document arrived without a content width.
  f.layout_dirty = doc.content_size().w == 0;
  if (layout) {
    Clock::time_point const t = Clock::now();
    doc.layout(f.logical_width, f.logical_height, impl.painter.get());
    f.layout_us = elapsed_us(t);
    impl.last_pixel_width = pixel_width;
    impl.last_pixel_height = pixel_height;
    // The corrected ratio is stored, not the raw argument: a NaN never equals itself and would
    // force a layout on every frame.
    impl.last_dpr = s;
    impl.force_layout = false;
  }

  std::vector<Rect> const dirty = doc.take_dirty_rects();
  f.dirty_rects = uint32_t(dirty.size());
  f.dirty_union = inflate_clip_rect(union_of_dirty(dirty), 2, f.logical_width, f.logical_height);
  f.paint_dirty = doc.take_paint_dirty();
  f.animating = doc.has_active_animations();

  // When none of these hold, the list of an earlier frame is kept and nothing is recorded or
  // compared.
  if (f.paint_dirty || layout || !dirty.empty() || f.animating || !impl.has_list || impl.prev_animating)
    record_and_compare(impl, doc, f);
  else
    impl.prev_animating = false;

  f.damage = f.dirty_union;
  // Margins add up: the diff bounds already grew by 4 and grow by 2 more here, so they reach 6
  // pixels out unless the viewport cuts them.
  if (f.diff_bounded)
    f.damage = inflate_clip_rect(rect_union(f.dirty_union, f.diff_rect), 2, f.logical_width, f.logical_height);
  fill_stats(impl.stats, impl, f, start);
  return f;
}

}  // namespace quorvex::detail
