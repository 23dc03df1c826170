// Text of the vector painter: measuring for layout and drawing for replay.
//
// Line geometry: the pitch of a box is the CSS line-height factor times the pixel size, or the
// font's natural line height when no factor is given; a line box is centred on the glyph box
// (half-leading above and below). Wrapping uses a fixed slack of 0.75 px; a width of 60000 or
// more means no wrapping, and explicit newlines then split the lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/core/ascii.hpp"
#include "framework/render/vector_painter.hpp"
#include "framework/render/vg_convert.hpp"

namespace quorvex::detail {

namespace {

constexpr float kUnbounded = 60000.0f;
constexpr float kWrapSlack = 0.75f;
// Size of the stack buffer in for_each_row; it limits one batch, not the number of lines in a
// text.
constexpr size_t kRowsPerCall = 8;

// The environment variable is read on the first call and the answer kept, so setting it later has
// no effect.
bool text_trace_enabled() {
  static bool const enabled = std::getenv("QUORVEX_TEXT_TRACE") != nullptr;
  return enabled;
}

// The lines of a text split at every newline; a trailing newline yields an empty last line.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The lines are views into text and hold only as long as the caller's buffer does. Empty text
  // gives one empty line, so the result is never empty.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  lines.push_back(text.substr(start));
  return lines;
}

bool only_blanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_c_space);
}

// Every row of a wrapped text, asked for a few at a time.
template <class F>
void for_each_row(vg::FontStore& fonts, vg::TextStyle const& style, std::string_view text, float width, F&& visit) {
  vg::TextRow rows[kRowsPerCall];
  size_t start = 0;
  while (start < text.size()) {
    std::string_view const rest = text.substr(start);
    size_t const got = fonts.break_lines(style, rest, width, rows);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      vg::TextRow row = rows[i];
      // Offsets count from the start of the unread tail, so the copy is shifted to the full text:
      // with a batch starting at 40, a row from 5 to 12 is passed on as 45 to 52.
      row.start += start, row.end += start, row.next += start;
      visit(row);
    }
    // The array still holds unshifted offsets, because the loop changed a copy. Adding a shifted
    // next here would count start twice.
    start += rows[got - 1].next;
  }
}

}  // namespace

// The one handle yields both the core font and the pixel size. The line factor goes in as a
// multiple, not as pixels.
vg::TextStyle VectorPainter::text_style(uint32_t font, float line_factor, float spacing) const {
  vg::TextStyle s;
  s.font = vgconv::core_font(font);
  s.size = vgconv::pixel_size(font);
  s.letter_spacing = spacing;
  s.line_height = line_factor;
  s.align = vgconv::kLeftTop;
  s.break_words = false;  // CSS text: a word longer than the line overflows it
  return s;
}

// A normal line is the ascent, descent and line gap, each rounded to whole pixels as browsers
// round them.
float VectorPainter::natural_line_height(vg::TextStyle const& style) const {
  vg::TextMetrics const m = fonts_.metrics(style);
  float natural = vgconv::ascent_px(m) + vgconv::descent_px(m) + std::round(vgconv::line_gap(m));
  // A font that reports no height still needs a positive line, as callers divide by this value.
  if (natural <= 0) natural = style.size > 0 ? style.size : 1.0f;
  return natural;
}

namespace {
// A factor of 1.5 at 16 px gives 24; a factor of 0 or less picks the natural height. Both are held
// to at least 1 px so that lines can't collapse onto each other.
float pitch_of(float factor, float size, float natural) {
  return factor > 0 ? std::max(1.0f, factor * size) : std::max(1.0f, natural);
}
}  // namespace

// Rounds up to whole pixels: 41.2 is reported as 42.
int VectorPainter::measure_text(uint32_t font, std::string_view text) {
  if (font == 0) return 0;
  load_fallbacks(font, text);
  return int(std::ceil(fonts_.text_bounds(text_style(font), 0, 0, text)));
}

void VectorPainter::measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) {
  out.clear();
  if (font == 0) {
    // Without a font each character gets a zero. UTF-8 continuation bytes (10xxxxxx) start no
    // character, so C3 A9 gives one entry, but a stray one at the very start counts, as it does in
    // the count below.
    for (char c : text)
      if ((uint8_t(c) & 0xC0) != 0x80 || out.empty()) out.push_back(0.0f);
    return;
  }
  load_fallbacks(font, text);
  fonts_.cumulative_advances(text_style(font), text, out);
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (i == 0 || (uint8_t(text[i]) & 0xC0) != 0x80) ++characters;
  // Malformed text decodes into more code points than it has characters: measure the prefixes.
  if (out.size() != characters) Painter::measure_text_advances(font, text, out);
}

TextMetrics VectorPainter::text_metrics(uint32_t font) {
  if (font == 0) return {};
  vg::TextStyle const style = text_style(font);
  vg::TextMetrics const m = fonts_.metrics(style);
  return TextMetrics{vgconv::ascent_px(m), vgconv::descent_px(m), natural_line_height(style), m.avg_char_width,
                     m.max_char_width, m.x_height};
}

// The left-top alignment makes pos the top left corner of the text, not a point on its baseline.
void VectorPainter::draw_text(uint32_t font, Point const& pos, std::string_view text, Color color) {
  if (font == 0) return;
  load_fallbacks(font, text);
  ctx_.save();
  ctx_.set_font_id(vgconv::core_font(font));
  ctx_.set_font_size(vgconv::pixel_size(font));
  ctx_.set_letter_spacing(0);
  ctx_.set_text_align(vgconv::kLeftTop);
  ctx_.set_fill_color(vgconv::color(color));
  text_.text(float(pos.x), float(pos.y), text);
  ctx_.restore();
}

// Unbounded text with newlines is split by hand, other unbounded text is one line, and the rest is
// wrapped. Pitch and slack are worked out as in draw_text_box; change both together, or layout and
// drawing drift apart.
Size VectorPainter::measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                                     float letter_spacing) {
  if (font == 0 || text.empty()) return {};
  load_fallbacks(font, text);
  vg::TextStyle style = text_style(font, 1.0f, letter_spacing);
  float const natural = natural_line_height(style);
  float const p = pitch_of(line_height, style.size, natural);
  float width = 0, height = 0;
  bool const unbounded = max_width >= kUnbounded;
  if (unbounded && text.find('\n') != std::string_view::npos) {
    std::vector<std::string_view> const lines = split_lines(text);
    for (std::string_view line : lines) {
      float b[4];
      fonts_.text_bounds(style, 0, 0, line, b);
      width = std::max(width, b[2] - b[0]);
    }
    height = float(lines.size()) * p;
  } else if (unbounded) {
    width = fonts_.text_bounds(style, 0, 0, text);
    height = p;
  } else {
    // The style takes a multiple of the natural height: a pitch of 24 over a natural 18 gives
    // 1.33.
    style.line_height = natural > 0 ? p / natural : 1.0f;
    size_t rows = 0;
    for_each_row(fonts_, style, text, max_width + kWrapSlack, [&](vg::TextRow const& row) {
      ++rows;
      width = std::max(width, row.width);
    });
    // Blanks alone can wrap to rows without width; measuring them unwrapped lets a lone space
    // still take up room.
    if (width == 0 && only_blanks(text)) width = fonts_.text_bounds(style, 0, 0, text);
    height = float(std::max<size_t>(rows, 1)) * p;
  }
  return Size{int32_t(std::ceil(width)), int32_t(std::ceil(height))};
}

void VectorPainter::draw_text_box(uint32_t font, float x, float y, std::string_view text, Color color, float max_width,
                                  float line_height, float letter_spacing, TextAlign align) {
  if (font == 0 || text.empty()) return;
  load_fallbacks(font, text);
  vg::TextStyle style = text_style(font, 1.0f, letter_spacing);
  float const natural = natural_line_height(style);
  float const p = pitch_of(line_height, style.size, natural);
  vg::TextMetrics const m = fonts_.metrics(style);
  float const a = vgconv::ascent_px(m), d = vgconv::descent_px(m);
  // Half the spare height goes above the glyph box: ascent 12, descent 4 and a pitch of 24 put the
  // baseline at y + 12 + 4. A pitch below the glyph height makes the term negative and moves the
  // text up.
  float const baseline = y + a + (p - (a + d)) * 0.5f;
  if (text_trace_enabled()) {
    // The precision argument stops the print after 12 bytes at most; a string_view need not end in
    // a zero byte.
    std::fprintf(stderr, "[text] fs=%d asc=%.1f desc=%.1f gap=%.1f css_lh=%.2f pos.y=%.1f baseline=%.1f '%.*s'\n",
                 int(style.size), double(a), double(d), double(vgconv::line_gap(m)), double(p), double(y),
                 double(baseline), int(std::min<size_t>(text.size(), 12)), text.data());
    std::fflush(stderr);
  }
  ctx_.save();
  ctx_.set_font_id(style.font);
  ctx_.set_font_size(style.size);
  ctx_.set_letter_spacing(letter_spacing);
  ctx_.set_fill_color(vgconv::color(color));
  bool const justify = align == TextAlign::Justify;
  // Justified rows are placed word by word from their left edges, so they need left alignment.
  ctx_.set_text_align(justify ? vgconv::baseline_align(TextAlign::Left) : vgconv::baseline_align(align));
  if (max_width >= kUnbounded && text.find('\n') != std::string_view::npos) {
    float line_y = baseline;
    for (std::string_view line : split_lines(text)) {
      text_.text(x, line_y, line);
      line_y += p;
    }
  } else if (!justify) {
    ctx_.set_line_height(natural > 0 ? p / natural : 1.0f);
    text_.text_box(x, baseline, max_width + kWrapSlack, text);
  } else {
    std::vector<vg::TextRow> rows;
    style.line_height = natural > 0 ? p / natural : 1.0f;
    // Rows are collected first because the loop below must know which one is last.
    for_each_row(fonts_, style, text, max_width + kWrapSlack, [&](vg::TextRow const& row) { rows.push_back(row); });
    float line_y = baseline;
    for (size_t i = 0; i < rows.size(); ++i) {
      vg::TextRow const& row = rows[i];
      std::string_view const between = text.substr(row.end, row.next - row.end);
      bool const hard_break = between.find_first_of("\n\r") != std::string_view::npos;
      std::string_view const line = text.substr(row.start, row.end - row.start);
      // As in CSS, the last line and lines ending at a forced break are not stretched.
      if (hard_break || i + 1 == rows.size()) {
        text_.text(x, line_y, line);
      } else {
        // Words spread so the row fills max_width exactly.
        std::vector<std::pair<std::string_view, float>> words;
        float sum = 0;
        // Blanks are skipped because the computed gap replaces them; a run of spaces and tabs
        // counts as one separation.
        for (size_t s = 0; s < line.size();) {
          size_t const b = line.find_first_not_of(" \t", s);
          if (b == std::string_view::npos) break;
          size_t e = line.find_first_of(" \t", b);
          if (e == std::string_view::npos) e = line.size();
          std::string_view const word = line.substr(b, e - b);
          float const adv = fonts_.text_bounds(style, 0, 0, word);
          words.emplace_back(word, adv);
          sum += adv;
          s = e;
        }
        // With max_width 200 and words of 50, 60 and 40, the sum is 150 and both gaps get 25: the
        // words start at 0, 75 and 160, and the last ends at 200. A single word has no gap and
        // stays at the left.
        float const gap = words.size() > 1 ? (max_width - sum) / float(words.size() - 1) : 0.0f;
        float wx = x;
        for (auto const& [word, adv] : words) {
          text_.text(wx, line_y, word);
          wx += adv + gap;
        }
      }
      line_y += p;
    }
  }
  ctx_.restore();
}

}  // namespace quorvex::detail
