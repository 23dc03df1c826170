// Layout-affecting changes and the in-place move of positioned blocks.
//
// Sections: 1 layout-affecting fields, 2 sizes and insets of a positioned block, 3 the move.
#include "framework/document/frame/positioned_move.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

// A new member of the computed style must be sorted into layout or paint below.
static_assert(sizeof(CS) == 140, "ComputedStyle changed: decide whether the new member affects layout");

// ---------------------------------------------------------------------------------------------
// 1. Layout-affecting fields, compared bit for bit.

bool same_box_edges(CS const& a, CS const& b) {
  return a.margin_top == b.margin_top && a.margin_right == b.margin_right && a.margin_bottom == b.margin_bottom &&
         a.margin_left == b.margin_left && a.padding_top == b.padding_top && a.padding_right == b.padding_right &&
         a.padding_bottom == b.padding_bottom && a.padding_left == b.padding_left &&
         a.border_top_width == b.border_top_width && a.border_right_width == b.border_right_width &&
         a.border_bottom_width == b.border_bottom_width && a.border_left_width == b.border_left_width &&
         a.border_style == b.border_style && a.border_sides == b.border_sides &&
         a.border_top_style == b.border_top_style && a.border_right_style == b.border_right_style &&
         a.border_bottom_style == b.border_bottom_style && a.border_left_style == b.border_left_style &&
         a.margin_percent_sides == b.margin_percent_sides && a.padding_percent_sides == b.padding_percent_sides &&
         std::equal(a.margin_percent, a.margin_percent + 4, b.margin_percent) &&
         std::equal(a.padding_percent, a.padding_percent + 4, b.padding_percent) &&
         a.border_collapse == b.border_collapse && a.margin_left_auto == b.margin_left_auto &&
         a.margin_right_auto == b.margin_right_auto;
}

bool same_sizes(CS const& a, CS const& b) {
  // A negative width or height stands for auto (see resolve_box_size), so going from auto to a
  // fixed length counts as a change even when the box would come out the same size.
  return a.width == b.width && a.height == b.height && a.min_width == b.min_width && a.max_width == b.max_width &&
         a.min_height == b.min_height && a.min_height_set == b.min_height_set && a.max_height == b.max_height &&
         a.height_percent == b.height_percent && a.width_percent == b.width_percent;
}

bool same_insets(CS const& a, CS const& b) {
  // The two masks are compared along with the numbers because they decide what a number means. A
  // stored 5000 is 5000 px with its inset_percent bit clear and 50% of the containing box with it
  // set.
  return a.inset_top == b.inset_top && a.inset_right == b.inset_right && a.inset_bottom == b.inset_bottom &&
         a.inset_left == b.inset_left && a.inset_set == b.inset_set && a.inset_percent == b.inset_percent;
}

bool same_text_layout(CS const& a, CS const& b) {
  return a.font_size == b.font_size && a.font_weight == b.font_weight && a.font_style == b.font_style &&
         a.font_family == b.font_family && a.line_height == b.line_height && a.letter_spacing == b.letter_spacing &&
         a.text_indent == b.text_indent && a.text_indent_percent == b.text_indent_percent &&
         a.white_space == b.white_space && a.text_transform == b.text_transform && a.text_align == b.text_align &&
         a.list_style == b.list_style;
}

bool same_box_kind(CS const& a, CS const& b) {
  return a.display == b.display && a.position == b.position && a.float_side == b.float_side && a.clear == b.clear &&
         a.vertical_align == b.vertical_align && a.border_box == b.border_box && a.transformed == b.transformed;
}

bool same_flex(CS const& a, CS const& b) {
  return a.flex_direction == b.flex_direction && a.flex_wrap == b.flex_wrap && a.flex_grow == b.flex_grow &&
         a.flex_shrink == b.flex_shrink && a.flex_basis == b.flex_basis &&
         a.flex_basis_percent == b.flex_basis_percent && a.justify_content == b.justify_content &&
         a.align_items == b.align_items && a.align_self == b.align_self && a.align_content == b.align_content &&
         a.row_gap == b.row_gap && a.column_gap == b.column_gap;
}

}  // namespace

// One differing group is enough for true. A member named in none of the six groups counts as paint
// only, so a field that layout reads must be added to one of them, or its changes will be reported
// as not affecting layout.
bool layout_affecting_change(CS const& old_style, CS const& new_style) {
  CS const& a = old_style;
  CS const& b = new_style;
  // Equal bytes settle the answer at once. Unequal bytes prove nothing yet, since the difference
  // may lie in a paint field, so the groups are still compared.
  if (std::memcmp(&a, &b, sizeof a) == 0) return false;  // most restyles change no computed field
  return !(same_box_edges(a, b) && same_sizes(a, b) && same_insets(a, b) && same_text_layout(a, b) &&
           same_box_kind(a, b) && same_flex(a, b));
}

// ---------------------------------------------------------------------------------------------
// 2. Sizes and insets of a positioned block.

namespace {

// round(hundredths / 10000 × base), halves away from zero.
int32_t percent_of(double hundredths, int32_t base) { return int32_t(std::lround(hundredths / 10000.0 * base)); }

// A stored width takes up space only when the border has a style and the side's bit is set;
// otherwise it counts as 0 in the sizes and the containing box below.
int32_t styled_border(CS const& s, uint8_t side, int16_t width) {
  return s.border_style != CS::BorderStyle::None && (s.border_sides & side) ? width : 0;
}

// The `set` member holds kSide bits. A side whose bit is clear still carries a number here, so
// test the bit before using the value.
struct Insets {
  uint8_t set = 0;
  int32_t top = 0, right = 0, bottom = 0, left = 0;  // px, resolved
};

Insets resolve_insets(CS const& s, int32_t cw, int32_t ch) {
  // Percent insets are stored in hundredths of a percent and may be negative: -2500 against a
  // width of 300 gives -75 px. Top and bottom resolve against the height, left and right against
  // the width.
  auto resolve = [&](uint8_t side, int16_t value, int32_t base) {
    return (s.inset_percent & side) ? percent_of(value, base) : int32_t(value);
  };
  return {s.inset_set, resolve(kSideTop, s.inset_top, ch), resolve(kSideRight, s.inset_right, cw),
          resolve(kSideBottom, s.inset_bottom, ch), resolve(kSideLeft, s.inset_left, cw)};
}

}  // namespace

// Returns a border-box size. A percentage of 0 or more wins over the length, and with neither
// given the fallback is returned as it is, with no padding or border added, so callers must pass a
// border-box size there. For example, 5000 (50%) of 401 rounds to 201; with paddings of 10 and
// borders of 1 on both sides, a content-box style yields 223.
int32_t resolve_box_size(int32_t length, int16_t percent, int32_t containing, int32_t fallback, CS const& style,
                         bool horizontal) {
  if (percent >= 0)
    length = percent_of(percent, containing);
  else if (length < 0)
    return std::max(fallback, 0);
  if (!style.border_box) {
    if (horizontal)
      length += style.padding_left + style.padding_right + styled_border(style, kSideLeft, style.border_left_width) +
                styled_border(style, kSideRight, style.border_right_width);
    else
      length += style.padding_top + style.padding_bottom + styled_border(style, kSideTop, style.border_top_width) +
                styled_border(style, kSideBottom, style.border_bottom_width);
  }
  return std::max(length, 0);
}

// ---------------------------------------------------------------------------------------------
// 3. The move.

namespace {

bool is_out_of_flow(CS::Position p) { return p == CS::Position::Absolute || p == CS::Position::Fixed; }

// Only the size and insets differ in layout between the two styles.
bool only_size_or_insets_changed(CS const& old_style, CS const& new_style) {
  // A block in flow is refused because its size and place also affect the boxes around it. A
  // change of position kind is refused too, since it may bring in another containing box.
  if (old_style.position != new_style.position || !is_out_of_flow(new_style.position)) return false;
  // The old style takes over the new sizes and insets, and whatever layout difference then remains
  // rules out the move. Minimum and maximum sizes are not copied, so a change to one of them makes
  // this false.
  CS a = old_style;
  a.width = new_style.width;
  a.height = new_style.height;
  a.height_percent = new_style.height_percent;
  a.width_percent = new_style.width_percent;
  a.inset_top = new_style.inset_top;
  a.inset_right = new_style.inset_right;
  a.inset_bottom = new_style.inset_bottom;
  a.inset_left = new_style.inset_left;
  a.inset_set = new_style.inset_set;
  a.inset_percent = new_style.inset_percent;
  return !layout_affecting_change(a, new_style);
}

// The parent's border box without its styled borders (paddings stay); the viewport for a fixed
// block once the viewport is known.
Rect containing_box(DocumentImpl const& doc, Block const& parent, CS const& parent_style, CS const& style) {
  Rect r = parent.rect;
  if (parent_style.border_style != CS::BorderStyle::None) {
    int32_t left = styled_border(parent_style, kSideLeft, parent_style.border_left_width);
    int32_t top = styled_border(parent_style, kSideTop, parent_style.border_top_width);
    r.x += left;
    r.y += top;
    r.w -= left + styled_border(parent_style, kSideRight, parent_style.border_right_width);
    r.h -= top + styled_border(parent_style, kSideBottom, parent_style.border_bottom_width);
    // Borders wider than the box would leave a negative size: a width of 3 less two borders of 2
    // is -1, which becomes 0.
    r.w = std::max(r.w, 0);
    r.h = std::max(r.h, 0);
  }
  if (style.position == CS::Position::Fixed && doc.styles.viewport_width > 0) {
    // With the viewport height unknown, the larger of the content height and the parent's height
    // stands in for it, so bottom insets and percentage heights still have a base.
    int32_t h = doc.styles.viewport_height > 0 ? doc.styles.viewport_height
                                               : std::max(std::max(doc.frame.content_size.h, 0), parent.rect.h);
    r = {0, 0, doc.styles.viewport_width, h};
  }
  return r;
}

// A height percentage byte of 128 or more counts as none here, not only 255.
bool has_height_percent(CS const& s) { return s.height_percent < 128; }

Size positioned_size(CS const& s, Rect const& cb, Rect const& current, Insets const& in) {
  int32_t w = resolve_box_size(s.width, s.width_percent, cb.w, current.w, s, true);
  // The byte holds whole percents while resolve_box_size expects hundredths, so 50 becomes 5000;
  // -1 tells it there is no percentage.
  int16_t hp = has_height_percent(s) ? int16_t(s.height_percent * 100) : int16_t(-1);
  int32_t h = resolve_box_size(s.height, hp, cb.h, current.h, s, false);
  bool auto_width = s.width < 0 && s.width_percent < 0;
  bool auto_height = s.height < 0 && !has_height_percent(s);
  // An auto size between two set insets stretches to fill the gap, replacing the current size used
  // as fallback above. With a containing width of 400, left 10 and right 30, the width is 360,
  // already a border-box size, so padding is not added.
  if (auto_width && (in.set & kSideLeft) && (in.set & kSideRight)) w = std::max(cb.w - in.left - in.right, 0);
  if (auto_height && (in.set & kSideTop) && (in.set & kSideBottom)) h = std::max(cb.h - in.top - in.bottom, 0);
  return {w, h};
}

// A block's subtree is the contiguous run from its own index up to subtree_end, so one pass moves
// the block and its descendants. The integer and float rects shift by the same amount to stay in
// step.
void shift_subtree(BlockList& blocks, int32_t block, int32_t dx, int32_t dy) {
  int32_t end = subtree_end(blocks, block);
  for (int32_t i = block; i < end; ++i) {
    Block& b = blocks[size_t(i)];
    b.rect.x += dx;
    b.rect.y += dy;
    b.rect_f.x += float(dx);
    b.rect_f.y += float(dy);
  }
}

}  // namespace

// Each false return comes before the first write, so the blocks are then untouched. On success the
// descendants travel with the block but keep their own sizes.
bool move_positioned_block_in_place(DocumentImpl& doc, int32_t block, CS const& old_style, CS const& new_style) {
  if (!only_size_or_insets_changed(old_style, new_style)) return false;
  int32_t p = doc.model.blocks[size_t(block)].parent;
  if (p < 0 || size_t(p) >= doc.model.blocks.size()) return false;
  Block const& parent = doc.model.blocks[size_t(p)];
  Rect cb = containing_box(doc, parent, doc.styles.style_store.computed(parent.element), new_style);
  Rect const current = doc.model.blocks[size_t(block)].rect;
  Insets in = resolve_insets(new_style, cb.w, cb.h);
  Size size = positioned_size(new_style, cb, current, in);
  // Left wins when both sides are set, and with neither the block stays where it is. A right inset
  // needs the new width, so the size is resolved first: a containing box at x 100, 400 wide, with
  // right 20 and width 80 puts the block at x 400.
  int32_t dx = (in.set & kSideLeft)    ? cb.x + in.left - current.x
               : (in.set & kSideRight) ? cb.x + cb.w - in.right - size.w - current.x
                                       : 0;
  int32_t dy = (in.set & kSideTop)      ? cb.y + in.top - current.y
               : (in.set & kSideBottom) ? cb.y + cb.h - in.bottom - size.h - current.y
                                        : 0;
  if (dx != 0 || dy != 0) shift_subtree(doc.model.blocks, block, dx, dy);
  Block& b = doc.model.blocks[size_t(block)];
  // Only the moved block itself takes the new size. Its float position keeps any fraction it had,
  // while the float size becomes the whole-pixel one.
  b.rect.w = size.w;
  b.rect.h = size.h;
  b.rect_f.w = float(size.w);
  b.rect_f.h = float(size.h);
  return true;
}

}  // namespace quorvex::detail
