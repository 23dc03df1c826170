// Text painting: a block's text placed in its content box, single-line labels aligned by
// measuring, flex items centred vertically, selects and text areas clipped, decorations; for text
// controls also the selection highlight, the caret and the input-method underline, from the
// control's line layout (kept by text editing, read here through TextControlSource).
//
// Nothing is reported: a control without a line layout paints its text alone.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// Where a text control's text box is and how it is set, as text editing measures it.
struct TextBoxGeometry {
  uint32_t font = 0;
  int32_t x = 0, y = 0;  // top-left of the text box
  float width = 1;
  float letter_spacing = 0;  // px
  float line_height = 0;     // factor of the font size; 0 the font's own
  Painter::TextAlign align = Painter::TextAlign::Left;
  bool no_wrap = false;
};

// A view of a text control's laid-out lines: caret boundaries (sorted byte offsets) with their
// line and x within the line, and per line its width and x origin.
struct TextLineLayout {
  std::span<uint64_t const> offsets;
  std::span<uint16_t const> line_of;
  std::span<float const> x_of;
  std::span<float const> line_width;
  std::span<float const> line_origin;
  float line_height = 0;
  float glyph_height = 0;
};

// Text editing's state of one text control, as painting needs it.
class TextControlSource {
 public:
  virtual ~TextControlSource() = default;
  virtual TextBoxGeometry geometry(Painter& painter) = 0;
  // The line layout for the geometry as painting adjusted it; null when there is none.
  virtual TextLineLayout const* layout(TextBoxGeometry const& geometry, Painter& painter) = 0;
  // Byte ranges into the displayed value; end < start never happens.
  virtual bool selection(uint64_t& start, uint64_t& end) const = 0;
  virtual bool caret_shown() const = 0;  // focused, blink phase on, no selection
  virtual uint64_t caret_offset() const = 0;
  // The pre-edit's range in the displayed value and its active clause (relative to the
  // pre-edit); false when not composing. Hangul compositions are not underlined.
  virtual bool composition(uint64_t& begin, uint64_t& end, uint64_t& clause_begin, uint64_t& clause_end) const = 0;
};

// One block whose text is painted.
// One line's piece of a text broken over lines: its box relative to the text's border box and
// the bytes of the text it shows.
struct TextPiece {
  float x = 0, y = 0, w = 0, h = 0;
  uint32_t begin = 0, end = 0;
};

struct TextPaint {
  Rect rect;                   // border box, scroll applied
  float sub_x = 0, sub_y = 0;  // sub-pixel position layout computed, added when drawing
  std::string_view text;
  std::string_view tag;
  std::string_view input_type;   // "input" only
  std::string_view font_family;  // the family list of the style's family index
  ComputedStyle const* computed = nullptr;
  AnimatedStyle const* animated = nullptr;
  bool in_textarea = false;     // the block or an ancestor is a text area
  bool form_select = false;     // class "form-select"
  bool indent = true;           // text-indent applies (not text of an inline run)
  bool several_in_run = false;  // its inline-run parent holds several children
  // A lone child of an inline run: the content box of the first ancestor that is not an inline
  // run, in which a wrapped label is aligned.
  Rect const* lone_label_box = nullptr;
  Rect const* clip = nullptr;            // the block's clip, when clipped
  TextControlSource* control = nullptr;  // text controls only
  // Text its run broke over lines: a piece per line, relative to `rect` (empty: one box).
  std::span<TextPiece const> lines;
};

void paint_block_text(Painter& painter, TextPaint const& text);

// The selection highlight, caret and composition colours and routines, for their tests.
inline constexpr Color kSelectionColor{77, 163, 255, 102};
void paint_selection(Painter& painter, TextLineLayout const& layout, float top, uint64_t start, uint64_t end);
// The index of the caret boundary of a byte offset: an offset between boundaries takes the one
// before it, one past the end the last.
size_t boundary_index(TextLineLayout const& layout, uint64_t offset);

}  // namespace quorvex::detail
