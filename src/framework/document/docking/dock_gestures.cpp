// The pointer gestures of floating panels and splitters (see dock_gestures.hpp).
#include "framework/document/docking/dock_gestures.hpp"

#include <algorithm>
#include <array>

#include "framework/core/ascii.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/docking/dock_drop.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

// Turns a press on a floating panel or a splitter into an armed record, and later pointer events
// into panel or pane geometry. The probes climb from the hit block through block parents and fill
// a record with the rectangle, origin and bounds found at the press. The updates then work from
// those press-time values rather than from the previous step, so rounding and clamping do not add
// up over a drag. A move only shifts painting until its commit writes `left` and `top`, while
// resizes and splitter drags write the style on each update that gets here. Positions are in
// document coordinates and become relative to the containing block only when written.
std::string num(int32_t v) { return std::to_string(v); }

// The block's parent, or -1 when the list is not a pre-order (a guard against cycles).
int32_t parent_of(BlockList const& blocks, int32_t block) {
  int32_t const parent = blocks[size_t(block)].parent;
  // A returned parent is strictly smaller than the block, so each loop that climbs with this
  // function must end.
  return parent < block ? parent : -1;
}

bool positive(Rect const& r) { return r.w > 0 && r.h > 0; }

// The bounds a gesture on `element` stays inside: its drag-bounds ancestor's block, replaced for
// a dock panel by the document's float host when that has an area.
Rect gesture_bounds(DocumentImpl const& doc, dom::Element* element, std::string const& panel_id) {
  // A rectangle without area means "no bounds": clamped_origin and float_resize_rect then skip
  // their clamping.
  Rect bounds{};
  dom::Element* const host = closest_ancestor_matching(element, attr_view(element, "data-plx-drag-bounds"));
  int32_t const host_block = block_index_for_exact_element(doc, host);
  if (host_block >= 0) bounds = doc.model.blocks[size_t(host_block)].rect;
  if (!panel_id.empty()) {
    Rect const document_host = document_float_host_bounds(doc);
    if (positive(document_host)) bounds = document_host;
  }
  return bounds;
}

// find_float_drag_at asks this of each element from the hit up to the draggable one, so a press on
// an icon inside a button is refused too, even within a drag handle.
bool refuses_move(dom::Element const* e) {
  if (element_has_class(e, "plx-dockpane__tab") || element_has_class(e, "plx-dockpane__tab-close")) return true;
  std::string_view const tag = tag_view(e);
  for (std::string_view t : {"button", "a", "input", "select", "textarea", "label"})
    if (tag == t) return true;
  for (std::string_view c : {"plx-btn", "plx-select", "plx-slider", "plx-fader", "plx-knob", "plx-combo"})
    if (element_has_class(e, c)) return true;
  return false;
}

// The direction a resize zone names: its `data-dir` letters, else its class suffix.
int32_t zone_dir(dom::Element const* zone) {
  std::string_view const dir = attr_view(zone, "data-dir");
  int32_t d = 0;
  if (!dir.empty()) {
    auto has = [&](char c) { return dir.find(c) != std::string_view::npos; };
    // Bits are 1 for north, 2 for south, 4 for west and 8 for east, and a corner is the sum of
    // two: "se" gives 2 + 8 = 10. The order of the letters does not matter.
    d = (has('n') ? 1 : 0) + (has('s') ? 2 : 0) + (has('w') ? 4 : 0) + (has('e') ? 8 : 0);
  }
  if (d != 0) return d;
  std::string_view const classes = attr_view(zone, "class");
  // The two-letter suffixes must come first. This is a substring search, and "--n" is also found
  // in "--nw", which would then give 1 instead of 5.
  static constexpr std::array<std::pair<std::string_view, int32_t>, 8> kSuffixes{{
      {"--nw", 5}, {"--ne", 9}, {"--sw", 6}, {"--se", 10}, {"--n", 1}, {"--s", 2}, {"--w", 4}, {"--e", 8}}};
  for (auto const& [suffix, value] : kSuffixes)
    if (classes.find(suffix) != std::string_view::npos) return value;
  // Zero leaves the choice open: find_float_resize_at goes on to a zone further up, and finally to
  // pointer_dir.
  return 0;
}

// The direction the pointer's place on the panel gives: 12 px corner squares, 5 px edge bands.
int32_t pointer_dir(Rect const& r, Point p) {
  if (r.w <= 0 || r.h <= 0) return 0;
  int32_t const lx = saturate_i32(int64_t(p.x) - r.x), ly = saturate_i32(int64_t(p.y) - r.y), w = r.w, h = r.h;
  // The right and bottom limits are exclusive: on a panel 300 wide, local x 299 is inside and 300
  // is outside.
  if (lx < 0 || ly < 0 || lx >= w || ly >= h) return 0;
  if (lx <= 11 && ly <= 11) return 5;
  // The top band is missing here because the branch for columns left of the right corner tests it
  // before calling this.
  auto edges = [&]() -> int32_t {
    if (ly >= h - 5) return 2;
    if (lx <= 4) return 4;
    if (lx >= w - 5) return 8;
    return 0;
  };
  // All columns left of the right-hand corner squares. With w = 300 and h = 200 this is local x 0
  // to 287: (5, 190) gives 6, (100, 3) gives 1 and (100, 197) gives 2.
  if (lx < w - 12) {
    if (lx <= 11 && ly >= h - 12) return 6;
    if (ly <= 4) return 1;
    return edges();
  }
  if (ly <= 11) return 9;
  // Reached only on panels narrower than 24 px, where the left and right corner squares overlap.
  // The left side wins here, whereas in the top rows right of the first w - 12 columns the right
  // side has already won unless the top-left square matched.
  if (lx <= 11) return ly >= h - 12 ? 6 : edges();
  if (ly >= h - 12) return 10;
  if (ly >= h - 5) return 2;
  // The right band is narrower than its corner squares: with w = 300 and h = 200, (296, 100) gives
  // 8 but (290, 100) gives 0.
  if (lx >= w - 5) return 8;
  return 0;
}

// When `hi` is below `lo` the result is `lo`, so a panel larger than its bounds is pinned to their
// left or top edge. std::clamp may not be called with such a range.
int32_t clamp_between(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, std::max(lo, hi))); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hosts, origins and selectors.

// Read from the elements, not the blocks' copies of their classes: a class written since the
// last block build counts.
Rect root_float_host_bounds(DocumentImpl const& doc) {
  int32_t block = -1;
  return dock_workspace_host(doc, &block) ? doc.model.blocks[size_t(block)].rect : Rect{};
}

// Picks the float host with the smallest area; the strict comparison keeps the first in block
// order on a tie. Without a candidate that has an area, the workspace host's rectangle is the
// answer, which may be empty.
Rect document_float_host_bounds(DocumentImpl const& doc) {
  Rect best{};
  int64_t best_area = -1;
  for (int32_t i = 0; size_t(i) < doc.model.blocks.size(); ++i) {
    Rect const& r = doc.model.blocks[size_t(i)].rect;
    if (!positive(r)) continue;
    dom::Element const* e = element_for_block(doc, i);
    // The workspace host is left out even when it carries the attribute, since it serves as the
    // fallback below.
    if (!e || !e->has_attribute("data-plx-float-host") || element_has_class(e, "plx-dock--floathost")) continue;
    // Widened before multiplying, because the product of two 32-bit sides can exceed 32 bits.
    int64_t const area = int64_t(r.w) * int64_t(r.h);
    if (best_area < 0 || area < best_area) {
      best = r;
      best_area = area;
    }
  }
  return best_area >= 0 ? best : root_float_host_bounds(doc);
}

// Finds the point from which the `left` and `top` of an absolutely positioned block count: the
// inner border corner of the nearest ancestor whose position is not static. Without one, the
// origin is (0, 0).
Point float_containing_block_origin(DocumentImpl const& doc, int32_t block) {
  BlockList const& blocks = doc.model.blocks;
  if (!valid_block_index(blocks, block)) return {};
  for (int32_t i = parent_of(blocks, block); valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    CS const& s = doc.styles.style_store.computed(blocks[size_t(i)].element);
    if (s.position == CS::Position::Static) continue;
    Point origin{blocks[size_t(i)].rect.x, blocks[size_t(i)].rect.y};
    // A width counts only when the side has a border style. A box at x = 100 with a 2 px left
    // border gives 102.
    if (s.side_style(kSideLeft) != CS::BorderStyle::None) origin.x += s.border_left_width;
    if (s.side_style(kSideTop) != CS::BorderStyle::None) origin.y += s.border_top_width;
    return origin;
  }
  return {};
}

// Starts at the parent, so an element never matches its own selector. An empty selector gives
// null, which leaves gesture_bounds without an ancestor host.
dom::Element* closest_ancestor_matching(dom::Element* element, std::string_view selector) {
  if (!element || selector.empty()) return nullptr;
  bool const by_id = selector.front() == '#';
  std::string_view const name = (by_id || selector.front() == '.') ? selector.substr(1) : selector;
  for (dom::Element* e = parent_element(element); e; e = parent_element(e)) {
    // The attribute must be present, so a lone "#" does not match an element that has no id.
    if (by_id ? (has_attr(e, "id") && attr_view(e, "id") == name) : class_list_contains(e, name)) return e;
  }
  return nullptr;
}

// For example, " left: 5px ; color:red;" with "left" dropped and "left:9px;top:3px" appended
// becomes "color:red;left:9px;top:3px".
std::string rewrite_inline_style(std::string_view style, std::initializer_list<std::string_view> dropped,
                                 std::string_view appended) {
  std::string out;
  out.reserve(style.size() + appended.size() + 1);
  size_t start = 0;
  // The last piece sets `start` to size + 1, which ends the loop. An empty style takes one pass
  // with an empty piece and yields just `appended`.
  while (start <= style.size()) {
    size_t const end = std::min(style.find(';', start), style.size());
    std::string_view const piece = style.substr(start, end - start);
    start = end + 1;
    size_t const colon = piece.find(':');
    if (colon != std::string_view::npos) {
      // The whole name is compared, case-sensitively, so dropping "left" keeps "margin-left". A
      // piece without a colon has no name and is kept.
      std::string_view const name = trim_ascii_ws(piece.substr(0, colon));
      if (std::find(dropped.begin(), dropped.end(), name) != dropped.end()) continue;
    }
    std::string_view const kept = trim_ascii_ws(piece);
    if (kept.empty()) continue;
    if (!out.empty()) out += ';';
    out += kept;
  }
  if (!out.empty()) out += ';';
  out += appended;
  return out;
}

// ---------------------------------------------------------------------------------------------
// Floating panel move.

Point FloatDrag::clamped_origin(int32_t pointer_x, int32_t pointer_y) const {
  // Keeps the grabbed point under the pointer: a panel at x = 100 grabbed at 110 goes to 140 when
  // the pointer is at 150.
  Point p{saturate_i32(int64_t(pointer_x) - grab_x + start_x), saturate_i32(int64_t(pointer_y) - grab_y + start_y)};
  if (bounds.w > 0 && bounds.h > 0) {
    // The panel's own size is taken off the far edge so that all of it stays inside: bounds from 0
    // to 800 and a width of 200 allow x from 0 to 600.
    p.x = clamp_between(p.x, bounds.x, saturate_i32(rect_right(bounds) - w));
    p.y = clamp_between(p.y, bounds.y, saturate_i32(rect_bottom(bounds) - h));
  }
  return p;
}

bool find_float_drag_at(DocumentImpl const& doc, int32_t block, Point pointer, FloatDrag& out) {
  BlockList const& blocks = doc.model.blocks;
  if (block < 0) return false;
  // Set by a handle anywhere from the hit element up to and including the draggable element
  // itself.
  bool handle_seen = false;
  for (int32_t i = block; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    if (refuses_move(e)) return false;
    handle_seen = handle_seen || has_attr(e, "data-plx-drag-handle");
    if (!has_attr(e, "data-plx-drag")) continue;
    // The nearest draggable element decides. A press outside its handle does not go on to an outer
    // draggable one.
    if (!handle_seen) return false;
    int32_t const own = block_index_for_exact_element(doc, e);
    if (own < 0) return false;
    Rect const r = blocks[size_t(own)].rect;
    // `out` is touched only once nothing can refuse any more, so a false return leaves the
    // caller's record as it was.
    out = FloatDrag{};
    out.element = e;
    out.block = own;
    out.grab_x = pointer.x;
    out.grab_y = pointer.y;
    // Current starts equal to start, so update_float_drag reports no change until the clamped
    // position really moves.
    out.start_x = out.current_x = r.x;
    out.start_y = out.current_y = r.y;
    // Kept from the press so that the commit can turn document coordinates into `left` and `top`
    // without another walk.
    Point const origin = float_containing_block_origin(doc, own);
    out.origin_x = origin.x;
    out.origin_y = origin.y;
    out.w = r.w;
    out.h = r.h;
    out.panel_id = attr_string(e, "data-plx-dock-id");
    out.bounds = gesture_bounds(doc, e, out.panel_id);
    if (dock_trace_enabled()) {
      Rect const& b = out.bounds;
      dock_trace("float-drag-arm elem_doc=(" + num(r.x) + "," + num(r.y) + ") cb=(" + num(origin.x) + "," +
                 num(origin.y) + ") bounds=(" + num(b.x) + "," + num(b.y) + " " + num(b.w) + "x" + num(b.h) +
                 ") start=(" + num(pointer.x) + "," + num(pointer.y) + ") style='" + attr_string(e, "style") + "'");
    }
    return true;
  }
  return false;
}

bool update_float_drag(DocumentImpl& doc, Event const& event) {
  FloatDrag& drag = doc.dock.float_drag;
  if (!drag.element) return false;
  Point const p = drag.clamped_origin(event.pos.x, event.pos.y);
  // Past the bounds the clamped position stays the same, so further pointer moves there cause no
  // repaint.
  if (p.x == drag.current_x && p.y == drag.current_y) return false;
  drag.current_x = p.x;
  drag.current_y = p.y;
  // Painting shifts the block by the offset; nothing else about the scene changed.
  ++doc.frame.scene_version;
  doc.frame.paint_dirty = true;
  if (dock_trace_enabled())
    dock_trace("float-drag-move ev=(" + num(event.pos.x) + "," + num(event.pos.y) + ") -> doc=(" + num(p.x) + "," +
               num(p.y) + ")");
  return true;
}

bool commit_float_drag(DocumentImpl& doc, Event const& event) {
  FloatDrag const& drag = doc.dock.float_drag;
  if (!drag.element) return false;
  // Computed afresh from this event; the position last shown by update_float_drag is not used, so
  // a release at a new point lands there.
  Point const p = drag.clamped_origin(event.pos.x, event.pos.y);
  // With an origin of 102, a panel dropped at document x 340 is written as left:238px.
  int32_t const left = saturate_i32(int64_t(p.x) - drag.origin_x), top = saturate_i32(int64_t(p.y) - drag.origin_y);
  if (dock_trace_enabled())
    dock_trace("float-drag-commit doc=(" + num(p.x) + "," + num(p.y) + ") write left/top=(" + num(left) + "," +
               num(top) + ")");
  // `right` and `bottom` go as well, since an inset left over on the opposite side could stretch a
  // panel that has no fixed size.
  std::string const style = rewrite_inline_style(attr_view(drag.element, "style"), {"left", "top", "right", "bottom"},
                                                 "left:" + num(left) + "px;top:" + num(top) + "px");
  return set_attribute_on_element(doc, drag.element, "style", style);
}

// ---------------------------------------------------------------------------------------------
// Floating panel resize.

bool find_float_resize_at(DocumentImpl const& doc, int32_t block, Point pointer, FloatResize& out) {
  BlockList const& blocks = doc.model.blocks;
  if (block < 0) return false;
  int32_t dir = 0;
  dom::Element* target = nullptr;
  for (int32_t i = block; valid_block_index(blocks, i) && !target; i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    if (element_has_class(e, "plx-dockpane__tab") || element_has_class(e, "plx-dockpane__tab-close") ||
        element_has_class(e, "plx-panel__title--dock-tab"))
      return false;
    // The zone nearest to the hit wins, and it is read before the panel test so that a zone below
    // the panel is known when the walk stops there.
    if (dir == 0 && element_has_class(e, "plx-panel__resize-zone")) dir = zone_dir(e);
    std::string_view const resize = attr_view(e, "data-plx-resize");
    // "false" rules out only this element. The walk goes on, and an outer floating panel may still
    // become the target.
    if (resize == "false") continue;
    // Floating panels can be resized unless they say "false", while floating toolbars must ask
    // with "true".
    if (element_has_class(e, "plx-panel--floating") ||
        (element_has_class(e, "plx-toolbar--floating") && resize == "true"))
      target = e;
  }
  int32_t const own = block_index_for_exact_element(doc, target);
  if (own < 0) return false;
  Rect const r = blocks[size_t(own)].rect;
  // An explicit zone takes precedence over geometry, so a zone may be larger than the bands of
  // pointer_dir or lie elsewhere.
  if (dir == 0) dir = pointer_dir(r, pointer);
  if (dir == 0) return false;
  out = FloatResize{};
  out.element = target;
  out.dir = dir;
  out.grab_x = pointer.x;
  out.grab_y = pointer.y;
  out.start_x = r.x;
  out.start_y = r.y;
  out.start_w = r.w;
  out.start_h = r.h;
  Point const origin = float_containing_block_origin(doc, own);
  out.origin_x = origin.x;
  out.origin_y = origin.y;
  out.panel_id = attr_string(target, "data-plx-dock-id");
  if (dock_trace_enabled())
    dock_trace("float-resize-arm panel=" + out.panel_id + " dir=" + num(dir) + " at=(" + num(pointer.x) + "," +
               num(pointer.y) + ") bounds=(" + num(r.x) + "," + num(r.y) + "," + num(r.w) + "x" + num(r.h) + ")");
  out.bounds = gesture_bounds(doc, target, out.panel_id);
  return true;
}

// Moves only the edges named in the direction, then applies the minimum size and last the bounds.
// The opposite edge stays put except where the final minimum has to widen the result.
Rect float_resize_rect(FloatResize const& resize, Event const& event) {
  // In 64 bits: the pointer and the panel may be anywhere in the 32-bit range.
  int64_t const dx = int64_t(event.pos.x) - resize.grab_x, dy = int64_t(event.pos.y) - resize.grab_y;
  int32_t const dir = resize.dir;
  int64_t left = resize.start_x, right = int64_t(resize.start_x) + resize.start_w;
  int64_t top = resize.start_y, bottom = int64_t(resize.start_y) + resize.start_h;
  if (dir & 4) left += dx;
  if (dir & 8) right += dx;
  if (dir & 1) top += dy;
  if (dir & 2) bottom += dy;
  // The dragged edge gives way, not the fixed one. A panel from 100 to 400 whose left edge is
  // pulled right by 200 would be 100 wide, so left goes back to 240.
  if (right - left < kFloatMinWidth) {
    if (dir & 4)
      left = right - kFloatMinWidth;
    else
      right = left + kFloatMinWidth;
  }
  if (bottom - top < kFloatMinHeight) {
    if (dir & 1)
      top = bottom - kFloatMinHeight;
    else
      bottom = top + kFloatMinHeight;
  }
  Rect const& b = resize.bounds;
  // Only dragged edges are clamped, so a panel already outside its bounds does not jump when
  // another side is pulled.
  if (b.w > 0 && b.h > 0) {
    if (dir & 4) left = std::max<int64_t>(b.x, std::min(left, right - kFloatMinWidth));
    // The minimum beats the bounds on this side: with left = 700 and bounds ending at 800, right
    // is still 860.
    if (dir & 8) right = std::max(left + kFloatMinWidth, std::min(right, rect_right(b)));
    if (dir & 1) top = std::max<int64_t>(b.y, std::min(top, bottom - kFloatMinHeight));
    if (dir & 2) bottom = std::max(top + kFloatMinHeight, std::min(bottom, rect_bottom(b)));
  }
  // Needed when the bounds leave too little room for a left or top edge: with bounds from 300 and
  // right = 400, left stops at 300 and the width is raised from 100 to 160.
  return {saturate_i32(left), saturate_i32(top), saturate_i32(std::max<int64_t>(right - left, kFloatMinWidth)),
          saturate_i32(std::max<int64_t>(bottom - top, kFloatMinHeight))};
}

bool update_float_resize(DocumentImpl& doc, Event const& event) {
  FloatResize const& resize = doc.dock.float_resize;
  if (!resize.element) return false;
  Rect const r = float_resize_rect(resize, event);
  // `right`, `bottom` and `transform` are neutralised explicitly, so that values from style sheets
  // cannot shift or stretch the panel away from the computed rectangle.
  std::string const appended = "left:" + num(saturate_i32(int64_t(r.x) - resize.origin_x)) +
                               "px;top:" + num(saturate_i32(int64_t(r.y) - resize.origin_y)) + "px;width:" + num(r.w) +
                               "px;height:" + num(r.h) + "px;right:auto;bottom:auto;transform:none";
  std::string const style =
      rewrite_inline_style(attr_view(resize.element, "style"),
                           {"left", "top", "right", "bottom", "width", "height", "transform"}, appended);
  return set_attribute_on_element(doc, resize.element, "style", style);
}

int32_t cursor_for_float_resize_dir(int32_t dir) {
  bool const top = dir & 1, bottom = dir & 2, left = dir & 4, right = dir & 8;
  // Corners come before sides, because a corner has a side bit too: direction 5 would otherwise
  // give 6.
  if ((top && left) || (bottom && right)) return 8;
  if ((top && right) || (bottom && left)) return 9;
  if (left || right) return 6;
  if (top || bottom) return 7;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Splitter drag.

bool find_splitter_at(DocumentImpl const& doc, int32_t block, Point, SplitterDrag& out) {
  BlockList const& blocks = doc.model.blocks;
  if (block < 0) return false;
  for (int32_t i = block; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e || !has_attr(e, "data-plx-splitter")) continue;
    dom::Element* const first = previous_element_sibling(e);
    dom::Element* const second = next_element_sibling(e);
    int32_t const a = block_index_for_exact_element(doc, first);
    int32_t const b = block_index_for_exact_element(doc, second);
    // The nearest splitter decides. If a neighbour is missing or has no block, the search does not
    // go on to an outer splitter.
    if (a < 0 || b < 0) return false;
    int32_t const own = block_index_for_exact_element(doc, e);
    // True when the panes are stacked, so sizes are heights and the pointer's y counts. Either the
    // class or the attribute value "h" is enough.
    bool const vertical =
        (own >= 0 && block_has_class(doc, blocks[size_t(own)], "plx-splitter--h")) || attr_view(e, "data-plx-splitter") == "h";
    Block const& fa = blocks[size_t(a)];
    Block const& fb = blocks[size_t(b)];
    // This probe does not fill `start`. update_splitter_drag subtracts it from the pointer, so it
    // has to hold the press coordinate on the drag axis before the first update.
    out = SplitterDrag{};
    out.splitter = own >= 0 ? own : i;
    out.splitter_element = e;
    out.first = first;
    out.second = second;
    out.vertical = vertical;
    out.first_size = vertical ? fa.rect.h : fa.rect.w;
    out.second_size = vertical ? fb.rect.h : fb.rect.w;
    out.total = saturate_i32(int64_t(out.first_size) + out.second_size);
    // Whether each pane grows decides in update_splitter_drag which of them gets a fixed size.
    out.first_grows = doc.styles.style_store.computed(fa.element).flex_grow != 0;
    out.second_grows = doc.styles.style_store.computed(fb.element).flex_grow != 0;
    out.changed = false;
    return true;
  }
  return false;
}

bool set_pane_flex_size(DocumentImpl& doc, dom::Element* element, int32_t size) {
  if (!element) return false;
  // Growing and shrinking are both off, so the size holds exactly, and the zero minimums let
  // content be smaller than its natural size. A pane written here no longer grows at the next
  // press.
  return set_attribute_on_element(doc, element, "style", "flex:0 0 " + num(size) + "px;min-width:0;min-height:0");
}

bool update_splitter_drag(DocumentImpl& doc, Event const& event) {
  SplitterDrag const drag = doc.dock.splitter_drag;  // a write may end the drag (removed neighbour)
  if (drag.splitter < 0 || !drag.first || !drag.second) return false;
  // In 64 bits: the pointer may be anywhere in the 32-bit range; every size is clamped below.
  int64_t const d = int64_t(drag.vertical ? event.pos.y : event.pos.x) - drag.start;
  // Never below the minimum, since std::clamp needs an ordered range: a total of 30 with a minimum
  // of 24 gives 24, not 6.
  int32_t const hi = std::max(drag.total - drag.minimum, drag.minimum);
  auto clamp = [&](int64_t s) { return int32_t(std::clamp<int64_t>(s, drag.minimum, hi)); };
  bool changed = false;
  // Only the fixed pane is written; the growing one takes up the rest by itself and keeps
  // following the window size.
  if (drag.second_grows && !drag.first_grows) {
    changed = set_pane_flex_size(doc, drag.first, clamp(drag.first_size + d));
  } else if (drag.first_grows && !drag.second_grows) {
    // The sign is reversed because the second pane shrinks as the splitter moves towards it.
    changed = set_pane_flex_size(doc, drag.second, clamp(drag.second_size - d));
  } else {
    // Both panes are written so that they add up to the total. Sizes 200 and 300 with a travel of
    // 400 and a minimum of 24 give 476 and 24.
    int32_t const a = clamp(drag.first_size + d);
    changed = set_pane_flex_size(doc, drag.first, a);
    // The call stands before `|| changed` so that the second pane is written even when the first
    // one changed.
    changed = set_pane_flex_size(doc, drag.second, drag.total - a) || changed;
  }
  return changed;
}

}  // namespace quorvex::detail
