// Breaking a text over an inline run's lines, with what it keeps of the text between breaks.
#include "framework/layout/text_breaks.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "framework/layout/flex_bridge.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

namespace {

// The bytes of the UTF-8 character at `i` (1 for a stray continuation byte), within the text.
size_t char_length(std::string_view text, size_t i) {
  auto const lead = uint8_t(text[i]);
  size_t const n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(n, text.size() - i);
}

// A character lines may break before and after, as between CJK characters.
bool is_cjk(std::string_view text, size_t i) {
  auto const lead = uint8_t(text[i]);
  if (lead < 0xE0 || lead >= 0xF0 || i + 2 >= text.size()) return false;
  uint32_t const cp = (uint32_t(lead & 0x0F) << 12) | (uint32_t(uint8_t(text[i + 1]) & 0x3F) << 6) |
                      (uint32_t(uint8_t(text[i + 2]) & 0x3F));
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

constexpr size_t kScratchKept = size_t(1) << 16;

// Rooms alike bit for bit (NaN, no limit, alike with itself).
bool same_room(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

WordClass word_class_at(std::string_view text, size_t i) {
  if (i >= text.size()) return WordClass::kSpace;
  char const ch = text[i];
  if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') return WordClass::kSpace;
  return is_cjk(text, i) ? WordClass::kAlone : WordClass::kLetter;
}

WordClass word_class_before(std::string_view text, size_t end) {
  end = std::min(end, text.size());
  if (end == 0) return WordClass::kSpace;
  // Back to the character's lead byte (at most three continuation bytes).
  size_t i = end - 1;
  while (i > 0 && end - i < 4 && (uint8_t(text[i]) & 0xC0) == 0x80) --i;
  return i + char_length(text, i) == end ? word_class_at(text, i) : WordClass::kLetter;
}

void TextBreaks::forget() {
  measured_ = false;
  lines_kept_ = false;
}

void TextBreaks::lines(TextMeasureContext const& ctx, float first_room, float room, std::vector<flex::LinePiece>& out,
                       float& line_height, TextBoxCache* boxes) {
  if (!measured_ || length_ != ctx.text_length) measure(ctx, boxes);
  line_height = line_height_;
  // A line or two mostly: copied one by one.
  if (lines_kept_ && same_room(first_room_, first_room) && same_room(room_, room)) {
    flex::LinePiece const* kept = line_count_ <= kKeptLines ? lines_.data() : more_lines_.data();
    for (uint32_t k = 0; k < line_count_; ++k) out.push_back(kept[k]);
    return;
  }
  size_t const from = out.size();
  break_words(ctx.nowrap == 1, first_room, room, out);
  first_room_ = first_room;
  room_ = room;
  line_count_ = uint32_t(out.size() - from);
  if (line_count_ <= kKeptLines)
    for (uint32_t k = 0; k < line_count_; ++k) lines_[k] = out[from + k];
  else
    more_lines_.assign(out.begin() + std::ptrdiff_t(from), out.end());
  lines_kept_ = true;
}

// What breaking reads of the text: one line's height, and its words with the width before their
// starts and ends (letter spacing included), from the width before each byte.
void TextBreaks::measure(TextMeasureContext const& ctx, TextBoxCache* boxes) {
  lines_kept_ = false;
  length_ = ctx.text_length;
  std::string_view const text(ctx.text, ctx.text_length);
  size_t const n = text.size();
  // One line's height: the text's first line on an unbounded one. The painter gives a line of
  // any characters the same height: its first character is measured, not the whole line.
  {
    TextMeasureContext one = ctx;
    size_t const feed = text.find_first_of("\r\n");
    one.text_length = feed == std::string_view::npos ? n : std::max<size_t>(feed, 1);
    if (ctx.painter && ctx.font != 0 && n > 0) one.text_length = std::min(one.text_length, char_length(text, 0));
    one.nowrap = 1;
    one.indent = 0;
    line_height_ = measure_text_with(one, 0, flex::MeasureMode::Undefined, boxes).height;
  }
  thread_local std::vector<float> before;  // the width before each byte, and the whole text's at the end
  thread_local std::vector<float> advances;
  before.assign(n + 1, 0.0f);
  float const spacing = ctx.letter_spacing;
  if (ctx.painter && ctx.font != 0) {
    ctx.painter->measure_text_advances(ctx.font, text, advances);
    size_t ch = 0;  // characters before the byte
    auto upto = [&](size_t count) {
      return count == 0 || advances.empty() ? 0.0f
                                            : advances[std::min(count, advances.size()) - 1] + spacing * float(count);
    };
    for (size_t b = 0; b < n; ++b) {
      if ((uint8_t(text[b]) & 0xC0) == 0x80) {
        before[b] = b > 0 ? before[b - 1] : 0.0f;
        continue;
      }
      before[b] = upto(ch);
      ++ch;
    }
    before[n] = upto(ch);
  } else {
    // Headless estimates, as measuring gives them: a character is about half the font size wide.
    float const char_w = (ctx.font_size > 0 ? 0.52f * ctx.font_size : 6.76f) + std::max(spacing, 0.0f);
    for (size_t b = 1; b <= n; ++b) before[b] = char_w * float(b);
  }

  // Found in scratch and then kept at their size: grown word by word, a text's own list would
  // be allocated again and again.
  thread_local std::vector<Word> found;
  found.clear();
  for (size_t i = 0; i < n;) {
    char const ch = text[i];
    if (ch == '\n' || ch == '\r') {
      size_t const next = ch == '\r' && i + 1 < n && text[i + 1] == '\n' ? i + 2 : i + 1;
      found.push_back({uint32_t(i), uint32_t(next), before[i], before[next], true});
      i = next;
      continue;
    }
    if (ch == ' ' || ch == '\t') {
      ++i;
      continue;
    }
    // A word runs to the next space or line feed; a CJK character is a word of its own.
    size_t word_end = i + char_length(text, i);
    for (WordClass last = word_class_at(text, i); word_end < n;) {
      WordClass const next = word_class_at(text, word_end);
      if (!in_one_word(last, next)) break;
      last = next;
      word_end += char_length(text, word_end);
    }
    found.push_back({uint32_t(i), uint32_t(word_end), before[i], before[word_end], false});
    i = word_end;
  }
  words_.assign(found.begin(), found.end());
  word_count_ = uint32_t(words_.size());
  if (!words_.empty()) last_word_ = words_.back();
  if (words_.size() > 1) word_before_last_ = words_[words_.size() - 2];
  width_ = before[n];
  last_right_ = furthest_right_ = 0.0f;
  has_feed_ = false;
  for (Word const& w : words_) {
    has_feed_ = has_feed_ || w.feed;
    last_right_ = w.right;
    furthest_right_ = std::max(furthest_right_, w.right);
  }
  measured_ = true;
  // The scratch stays for the next text, unless a very long one made it large.
  if (before.capacity() > kScratchKept) {
    before = {};
    advances = {};
    found = {};
  }
}

// Greedily at spaces, a word wider than a whole line alone on its line, and at every line feed.
// The lines' ends are word starts, line feeds and the text's end, where the words hold the width
// before: the width from one to another is that of the bytes between.
void TextBreaks::break_words(bool nowrap, float first_room, float room, std::vector<flex::LinePiece>& out) const {
  if (nowrap) first_room = room = flex::kUndefined;
  auto fits = [](float w, float r) { return std::isnan(r) || w <= r + 0.75f; };
  // Every word fits on the first line: the text is that line, its spaces after the last word
  // hanging (what the walk below gives, without walking).
  if (!has_feed_ && fits(std::max(0.0f, furthest_right_), first_room)) {
    float const last_x = words_.empty() ? 0.0f : last_right_;
    out.push_back({std::ceil(std::max(0.0f, width_)), std::max(0.0f, width_ - last_x), uint32_t(length_)});
    mark_tail(nowrap, 0, 0.0f, out.back());
    return;
  }
  uint32_t start = 0;
  float start_x = 0.0f, content_end_x = 0.0f;  // before the line's start, and its content's end
  bool has_content = false, first_line = true;
  float line_room = first_room;
  // A line up to `end` (before which the width is `end_x`), shown up to where the width is `shown_x`.
  auto emit = [&](uint32_t end, float end_x, float shown_x) {
    float const last_x = has_content ? content_end_x : start_x;
    out.push_back({std::ceil(std::max(0.0f, shown_x - start_x)), std::max(0.0f, shown_x - last_x), end});
    start = end;
    start_x = content_end_x = end_x;
    has_content = false;
    first_line = false;
    line_room = room;
  };
  for (size_t k = 0; k < words_.size();) {
    Word const& w = words_[k];
    if (w.feed) {
      emit(w.end, w.right, w.left);
      ++k;
      continue;
    }
    if (!fits(std::max(0.0f, w.right - start_x), line_room)) {
      if (has_content) {  // the spaces before the word hang at the end of the line
        emit(w.begin, w.left, w.left);
        continue;
      }
      // Nothing on the line at hand: the text starts on the next, where there is more room
      // (unless its first word must stay, as a negative room asks).
      if (first_line && start == 0 && line_room >= 0.0f && (std::isnan(room) || line_room < room)) {
        out.push_back({0.0f, 0.0f, 0});
        first_line = false;
        line_room = room;
        continue;
      }
    }
    has_content = true;
    content_end_x = w.right;
    ++k;
  }
  uint32_t const last_start = start;
  float const last_start_x = start_x;
  emit(uint32_t(length_), width_, width_);
  mark_tail(nowrap, last_start, last_start_x, out.back());
}

// The last piece's last break opportunity: before its last word, when a word ends the text and
// starts after the piece's start (a text that must not wrap has none).
void TextBreaks::mark_tail(bool nowrap, uint32_t start, float start_x, flex::LinePiece& piece) const {
  piece.tail = start;
  piece.tail_x = piece.tail_shown = 0.0f;
  if (nowrap || word_count_ == 0) return;
  Word const& w = last_word_;
  if (w.feed || w.begin <= start) return;
  piece.tail = w.begin;
  piece.tail_x = w.left - start_x;
  Word const* before = word_count_ > 1 ? &word_before_last_ : nullptr;
  piece.tail_shown = before && !before->feed && before->begin >= start ? before->right - start_x : 0.0f;
}

}  // namespace quorvex::detail
