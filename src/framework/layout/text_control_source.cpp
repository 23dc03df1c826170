// Text editing's state of one text control, as painting reads it.
#include "framework/layout/text_control_source.hpp"

#include <algorithm>

#include "framework/document/text_edit/text_editing.hpp"
#include "framework/document/text_edit/text_layout.hpp"

namespace quorvex::detail {

// The alignment number is capped at 3 before the cast, so a stored 7 becomes 3. layout() turns
// this result back into a TextControlGeometry.
TextBoxGeometry DocumentTextControl::geometry(Painter& painter) {
  TextControlGeometry const g = text_control_geometry(doc_, block_, painter);
  return {g.font, g.x, g.y, g.width, g.letter_spacing, g.line_height_factor, Painter::TextAlign(std::min<uint8_t>(g.alignment, 3)),
          g.no_wrap != 0};
}

// The result points at view_, a member that the next call refills, so it must not outlive this
// object or be kept across calls. Null means the entry has no caret stops.
TextLineLayout const* DocumentTextControl::layout(TextBoxGeometry const& geometry, Painter& painter) {
  TextControlGeometry g;
  g.font = geometry.font;
  g.x = geometry.x;
  g.y = geometry.y;
  // A width of 0 or less is laid out as 1.
  g.width = std::max(1.0f, geometry.width);
  g.letter_spacing = geometry.letter_spacing;
  g.line_height_factor = geometry.line_height;
  g.alignment = uint8_t(geometry.align);
  g.no_wrap = geometry.no_wrap ? 1 : 0;
  TextLayoutEntry const& e = ensure_text_layout_entry(doc_, block_, g, block(), painter);
  if (e.stop_offsets.empty()) return nullptr;
  view_.offsets = e.stop_offsets;
  view_.line_of = e.stop_lines;
  view_.x_of = e.stop_x;
  view_.line_width = e.line_widths;
  view_.line_origin = e.line_origins;
  view_.line_height = e.line_height;
  // Glyphs count as no taller than their line: a natural height of 20 in a line of 16 gives 16, in
  // a line of 30 it stays 20.
  view_.glyph_height = std::min(e.natural_line_height, e.line_height);
  return &view_;
}

// Read start and end only on true: the early return leaves them unset, and a collapsed selection
// such as 5..5 writes both and still gives false.
bool DocumentTextControl::selection(uint64_t& start, uint64_t& end) const {
  Block const& b = block();
  if (b.showing_placeholder || text_composition_active(doc_, block_, b)) return false;
  auto const [s, e] = normalized_selection(b);
  start = s;
  end = e;
  return s < e;
}

// During a composition a stored selection does not hide the caret, in step with selection(), which
// reports none then.
bool DocumentTextControl::caret_shown() const {
  Block const& b = block();
  return doc_.input.focused_block == block_ && doc_.text.caret_visible && !b.disabled &&
         (text_composition_active(doc_, block_, b) || !has_text_selection(b));
}

uint64_t DocumentTextControl::caret_offset() const {
  Block const& b = block();
  return b.showing_placeholder ? 0 : composed_caret_offset(doc_, block_, b);
}

// A Hangul pre-edit gives false here, though selection() still counts it as an active composition.
// On false the four outputs are untouched.
bool DocumentTextControl::composition(uint64_t& begin, uint64_t& end, uint64_t& clause_begin,
                                      uint64_t& clause_end) const {
  Block const& b = block();
  if (!text_composition_active(doc_, block_, b) || is_hangul_composition(doc_.text.composition.preedit)) return false;
  auto const [s, e] = composition_display_range(doc_, block_, b);
  begin = s;
  end = e;
  // The clause bounds are passed on as stored, not shifted by begin.
  clause_begin = doc_.text.composition.clause_begin;
  clause_end = doc_.text.composition.clause_end;
  return true;
}

}  // namespace quorvex::detail
