// Block measurement.
//
// Sections: 1 shared measures, 2 baselines, 3 layout inputs, 4 min-content widths and automatic
// minimum widths, 5 automatic minimum heights.
#include "framework/layout/block_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/large_arrays.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/layout/box_metrics.hpp"
#include "framework/layout/fingerprint.hpp"
#include "framework/layout/flex_style.hpp"
#include "framework/style/box_rules.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;

// ---------------------------------------------------------------------------------------------
// 1. Shared measures.

bool is_row_flex(CS const& s) {
  return is_flex_container_display(s.display) &&
         (s.flex_direction == CS::FlexDirection::Row || s.flex_direction == CS::FlexDirection::RowReverse);
}
bool is_column_flex(CS const& s) { return is_flex_container_display(s.display) && !is_row_flex(s); }
bool is_nowrap(CS const& s) { return s.white_space == CS::WhiteSpace::Pre || s.white_space == CS::WhiteSpace::NoWrap; }
// Scroll containers have no automatic minimum size, as in CSS flexbox.
bool clips_overflow(CS const& s) { return s.overflow != CS::Overflow::Visible; }
bool takes_part(CS const& s) {
  return s.display != Display::None && s.position != CS::Position::Absolute && s.position != CS::Position::Fixed;
}

// The zero-width probe: the advance of "0", at least 1.
int zero_width(uint32_t font, PassMeasurer& m) { return std::max(1, m.width(font, "0", 0)); }

// The parent's style in the pass, or null for a top-level block.
CS const* parent_copy(std::span<int32_t const> parents, StyleTable const& styles, size_t i) {
  int32_t const p = parents[i];
  return p >= 0 && size_t(p) < i ? &styles[size_t(p)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// 2. Baselines.

float text_baseline(CS const& s, uint32_t font, PassMeasurer& measurer) {
  TextMetrics const m = measurer.metrics(font);
  float const f = line_height_factor(s);
  // A normal line-height is the font's own line height (CSS), so the baseline sits at the ascent;
  // a zero one is a line of no height that the glyphs stand across.
  float const line = s.line_height == CS::kZeroLineHeight ? 0.0f
                     : f > 0                              ? std::max(1.0f, float(s.font_size) * f)
                                                          : std::max(1.0f, m.line_height);
  float const top = float(s.padding_top + border_width(s, kSideTop));
  if (m.ascent > 0 && m.line_height > 0) return (line - m.line_height) * 0.5f + top + m.ascent;
  return line + top;
}

float container_baseline(bool inline_run, CS const& s, std::span<int const> kids, std::vector<float> const& out) {
  if (inline_run) {
    float best = 0;
    for (int c : kids) best = std::max(best, out[size_t(c)]);
    return best;
  }
  if (s.display != Display::Inline && s.display != Display::InlineBlock && s.display != Display::TableCell) return 0;
  for (size_t k = kids.size(); k-- > 0;)
    if (float const b2 = out[size_t(kids[k])]; b2 > 0) return float(s.padding_top + border_width(s, kSideTop)) + b2;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// 3. Layout inputs.

// A line of the container's font and line height, with the baseline where its text would have it.
void measure_strut(CS const& container, PassMeasurer& measurer, BlockLayoutInput& in) {
  uint32_t const font = measurer.font(container);
  if (font == 0) return;
  TextMetrics const m = measurer.metrics(font);
  if (!(m.line_height > 0) || !(m.ascent > 0)) return;
  float const f = line_height_factor(container);
  float const line = f > 0 ? f * float(container.font_size) : m.line_height;
  in.strut_height = line;
  in.strut_baseline = (line - m.line_height) * 0.5f + m.ascent;
  // Half the x-height (half an em's when the font gives none), as CSS has it.
  in.strut_middle = (m.x_height > 0 ? m.x_height : 0.5f * float(container.font_size)) * 0.5f;
}

void measure_image(Block const& b, CS const& s, BlockLayoutInput& in, Painter* painter) {
  if (!painter) return;
  uint32_t const id = painter->load_image(b.src());
  Size const sz = painter->image_size(id);
  int const iw = sz.w, ih = sz.h, W = s.width, H = s.height;
  if (iw <= 0 || ih <= 0) return;
  // A width from a percentage or from stretching is known only in layout: the height follows it.
  in.keeps_ratio = W <= 0 && !has_height_percent(s) ? 1 : 0;
  if (W <= 0 && H <= 0) {
    in.intrinsic_width = iw;
    in.intrinsic_height = ih;
  } else if (W <= 0) {
    in.intrinsic_width = std::max(1, int(int64_t(iw) * H / ih));
  } else if (H <= 0) {
    in.intrinsic_height = std::max(1, int(int64_t(W) * ih / iw));
  }
}

// A line of a text control: its line height, or its font's own for a normal one; a font size
// without a painter.
int control_line_px(CS const& s, uint32_t font, PassMeasurer& measurer) {
  if (!measurer.painter()) return s.font_size;
  float const size = s.font_size ? float(s.font_size) : 16.0f;
  float const f = line_height_factor(s);
  float line = f > 0 ? f * size : 0.0f;
  if (!(line > 0)) {
    float const own = measurer.metrics(font).line_height;
    line = own > 0 ? own : size * 1.32f;
  }
  return std::max(1, int(std::ceil(line)));
}

// A textarea's columns and rows are its content box: its sizes are given in its own box sizing,
// so a content box's padding and borders are added once, by the engine, and a border box's here.
void measure_textarea(Block const& b, CS const& s, BlockLayoutInput& in, PassMeasurer& measurer) {
  Painter* const painter = measurer.painter();
  int const rows = b.control.get().rows;
  int const cols = b.control.get().cols;
  bool const free_width = s.width < 0 && !has_width_percent(s);
  int const edges_x = s.border_box ? horizontal_padding_border(s) : 0;
  int const edges_y = s.border_box ? vertical_padding_border(s) : 0;
  in.text_control = 1;
  if (!painter) {
    if (free_width) in.intrinsic_width = cols * std::max(1, s.font_size / 2) + edges_x;
    in.intrinsic_height = control_line_px(s, 0, measurer) * rows + edges_y;
    return;
  }
  in.font = measurer.font(s);
  int const line_px = control_line_px(s, in.font, measurer);
  if (free_width) in.intrinsic_width = cols * zero_width(in.font, measurer) + edges_x;
  if (s.height < 0 && !has_height_percent(s)) in.intrinsic_height = line_px * rows + edges_y;
  in.font = 0;  // a textarea lays its text out itself: no measure function
}

void describe_text(BlockFacts const& facts, size_t i, std::string_view text, CS const& s, BlockLayoutInput& in,
                   StyleTable const& styles, PassMeasurer& measurer) {
  in.font = measurer.font(s);
  in.text = text;
  in.letter_spacing = float(s.letter_spacing) / 100.0f;
  in.nowrap = is_nowrap(s) ? 1 : 0;
  CS const* ps = parent_copy(facts.parents, styles, i);
  // A text control's value scrolls in it: its width is not the value's (measure_text_input).
  if (s.min_width < 0 && ps && is_row_flex(*ps) && !(facts.flags[i] & kBlockAcceptsText))
    in.auto_min_width = std::max(1, measurer.min_content_width(in.text, in.nowrap, in.font, s.font_size)) +
                        horizontal_padding_border(s);
  // A block's own text starts its first line: it is indented (a percentage needs a width it does
  // not have yet). Text of a run continues a line: the run indents its first line itself.
  bool const in_line = (facts.flags[i] & kBlockParentIsRun) && s.display == Display::Inline;
  in.indent = s.text_indent_percent || in_line ? 0.0f : float(s.text_indent);
}

// A text input is as wide as twenty average characters of its font, whatever its value (empty
// or long), as in browsers: the font's average advance (rounded when it is half a pixel or more
// past a whole one), twenty times, with the width of the box around all the font's glyphs in
// place of one of them. A font that gives no average takes twenty zero digits. An empty one has
// no text to make its line: it is a line of its font tall unless it has a height. Sizes are
// given in the box's own sizing: its padding and borders are added to a content box.
void measure_text_input(Block const& b, uint8_t flags, CS const& s, BlockLayoutInput& in, PassMeasurer& measurer) {
  if (b.type() == "checkbox" || b.type() == "radio") return;
  in.text_control = 1;
  uint32_t const font = measurer.font(s);
  if (!(flags & kBlockHasText) && s.height < 0 && !has_height_percent(s))
    in.intrinsic_height = control_line_px(s, font, measurer) + (s.border_box ? vertical_padding_border(s) : 0);
  int content = std::max(1, int(s.font_size * 0.52f)) * 20;
  if (measurer.painter()) {
    TextMetrics const m = measurer.metrics(font);
    if (m.avg_char_width > 0 && m.max_char_width > 0) {
      double const average = std::max<double>(m.avg_char_width, std::round(m.avg_char_width));
      double const width = 20.0 * average + std::round(m.max_char_width) - average;
      content = int(std::ceil(width - 1.0 / 128.0));  // float noise above a whole pixel stays on it
    } else {
      content = 20 * zero_width(font, measurer);
    }
  }
  in.intrinsic_width = content + (s.border_box ? horizontal_padding_border(s) : 0);
}

bool is_text_input(Block const& b, uint8_t flags) { return (flags & kBlockAcceptsText) && b.tag != "textarea"; }

// The arrow beside a select's text takes this much of its content box, as in browsers.
constexpr int kSelectArrowWidth = 20;

// A select is as wide as its longest option and the arrow, whichever option it shows, so that
// it neither cuts the text nor changes its width with a pick; its text stays on one line. Its
// min-content width is the same. Sizes are given in the box's own sizing, as a text input's.
void measure_select(Block const& b, CS const& s, BlockLayoutInput& in, PassMeasurer& measurer) {
  uint32_t const font = measurer.font(s);
  int longest = 0;
  for (std::string const& option : b.control.get().options)
    longest = std::max(longest, measurer.width(font, option, s.font_size));
  in.text_control = 1;
  in.nowrap = 1;
  in.intrinsic_width = longest + kSelectArrowWidth + (s.border_box ? horizontal_padding_border(s) : 0);
  if (in.auto_min_width > 0) in.auto_min_width = in.intrinsic_width + (s.border_box ? 0 : horizontal_padding_border(s));
  if (in.text.empty() && s.height < 0 && !has_height_percent(s))
    in.intrinsic_height = control_line_px(s, font, measurer) + (s.border_box ? vertical_padding_border(s) : 0);
}

// A run of nothing but empty inline boxes (no text, content, padding, border or margin) makes no
// line, as in CSS: it gets no strut. Its items follow it in the list.
bool phantom_run(BlockFacts const& facts, size_t run, StyleTable const& styles) {
  for (size_t k = run + 1; k < facts.size() && facts.parents[k] >= int32_t(run); ++k) {
    if (size_t(facts.parents[k]) != run) return false;  // an item with children of its own
    CS const& s = styles[k];
    bool const empty_inline = s.display == Display::Inline && !(facts.flags[k] & (kBlockHasText | kBlockHasSrc)) &&
                              horizontal_padding_border(s) == 0 && vertical_padding_border(s) == 0 &&
                              s.margin_left == 0 && s.margin_right == 0;
    if (!empty_inline) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// 4. Min-content widths.

int margins_x(CS const& s) {
  return (s.margin_left_auto ? 0 : s.margin_left) + (s.margin_right_auto ? 0 : s.margin_right);
}

// The min-content width of a block's content from its children's contributions.
int children_min_content(CS const& s, std::span<int const> kids, StyleTable const& styles,
                         std::vector<int> const& contribution) {
  bool const sums = (is_row_flex(s) && s.flex_wrap == CS::FlexWrap::NoWrap) || s.display == Display::TableRow;
  int total = 0, count = 0;
  for (int c : kids) {
    CS const& cs = styles[size_t(c)];
    if (!takes_part(cs)) continue;
    // An empty box's margins take room too.
    int const outer = std::max(0, contribution[size_t(c)] + margins_x(cs));
    total = sums ? total + outer : std::max(total, outer);
    ++count;
  }
  if (sums && count > 1 && s.column_gap > 0) total += (count - 1) * s.column_gap;
  return total;
}

// What of a block's min-content width (a border box) its own content gives: its text (its longest
// unbreakable piece) and its intrinsic width. 0 = none. Worked out while its input is made, so
// that the minimum width pass reads neither the inputs nor the block records, which on a large
// page do not fit the cache. A text block's input views its text; an image with text of its
// own has it read from its record.
int own_min_content(BlockList const& blocks, size_t i, uint8_t flags, CS const& s, BlockLayoutInput const& in,
                    PassMeasurer& measurer) {
  int const edges = horizontal_padding_border(s);
  int w = 0;
  if ((flags & kBlockHasText) && (!measurer.painter() || in.font != 0) && !(flags & kBlockAcceptsText)) {
    std::string_view const text = (flags & kBlockHasSrc) ? std::string_view(blocks[i].text) : in.text;
    w = std::max(1, measurer.min_content_width(text, in.nowrap, in.font, s.font_size)) + edges;
  }
  if (in.intrinsic_width > 0) {
    // An image's width is its content's; a text control's in its own box sizing.
    bool const content = (flags & kBlockHasSrc) || (in.text_control && !s.border_box);
    w = std::max(w, in.intrinsic_width + (content ? edges : 0));
  }
  return w;
}

// A block's min-content width as a border box, bounded by max-width: its own content's or its
// children's. 0 = no content.
int block_min_content(int own, CS const& s, int from_children) {
  int const edges = horizontal_padding_border(s);
  int w = own;
  if (from_children > 0) w = std::max(w, from_children + edges);
  if (s.max_width > 0) w = std::min(w, s.max_width + (s.border_box ? 0 : edges));
  return w;
}

// A pixel flex basis the item may not shrink below.
bool has_rigid_basis(CS const& s) { return s.flex_shrink == 0 && s.flex_basis >= 0 && s.flex_basis_percent < 0; }

// What a block adds to its parent's min-content width: a definite width stands for its content,
// and an item of a row with a rigid basis adds at least that basis (as browsers size such a row);
// bounded by min-width and max-width.
int min_content_contribution(CS const& s, int content, bool row_item) {
  int const edges = horizontal_padding_border(s);
  int w = content;
  if (s.width > 0) w = s.width + (s.border_box ? 0 : edges);
  if (row_item && has_rigid_basis(s)) w = std::max(w, s.flex_basis + (s.border_box ? 0 : edges));
  if (s.max_width > 0) w = std::min(w, s.max_width + (s.border_box ? 0 : edges));
  if (s.min_width > 0) w = std::max(w, s.min_width + (s.border_box ? 0 : edges));
  return w;
}

// Raises the automatic minimum width of a row flex item (in its input) to its min-content width;
// a scroll container has none.
void raise_automatic_min_width(BlockFacts const& facts, StyleTable const& styles, size_t u, int min_content,
                               BlockLayoutInput& in) {
  if (min_content <= 0) return;  // no content
  CS const& s = styles[u];
  CS const* ps = parent_copy(facts.parents, styles, u);
  if (s.min_width >= 0 || !ps || !is_row_flex(*ps) || (facts.flags[u] & kBlockParentIsRun)) return;
  in.auto_min_width = clips_overflow(s) ? 0 : std::max(in.auto_min_width, min_content);
}

// ---------------------------------------------------------------------------------------------
// 5. Automatic minimum heights.

// The heights blocks need (`needed`); for a block whose percentage height resolves, what its
// content needs when that percentage counts as auto (`unresolved`, else -1); and the heights they
// need with their children's percentages as laid out (`resolved`; empty where no block has a
// percentage height, and then the same as `needed`).
struct Needs {
  std::vector<int> const& needed;
  std::vector<int> const& unresolved;
  std::vector<int> const& resolved;
  int resolved_at(size_t c) const { return resolved.empty() ? needed[c] : resolved[c]; }
};

bool has_px_height(CS const& s) { return s.height >= 0 && !has_height_percent(s); }

// The border-box height of a box of a pixel height, at least its min-height.
int px_height(CS const& s) {
  return std::max(s.height, int(s.min_height)) + (s.border_box ? 0 : vertical_padding_border(s));
}

// The border-box height a block's content needs whatever height it is given: its children
// stacked (or side by side) at the heights they need themselves, or its text at its laid-out
// width. Never less than its laid-out height (with `floor`) nor than its padding and border. Its
// children's percentage heights count as auto here, as a browser measures a box's content with its
// height unknown, even where layout then gives it a definite height (stretched across a row,
// flexed, its own); with `resolved`, they count as laid out. Without `row_sized`, a row's height does
// not count as given to the box (the row's own content is being measured).
int content_height(size_t i, std::span<int const> kids, std::vector<BlockLayoutInput> const& inputs,
                   std::span<Rect const> rects, Needs const& needs, Painter* painter, bool column_item,
                   bool resolved, bool floor = true, bool row_sized = true) {
  CS const& s = *inputs[i].style;
  Rect const& r = rects[i];
  int content = 0, count = 0;
  bool const grid_row = (s.display == Display::Grid || s.display == Display::InlineGrid) && inputs[i].track_count > 0;
  bool const row = is_row_flex(s) || s.display == Display::TableRow || grid_row;
  bool const column = is_column_flex(s);
  // Stretched across a row of a height of its own, its height does not wait on its content: its
  // children's percentages resolve against it.
  int32_t const p = inputs[i].parent;
  CS const* const ps = p >= 0 && !inputs[i].in_inline_run ? inputs[size_t(p)].style : nullptr;
  bool const given = row_sized && ps && is_row_flex(*ps) && ps->height >= 0 &&
                     (s.align_self == CS::AlignSelf::Stretch ||
                      (s.align_self == CS::AlignSelf::Auto && ps->align_items == CS::AlignItems::Stretch));
  for (int c : kids) {
    CS const& cs = *inputs[size_t(c)].style;
    if (!takes_part(cs) || cs.float_side != CS::FloatSide::None) continue;
    int const unresolved = needs.unresolved[size_t(c)];
    bool const unknown = column && !resolved && !given;
    // With the column's height unknown, an item's pixel height is its basis, not what flexing made
    // of it, and a percentage basis is its content's. An item of a column with a basis of its own
    // and no automatic minimum is as tall as flexing makes it from that basis, not as its content.
    bool const height_basis = unknown && !has_flex_basis(cs) && has_px_height(cs);
    bool const content_basis = unknown && cs.flex_basis_percent >= 0 && unresolved >= 0;
    bool const from_basis = column && has_flex_basis(cs) && !content_basis &&
                            (cs.min_height > 0 || cs.min_height_set || clips_overflow(cs));
    int const need = height_basis ? px_height(cs)
                     : resolved || given || from_basis ? needs.resolved_at(size_t(c))
                     : unresolved >= 0                 ? unresolved
                                                       : needs.needed[size_t(c)];
    int const outer = cs.margin_top + need + cs.margin_bottom;
    // From the top of its margin box, which `outer` holds. An item aligned off the row's top
    // (centred, at its end) sits there because of the row's height: it needs no more than its own.
    if (row)
      content = std::max(content, std::max(0, rects[size_t(c)].y - r.y - s.padding_top -
                                                  border_width(s, kSideTop) - cs.margin_top) +
                                      outer);
    else
      content += outer;
    ++count;
  }
  if (!row && count > 1 && is_column_flex(s) && s.row_gap > 0) content += (count - 1) * s.row_gap;
  int const edges = vertical_padding_border(s);
  int h = count > 0 ? content + edges : 0;
  BlockLayoutInput const& in = inputs[i];
  // Text was measured at its final width unless the engine shrank it as an item of a column.
  if (kids.empty() && column_item && !in.text.empty() && (!painter || in.font != 0)) {
    float const inner = float(r.w - horizontal_padding_border(s));
    flex::Size const t = measure_text(text_measure_context(in, painter), inner, flex::MeasureMode::AtMost);
    h = std::max(h, int(t.height + 0.5f) + edges);  // rounded as the engine's boxes are
  }
  if (in.intrinsic_height > 0) h = std::max(h, in.intrinsic_height + (s.border_box ? 0 : edges));
  if (s.max_height > 0) h = std::min(h, s.max_height + (s.border_box ? 0 : edges));
  return floor ? std::max(h, r.h) : std::max(h, edges);
}

bool in_column(size_t i, std::vector<BlockLayoutInput> const& inputs) {
  int32_t const p = inputs[i].parent;
  return p >= 0 && !inputs[i].in_inline_run && is_column_flex(*inputs[size_t(p)].style);
}

// An item of a column with an automatic minimum height: flexing starts from its basis.
bool flexed_from_content(size_t i, std::vector<BlockLayoutInput> const& inputs) {
  CS const& s = *inputs[i].style;
  return in_column(i, inputs) && s.min_height <= 0 && !s.min_height_set && !clips_overflow(s);
}

// The border-box height a single-line row needs whatever height it is given: its tallest item's,
// each measured apart from the row's height (a stretched one is as tall as the row is now, an
// aligned one sits where the row's height put it).
int row_content_height(size_t i, BlockChildren const& children, std::vector<BlockLayoutInput> const& inputs,
                       std::span<Rect const> rects, Needs const& needs, Painter* painter) {
  int content = 0;
  for (int c : children[i]) {
    CS const& cs = *inputs[size_t(c)].style;
    if (!takes_part(cs) || cs.float_side != CS::FloatSide::None) continue;
    int const edges = cs.border_box ? 0 : vertical_padding_border(cs);
    int const unresolved = needs.unresolved[size_t(c)];
    int const need = has_height_percent(cs) && unresolved >= 0 ? unresolved
                     : has_px_height(cs)
                         ? px_height(cs)
                         : content_height(size_t(c), children[size_t(c)], inputs, rects, needs, painter, false, false,
                                          false, false);
    int const least = cs.min_height > 0 ? cs.min_height + edges : 0;
    content = std::max(content, cs.margin_top + std::max(need, least) + cs.margin_bottom);
  }
  return content + vertical_padding_border(*inputs[i].style);
}

// The height flexing starts from for an item of a column with a basis and no height of its own,
// while the column's height is unknown: its content's for a percentage basis, else the basis, at
// least its automatic minimum (its content) or its min-height. Its laid-out height is what
// flexing made of it.
int basis_height(size_t i, std::span<int const> kids, std::vector<BlockLayoutInput> const& inputs,
                 std::span<Rect const> rects, Needs const& needs, Painter* painter) {
  CS const& s = *inputs[i].style;
  int const content = content_height(i, kids, inputs, rects, needs, painter, false, false, false);
  if (s.flex_basis < 0) return content;
  int const edges = s.border_box ? 0 : vertical_padding_border(s);
  int const basis = std::max(s.flex_basis + edges, vertical_padding_border(s));
  return flexed_from_content(i, inputs) ? std::max(basis, content) : std::max(basis, s.min_height + edges);
}

// The height flexing starts from for an item of a column with a height in px and a basis (the
// content's for a percentage one), at least its automatic minimum: the smaller of that height and
// its content's. Its laid-out height is what flexing made of it, which a column sized by its items
// must not count.
int hypothetical_height(size_t i, std::span<int const> kids, std::vector<BlockLayoutInput> const& inputs,
                        std::span<Rect const> rects, Needs const& needs, Painter* painter) {
  CS const& s = *inputs[i].style;
  int const edges = s.border_box ? 0 : vertical_padding_border(s);
  int const content = content_height(i, kids, inputs, rects, needs, painter, false, false, false);
  int const basis = s.flex_basis >= 0 ? s.flex_basis + edges : content;
  return std::max(basis, std::min(s.height + edges, content));
}

// The border-box height a block needs: a given height is what it needs, else its content's (also
// for a percentage height that computes to auto, marked in `auto_percent`).
int needed_height(size_t i, std::span<int const> kids, std::vector<BlockLayoutInput> const& inputs,
                  std::span<Rect const> rects, Needs const& needs, Painter* painter, bool column_item,
                  std::span<uint8_t const> auto_percent, bool resolved) {
  CS const& s = *inputs[i].style;
  bool const percent = has_height_percent(s) && !(i < auto_percent.size() && auto_percent[i]);
  if (s.height >= 0 || percent) return rects[i].h;
  return content_height(i, kids, inputs, rects, needs, painter, column_item, resolved);
}

// Whether an item of a column flex container takes its content height as its minimum when its
// column is filled (CSS min-height: auto).
bool may_take_min_height(BlockLayoutInput const& in) {
  CS const& s = *in.style;
  return !in.in_inline_run && s.min_height <= 0 && !s.min_height_set && !clips_overflow(s) && takes_part(s);
}

// A column flex container whose items leave no room in it (they may have been shrunk).
bool column_filled(size_t c, std::span<int const> kids, std::vector<BlockLayoutInput> const& inputs,
                   std::span<Rect const> rects) {
  CS const& s = *inputs[c].style;
  if (kids.empty() || inputs[c].inline_run || !is_column_flex(s)) return false;
  int used = 0, count = 0;
  for (int k : kids) {
    CS const& ks = *inputs[size_t(k)].style;
    if (!takes_part(ks)) continue;
    used += rects[size_t(k)].h + ks.margin_top + ks.margin_bottom;
    ++count;
  }
  if (count > 1 && s.row_gap > 0) used += (count - 1) * s.row_gap;
  return used + 1 >= rects[c].h - vertical_padding_border(s);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points.

uint32_t block_font(ComputedStyle const& s, StyleStore const& store, Painter* painter) {
  if (!painter) return 0;
  bool const italic = s.font_style != CS::FontStyle::Normal;
  return painter->resolve_font(store.font_family_of(s.font_family), s.font_size, s.font_weight, italic);
}

uint32_t PassMeasurer::font(ComputedStyle const& s) {
  if (!painter_) return 0;
  uint64_t const key = uint64_t(s.font_family) | uint64_t(s.font_size) << 8 | uint64_t(s.font_weight) << 24 |
                       uint64_t(s.font_style != CS::FontStyle::Normal) << 40;
  auto const [it, fresh] = fonts_.try_emplace(key, 0u);
  if (fresh) it->second = block_font(s, store_, painter_);
  return it->second;
}

TextMetrics PassMeasurer::metrics(uint32_t font) {
  if (!painter_) return {};
  auto const [it, fresh] = metrics_.try_emplace(font);
  if (fresh) it->second = painter_->text_metrics(font);
  return it->second;
}

void TextCopies::add(std::string_view text) {
  bool const copied = text.size() <= kMaxText;
  size_t const need = 1 + (copied ? text.size() : 0);
  if (chunks_.empty() || used_ + need > kChunk) {
    if (!chunks_.empty()) {
      if (used_ < kChunk) chunks_[chunk_][used_] = 0;
      ++chunk_;
    }
    if (chunk_ == chunks_.size()) chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
    used_ = 0;
  }
  char* const at = chunks_[chunk_].get() + used_;
  at[0] = char(copied ? uint8_t(text.size()) : kLong);
  if (copied) std::memcpy(at + 1, text.data(), text.size());
  used_ += need;
}

bool TextCopies::Reader::next(std::string_view& text) {
  if (at_ == kChunk || copies_.chunks_[chunk_][at_] == 0) {
    ++chunk_;
    at_ = 0;
  }
  char const* const at = copies_.chunks_[chunk_].get() + at_;
  uint8_t const size = uint8_t(at[0]);
  if (size == kLong) {
    ++at_;
    return false;
  }
  text = std::string_view(at + 1, size);
  at_ += 1 + size_t(size);
  return true;
}

int PassMeasurer::width(uint32_t font, std::string_view text, int font_size) {
  if (!painter_) return int(float(font_size) * float(text.size()) * 0.52f);
  if (text.empty()) return painter_->measure_text(font, text);  // a free slot holds no text
  uint64_t const hash = fingerprint_word(fingerprint_bytes(text.data(), text.size()), font);
  if (2 * (piece_count_ + 1) > pieces_.size()) {
    std::vector<Piece> old(std::max<size_t>(pieces_.size() * 2, 256));
    old.swap(pieces_);
    for (Piece const& p : old) {
      if (!p.text) continue;
      size_t k = size_t(p.hash) & (pieces_.size() - 1);
      while (pieces_[k].text) k = (k + 1) & (pieces_.size() - 1);
      pieces_[k] = p;
    }
  }
  size_t const mask = pieces_.size() - 1;
  size_t k = size_t(hash) & mask;
  for (; pieces_[k].text; k = (k + 1) & mask) {
    Piece const& p = pieces_[k];
    if (p.hash == hash && p.font == font && p.size == text.size() && std::memcmp(p.text, text.data(), text.size()) == 0)
      return p.width;
  }
  int const w = painter_->measure_text(font, text);
  pieces_[k] = Piece{hash, text.data(), uint32_t(text.size()), font, w};
  ++piece_count_;
  return w;
}

int PassMeasurer::min_content_width(std::string_view text, bool nowrap, uint32_t font, int font_size) {
  if (nowrap) return width(font, text, font_size);
  // Lines break at spaces (and tabs and line ends); the widest piece between them stays whole.
  int widest = 0;
  size_t start = 0;
  for (size_t k = 0; k <= text.size(); ++k) {
    bool const end = k == text.size() || text[k] == ' ' || text[k] == '\t' || text[k] == '\n';
    if (!end) continue;
    if (k > start) widest = std::max(widest, width(font, text.substr(start, k - start), font_size));
    start = k + 1;
  }
  return widest;
}

void measure_baselines(BlockFacts const& facts, StyleStore const& store, BlockChildren const& children,
                       PassMeasurer& measurer, std::vector<float>& out) {
  out.assign(facts.size(), 0.0f);
  for (size_t i = facts.size(); i-- > 0;) {
    CS const& s = store.computed(facts.elements[i]);
    uint8_t const f = facts.flags[i];
    if (f & kBlockHasText)
      out[i] = text_baseline(s, measurer.font(s), measurer);
    else
      out[i] = container_baseline((f & kBlockInlineRun) != 0, s, children[i], out);
  }
}

InputKinds build_layout_inputs(BlockList const& blocks, BlockFacts const& facts, BlockChildren const& children,
                               StyleTable const& styles, std::span<float const> baselines, PassMeasurer& measurer,
                               ComputedStyle const* root, std::vector<BlockLayoutInput>& inputs,
                               MeasureScratch& scratch) {
  // Each input is made where it is filled, in one sweep over the array; the block records are
  // read only for blocks with text, an image, a text control or a grid display.
  size_t const n = facts.size();
  reserve_large(inputs, n);
  inputs.clear();
  // Which blocks lie inside (or are) an item of a row flex container or a table cell: only their
  // min-content widths are ever asked for (automatic minimums and table columns read them).
  // Their own content's part is worked out here.
  std::vector<uint8_t>& wanted = scratch.wanted;
  wanted.assign(n, 0);
  scratch.min_content.assign(n, 0);
  InputKinds kinds;
  TextCopies::Reader texts(facts.texts);
  for (size_t i = 0; i < n; ++i) {
    CS const& s = styles[i];
    uint8_t const f = facts.flags[i];
    std::string_view text;  // the facts' copy, or the block's own for a long one
    if ((f & kBlockHasText) && !texts.next(text)) text = blocks[i].text;
    if (int32_t const p = facts.parents[i]; p >= 0 && size_t(p) < i)
      wanted[i] =
          wanted[size_t(p)] || ((is_row_flex(styles[size_t(p)]) || styles[size_t(p)].display == Display::TableRow) &&
                                !(facts.flags[size_t(p)] & kBlockInlineRun));
    BlockLayoutInput& in = inputs.emplace_back();
    in.style = &s;
    in.parent = facts.parents[i];
    in.baseline = i < baselines.size() ? baselines[i] : 0.0f;
    in.in_inline_run = (f & kBlockParentIsRun) != 0;
    in.inline_run = (f & kBlockInlineRun) != 0;
    kinds.tables = kinds.tables || s.display == Display::Table;
    kinds.column_flex = kinds.column_flex || is_column_flex(s);
    if (s.display == Display::Grid || s.display == Display::InlineGrid) {
      Block const& b = blocks[i];
      if (b.grid_track_count() > 0) {
        in.tracks = b.grid_tracks().data();
        in.track_count = std::min<uint8_t>(b.grid_track_count(), uint8_t(kMaxGridTracks));
        kinds.grids = kinds.grids || in.track_count > 0;
      }
    }
    if ((f & kBlockInlineRun) && measurer.painter() && !phantom_run(facts, i, styles)) {
      CS const* container = parent_copy(facts.parents, styles, i);
      if (container || root) measure_strut(container ? *container : *root, measurer, in);
    }
    if (f & kBlockHasSrc)
      measure_image(blocks[i], s, in, measurer.painter());
    else if ((f & kBlockAcceptsText) && blocks[i].tag == "textarea")
      measure_textarea(blocks[i], s, in, measurer);
    else if (f & kBlockHasText)
      describe_text(facts, i, text, s, in, styles, measurer);
    if (!(f & kBlockHasSrc) && is_text_input(blocks[i], f)) measure_text_input(blocks[i], f, s, in, measurer);
    if (blocks[i].tag == "select") measure_select(blocks[i], s, in, measurer);
    if (!wanted[i]) continue;
    int own = own_min_content(blocks, i, f, s, in, measurer);
    // A leaf's min-content width is its own content's: its automatic minimum is settled here,
    // where its input is in cache, and the sweep from the end touches the containers' alone.
    if (children[i].empty()) {
      own = block_min_content(own, s, 0);
      raise_automatic_min_width(facts, styles, i, own, in);
    }
    scratch.min_content[i] = own;
  }
  return kinds;
}

void assign_automatic_min_widths(BlockFacts const& facts, BlockChildren const& children, StyleTable const& styles,
                                 std::vector<BlockLayoutInput>& inputs, MeasureScratch& scratch) {
  size_t const n = facts.size();
  std::vector<uint8_t> const& wanted = scratch.wanted;
  // An item's automatic minimum is its own content's min-content width (a definite width caps it
  // later, flex_style.cpp); what it contributes to its parent's is its width when it has one.
  // Building the inputs left the own content's part in `min_content`, and a leaf's whole width
  // (its automatic minimum is set already).
  std::vector<int>& min_content = scratch.min_content;
  std::vector<int>& contribution = scratch.contribution;
  if (wanted.size() != n || min_content.size() != n) return;  // the inputs were not built with this scratch
  contribution.assign(n, 0);
  // The containers' inputs this sweep raises lie far apart, and on a large page none is in cache
  // any more: each is asked for some blocks ahead, so that the misses overlap.
  constexpr size_t kAhead = 40;
  for (size_t i = n; i-- > 0;) {
    if (i >= kAhead && wanted[i - kAhead] && !children[i - kAhead].empty())
      __builtin_prefetch(&inputs[i - kAhead].auto_min_width, 1);
    if (!wanted[i]) continue;
    if (!children[i].empty()) {
      int const from_children = children_min_content(styles[i], children[i], styles, contribution);
      min_content[i] = block_min_content(min_content[i], styles[i], from_children);
      raise_automatic_min_width(facts, styles, i, min_content[i], inputs[i]);
    }
    CS const* ps = has_rigid_basis(styles[i]) ? parent_copy(facts.parents, styles, i) : nullptr;
    bool const row_item = ps && is_row_flex(*ps) && !(facts.flags[i] & kBlockParentIsRun);
    contribution[i] = min_content_contribution(styles[i], min_content[i], row_item);
  }
}

bool assign_automatic_min_heights(BlockChildren const& children, std::vector<BlockLayoutInput>& inputs,
                                  std::span<Rect const> rects, Painter* painter, MeasureScratch& scratch,
                                  bool percentages_only) {
  size_t const n = inputs.size();
  if (rects.size() < n || children.size() < n) return false;
  // One sweep from the end, children before their parents (on a large page each sweep is a trip
  // through memory): a block's need is worked out from its children's; at a column, its text
  // items' needs take their text at the width the engine gave them, and when its items leave no
  // room in it (they may have been shrunk) they take their needs as minimum heights.
  std::vector<int>& needed = scratch.needed;
  needed.assign(n, 0);
  std::vector<uint8_t> const auto_percent = percent_heights_computing_to_auto(inputs);
  std::vector<int>& unresolved = scratch.unresolved;
  unresolved.assign(n, -1);
  std::vector<int>& resolved = scratch.resolved;
  resolved.assign(auto_percent.empty() ? 0 : n, 0);
  Needs const needs{needed, unresolved, resolved};
  // Only the needs of a column's items that may take a minimum height, and of what lies under
  // them, are read: a page whose large parts are scrollers or rows in a column skips them.
  std::vector<uint8_t>& read = scratch.wanted_needs;
  read.assign(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (int32_t const p = inputs[i].parent; p >= 0 && size_t(p) < i)
      read[i] = read[size_t(p)] || (is_column_flex(*inputs[size_t(p)].style) && may_take_min_height(inputs[i]));
  bool changed = false;
  for (size_t i = n; i-- > 0;) {
    CS const& s = *inputs[i].style;
    bool const column = is_column_flex(s);
    if (!column && !read[i]) continue;
    std::span<int const> const kids = children[i];
    if (column)
      for (int k : kids) {
        BlockLayoutInput const& in = inputs[size_t(k)];
        if (!in.in_inline_run && !in.text.empty() && children[size_t(k)].empty()) {
          needed[size_t(k)] = needed_height(size_t(k), {}, inputs, rects, needs, painter, true, auto_percent, false);
          if (!resolved.empty()) resolved[size_t(k)] = needed[size_t(k)];
        }
      }
    if (read[i]) {
      needed[i] = needed_height(i, kids, inputs, rects, needs, painter, false, auto_percent, false);
      if (!resolved.empty()) resolved[i] = needed_height(i, kids, inputs, rects, needs, painter, false, auto_percent, true);
      if (has_height_percent(s) && !(i < auto_percent.size() && auto_percent[i]))
        unresolved[i] = content_height(i, kids, inputs, rects, needs, painter, false, false, false);
      else if (s.height >= 0 && has_flex_basis(s) &&
               (flexed_from_content(i, inputs) || (s.flex_basis_percent >= 0 && in_column(i, inputs))))
        unresolved[i] = hypothetical_height(i, kids, inputs, rects, needs, painter);
      else if (s.height < 0 && has_flex_basis(s) && in_column(i, inputs))
        unresolved[i] = basis_height(i, kids, inputs, rects, needs, painter);
    }
    if (!column || !column_filled(i, kids, inputs, rects)) continue;
    // An item of a pixel height may still not shrink below its content: its minimum is the
    // smaller of the two (flex_style.cpp caps it by the height).
    auto resolves = [&](int k) {
      return has_height_percent(*inputs[size_t(k)].style) &&
             !(size_t(k) < auto_percent.size() && auto_percent[size_t(k)]) && unresolved[size_t(k)] >= 0;
    };
    auto need_of = [&](int k) {
      CS const& ks = *inputs[size_t(k)].style;
      // A percentage that resolves caps the content's need as a pixel height does.
      if (resolves(k)) {
        int const inner = rects[i].h - vertical_padding_border(s);
        int const edges = ks.border_box ? 0 : vertical_padding_border(ks);
        return std::min(unresolved[size_t(k)], int(float(inner) * float(ks.height_percent) / 100.0f) + edges);
      }
      if (is_row_flex(ks) && ks.flex_wrap == CS::FlexWrap::NoWrap && !has_height_percent(ks))
        return row_content_height(size_t(k), children, inputs, rects, needs, painter);
      return ks.height > 0 && !has_height_percent(ks)
                 ? content_height(size_t(k), children[size_t(k)], inputs, rects, needs, painter, true, false)
                 : needed[size_t(k)];
    };
    bool raised = false;
    for (int k : kids) {
      BlockLayoutInput& in = inputs[size_t(k)];
      if (!may_take_min_height(in) || (percentages_only && !resolves(k))) continue;
      int const need = need_of(k);
      if (need <= rects[size_t(k)].h) continue;
      in.auto_min_height = need;
      raised = changed = true;
    }
    // Once one item's minimum changes how the column flexes, its siblings keep theirs too: an
    // item that grew past its content this time may have to shrink next time, and must stop at
    // its content (not at what it grew to) as well.
    if (!raised) continue;
    for (int k : kids) {
      BlockLayoutInput& in = inputs[size_t(k)];
      CS const& ks = *in.style;
      bool const stacks = ks.display == Display::Block || ks.display == Display::ListItem || is_column_flex(ks);
      bool const row = is_row_flex(ks) && ks.flex_wrap == CS::FlexWrap::NoWrap;
      if (!may_take_min_height(in) || in.auto_min_height > 0) continue;
      if (resolves(k) || (row && !has_height_percent(ks)))
        in.auto_min_height = need_of(k);
      else if (stacks && !has_height_percent(ks))
        in.auto_min_height = content_height(size_t(k), children[size_t(k)], inputs, rects, needs, painter, true,
                                            false, false);
    }
  }
  return changed;
}

}  // namespace quorvex::detail
