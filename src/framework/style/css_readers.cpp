// Inline-style rewriting, hex colours and keyword readers.
#include <cstddef>

#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

// ---------------------------------------------------------------------------------------------
// Hex colours.

int hex_digit(char c) {
  if (is_ascii_digit(c)) return c - '0';
  // Folding the case first lets one range test serve both cases: 'F' becomes 'f' and gives 15.
  // Other bytes give -1, which parse_hex_color tests before converting to unsigned.
  c = ascii_lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// Filters the old declarations, then appends the new ones, so with color set to blue "color:red;
// top:1px" becomes "top:1px;color:blue". A name given twice in `properties` is written twice.
std::string style_with_properties(std::string_view style,
                                  std::span<std::pair<std::string, std::string> const> properties) {
  auto is_replaced = [&](std::string_view name) {
    for (auto const& [property, value] : properties)
      if (property == name) return true;
    return false;
  };
  std::string out;
  auto append_piece = [&](std::string_view piece) {
    if (!out.empty()) out += ';';
    out += piece;
  };
  size_t begin = 0;
  // The bound includes style.size() so that a last piece without ";" is handled the same way;
  // `begin` then becomes size + 1 and ends the loop.
  while (begin <= style.size()) {
    size_t end = style.find(';', begin);
    if (end == std::string_view::npos) end = style.size();
    std::string_view piece = style.substr(begin, end - begin);
    size_t colon = piece.find(':');
    // A piece without a colon has no name to compare, so it is kept as written apart from
    // trimming.
    bool dropped = colon != std::string_view::npos && is_replaced(trim_css_ws(piece.substr(0, colon)));
    if (!dropped && !trim_css_ws(piece).empty()) append_piece(trim_css_ws(piece));
    begin = end + 1;
  }
  for (auto const& [property, value] : properties) {
    if (!out.empty()) out += ';';
    out += property;
    out += ':';
    out += value;
  }
  return out;
}

bool parse_hex_color(std::string_view text, uint32_t& out) {
  size_t n = text.size();
  // The length test comes first, so text[0] is not read from an empty text and at most eight
  // digits reach the array.
  if ((n != 4 && n != 5 && n != 7 && n != 9) || text[0] != '#') return false;
  uint32_t digits[8];
  for (size_t i = 1; i < n; ++i) {
    int d = hex_digit(text[i]);
    if (d < 0) return false;
    digits[i - 1] = uint32_t(d);
  }
  // Alpha starts opaque and is overwritten only by the four-channel forms.
  uint32_t channel[4] = {0, 0, 0, 255};
  if (n <= 5) {
    // Multiplying by 17 repeats the digit: f is 15, and 15 * 17 is 255, the same as ff.
    for (size_t i = 0; i + 1 < n; ++i) channel[i] = digits[i] * 17;
  } else {
    for (size_t i = 0; 2 * i + 1 < n; ++i) channel[i] = digits[2 * i] << 4 | digits[2 * i + 1];
  }
  out = channel[0] << 24 | channel[1] << 16 | channel[2] << 8 | channel[3];
  return true;
}

uint16_t parse_resize_keyword(std::string_view value) {
  std::string_view v = trim_css_ws(value);
  // Trimmed again because cutting "both !important" at the "!" leaves a trailing space.
  v = trim_css_ws(v.substr(0, v.find('!')));
  struct Entry {
    std::string_view keyword;
    uint8_t code;
  };
  static constexpr Entry kKeywords[] = {{"none", 0},   {"initial", 0},  {"both", 1}, {"horizontal", 2},
                                        {"inline", 2}, {"vertical", 3}, {"block", 3}};
  // The flag tells a known code 0 from an unknown word: "none" gives 0x100, an unknown keyword
  // gives 0.
  for (Entry const& e : kKeywords)
    if (iequals_ascii(v, e.keyword)) return kResizeRecognised | e.code;
  return 0;
}

uint8_t parse_cursor_keyword(std::string_view value) {
  struct Entry {
    std::string_view keyword;
    uint8_t code;
  };
  static constexpr Entry kKeywords[] = {{"pointer", 1},    {"text", 2},        {"crosshair", 3},
                                        {"move", 4},       {"not-allowed", 5}, {"ew-resize", 6},
                                        {"col-resize", 6}, {"ns-resize", 7},   {"row-resize", 7}};
  // Compared exactly, without trimming, so surrounding white space makes a keyword unknown.
  for (Entry const& e : kKeywords)
    if (value == e.keyword) return e.code;
  return 0;
}

std::string_view unquote_css_string(std::string_view text) {
  // The size test keeps a lone quote character from counting as both its own opening and closing
  // quote.
  bool const quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
  return quoted ? text.substr(1, text.size() - 2) : text;
}

}  // namespace quorvex::detail
