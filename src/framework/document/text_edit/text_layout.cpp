// A text control's own text layout: geometry, lines, caret stops, the caret.
#include "framework/document/text_edit/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/document/collect/text_controls.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/text_edit/text_editing.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

// The size is tested with `>` before an insert, so the cache can reach 257 layouts; the next new
// key then empties it.
constexpr size_t kLayoutCacheLimit = 256;

// The element's current layout becomes its previous one; the one before that is dropped
// unless it is `keep`.
void retire_layout(TextEditState& t, dom::Element const* element, uint64_t current, uint64_t keep) {
  // Up to two layouts survive per element, the linked one and its predecessor. With A before and B
  // now, going back to A passes `keep` = A, so A is still there to be found. After
  // forget_text_layout_link the previous key can equal the current one, hence the second test.
  auto previous = t.text_layout_previous_keys.find(element);
  if (previous != t.text_layout_previous_keys.end() && previous->second != keep && previous->second != current)
    t.text_layouts.erase(previous->second);
  t.text_layout_previous_keys[element] = current;
}

// Links the element to its layout `key`.
void link_layout(DocumentImpl& doc, dom::Element const* element, uint64_t key) {
  if (!element) return;
  TextEditState& t = doc.text;
  auto current = t.text_layout_keys.find(element);
  // Linking the same key again must not retire it, or the layout would become its own predecessor
  // and push out the real one.
  if (current != t.text_layout_keys.end() && current->second != key) retire_layout(t, element, current->second, key);
  t.text_layout_keys[element] = key;
}

bool side_present(CS const& s, uint8_t side) { return s.border_style != CS::BorderStyle::None && (s.border_sides & side); }

// The walk starts at the block itself, so a textarea counts as being inside one.
bool in_textarea(DocumentImpl const& doc, int32_t block) {
  for (int32_t i = block; valid_block_index(doc.model.blocks, i); i = doc.model.blocks[size_t(i)].parent)
    if (doc.model.blocks[size_t(i)].tag == "textarea") return true;
  return false;
}

// FNV-1a hashing: xor a byte in, then multiply. The order of the calls is part of the result.
struct Fnv {
  uint64_t h = 0x14650fb0739d0383ull;
  void bytes(void const* data, size_t n) {
    auto const* p = static_cast<unsigned char const*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ull;
    }
  }
  template <class T>
  void value(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // little-endian hosts only
    bytes(b, sizeof(T));
  }
  // The length follows the bytes so that neighbouring strings cannot run together: "ab" then "c"
  // hashes differently from "a" then "bc".
  void text(std::string_view s) {
    bytes(s.data(), s.size());
    value(uint64_t(s.size()));
  }
};

// Widths of the display value of a text by character: width(a, b) of the byte range [a, b) from
// one pass of cumulative advances, so building a layout is linear in the text.
class CharAdvances {
 public:
  // Byte offsets map to character counts, and these index the advances. For "aé" (3 bytes) index_
  // is 0, 1, 2, 2, so an offset inside a character counts that character whole.
  CharAdvances(Block const& block, std::string_view text, uint32_t font, float letter_spacing, Painter& painter)
      : index_(text.size() + 1, 0) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (i == 0 || (uint8_t(text[i]) & 0xC0) != 0x80) ++chars;
      index_[i + 1] = uint32_t(chars);
    }
    // index_[i]: the characters that start before byte i.
    std::string const display = text_control_display_value(block, text);
    std::vector<float> advances;
    painter.measure_text_advances(font, display, advances);
    cumulative_.assign(chars + 1, 0.0f);
    for (size_t k = 0; k < chars; ++k) {
      // The advances are already cumulative, so spacing is added as a multiple of the character
      // count, not summed. When the painter returns fewer advances than characters, the last one
      // is repeated and the extra characters add only spacing; with none, only spacing remains.
      float const a = advances.empty() ? 0.0f : advances[std::min(k, advances.size() - 1)];
      cumulative_[k + 1] = a + letter_spacing * float(k + 1);
    }
  }
  // Both offsets must be at most the text's length. The difference is rounded up once per range,
  // so widths of parts may not add up to the whole: with sums 0, 7.5, 15 one character is 8 wide
  // and two are 15.
  float width(size_t a, size_t b) const {
    if (b <= a) return 0.0f;
    return std::ceil(cumulative_[index_[b]] - cumulative_[index_[a]]);
  }

 private:
  std::vector<uint32_t> index_;
  std::vector<float> cumulative_;
};

uint32_t decode_at(std::string_view text, size_t pos) { return decode_utf8_at(text, pos); }

bool cjk_class(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing marks and small kana stay with the character before them. Only code points within
// cjk_class matter here, since cjk_break_allowed has already refused a break before anything else.
bool never_starts_line(uint32_t c) {
  static constexpr uint32_t kList[] = {
      0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x303B,
      0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5,
      0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0xFF01, 0xFF09,
      0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D};
  return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// ASCII brackets are listed too, because the character before a break may be of any class: "("
// followed by an ideograph stays together.
bool never_ends_line(uint32_t c) {
  static constexpr uint32_t kList[] = {'(',    '[',    '{',    0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
                                       0x3014, 0x3016, 0x3018, 0x301A, 0xFF08, 0xFF3B, 0xFF5B};
  return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Positive values are a percentage of the font size, negative ones are pixels, and 0 takes the
// natural height: at size 20, 150 gives 30 and -24 gives 24. A result of 0 or less falls back to
// 1.32 times the size, or 21.12 when the size is 0. The return is at least 1, so callers can
// divide by it.
float effective_line_height(CS const& s, float natural) {
  float const size = float(s.font_size);
  float lh = 0;
  if (s.line_height == CS::kZeroLineHeight)
    return 1.0f;  // the smallest line the editor steps through
  if (s.line_height > 0)
    lh = float(s.line_height) / 100.0f * size;
  else if (s.line_height < 0 && s.font_size != 0)
    lh = -float(s.line_height);
  else
    lh = natural;
  if (lh <= 0) lh = (s.font_size == 0 ? 16.0f : size) * 1.32f;
  return std::max(1.0f, lh);
}

}  // namespace

// a is the character before the break, b the one after. Only b has to be CJK, so a Latin letter
// followed by an ideograph may be split but an ideograph followed by a Latin letter may not.
bool cjk_break_allowed(uint32_t a, uint32_t b) {
  return cjk_class(b) && !never_starts_line(b) && !never_ends_line(a);
}

// Greedy breaking in byte offsets. With one unit per character and width 4, "ab cd" overflows at
// "d" and goes back to the blank, giving [0,2) and [3,5). The result is never empty: an empty text
// gives the one line [0,0).
std::vector<TextLineRange> break_text_lines(std::string_view text, bool wrap, float width,
                                            std::function<float(size_t, size_t)> const& advance) {
  std::vector<TextLineRange> lines;
  size_t const length = text.size();
  size_t start = 0;
  while (start < length) {
    // brk is where the line would end and resume where the next would start. They differ for a
    // blank, which belongs to neither line, and are equal for a CJK break.
    size_t brk = size_t(-1), resume = size_t(-1);
    size_t p = start;
    bool emitted = false;
    while (p < length) {
      size_t const next = next_utf8_boundary(text, p);
      // A line feed ends the line whether or not wrapping is on, and is left out of its range.
      if (text[p] == '\n') {
        lines.push_back({start, p});
        start = next;
        emitted = true;
        break;
      }
      // `start < p` gives every line at least one character, so the loop still advances when the
      // width is less than one glyph. The test precedes the recording of a break at p, so a
      // recorded break always lies after text that fitted.
      if (wrap && start < p && advance(start, next) > width) {
        // A break at the line's very start is refused, as it would produce an empty line.
        if (brk != size_t(-1) && brk > start) {
          lines.push_back({start, brk});
          // The overflow may come in the middle of a run of blanks; the rest of the run is skipped
          // too, so the next line starts at a word.
          start = resume;
          while (start < length && (text[start] == ' ' || text[start] == '\t')) ++start;
        } else {
          lines.push_back({start, p});
          start = p;
        }
        emitted = true;
        break;
      }
      if (text[p] == ' ' || text[p] == '\t') {
        brk = p;
        resume = next;
      } else if (next < length && cjk_break_allowed(decode_at(text, p), decode_at(text, next))) {
        brk = resume = next;
      }
      p = next;
    }
    // The scan reached the end without a break, so the remainder is the last line, pushed below.
    if (!emitted) break;
  }
  lines.push_back({start, length});  // a trailing newline leaves an empty last line
  return lines;
}

// Narrows the block's box step by step to the text's origin and width: scroll, borders, padding,
// vertical centring, indent, then alignment. The order matters, as each step uses the width left
// by those before it. A bad index gives the default geometry.
TextControlGeometry text_control_geometry(DocumentImpl const& doc, int32_t block, Painter& painter) {
  TextControlGeometry g;
  if (!valid_block_index(doc.model.blocks, block)) return g;
  Block const& b = doc.model.blocks[size_t(block)];
  CS const& s = doc.styles.style_store.computed(b.element);
  int32_t x = b.rect.x;
  int32_t y = b.rect.y - scroll_offset_y_for(doc.model.blocks, doc.styles.style_store, block);
  float width = float(b.rect.w);
  bool const top = side_present(s, kSideTop), left = side_present(s, kSideLeft);
  bool const right = side_present(s, kSideRight), bottom = side_present(s, kSideBottom);
  if (top) y += s.border_top_width;
  if (left) {
    x += s.border_left_width;
    width -= float(s.border_left_width);
  }
  if (right) width -= float(s.border_right_width);
  g.font = painter.resolve_font(doc.styles.style_store.font_family_of(s.font_family), s.font_size, s.font_weight,
                                s.font_style != CS::FontStyle::Normal);
  x += s.padding_left;
  y += s.padding_top;
  if (b.tag == "textarea") y -= b.scroll_y;
  // At least 1, so that borders and padding wider than the box cannot leave a zero or negative
  // wrapping width.
  width = std::max(1.0f, width - float(s.padding_left) - float(s.padding_right));
  g.letter_spacing = float(s.letter_spacing) / 100.0f;
  if (s.line_height == CS::kZeroLineHeight)
    g.line_height_factor = CS::kZeroLineFactor;
  else if (s.line_height > 0)
    g.line_height_factor = float(s.line_height) / 100.0f;
  else if (s.line_height < 0)
    g.line_height_factor = s.font_size != 0 ? -float(s.line_height) / float(s.font_size) : 0.0f;
  g.alignment = uint8_t(s.text_align);
  g.no_wrap = s.white_space == CS::WhiteSpace::Pre || s.white_space == CS::WhiteSpace::NoWrap;

  // A text input centres its single line in the inner height: a 40 high box with borders of 1 and
  // padding of 4 on each side leaves 30, so a line of 20 moves down by 5. A line taller than that
  // moves up instead.
  if (!in_textarea(doc, block) && b.tag == "input" && b.type() != "checkbox" && b.type() != "radio") {
    float inner = float(b.rect.h) - (top ? s.border_top_width : 0) - (bottom ? s.border_bottom_width : 0) -
                  float(s.padding_top) - float(s.padding_bottom);
    float line = 0;
    float const size = s.font_size == 0 ? 16.0f : float(s.font_size);
    if (s.line_height == CS::kZeroLineHeight)
      line = 0;
    else if (s.line_height > 0)
      line = float(s.line_height) / 100.0f * size;
    else if (s.line_height < 0 && s.font_size != 0)
      line = -float(s.line_height);
    else
      line = painter.text_metrics(g.font).line_height;
    if (line <= 0 && s.line_height != CS::kZeroLineHeight) line = float(s.font_size) * 1.32f;
    y += int32_t(std::lroundf((inner - line) * 0.5f));
  }
  float indent = 0;
  // A percentage is stored in hundredths and taken from the width inside the padding: 1000 of a
  // width of 300 gives 30.
  if (s.text_indent_percent)
    indent = float(std::lroundf(float(s.text_indent) * width / 10000.0f));
  else
    indent = float(s.text_indent);
  if (indent != 0) {
    x += int32_t(indent);
    width = std::max(1.0f, width - indent);
  }
  // Unwrapped text is aligned here by its measured width, and alignment is then reset to 0 so that
  // aligned_line_origin_x does not shift it again. In a width of 200, text 80 wide moves by 60
  // when centred (1) and by 120 when end-aligned (2).
  if (g.no_wrap && (g.alignment == 1 || g.alignment == 2)) {
    std::string const text =
        b.showing_placeholder ? b.placeholder() : text_control_display_value(b, composed_text_value(doc, block, b));
    float const w = g.letter_spacing != 0
                        ? painter.measure_text_box(g.font, text, 1000000.0f, g.line_height_factor, g.letter_spacing).w
                        : float(painter.measure_text(g.font, text));
    x += int32_t(g.alignment == 1 ? std::lroundf((width - w) * 0.5f) : std::lroundf(width - w));
    g.alignment = 0;
  }
  g.x = x;
  g.y = y;
  g.width = width;
  return g;
}

// Position is hashed as well as text and font, because an entry stores its origin; a scrolled or
// moved control therefore gets a new layout. Without an element the block index identifies the
// control.
uint64_t text_layout_key(DocumentImpl const& doc, int32_t block, Block const& b, TextControlGeometry const& g) {
  Fnv f;
  dom::Element const* element = element_for_block(doc, block);
  if (element)
    f.value(uint64_t(reinterpret_cast<uintptr_t>(element)));
  else
    f.value(int32_t(block));
  f.text(b.tag);
  f.text(b.type());
  f.text(composed_text_value(doc, block, b));
  f.value(g.font);
  f.value(g.x);
  f.value(g.y);
  f.value(g.width);
  f.value(g.letter_spacing);
  f.value(g.line_height_factor);
  f.value(g.alignment);
  f.value(g.no_wrap);
  f.value(uint8_t(doc.styles.style_store.computed(b.element).white_space));
  return f.h;
}

// The reference points into the cache. A later call may erase that entry, by retiring it or by
// emptying a full cache, so it must not be kept across calls.
TextLayoutEntry const& ensure_text_layout_entry(DocumentImpl& doc, int32_t block, TextControlGeometry const& g,
                                                Block const& b, Painter& painter) {
  uint64_t const key = text_layout_key(doc, block, b, g);
  dom::Element const* element = element_for_block(doc, block);
  auto& cache = doc.text.text_layouts;
  auto found = cache.find(key);
  if (found != cache.end() && !found->second.stop_offsets.empty()) {
    link_layout(doc, element, key);
    return found->second;
  }
  // This must come before `cache[key]`, or the new entry would be cleared with the rest. The links
  // go too, since they would name erased layouts.
  if (found == cache.end() && cache.size() > kLayoutCacheLimit) {
    cache.clear();
    doc.text.text_layout_keys.clear();
    doc.text.text_layout_previous_keys.clear();
  }
  TextLayoutEntry& e = cache[key];
  // An entry found without stops is reused, so it is reset before the vectors below are appended
  // to.
  e = TextLayoutEntry{};
  e.key = key;
  e.x = g.x;
  e.y = g.y;
  e.width = g.width;
  e.alignment = g.alignment;
  e.no_wrap = g.no_wrap;
  link_layout(doc, element, key);

  CS const& s = doc.styles.style_store.computed(b.element);
  float natural = painter.text_metrics(g.font).line_height;
  if (natural <= 0) natural = float(s.font_size);
  e.natural_line_height = natural;
  e.line_height = effective_line_height(s, natural);

  std::string const& text = composed_text_value(doc, block, b);
  CharAdvances const widths(b, text, g.font, g.letter_spacing, painter);
  auto const lines = break_text_lines(text, !g.no_wrap, g.width,
                                      [&](size_t a, size_t z) { return widths.width(a, z); });
  e.stop_offsets.reserve(text.size() + lines.size());
  // At a break with no blank between the lines, the end of one is the start of the next. The later
  // line overwrites the stop, so the caret shows at the start of the new line. This keeps offsets
  // strictly increasing, which the binary search in text_caret_rect relies on.
  auto add_stop = [&e](size_t offset, float x, uint16_t line) {
    if (!e.stop_offsets.empty() && e.stop_offsets.back() == offset) {
      e.stop_x.back() = x;
      e.stop_lines.back() = line;
      return;
    }
    e.stop_offsets.push_back(offset);
    e.stop_x.push_back(x);
    e.stop_lines.push_back(line);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    // Stops hold 16-bit line numbers; lines past 65535 share the last number.
    uint16_t const n = uint16_t(std::min<size_t>(i, 65535));
    TextLineRange const l = lines[i];
    e.line_widths.push_back(widths.width(l.start, l.end));
    add_stop(l.start, 0.0f, n);
    for (size_t pos = l.start; pos < l.end;) {
      pos = std::min(next_utf8_boundary(text, pos), l.end);
      add_stop(pos, widths.width(l.start, pos), n);
    }
  }
  e.line_origins.reserve(e.line_widths.size());
  // Runs after all widths are in, because aligned_line_origin_x reads them from the entry.
  for (size_t i = 0; i < e.line_widths.size(); ++i) e.line_origins.push_back(aligned_line_origin_x(e, uint16_t(i)));
  return e;
}

// Only the link goes. The layout stays cached as the previous one, so the next
// ensure_text_layout_entry with an unchanged key finds it without measuring again.
void forget_text_layout_link(DocumentImpl& doc, dom::Element const* element) {
  if (!element) return;
  TextEditState& t = doc.text;
  auto current = t.text_layout_keys.find(element);
  if (current == t.text_layout_keys.end()) return;
  retire_layout(t, element, current->second, current->second);
  t.text_layout_keys.erase(current);
}

// Returns the layout linked last without comparing its key with the control's present state, so
// callers must clamp the offsets they take from it.
TextLayoutEntry const* cached_text_layout_entry(DocumentImpl const& doc, int32_t block) {
  dom::Element const* element = element_for_block(doc, block);
  if (!element) return nullptr;
  auto link = doc.text.text_layout_keys.find(element);
  if (link == doc.text.text_layout_keys.end()) return nullptr;
  auto found = doc.text.text_layouts.find(link->second);
  if (found == doc.text.text_layouts.end() || found->second.stop_offsets.empty()) return nullptr;
  return &found->second;
}

float aligned_line_origin_x(TextLayoutEntry const& entry, uint16_t line) {
  float const w = line < entry.line_widths.size() ? entry.line_widths[line] : 0.0f;
  if (entry.alignment == 2) return float(entry.x) + (entry.width - w);
  if (entry.alignment == 1) return float(entry.x) + (entry.width - w) * 0.5f;
  return float(entry.x);
}

// Without a painter only an already linked layout is used, and the result is an empty rectangle if
// there is none.
Rect text_caret_rect(DocumentImpl& doc, int32_t block, Painter* painter) {
  if (!valid_block_index(doc.model.blocks, block)) return {};
  Block const& b = doc.model.blocks[size_t(block)];
  if (!b.accepts_text) return {};
  TextLayoutEntry const* entry = cached_text_layout_entry(doc, block);
  if (!entry && painter) entry = &ensure_text_layout_entry(doc, block, text_control_geometry(doc, block, *painter), b, *painter);
  if (!entry || entry->stop_offsets.empty()) return {};
  size_t const c = std::min(composed_caret_offset(doc, block, b), composed_text_value(doc, block, b).size());
  auto const& offsets = entry->stop_offsets;
  // Blanks skipped at a soft break have no stop. With stops at 2 and 5, offset 4 finds 5 and steps
  // back to 2, the end of the earlier line. An offset past the last stop uses the last.
  size_t i = size_t(std::lower_bound(offsets.begin(), offsets.end(), uint64_t(c)) - offsets.begin());
  if (i >= offsets.size())
    i = offsets.size() - 1;
  else if (offsets[i] != c)
    i = i > 0 ? i - 1 : 0;
  float const lh = std::max(entry->line_height, 1.0f);
  uint16_t const line = entry->stop_lines[i];
  Rect r;
  r.x = int32_t(std::floor(aligned_line_origin_x(*entry, line) + entry->stop_x[i]));
  r.y = int32_t(std::floor(float(entry->y) + lh * float(line)));
  r.w = 1;
  r.h = int32_t(std::ceil(lh));
  return r;
}

bool set_text_caret_from_point(DocumentImpl& doc, int32_t block, Point point, bool extend, size_t anchor) {
  if (!valid_block_index(doc.model.blocks, block)) return false;
  Block& b = doc.model.blocks[size_t(block)];
  // While composing, the layout's offsets refer to the composed text, not to the value the caret
  // is set in.
  if (!b.accepts_text || text_composition_active(doc, block, b)) return false;
  size_t const length = b.value().size();
  size_t offset = 0;
  if (length > 0) {
    if (TextLayoutEntry const* e = cached_text_layout_entry(doc, block)) {
      uint16_t const last = e->stop_lines.back();
      double const rel = (double(point.y) - double(e->y)) / double(std::max(e->line_height, 1.0f));
      int64_t line = rel < 0 ? 0 : int64_t(std::floor(rel));
      line = std::clamp<int64_t>(line, 0, last);
      float const px = float(point.x) - aligned_line_origin_x(*e, uint16_t(line));
      auto const first = std::lower_bound(e->stop_lines.begin(), e->stop_lines.end(), uint16_t(line));
      // Negative means no stop has been looked at yet. The strict comparison lets the earlier stop
      // win when the point is exactly halfway.
      float best = -1;
      for (size_t i = size_t(first - e->stop_lines.begin()); i < e->stop_lines.size() && e->stop_lines[i] == line; ++i) {
        float const d = std::fabs(e->stop_x[i] - px);
        if (best < 0 || d < best) {
          best = d;
          offset = e->stop_offsets[i];
        }
      }
      // The linked layout may have been built for a longer value.
      offset = std::min(offset, length);
    } else {
      CS const& s = doc.styles.style_store.computed(b.element);
      float left = float(b.rect.x + s.padding_left), width = float(b.rect.w - s.padding_left - s.padding_right);
      if (side_present(s, kSideLeft)) {
        left += float(s.border_left_width);
        width -= float(s.border_left_width);
      }
      if (side_present(s, kSideRight)) width -= float(s.border_right_width);
      width = std::max(1.0f, width);
      // With no layout the offset is estimated from the horizontal position alone: halfway across
      // a 10 byte value gives 5, then moves forward to the next character start.
      double const ratio = std::clamp((double(point.x) - double(left)) / double(width), 0.0, 1.0);
      offset = size_t(std::llround(double(length) * ratio));
      while (offset < length && (uint8_t(b.value()[offset]) & 0xC0) == 0x80) ++offset;
      offset = std::min(offset, length);
    }
  }
  size_t const new_anchor = extend ? std::min(anchor, length) : offset;
  // Returning here also leaves the blink and undo coalescing alone, which set_text_selection would
  // disturb.
  if (b.caret() == offset && b.selection_start() == new_anchor && b.selection_end() == offset) return false;
  set_text_selection(doc, block, b, new_anchor, offset);
  // set_text_selection marks nothing for repainting, so it is done here.
  add_dirty_rect(doc, block_visual_rect(doc, block));
  return true;
}

}  // namespace quorvex::detail
