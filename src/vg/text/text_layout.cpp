// Measuring, glyph placement and line breaking. Everything here works in layout units from
// font-unit metrics, so it never depends on the device scale or on the glyph cache.
#include <algorithm>
#include <cmath>

#include "vg/text/text.hpp"
#include "vg/text/text_internal.hpp"

namespace quorvex::vg {

namespace {

struct Step {
  size_t offset;  // byte offset of the code point
  size_t next;    // byte offset after it
  uint32_t cp;
  int face;  // -1: nothing to draw (control characters)
  uint32_t glyph;
  float x;         // pen before the glyph (after kerning)
  float cell_end;  // pen after the glyph's advance
  float pen;       // pen after letter spacing: where the next glyph starts before kerning
};

bool zero_width_control(uint32_t cp) { return (cp < 0x20 && cp != '\t') || cp == 0x7F; }

// Walks the text code point by code point. The pen arithmetic is the one definition of text
// width: every query (bounds, cumulative advances, positions, rows) runs through it.
// Steps through the text code point by code point. Its pen arithmetic is the one definition of
// text width: every query (bounds, cumulative advances, positions, rows) runs through it.
class Walker {
 public:
  Walker(FontStore::Impl& impl, TextStyle const& style, std::string_view text)
      : impl_(impl), style_(style), text_(text) {}

  bool next(Step& s) {
    if (pos_ >= text_.size()) return false;
    s = Step{};
    s.offset = pos_;
    s.cp = decode_utf8(text_, pos_);
    s.next = pos_;
    if (zero_width_control(s.cp)) {
      s.face = -1;
      s.x = s.cell_end = s.pen = pen_;
      prev_face_ = -1;
      return true;
    }
    impl_.resolve(style_.font, s.cp == '\t' ? uint32_t(' ') : s.cp, s.face, s.glyph);
    FontFace& face = *impl_.faces[size_t(s.face)];
    float const scale = face.scale_for(style_.size);
    if (prev_face_ == s.face && prev_glyph_ != 0) pen_ += float(face.kerning(prev_glyph_, s.glyph)) * scale;
    s.x = pen_;
    pen_ += float(face.advance(s.glyph)) * scale;
    s.cell_end = pen_;
    pen_ += style_.letter_spacing;
    s.pen = pen_;
    prev_face_ = s.face;
    prev_glyph_ = s.glyph;
    if (s.cp == '\t') s.face = -1;  // measured as a space, drawn as nothing
    return true;
  }
  float pen() const { return pen_; }

 private:
  FontStore::Impl& impl_;
  TextStyle const& style_;
  std::string_view text_;
  size_t pos_ = 0;
  float pen_ = 0.0f;
  int prev_face_ = -1;
  uint32_t prev_glyph_ = 0;
};

template <class F>
float walk(FontStore::Impl& impl, TextStyle const& style, std::string_view text, F&& visit) {
  Walker w(impl, style, text);
  Step s;
  while (w.next(s)) visit(s);
  return w.pen();
}

float align_x(int align, float x, float advance) {
  if (align & AlignCenter) return x - advance * 0.5f;
  if (align & AlignRight) return x - advance;
  return x;
}

// Baseline for a y given the vertical alignment bits.
float baseline_y(int align, float y, TextMetrics const& m) {
  if (align & AlignTop) return y + m.ascender;
  if (align & AlignMiddle) return y + (m.ascender + m.descender) * 0.5f;
  if (align & AlignBottom) return y + m.descender;
  return y;
}

bool is_blank(uint32_t cp) { return cp == ' ' || cp == '\t'; }
bool is_newline(uint32_t cp) { return cp == '\n' || cp == '\r'; }

bool is_cjk(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7FF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Closing punctuation, iteration marks, small kana and prolonged sound marks stay with the
// character before them.
bool may_start_line(uint32_t cp) {
  static constexpr uint32_t kNoStart[] = {
      0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B,
      0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1,
      0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB,
      0x30FC, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D};
  return std::find(std::begin(kNoStart), std::end(kNoStart), cp) == std::end(kNoStart);
}

// Opening brackets stay with the character after them.
bool may_end_line(uint32_t cp) {
  static constexpr uint32_t kNoEnd[] = {'(',    '[',    '{',    0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
                                        0x3014, 0x3016, 0x3018, 0x301A, 0xFF08, 0xFF3B, 0xFF5B};
  return std::find(std::begin(kNoEnd), std::end(kNoEnd), cp) == std::end(kNoEnd);
}

bool usable(FontStore::Impl& impl, TextStyle const& style) {
  return impl.face(style.font) != nullptr && std::isfinite(style.size) && style.size > 0.0f &&
         std::isfinite(style.letter_spacing);
}

}  // namespace

bool FontStore::covers(int font, std::string_view text) {
  if (!impl_->face(font)) return false;
  int face = 0;
  uint32_t glyph = 0;
  for (size_t pos = 0; pos < text.size();) {
    uint32_t const cp = decode_utf8(text, pos);
    if (cp == '\t' || zero_width_control(cp)) continue;
    impl_->resolve(font, cp, face, glyph);
    if (glyph == 0) return false;
  }
  return true;
}

TextMetrics FontStore::metrics(TextStyle const& style) {
  TextMetrics m;
  FontFace* face = impl_->face(style.font);
  if (!face || !usable(*impl_, style)) return m;
  m.ascender = face->ascender() * style.size;
  m.descender = face->descender() * style.size;
  m.line_height = (face->ascender() - face->descender() + face->line_gap()) * style.size;
  m.avg_char_width = face->avg_char_width() * style.size;
  m.x_height = face->x_height() * style.size;
  m.max_char_width = face->max_char_width() * style.size;
  return m;
}

float FontStore::text_bounds(TextStyle const& style, float x, float y, std::string_view text, float* bounds) {
  if (bounds) bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0.0f;
  if (!usable(*impl_, style)) return 0.0f;
  float ink_min = 0.0f, ink_max = 0.0f;
  float advance;
  if (bounds) {
    Impl& impl = *impl_;
    advance = walk(impl, style, text, [&](Step const& s) {
      if (s.face < 0) return;
      int x0, x1;
      FontFace& face = *impl.faces[size_t(s.face)];
      if (face.ink_x(s.glyph, x0, x1)) {
        float const scale = face.scale_for(style.size);
        ink_min = std::min(ink_min, s.x + float(x0) * scale);
        ink_max = std::max(ink_max, s.x + float(x1) * scale);
      }
    });
  } else {
    advance = walk(*impl_, style, text, [](Step const&) {});
  }
  if (bounds) {
    TextMetrics const m = metrics(style);
    float const left = align_x(style.align, x, advance);
    float const base = baseline_y(style.align, y, m);
    bounds[0] = left + std::min(0.0f, ink_min);
    bounds[2] = left + std::max(advance, ink_max);
    bounds[1] = base - m.ascender;
    bounds[3] = base - m.descender;
  }
  return advance;
}

void FontStore::cumulative_advances(TextStyle const& style, std::string_view text, std::vector<float>& out) {
  out.clear();
  if (!usable(*impl_, style)) {
    size_t pos = 0;
    while (pos < text.size()) {
      decode_utf8(text, pos);
      out.push_back(0.0f);
    }
    return;
  }
  walk(*impl_, style, text, [&](Step const& s) { out.push_back(s.pen); });
}

size_t FontStore::glyph_positions(TextStyle const& style, float x, std::string_view text,
                                  std::span<GlyphPosition> out) {
  if (!usable(*impl_, style) || out.empty()) return 0;
  float const advance = walk(*impl_, style, text, [](Step const&) {});
  float const left = align_x(style.align, x, advance);
  size_t count = 0;
  walk(*impl_, style, text, [&](Step const& s) {
    if (count >= out.size()) return;
    out[count++] = GlyphPosition{s.offset, left + s.x, left + s.x, left + s.cell_end};
  });
  return count;
}

float FontStore::place_glyphs(TextStyle const& style, float x, std::string_view text, std::vector<Placed>& out) {
  out.clear();
  if (!usable(*impl_, style)) return 0.0f;
  float const advance = walk(*impl_, style, text, [&](Step const& s) {
    if (s.face >= 0) out.push_back(Placed{s.face, s.glyph, s.x});
  });
  float const left = align_x(style.align, x, advance);
  for (Placed& p : out) p.x += left;
  return advance;
}

size_t FontStore::break_lines(TextStyle const& style, std::string_view text, float break_width,
                              std::span<TextRow> rows) {
  if (!usable(*impl_, style) || rows.empty() || text.empty()) return 0;
  if (!(break_width >= 0.0f)) break_width = 0.0f;  // NaN breaks everywhere it can
  // Steps are produced on demand, so asking for a few rows of a long text walks only those
  // rows (and one step past them).
  Walker walker(*impl_, style, text);
  std::vector<Step> steps;
  auto have = [&](size_t k) {
    Step s;
    while (steps.size() <= k && walker.next(s)) steps.push_back(s);
    return k < steps.size();
  };

  size_t count = 0;
  auto emit = [&](size_t first, size_t last, size_t next_byte) {
    // [first, last) are step indices of the visible row
    TextRow r;
    r.start = first < steps.size() ? steps[first].offset : text.size();
    r.end = last > first ? steps[last - 1].next : r.start;
    r.next = next_byte;
    r.width = last > first ? steps[last - 1].pen - steps[first].x : 0.0f;
    // the row starts with its first glyph, so kerning into it from the previous row is not counted
    r.min_x = 0.0f;
    r.max_x = r.width;
    rows[count++] = r;
  };

  size_t i = 0;
  while (count < rows.size() && have(i)) {
    size_t const row_first = i;
    float const row_x = steps[i].x;
    size_t break_end = SIZE_MAX;   // step index one past the last visible step before a break
    size_t break_next = SIZE_MAX;  // step index where the following row starts
    size_t visible_end = row_first;
    bool emitted = false;
    for (size_t k = row_first; have(k); ++k) {
      Step const s = steps[k];  // a copy: have() may grow the vector
      if (is_newline(s.cp)) {
        size_t next = k + 1;
        if (s.cp == '\r' && have(next) && steps[next].cp == '\n') ++next;  // CR LF is one break
        emit(row_first, visible_end, have(next) ? steps[next].offset : text.size());
        i = next;
        emitted = true;
        break;
      }
      if (is_blank(s.cp)) {
        if (break_end == SIZE_MAX || visible_end > break_end) break_end = visible_end;
        break_next = k + 1;
        continue;  // blanks hang past the edge
      }
      // a CJK break opportunity before this character
      if (k > row_first && is_cjk(s.cp) && may_start_line(s.cp) && !is_blank(steps[k - 1].cp) &&
          may_end_line(steps[k - 1].cp)) {
        break_end = k;
        break_next = k;
      }
      if (k > row_first && visible_end > row_first && s.pen - row_x > break_width) {
        if (break_end != SIZE_MAX && break_end > row_first) {
          emit(row_first, break_end, have(break_next) ? steps[break_next].offset : text.size());
          i = break_next;
        } else if (!style.break_words) {
          visible_end = k + 1;  // the word overflows the row whole, up to its end
          continue;
        } else {
          emit(row_first, k, s.offset);  // a word wider than the row is cut here
          i = k;
        }
        // blanks at the start of the following row are skipped
        while (have(i) && is_blank(steps[i].cp)) ++i;
        emitted = true;
        break;
      }
      visible_end = k + 1;
    }
    if (!emitted) {
      emit(row_first, visible_end, text.size());
      i = steps.size();
    }
  }
  return count;
}

void FontStore::text_box_bounds(TextStyle const& style, float x, float y, float break_width, std::string_view text,
                                float bounds[4]) {
  bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0.0f;
  if (!usable(*impl_, style)) return;
  TextMetrics const m = metrics(style);
  float const line = m.line_height * style.line_height;
  float const base = baseline_y(style.align, y, m);
  float minx = x, maxx = x;
  bool any = false;
  TextRow rows[16];
  size_t start = 0;
  int lines = 0;
  while (start < text.size()) {
    size_t const got = break_lines(style, text.substr(start), break_width, rows);
    if (got == 0) break;
    for (size_t r = 0; r < got; ++r) {
      float left = x;
      if (style.align & AlignCenter)
        left = x + (break_width - rows[r].width) * 0.5f;
      else if (style.align & AlignRight)
        left = x + break_width - rows[r].width;
      if (!any) {
        minx = left;
        maxx = left + rows[r].width;
        any = true;
      } else {
        minx = std::min(minx, left);
        maxx = std::max(maxx, left + rows[r].width);
      }
      ++lines;
    }
    start += rows[got - 1].next;
  }
  bounds[0] = minx;
  bounds[2] = maxx;
  bounds[1] = base - m.ascender;
  bounds[3] = base - m.descender + line * float(std::max(lines, 1) - 1);
}

}  // namespace quorvex::vg
