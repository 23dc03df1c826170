// A text control lays its own text out: its text box from the block and its computed style, the
// composed value broken into lines with caret stops (cached per document under a key of text,
// box and style), the caret rectangle, and the caret placed from a point.
//
// All measuring goes through the Painter; positions are measured on the display value (password
// bullets), while stops carry value offsets. UI thread only; bad indices answer empty results.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

struct TextControlGeometry {
  uint32_t font = 0;
  int32_t x = 0, y = 0;  // content origin, scrolled
  float width = 1;       // content width, at least 1
  float letter_spacing = 0;
  float line_height_factor = 0;  // multiple of the font size; 0 normal
  uint8_t alignment = 0;         // 0 left, 1 centre, 2 right, 3 justify (as left)
  uint8_t no_wrap = 0;           // white-space pre or nowrap
};

TextControlGeometry text_control_geometry(DocumentImpl const& doc, int32_t block, Painter& painter);
uint64_t text_layout_key(DocumentImpl const& doc, int32_t block, Block const& b, TextControlGeometry const& g);
// The cached entry for the current key, built on a miss (more than 256 entries at a miss clear
// the cache).
TextLayoutEntry const& ensure_text_layout_entry(DocumentImpl& doc, int32_t block, TextControlGeometry const& g,
                                                Block const& b, Painter& painter);
// The entry last linked to the block's element, if still cached and not empty; never builds.
TextLayoutEntry const* cached_text_layout_entry(DocumentImpl const& doc, int32_t block);
// The element's text changed: its layout is no longer found through it (and stays cached only
// as the element's previous one).
void forget_text_layout_link(DocumentImpl& doc, dom::Element const* element);
float aligned_line_origin_x(TextLayoutEntry const& entry, uint16_t line);

// The lines of a text: [start, end) byte ranges, greedy, breaking at blanks, between CJK
// characters that allow it and, for a word wider than the box, before the overflowing character.
// `advance(a, b)` is the width of [a, b); without wrapping only newlines break.
struct TextLineRange {
  size_t start = 0, end = 0;
};
std::vector<TextLineRange> break_text_lines(std::string_view text, bool wrap, float width,
                                            std::function<float(size_t, size_t)> const& advance);
// A break between a and b is allowed: b is CJK and may start a line, a may end one.
bool cjk_break_allowed(uint32_t a, uint32_t b);

// The caret of the block: 1 px wide, one line high; empty when there is no layout (and no
// painter to build one).
Rect text_caret_rect(DocumentImpl& doc, int32_t block, Painter* painter);
// Places the caret (extend: selecting from `anchor`) where the point falls; true when the text
// state changed. Nothing moves while the control composes.
bool set_text_caret_from_point(DocumentImpl& doc, int32_t block, Point point, bool extend, size_t anchor);

}  // namespace quorvex::detail
