// Vertical scrolling of blocks.
#include "framework/document/frame/scrollbars.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/core/pixel_math.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

constexpr int32_t kTrackWidth = 6, kTrackInset = 2, kMinThumb = 24;

// Nearest integer, halves away from zero.
int32_t round_half_away(double v) { return int32_t(std::lround(v)); }

}  // namespace

void emit_widget_scroll(DocumentImpl& doc, dom::Element const* element, long offset) {
  // The name is looked up on the element first, then upwards; an empty result drops the record.
  std::string name = widget_name_for_element(element);
  // A scroll offset is a settled value, not an intermediate one: live false, so committed.
  if (!name.empty()) doc.queues.widget_scrolls.push_back({std::move(name), std::to_string(offset), true});
}

// Content exactly as tall as the block does not scroll, so callers past this check have a content
// height above the block's height.
bool block_is_scrollable_y(DocumentImpl const& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return false;
  Block const& b = doc.model.blocks[size_t(block)];
  CS::Overflow o = doc.styles.style_store.computed(b.element).overflow;
  return (o == CS::Overflow::Scroll || o == CS::Overflow::Auto) && b.content_h > b.rect.h;
}

int32_t find_scrollable_y_ancestor(DocumentImpl const& doc, int32_t block) {
  // Up the chain of containing blocks: a box scrolls only what it contains.
  for (int32_t i = valid_block_index(doc.model.blocks, block) ? block : -1; i >= 0;
       i = containing_block_in(doc.model.blocks, doc.styles.style_store, i))
    if (block_is_scrollable_y(doc, i)) return i;
  return -1;
}

bool vertical_scrollbar_geometry(DocumentImpl const& doc, int32_t block, ScrollbarGeometry& g) {
  if (!block_is_scrollable_y(doc, block)) return false;
  Rect box = block_border_visual_rect(doc, block);
  // Past this check the track is at least 2 px long (box height 6 less two insets of 2), and the
  // bar's left edge stays inside the box.
  if (box.w <= 10 || box.h <= 5) return false;
  Block const& b = doc.model.blocks[size_t(block)];
  // The thumb's share comes from the layout height and the content height, while the track length
  // comes from the on-screen box.
  int32_t viewport = b.rect.h, content = b.content_h, track = box.h - 2 * kTrackInset;
  // With viewport 200, content 800 and an on-screen height of 204, the track is 200 and the thumb
  // 50, leaving a travel of 150 for a range of 600; a scroll_y of 300 then puts the thumb 75 below
  // the track's top.
  int32_t thumb = round_half_away(float(viewport) / float(content) * float(track));
  thumb = std::min(std::max(thumb, kMinThumb), track);  // a short track wins over the minimum
  int32_t range = content - viewport > 0 ? content - viewport : 1;
  int32_t travel = track - thumb > 0 ? track - thumb : 0;
  // A thumb that fills its track has no travel and stays at the top, whatever the scroll offset.
  int32_t offset = travel > 0 ? round_half_away(float(b.scroll_y) * float(travel) / float(range)) : 0;
  int32_t x = box.x + box.w - kTrackWidth - kTrackInset, y = box.y + kTrackInset;
  g.track = {x, y, kTrackWidth, track};
  g.thumb = {x, y + offset, kTrackWidth, thumb};
  g.scroll_range = range;
  g.thumb_travel = travel;
  return true;
}

bool find_vertical_scrollbar_at(DocumentImpl const& doc, Point p, int32_t& block, ScrollbarGeometry& geometry) {
  int32_t const found = scrollbar_block_at(doc, p);
  ScrollbarGeometry g;
  if (found < 0 || !vertical_scrollbar_geometry(doc, found, g)) return false;
  block = found;
  geometry = g;
  return true;
}

bool set_block_scroll_y(DocumentImpl& doc, int32_t block, int32_t y) {
  if (!block_is_scrollable_y(doc, block)) return false;
  Block& b = doc.model.blocks[size_t(block)];
  // Clamping comes before the comparison, so a request beyond the end of a block already at its
  // end returns false and queues nothing.
  y = std::clamp(y, 0, std::max(b.content_h - b.rect.h, 0));
  if (y == b.scroll_y) return false;
  scroll_block_to(doc, block, y);
  dom::Element const* element = element_for_block(doc, block);
  // The attribute's presence is enough, whatever its value, and the offset reported is the clamped
  // one.
  if (element && element->has_attribute("data-qvx-virtual")) emit_widget_scroll(doc, element, y);
  return true;
}

bool scrollbar_scroll_from_thumb_y(DocumentImpl& doc, int32_t block, int32_t y) {
  ScrollbarGeometry g;
  if (!vertical_scrollbar_geometry(doc, block, g) || g.thumb_travel <= 0) return false;
  // The subtraction is done in 64 bits because a far-off pointer y could overflow 32; the result
  // is then held to the thumb's travel.
  int32_t t = std::clamp(saturate_i32(int64_t(y) - g.track.y), 0, g.thumb_travel);
  // This inverts the thumb offset computed in vertical_scrollbar_geometry: t 75 with range 600 and
  // travel 150 gives 300. The early return on zero travel keeps the division defined.
  return set_block_scroll_y(doc, block, round_half_away(double(g.scroll_range) * t / g.thumb_travel));
}

}  // namespace quorvex::detail
