/*
 * Reads a text into doubles by alternately skipping separators and calling read_number, so
 * leading, repeated and trailing separators are harmless.
 */
#include "framework/style/number_list.hpp"

#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

bool parse_number_list(std::string_view text, std::vector<double>& list) {
  auto is_separator = [](char c) { return is_css_ws(c) || c == ',' || c == '/'; };
  size_t i = 0;
  for (;;) {
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i >= text.size()) break;
    NumberRead read = read_number(text.substr(i));
    // Stopping at a zero length also guarantees that each pass of the endless loop advances.
    if (read.length == 0) return false;
    list.push_back(read.value);
    i += read.length;
    while (i < text.size() && is_css_ws(text[i])) ++i;
    if (i < text.size() && text[i] == '%') ++i;
  }
  return !list.empty();
}

}  // namespace quorvex::detail
