// Floats.
#include "framework/layout/float_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/layout/box_metrics.hpp"
#include "framework/layout/margin_collapse.hpp"
#include "framework/style/box_rules.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

// The floats placed so far among one parent's children, inside its content box.
struct FloatArea {
  struct Placed {
    int left, right, top, bottom;  // the margin box
    bool left_side;
  };
  int left_edge = 0, right_edge = 0;      // the content box
  int lowest_top = 0;                     // no float goes above an earlier one
  int left_bottom = 0, right_bottom = 0;  // the lowest margin box of the left and right floats so far
  std::vector<Placed> placed;             // those that may still stand beside a later float

  // The room left between the floats that a band from `y`, `height` tall, meets; `next` the
  // nearest bottom among them (INT_MAX when it meets none).
  void room(int y, int height, int& left, int& right, int& next) const {
    left = left_edge;
    right = right_edge;
    next = std::numeric_limits<int>::max();
    int const band_bottom = y + std::max(height, 1);  // an empty float still stands beside the others
    for (Placed const& p : placed) {
      if (p.bottom <= y || p.top >= band_bottom) continue;
      if (p.left_side)
        left = std::max(left, p.right);
      else
        right = std::min(right, p.left);
      next = std::min(next, p.bottom);
    }
  }
};

// One past the last block of each block's subtree (subtrees are contiguous runs).
std::vector<size_t> subtree_ends(ChildLists const& children) {
  std::vector<size_t> end(children.size());
  for (size_t i = children.size(); i-- > 0;) end[i] = children[i].empty() ? i + 1 : end[size_t(children[i].back())];
  return end;
}

void move_subtree(BlockList& blocks, size_t first, size_t end, int dx, int dy) {
  for (size_t k = first; k < end && k < blocks.size(); ++k) {
    Block& b = blocks[k];
    b.rect.x += dx;
    b.rect.y += dy;
    b.rect_f.x += float(dx);
    b.rect_f.y += float(dy);
  }
}

// Where an in-flow box ends for what follows it out of the flow: below its border box where the
// flow put it (before a relative offset moved it), past the margins that adjoin its bottom.
int flow_end(Block const& b, size_t i, CS const& s, std::span<int16_t const> flow_ends) {
  int const below = i < flow_ends.size() ? flow_ends[i] : s.margin_bottom;
  return b.rect.y - relative_dy(s) + b.rect.h + below;
}

// How far a relatively positioned box was moved across from where the flow put it, in a
// containing block `width` wide.
int relative_dx(CS const& s, int width) {
  if (s.position != CS::Position::Relative) return 0;
  auto inset = [&s, width](uint8_t side, int16_t value) {
    return (s.inset_percent & side) ? int(std::lround(double(value) / 10000.0 * width)) : int(value);
  };
  if (s.inset_set & kSideLeft) return inset(kSideLeft, s.inset_left);
  if (s.inset_set & kSideRight) return -inset(kSideRight, s.inset_right);
  return 0;
}

// Where a box that clears floats may start: below the floats of the sides it clears.
int cleared_y(CS const& s, FloatArea const& area) {
  int y = std::numeric_limits<int>::min();
  if (s.clear == CS::Clear::Left || s.clear == CS::Clear::Both) y = std::max(y, area.left_bottom);
  if (s.clear == CS::Clear::Right || s.clear == CS::Clear::Both) y = std::max(y, area.right_bottom);
  return y;
}

// A float goes as high as it may (not above the flow before it, an earlier float, or the floats
// it clears), where it fits beside the floats its height meets: each that does not fit moves it
// down to the nearest bottom among them. Once it meets none it stands alone, fitting or not.
void place_one(BlockList& blocks, size_t f, size_t end, CS const& s, FloatArea& area, int flow_bottom) {
  Rect const r = blocks[f].rect;
  int const outer_w = r.w + s.margin_left + s.margin_right;
  int const outer_h = r.h + s.margin_top + s.margin_bottom;
  int top = std::max(flow_bottom, area.lowest_top);
  if (s.clear != CS::Clear::None) top = std::max(top, cleared_y(s, area));
  // Floats that end above it end above every later one too.
  std::erase_if(area.placed, [top](FloatArea::Placed const& p) { return p.bottom <= top; });
  int left, right, next;
  for (;;) {
    area.room(top, outer_h, left, right, next);
    if (next == std::numeric_limits<int>::max() || right - left >= outer_w) break;
    top = next;
  }
  bool const left_side = s.float_side == CS::FloatSide::Left;
  int const x = left_side ? left + s.margin_left : right - s.margin_right - r.w;
  int const y = top + s.margin_top;
  area.lowest_top = top;
  area.placed.push_back({x - s.margin_left, x + r.w + s.margin_right, top, top + outer_h, left_side});
  int& side_bottom = left_side ? area.left_bottom : area.right_bottom;
  side_bottom = std::max(side_bottom, top + outer_h);
  // A relative offset moves the float's box from where it floats; the others stand beside that place.
  int const dx = relative_dx(s, area.right_edge - area.left_edge), dy = relative_dy(s);
  move_subtree(blocks, f, end, x + dx - r.x, y + dy - r.y);
  // The float's own box keeps whole-pixel coordinates in both forms.
  blocks[f].rect_f = RectF{float(blocks[f].rect.x), float(blocks[f].rect.y), float(r.w), float(r.h)};
}

// The floats among one parent's children, in order.
void place_children(BlockList& blocks, std::span<int const> kids, StyleTable const& styles,
                    std::span<int16_t const> flow_ends, std::vector<size_t> const& ends, Rect const& content) {
  FloatArea area;
  area.left_edge = content.x;
  area.right_edge = content.x + content.w;
  // The first float goes where the flow stands, above the content box where negative margins
  // pulled the flow up.
  area.lowest_top = std::numeric_limits<int>::min();
  area.left_bottom = area.right_bottom = content.y;
  int flow_bottom = content.y;
  for (int c : kids) {
    CS const& s = styles[size_t(c)];
    if (s.display == CS::Display::None) continue;
    if (s.float_side == CS::FloatSide::None) {
      if (s.position != CS::Position::Absolute && s.position != CS::Position::Fixed)
        flow_bottom = flow_end(blocks[size_t(c)], size_t(c), s, flow_ends);
      continue;
    }
    place_one(blocks, size_t(c), ends[size_t(c)], s, area, flow_bottom);
  }
}

Rect content_box(Rect const& r, CS const& s) {
  int const left = r.x + s.padding_left + border_width(s, kSideLeft);
  int const right = r.x + r.w - s.padding_right - border_width(s, kSideRight);
  int const top = r.y + border_width(s, kSideTop) + s.padding_top;
  return Rect{left, top, std::max(0, right - left), 0};
}

bool has_float_child(std::span<int const> kids, StyleTable const& styles) {
  for (int c : kids)
    if (styles[size_t(c)].float_side != CS::FloatSide::None) return true;
  return false;
}

// The blocks of no parent. Only the records of blocks that no parent lists are read: on a large
// page they lie far apart in memory, while the child lists are dense.
std::vector<int> top_level_blocks(BlockList const& blocks, ChildLists const& children) {
  std::vector<uint8_t> listed(blocks.size(), 0);
  for (size_t p = 0; p < children.size(); ++p)
    for (int c : children[p])
      if (size_t(c) < listed.size()) listed[size_t(c)] = 1;
  std::vector<int> top;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (!listed[i] && blocks[i].parent < 0) top.push_back(int(i));
  return top;
}

bool out_of_flow(CS const& s) { return s.position == CS::Position::Absolute || s.position == CS::Position::Fixed; }

// Whether a parent's children stand in block flow (not flex or grid items, not table cells of a
// row, not the items of an inline run), where an out-of-flow box's static place is below the
// in-flow boxes before it.
bool block_flow_parent(Block const& b, CS const& s) {
  return !b.inline_run && !is_flex_container_display(s.display) && s.display != CS::Display::Grid &&
         s.display != CS::Display::InlineGrid && s.display != CS::Display::TableRow;
}

// Moves a block and its descendants, but for fixed boxes below it and theirs (which stand in the
// viewport, not in it).
void move_with_descendants(BlockList& blocks, std::vector<size_t> const& ends, StyleTable const& styles, size_t first,
                           int dx, int dy) {
  for (size_t k = first; k < ends[first] && k < blocks.size();) {
    if (k != first && styles[k].position == CS::Position::Fixed) {
      k = ends[k];
      continue;
    }
    move_subtree(blocks, k, k + 1, dx, dy);
    ++k;
  }
}

// The static places of one parent's out-of-flow children whose insets leave an axis auto.
void place_static_children(BlockList& blocks, std::span<int const> kids, StyleTable const& styles,
                           std::span<int16_t const> flow_ends, std::vector<size_t> const& ends, Rect const& content,
                           bool block_flow, bool in_line) {
  int flow_bottom = content.y;  // below the last in-flow box so far, with its bottom margin
  for (int c : kids) {
    CS const& s = styles[size_t(c)];
    if (s.display == CS::Display::None) continue;
    Block const& b = blocks[size_t(c)];
    if (!out_of_flow(s)) {
      if (s.float_side == CS::FloatSide::None) flow_bottom = flow_end(b, size_t(c), s, flow_ends);
      continue;
    }
    bool const fixed = s.position == CS::Position::Fixed;
    bool const auto_y = !(s.inset_set & (kSideTop | kSideBottom));
    bool const auto_x = !(s.inset_set & (kSideLeft | kSideRight));
    // The engine places an absolute box as its parent's only item, which is where a flex or grid
    // item starts and where block flow starts across; a fixed box it places in the viewport.
    int dx = 0, dy = 0;
    if (fixed && auto_x) dx = content.x + s.margin_left - b.rect.x;
    // A block-level fixed box in a line after some of its content goes below it, as a block would.
    bool const inline_level = s.display == CS::Display::Inline || s.display == CS::Display::InlineBlock ||
                              s.display == CS::Display::InlineFlex || s.display == CS::Display::InlineGrid;
    bool const below_line = fixed && in_line && !inline_level;
    if (auto_y && (block_flow || fixed))
      dy = (block_flow || below_line ? flow_bottom : content.y) + s.margin_top - b.rect.y;
    if (dx != 0 || dy != 0) move_with_descendants(blocks, ends, styles, size_t(c), dx, dy);
  }
}

}  // namespace

void place_static_positions(BlockList& blocks, ChildLists const& children, StyleTable const& styles,
                            std::span<int16_t const> flow_ends, Rect const& root_content, CS const& body) {
  size_t const n = blocks.size();
  if (children.size() != n || styles.size() != n) return;
  bool any = false;
  for (size_t e = 0; e < styles.entry_count() && !any; ++e) {
    CS const& s = styles.entry(e);
    any = out_of_flow(s) && (!(s.inset_set & (kSideTop | kSideBottom)) || !(s.inset_set & (kSideLeft | kSideRight)));
  }
  if (!any) return;
  std::vector<size_t> const ends = subtree_ends(children);
  // Parents before their children, so that a box placed here carries its own children along
  // before their places are worked out from it.
  std::vector<int> const top_level = top_level_blocks(blocks, children);
  place_static_children(blocks, top_level, styles, flow_ends, ends, root_content, block_flow_parent(Block{}, body),
                        false);
  for (size_t p = 0; p < n; ++p) {
    if (children[p].empty()) continue;
    bool has_out_of_flow = false;
    for (int c : children[p]) has_out_of_flow = has_out_of_flow || out_of_flow(styles[size_t(c)]);
    if (!has_out_of_flow) continue;
    place_static_children(blocks, children[p], styles, flow_ends, ends, content_box(blocks[p].rect, styles[p]),
                          block_flow_parent(blocks[p], styles[p]), blocks[p].inline_run);
  }
}

void place_absolute_in_floats(BlockList& blocks, ChildLists const& children, StyleTable const& styles,
                              Rect const& initial, Rect const& viewport) {
  size_t const n = blocks.size();
  if (children.size() != n || styles.size() != n) return;
  bool floats = false, absolutes = false;
  for (size_t e = 0; e < styles.entry_count(); ++e) {
    floats = floats || styles.entry(e).float_side != CS::FloatSide::None;
    absolutes = absolutes || out_of_flow(styles.entry(e));
  }
  if (!floats || !absolutes) return;
  std::vector<size_t> ends;
  for (size_t i = 0; i < n; ++i) {
    CS const& s = styles[i];
    if (!out_of_flow(s) || s.display == CS::Display::None || !s.inset_set) continue;
    bool const fixed = s.position == CS::Position::Fixed;
    // Up to the containing block (for a fixed box only a transformed one), noting a float on the
    // way (one that moved the box along with it).
    bool past_float = false;
    int32_t q = blocks[i].parent;
    for (; q >= 0 && size_t(q) < i; q = blocks[size_t(q)].parent) {
      CS const& qs = styles[size_t(q)];
      if ((qs.position != CS::Position::Static && !fixed) || qs.transformed) break;
      int32_t const up = blocks[size_t(q)].parent;
      bool const flex_item = up >= 0 && (is_flex_container_display(styles[size_t(up)].display) || blocks[size_t(up)].inline_run);
      past_float = past_float || (qs.float_side != CS::FloatSide::None && !flex_item);
    }
    if (!past_float) continue;
    Rect cb = fixed ? viewport : initial;
    if (q >= 0) {
      CS const& qs = styles[size_t(q)];
      Rect const& r = blocks[size_t(q)].rect;
      int const left = border_width(qs, kSideLeft), top = border_width(qs, kSideTop);
      cb = Rect{r.x + left, r.y + top, std::max(0, r.w - left - border_width(qs, kSideRight)),
                std::max(0, r.h - top - border_width(qs, kSideBottom))};
    }
    auto inset = [&s](uint8_t side, int16_t value, int base) {
      return (s.inset_percent & side) ? int(std::lround(double(value) / 10000.0 * base)) : int(value);
    };
    Rect const& r = blocks[i].rect;
    int dx = 0, dy = 0;
    if (s.inset_set & kSideLeft)
      dx = cb.x + inset(kSideLeft, s.inset_left, cb.w) + s.margin_left - r.x;
    else if (s.inset_set & kSideRight)
      dx = cb.x + cb.w - inset(kSideRight, s.inset_right, cb.w) - s.margin_right - r.w - r.x;
    if (s.inset_set & kSideTop)
      dy = cb.y + inset(kSideTop, s.inset_top, cb.h) + s.margin_top - r.y;
    else if (s.inset_set & kSideBottom)
      dy = cb.y + cb.h - inset(kSideBottom, s.inset_bottom, cb.h) - s.margin_bottom - r.h - r.y;
    if (dx == 0 && dy == 0) continue;
    if (ends.empty()) ends = subtree_ends(children);
    move_with_descendants(blocks, ends, styles, i, dx, dy);
  }
}

void place_floats(BlockList& blocks, ChildLists const& children, StyleTable const& styles,
                  std::span<int16_t const> flow_ends, Rect const& root_content) {
  size_t const n = blocks.size();
  if (children.size() != n || styles.size() != n) return;
  bool any = false;
  for (CS const& s : styles) any = any || s.float_side != CS::FloatSide::None;
  if (!any) return;
  std::vector<size_t> const ends = subtree_ends(children);
  std::vector<int> const top_level = top_level_blocks(blocks, children);
  if (has_float_child(top_level, styles)) place_children(blocks, top_level, styles, flow_ends, ends, root_content);
  // Parents before their children, so a float's own floats follow it to its new place.
  for (size_t p = 0; p < n; ++p) {
    CS const& ps = styles[p];
    // Floats in flex containers are flex items (CSS), laid out by the engine.
    if (is_flex_container_display(ps.display) || blocks[p].inline_run || !has_float_child(children[p], styles))
      continue;
    place_children(blocks, children[p], styles, flow_ends, ends, content_box(blocks[p].rect, ps));
  }
}

bool add_clearance(BlockList const& blocks, StyleTable const& styles, std::span<int16_t const> flow_ends,
                   Rect const& root_content, std::vector<int>& clearance) {
  size_t const n = blocks.size();
  if (styles.size() != n) return false;
  bool floats = false, clears = false;
  for (size_t e = 0; e < styles.entry_count(); ++e) {
    CS const& s = styles.entry(e);
    floats = floats || s.float_side != CS::FloatSide::None;
    clears = clears || (s.clear != CS::Clear::None && s.float_side == CS::FloatSide::None);
  }
  if (!floats || !clears) return false;
  int const none = std::numeric_limits<int>::min();
  // One sweep in document order, which has every float before a box placed when it is reached.
  // Per block (slot 0 for the top level, block i in slot i + 1): the formatting context its
  // children stand in, the lowest left and right float of each context so far, where the flow
  // of its children ends so far, whether it is hidden, and how far relative offsets moved it
  // (its own and its ancestors': places are compared where the flow put the boxes).
  std::vector<int32_t> context(n + 1, 0);
  std::vector<int> left_bottom(n + 1, none), right_bottom(n + 1, none), flow_bottom(n + 1, none);
  std::vector<int> offset(n + 1, 0);
  std::vector<uint8_t> hidden(n + 1, 0);
  // What follows a box whose clearance changes moves with it in the next pass, the floats before
  // it stay: they are held apart, and a later box that clears them waits for that pass (where it
  // would stand without clearance is not known yet). The contexts around move likewise.
  std::vector<int> held_left(n + 1, none), held_right(n + 1, none);
  auto moved_after = [&](size_t area) {
    for (;;) {
      held_left[area] = std::max(held_left[area], left_bottom[area]);
      held_right[area] = std::max(held_right[area], right_bottom[area]);
      left_bottom[area] = right_bottom[area] = none;
      if (area == 0) return;
      int32_t const up = blocks[area - 1].parent;
      area = size_t(context[size_t(up >= 0 && size_t(up) < area - 1 ? up + 1 : 0)]);
    }
  };
  bool changed = false;
  for (size_t i = 0; i < n; ++i) {
    Block const& b = blocks[i];
    CS const& s = styles[i];
    int32_t const parent = b.parent >= 0 && size_t(b.parent) < i ? b.parent : -1;
    size_t const up = size_t(parent + 1), own = i + 1;
    hidden[own] = hidden[up] || s.display == CS::Display::None;
    if (hidden[own]) continue;
    CS const* ps = parent >= 0 ? &styles[size_t(parent)] : nullptr;
    // Items of a flex or grid container or of an inline run are laid out by the engine: they do
    // not float or clear, and start formatting contexts of their own.
    bool const item = ps && (is_flex_container_display(ps->display) || ps->display == CS::Display::Grid ||
                             ps->display == CS::Display::InlineGrid || blocks[size_t(parent)].inline_run);
    bool const in_flow = !out_of_flow(s) && s.float_side == CS::FloatSide::None;
    bool const own_context = item || b.inline_run || !in_flow || s.overflow != CS::Overflow::Visible ||
                             (s.display != CS::Display::Block && s.display != CS::Display::ListItem);
    context[own] = own_context ? int32_t(own) : context[up];
    offset[own] = offset[up] + relative_dy(s);
    if (item) continue;
    int const y = b.rect.y - offset[own];  // the top border edge where the flow put it
    size_t const area = size_t(context[up]);
    if (s.float_side != CS::FloatSide::None) {
      int& bottom = s.float_side == CS::FloatSide::Left ? left_bottom[area] : right_bottom[area];
      bottom = std::max(bottom, y + b.rect.h + s.margin_bottom);
      continue;
    }
    if (!in_flow) continue;
    // Where the flow stands before this box: below the last in-flow sibling and the margins that
    // adjoin its bottom, or at the parent's content edge.
    int const before = flow_bottom[up] != none ? flow_bottom[up]
                       : parent >= 0           ? content_box(blocks[size_t(parent)].rect, *ps).y - offset[up]
                                               : root_content.y;
    flow_bottom[up] = flow_end(b, i, s, flow_ends) - offset[up];
    if (s.clear == CS::Clear::None || (ps && ps->display == CS::Display::TableRow)) continue;
    int below = none, held = none;
    if (s.clear == CS::Clear::Left || s.clear == CS::Clear::Both) {
      below = std::max(below, left_bottom[area]);
      held = std::max(held, held_left[area]);
    }
    if (s.clear == CS::Clear::Right || s.clear == CS::Clear::Both) {
      below = std::max(below, right_bottom[area]);
      held = std::max(held, held_right[area]);
    }
    if (below == none || held > below) continue;
    if (clearance.size() != n) clearance.assign(n, kNoClearance);
    int& c = clearance[i];
    if (c == kNoClearance) {
      // Clearance is found where the box would stand without it: above the floats.
      if (y >= below) continue;
      c = below - before;
    } else {
      if (y == below) continue;
      c += below - y;
    }
    changed = true;
    moved_after(area);
  }
  return changed;
}

}  // namespace quorvex::detail
