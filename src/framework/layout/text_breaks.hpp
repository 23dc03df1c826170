// What breaking one text over an inline run's lines needs, kept between breaks: one line's
// height, the text's words with their widths, and the lines the last rooms gave. A run breaks
// each of its texts on every pass over it (measuring, then placing: the same rooms again), and a
// kept tree lays the same texts out again on every layout: the text is measured once, not on
// each, and its words are found once, not on each break.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "flex/flex.hpp"

namespace quorvex::detail {

struct TextMeasureContext;
class TextBoxCache;

// How a character stands in the words lines break between: a space (tab, line feed) between
// words, a CJK character a word of its own (lines break before and after it), anything else
// part of the word it is in.
enum class WordClass : std::uint8_t { kSpace = 0, kAlone, kLetter };

// The class of the character that starts at byte `i` of the text, and of the one that ends at
// byte `end` (kSpace for none).
WordClass word_class_at(std::string_view text, std::size_t i);
WordClass word_class_before(std::string_view text, std::size_t end);

// Whether two characters side by side are one word, no line break between them: inside one
// text, and where the texts of two inline elements meet.
constexpr bool in_one_word(WordClass before, WordClass after) {
  return before == WordClass::kLetter && after == WordClass::kLetter;
}

class TextBreaks {
 public:
  // The text's lines, the first `first_room` wide and the next ones `room` (NaN: no limit), and
  // one line's height (break_text). Answered from what was kept for the text, which must be the
  // one kept until forget() was last called. The painter's boxes are answered from `boxes` when
  // it has them.
  void lines(TextMeasureContext const& ctx, float first_room, float room, std::vector<flex::LinePiece>& out,
             float& line_height, TextBoxCache* boxes = nullptr);
  // Drops everything kept: the text changed, or something that measures it.
  void forget();

 private:
  // A word (up to the next space, tab or line feed; a CJK character alone) or a line feed: its
  // bytes, and the width of the text before its start and before its end.
  struct Word {
    std::uint32_t begin;
    std::uint32_t end;
    float left;
    float right;
    bool feed;
  };
  // Lines a text takes mostly: kept in place, more in `more_lines_`.
  static constexpr std::size_t kKeptLines = 4;

  void measure(TextMeasureContext const& ctx, TextBoxCache* boxes);
  void break_words(bool nowrap, float first_room, float room, std::vector<flex::LinePiece>& out) const;
  void mark_tail(bool nowrap, std::uint32_t start, float start_x, flex::LinePiece& piece) const;

  // What every break reads comes first, the kept lines right after it: a text is met once in a
  // pass over a large page, and reading it should take as few trips to memory as can be.
  bool measured_ = false;
  // The lines the last rooms gave, `line_count_` of them: a layout asks for the rooms of its
  // measuring pass, then the same ones for placing.
  bool lines_kept_ = false;
  // Where the last word ends and the furthest any word ends (letter spacing may take back), and
  // whether a line feed comes: a text whose words all fit in the first room takes one line.
  bool has_feed_ = false;
  std::uint32_t line_count_ = 0;
  float first_room_ = 0;
  float room_ = 0;
  float line_height_ = 0;
  float width_ = 0;  // the whole text's
  float last_right_ = 0;
  float furthest_right_ = 0;
  std::uint64_t length_ = 0;  // the text's bytes
  std::array<flex::LinePiece, kKeptLines> lines_{};
  // The last two words, which every break reads: kept beside the rest, so that a text that takes
  // one line is broken without reading its words.
  std::uint32_t word_count_ = 0;
  Word last_word_{};
  Word word_before_last_{};
  std::vector<flex::LinePiece> more_lines_;
  std::vector<Word> words_;
};

}  // namespace quorvex::detail
