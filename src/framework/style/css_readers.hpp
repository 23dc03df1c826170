// Small readers over CSS value text, shared by the style engine, the document model and the
// controls: hex colours, cursor and resize keywords, column tracks, inline-style rewriting and
// unquoting. Declarations themselves are read by the CSS library.
//
// Rules: CSS white space is exactly space, tab, line feed, form feed and carriage return
// (css_chars.hpp). None keeps state, none throws (except on allocation) and none reports:
// malformed input yields an empty string, false, 0 or "not set". Colours are 0xRRGGBBAA.
// Scanners that count parentheses skip quoted strings, and none recurses on the nesting of its
// input.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/style/css_chars.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// Inline style.

// Rewrites an inline style text: drops the declarations of the given names and appends the
// given (name, value) pairs in order as "name:value", ";"-separated, adding no white space.
std::string style_with_properties(std::string_view style,
                                  std::span<std::pair<std::string, std::string> const> properties);

// ---------------------------------------------------------------------------------------------
// Keywords and colours.

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (either case) into 0xRRGGBBAA; false and `out`
// untouched for anything else.
bool parse_hex_color(std::string_view text, uint32_t& out);

// Bit kResizeRecognised is set when the keyword is known; the low byte is the resize code
// (ComputedStyle::Resize). Reads up to "!" and ignores case.
inline constexpr uint16_t kResizeRecognised = 0x100;
uint16_t parse_resize_keyword(std::string_view value);

// The cursor code (ComputedStyle::Cursor) of a keyword, case-sensitive; 0 when unknown.
uint8_t parse_cursor_keyword(std::string_view value);

// ---------------------------------------------------------------------------------------------
// Column tracks of grid-template-columns.

struct GridTrackHint {
  int16_t px = 0;  // fixed size in CSS px (0 for a fraction track)
  int16_t fr = 0;  // fraction times 100 (0 for a fixed track)
  friend bool operator==(GridTrackHint, GridTrackHint) = default;
};
inline constexpr size_t kMaxGridTracks = 8;
using GridTrackHints = std::array<GridTrackHint, kMaxGridTracks>;

// Reads px, fr, auto, minmax(min, max) (the max counts) and repeat(n, tracks) into at most eight
// hints; returns the count. Percentages, em lengths, plain numbers and keywords are not tracks.
uint8_t parse_grid_template_columns(std::string_view value, GridTrackHints& out);
bool same_grid_track_hints(GridTrackHints const& a, uint8_t count_a, GridTrackHints const& b, uint8_t count_b);

// ---------------------------------------------------------------------------------------------
// Text.

// The text without one pair of surrounding quotes: a text of two or more bytes that starts and
// ends with the same quote character (double or single) loses them. Escapes are not decoded.
std::string_view unquote_css_string(std::string_view text);

}  // namespace quorvex::detail
