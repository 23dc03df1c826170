// Text painting.
//
// Sections: 1 line layouts (boundaries, selection, caret, underlines), 2 placing the text box,
// 3 decorations, 4 the driver.
#include "framework/layout/paint/text_paint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/style/box_rules.hpp"
#include "framework/layout/paint/control_paint.hpp"
#include "framework/layout/paint/paint_geometry.hpp"

namespace quorvex::detail {

namespace {

// The line height CSS asks for, 0 when normal (and the smallest positive height when zero).
float css_line_height(ComputedStyle const& s) {
  // This case comes first and returns a tiny positive height, because callers take anything not
  // above 0 as normal and would fall back to the font's own line height.
  if (s.line_height == ComputedStyle::kZeroLineHeight) return std::numeric_limits<float>::min();
  // Positive values are hundredths of the font size: 150 with a 16 px font gives 24 px. Negative
  // ones are whole pixels, so -20 gives 20 px.
  if (s.line_height > 0) return float(s.line_height) / 100.0f * float(size_or_16(s));
  if (s.line_height < 0) return float(-int32_t(s.line_height));
  return 0;
}

}  // namespace

// ---- 1. Line layouts ----------------------------------------------------------------------------

size_t boundary_index(TextLineLayout const& l, uint64_t offset) {
  // Index 0 is no valid boundary here, so callers must test for an empty layout or check the
  // index, as boundary_at does.
  if (l.offsets.empty()) return 0;
  auto it = std::lower_bound(l.offsets.begin(), l.offsets.end(), offset);
  if (it == l.offsets.end()) return l.offsets.size() - 1;
  size_t i = size_t(it - l.offsets.begin());
  // The search stops at the first boundary not below the offset. With boundaries 0, 1, 4, offset 2
  // lands on 4 and steps back to 1; an offset below the first boundary stays at index 0.
  if (*it != offset && i > 0) --i;
  return i;
}

namespace {

// The x excludes the line's origin, so drawing code has to add line_origin to it.
struct Boundary {
  size_t line = 0;
  float x = 0;
};

Boundary boundary_at(TextLineLayout const& l, uint64_t offset) {
  size_t const i = boundary_index(l, offset);
  Boundary b;
  if (i < l.line_of.size()) b.line = l.line_of[i];
  if (i < l.x_of.size()) b.x = l.x_of[i];
  return b;
}

float line_width(TextLineLayout const& l, size_t line) { return line < l.line_width.size() ? l.line_width[line] : 0; }
float line_origin(TextLineLayout const& l, size_t line) {
  return line < l.line_origin.size() ? l.line_origin[line] : 0;
}

// Calls f(line, x0, x1) for each line the byte range covers, x within the line.
template <class F>
void for_each_range_line(TextLineLayout const& l, uint64_t from, uint64_t to, F&& f) {
  Boundary const a = boundary_at(l, from), b = boundary_at(l, to);
  for (size_t k = a.line; k <= b.line; ++k) {
    float const x0 = k == a.line ? a.x : 0;
    float const x1 = k == b.line ? b.x : line_width(l, k);
    f(k, x0, x1);
  }
}

void underline_range(Painter& p, TextLineLayout const& l, float top, uint64_t from, uint64_t to, Color color,
                     float width) {
  // Both heights are at least 1 px, so a layout that leaves them at 0 still spreads its lines
  // apart.
  float const lh = std::max(1.0f, l.line_height), fs = std::max(1.0f, l.glyph_height);
  for_each_range_line(l, from, to, [&](size_t k, float x0, float x1) {
    // A range that ends at the start of a line covers nothing there, and no stroke is made for it.
    if (!(x1 > x0)) return;
    // Rounding up and adding a half centres a 1 px stroke on a pixel row. With top 0, line height
    // 24 and glyph height 16, the first line gives ceil(18.5) + 0.5 = 19.5, the last row of the
    // glyph box that spans 4 to 20.
    float const y = std::ceil(top + float(k) * lh + (lh - fs) / 2 + fs - 1.5f) + 0.5f;
    p.stroke_line(line_origin(l, k) + x0, y, line_origin(l, k) + x1, y, color, width);
  });
}

}  // namespace

void paint_selection(Painter& p, TextLineLayout const& l, float top, uint64_t start, uint64_t end) {
  if (l.offsets.empty()) return;
  float const lh = std::max(1.0f, l.line_height), fs = std::max(1.0f, l.glyph_height);
  for_each_range_line(l, start, end, [&](size_t k, float x0, float x1) {
    // The end may lie left of the start within a line; swapping keeps the width positive so that
    // the part is still highlighted.
    if (x1 < x0) std::swap(x0, x1);
    if (!(x0 < x1)) return;
    p.fill_rect({int32_t(std::floor(line_origin(l, k) + x0)), int32_t(std::floor(top + float(k) * lh + (lh - fs) / 2)),
                 std::max(1, int32_t(std::ceil(x1 - x0))), std::max(1, int32_t(std::ceil(fs)))},
                kSelectionColor);
  });
}

namespace {

void paint_caret_and_composition(Painter& p, TextControlSource& control, TextLineLayout const& l, float top,
                                 Color color) {
  if (l.offsets.empty()) return;
  float const lh = std::max(1.0f, l.line_height), fs = std::max(1.0f, l.glyph_height);
  Boundary const b = boundary_at(l, control.caret_offset());
  float const x = line_origin(l, b.line) + b.x;
  float const y = top + float(b.line) * lh + (lh - fs) / 2;
  // The caret runs over the glyph height, centred in its line like the selection.
  p.stroke_line(x, std::floor(y) + 0.5f, x, std::ceil(y + fs) + 0.5f, color, 1);
  uint64_t begin = 0, end = 0, clause_begin = 0, clause_end = 0;
  if (!control.composition(begin, end, clause_begin, clause_end) || end <= begin) return;
  underline_range(p, l, top, begin, end, color, 1);
  // The clause offsets count from the pre-edit's start, so begin is added: a pre-edit at 10 with
  // clause 2 to 5 marks bytes 12 to 15, thicker over the thin line already drawn.
  if (clause_end > clause_begin) underline_range(p, l, top, begin + clause_begin, begin + clause_end, color, 2);
}

// ---- 2. Placing the text box ------------------------------------------------------------------

struct TextBox {
  uint32_t font = 0;
  float x = 0, top = 0, width = 1;
  // These sub-pixel offsets are added only when the text is drawn; clips, the selection and the
  // caret are placed from x and top.
  float dx = 0, dy = 0;
  float letter_spacing = 0, line_factor = 0;
  Painter::TextAlign align = Painter::TextAlign::Left;
  bool no_wrap = false;
};

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Single-line flex items are centred (or pushed down) by align-items.
void place_vertically(Painter& p, TextPaint const& t, Insets const& frame, TextBox& box) {
  if (t.in_textarea) return;
  ComputedStyle const& s = *t.computed;
  // Only the height of one line is worked out below, so text with line breaks is left at the top.
  if (!has_line_break(t.text) && is_flex_container_display(s.display)) {
    float line = css_line_height(s);
    if (!(line > 0)) {
      float const natural = p.text_metrics(box.font).line_height;
      line = natural > 0 ? natural : float(size_or_16(s)) * 1.32f;
    }
    // A 40 px box with 5 px insets above and below and a 17 px line has 13 px free, so centring
    // shifts by 6.5: top takes 6 and dy the remaining 0.5. Text taller than its space is not
    // shifted.
    float const free = float(t.rect.h - frame.top - frame.bottom) - line;
    float shift = 0;
    if (free > 0 && s.align_items == ComputedStyle::AlignItems::Center) shift = free / 2;
    if (free > 0 && s.align_items == ComputedStyle::AlignItems::End) shift = free;
    float const whole = std::floor(shift);
    box.top += whole;
    box.dy += shift - whole;
  }
  if (t.tag == "input" && t.input_type != "checkbox" && t.input_type != "radio" && border_insets(s).top > 0)
    box.top += 1;
}

void adjust_horizontally(TextPaint const& t, TextBox& box) {
  ComputedStyle const& s = *t.computed;
  if (t.tag == "select" && !t.form_select) {
    box.width = std::max(1.0f, box.width - 5);
    box.x += 5;
  }
  if (t.indent && s.text_indent != 0) {
    // A percentage is stored in hundredths of a percent: 1000 on a 200 px box is 10%, or 20 px. A
    // negative indent moves the text left and widens the box.
    float const indent =
        s.text_indent_percent ? float(round_away(float(s.text_indent) / 10000.0f * box.width)) : float(s.text_indent);
    box.x += indent;
    box.width = std::max(1.0f, box.width - indent);
  }
  if (t.lone_label_box && s.text_align != ComputedStyle::TextAlign::Start) {
    Rect const& c = *t.lone_label_box;
    // The ancestor's box replaces x and width altogether, including an indent applied above.
    // Unless the text is justified, it must be more than 1 px wider to be taken.
    if (float(c.w) > box.width + 1 || s.text_align == ComputedStyle::TextAlign::Justify) {
      box.x = float(c.x);
      box.width = float(c.w);
    }
  }
}

int32_t measure_line(Painter& p, TextBox const& box, std::string_view text) {
  // measure_text takes no letter spacing, so spaced text goes through the box measurement, with a
  // width too large to wrap in.
  if (box.letter_spacing == 0) return p.measure_text(box.font, text);
  return p.measure_text_box(box.font, text, 1000000, box.line_factor, box.letter_spacing).w;
}

void shift_for_alignment(TextBox& box, float text_width) {
  if (box.align == Painter::TextAlign::Center)
    box.x += float(round_away((box.width - text_width) / 2));
  else if (box.align == Painter::TextAlign::Right)
    box.x += float(round_away(box.width - text_width));
  // The offset is now part of x (a 40 px text centred in 100 px moved by 30), so the painter must
  // not align it a second time.
  box.align = Painter::TextAlign::Left;
}

bool centred_or_right(Painter::TextAlign a) {
  return a == Painter::TextAlign::Center || a == Painter::TextAlign::Right;
}

// Labels that fit on one line are placed by measuring rather than by the painter's wrapping.
void settle_wrapping(Painter& p, TextPaint const& t, TextBox& box) {
  ComputedStyle const& s = *t.computed;
  using W = ComputedStyle::WhiteSpace;
  box.no_wrap = box.no_wrap || s.white_space == W::Pre || s.white_space == W::NoWrap;
  bool const select = t.tag == "select";
  // Unwrapped text is drawn in a box 1000000 px wide, where the painter's own centring would put
  // it far off screen; the shift is therefore made here, from the real width.
  if (box.no_wrap && centred_or_right(box.align)) shift_for_alignment(box, float(measure_line(p, box, t.text)));
  if (select && float(measure_line(p, box, t.text)) > box.width + 4) box.no_wrap = true;
  if (!box.no_wrap && !t.control && !select && !t.several_in_run && !has_line_break(t.text) &&
      centred_or_right(box.align)) {
    float const width = float(measure_line(p, box, t.text));
    // The 4 px of tolerance keeps a label that measures slightly wider than its box on one line.
    // Beyond that, the painter wraps and aligns it.
    if (width <= box.width + 4) {
      shift_for_alignment(box, width);
      box.no_wrap = true;
    }
  }
}

// ---- 3. Decorations ---------------------------------------------------------------------------

void paint_decorations(Painter& p, TextPaint const& t, TextBox const& box, float text_x) {
  ComputedStyle const& s = *t.computed;
  if (s.text_decoration == 0) return;
  TextMetrics const metrics = p.text_metrics(box.font);
  float const m = metrics.line_height > 0 ? metrics.line_height : float(s.font_size);
  float line = css_line_height(s);
  if (!(line > 0)) line = m > 0 ? m : float(size_or_16(s)) * 1.32f;
  // The font's natural line is centred in the CSS line: 20 px in 30 px starts 5 px below the top.
  // The result lies above the top when the CSS line is the smaller.
  float const yb = box.top + (line - m) / 2;
  // A sixteenth of the font size, at least 1 px: 16 px text gets 1 px, 32 px text gets 2 px.
  float const thickness = std::max(1.0f, float(s.font_size) * 0.0625f);
  // A decoration colour of 0 means unset and takes the text's colour.
  uint32_t const rgba = t.animated->text_decoration_color ? t.animated->text_decoration_color : t.animated->color;
  Color const color = to_color(rgba);
  float const x1 = text_x + float(std::max(1, p.measure_text(box.font, t.text)));
  // The decorations are separate bits, so one text can have several of them.
  if (s.text_decoration & ComputedStyle::kUnderline) {
    // The stroke is centred here, so its upper edge lies one thickness below the baseline: 2 px
    // thick, it covers 2 to 4 px below.
    float const y = yb + metrics.ascent + 1.5f * thickness;
    p.stroke_line(text_x, y, x1, y, color, thickness);
  }
  if (s.text_decoration & ComputedStyle::kOverline)
    p.stroke_line(text_x, yb + thickness / 2, x1, yb + thickness / 2, color, thickness);
  if (s.text_decoration & ComputedStyle::kLineThrough) {
    float const y = yb + 0.55f * metrics.ascent;
    p.stroke_line(text_x, y, x1, y, color, thickness);
  }
}

// ---- 4. The driver ----------------------------------------------------------------------------

// Text areas clip to their padding box, selects to their text box; either stays inside the clip
// of the block's scrolling containers.
bool text_clip(TextPaint const& t, Insets const& borders, TextBox const& box, Rect& clip) {
  if (t.control && t.tag == "textarea")
    clip = inset_rect(t.rect, borders);
  else if (t.tag == "select")
    clip = {int32_t(box.x), t.rect.y + borders.top, std::max(1, int32_t(std::floor(box.width))),
            std::max(1, t.rect.h - borders.top - borders.bottom)};
  else
    return false;
  // The intersection keeps a partly scrolled-out control from painting outside its container.
  if (t.clip) clip = intersect(clip, *t.clip);
  return true;
}

TextBox initial_box(Painter& p, TextPaint const& t, Insets const& frame) {
  ComputedStyle const& s = *t.computed;
  TextBox box;
  box.font =
      p.resolve_font(t.font_family, size_or_16(s), s.font_weight, s.font_style != ComputedStyle::FontStyle::Normal);
  box.dx = t.sub_x;
  box.dy = t.sub_y;
  box.x = float(t.rect.x + frame.left);
  box.top = float(t.rect.y + frame.top);
  box.width = float(t.rect.w - frame.left - frame.right);
  // Stored in hundredths of a pixel: 50 is 0.5 px.
  box.letter_spacing = float(s.letter_spacing) / 100.0f;
  box.line_factor = line_height_factor(s);
  // The cast needs both enums to number their alignments alike; reordering either one changes how
  // text is aligned.
  box.align = Painter::TextAlign(uint8_t(s.text_align));
  return box;
}

// Text its run broke over lines: each piece on its own line, where the run placed it.
void paint_text_lines(Painter& p, TextPaint const& t, TextBox const& box) {
  Color const color = to_color(t.animated->color);
  for (TextPiece const& line : t.lines) {
    // Pieces that start past the text or hold no bytes are skipped, and an end past the text is
    // cut back to it below.
    if (line.begin >= t.text.size() || line.end <= line.begin) continue;
    std::string_view piece = t.text.substr(line.begin, std::min<size_t>(line.end, t.text.size()) - line.begin);
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r' || piece.back() == ' ')) piece.remove_suffix(1);
    if (piece.empty()) continue;
    TextBox at = box;
    // The piece's position counts from the border box, so the frame insets already in box.x and
    // box.top are replaced, not added to.
    at.x = float(t.rect.x) + line.x;
    at.top = float(t.rect.y) + line.y;
    at.width = line.w;
    p.draw_text_box(at.font, at.x + at.dx, at.top + at.dy, piece, color, 1000000.0f, at.line_factor,
                    at.letter_spacing, Painter::TextAlign::Left);
    // The copy carries the trimmed piece alone, so decorations are measured on it and stop before
    // the trailing spaces.
    TextPaint shown = t;
    shown.text = piece;
    paint_decorations(p, shown, at, at.x);
  }
}

}  // namespace

void paint_block_text(Painter& p, TextPaint const& t) {
  // An empty control goes on, since it may still have a caret to show.
  if (!t.computed || !t.animated || (t.text.empty() && !t.control)) return;
  Insets const borders = border_insets(*t.computed);
  Insets const frame = add(borders, padding_insets(*t.computed));
  TextBox box = initial_box(p, t, frame);
  if (!t.control && !t.lines.empty()) return paint_text_lines(p, t, box);
  place_vertically(p, t, frame, box);
  if (!t.control) adjust_horizontally(t, box);
  TextBoxGeometry geometry;
  if (t.control) {
    // The control's own geometry overrides the place worked out above, so that painting and text
    // editing agree on where the text is.
    geometry = t.control->geometry(p);
    box.font = geometry.font;
    box.x = float(geometry.x);
    box.top = float(geometry.y);
    box.width = geometry.width;
    box.align = geometry.align;
  }
  Rect clip;
  // The clip is taken before settle_wrapping moves x, so a select is clipped to its whole box and
  // not to its shifted label.
  bool const clipped = text_clip(t, borders, box, clip);
  if (clipped) p.push_clip(clip);
  settle_wrapping(p, t, box);
  Color const color = to_color(t.animated->color);
  TextLineLayout const* layout = nullptr;
  if (t.control) {
    // The geometry is rebuilt after wrapping and alignment are settled, so the lines laid out for
    // the selection and caret follow the same settings as the text drawn below.
    geometry = {box.font,           int32_t(box.x),  int32_t(box.top), box.width,
                box.letter_spacing, box.line_factor, box.align,        box.no_wrap};
    layout = t.control->layout(geometry, p);
    uint64_t start = 0, end = 0;
    // Painted before the text so that the glyphs lie over the highlight; the caret and composition
    // lines follow after it.
    if (layout && t.control->selection(start, end)) paint_selection(p, *layout, box.top, start, end);
  }
  p.draw_text_box(box.font, box.x + box.dx, box.top + box.dy, t.text, color, box.no_wrap ? 1000000.0f : box.width,
                  box.line_factor, box.letter_spacing, box.align);
  if (layout && t.control->caret_shown()) paint_caret_and_composition(p, *t.control, *layout, box.top, color);
  paint_decorations(p, t, box, box.x);
  // Nothing returns between the push and this pop; an early return added there would leave the
  // clip on for whatever is painted next.
  if (clipped) p.pop_clip();
}

}  // namespace quorvex::detail
