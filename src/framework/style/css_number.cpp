#include "framework/style/css_number.hpp"

#include <charconv>

#include "framework/style/css_chars.hpp"

namespace quorvex::detail {
namespace {

// Decimal exponent of the first significant digit of a number that std::from_chars found out of
// range: above 0 means it overflowed, otherwise it underflowed.
int64_t decimal_magnitude(std::string_view number) {
  size_t i = 0;
  int64_t magnitude = 0;
  bool significant = false;
  for (; i < number.size() && is_ascii_digit(number[i]); ++i) {
    if (number[i] != '0') significant = true;
    if (significant) ++magnitude;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && is_ascii_digit(number[i]); ++i) {
      if (significant) continue;
      if (number[i] != '0')
        significant = true;
      else
        --magnitude;
    }
  }
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    int64_t exponent = 0;
    for (; i < number.size() && is_ascii_digit(number[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

NumberRead read_number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A digit, or a point followed by a digit, must come first: no words such as "inf" or "nan".
  bool starts_number = i < text.size() && (is_ascii_digit(text[i]) ||
                                           (text[i] == '.' && i + 1 < text.size() && is_ascii_digit(text[i + 1])));
  if (!starts_number) return {};
  char const* begin = text.data() + i;
  char const* end = text.data() + text.size();
  double value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  if (ptr == begin) return {};
  NumberRead read;
  read.length = size_t(ptr - text.data());
  if (ec == std::errc::result_out_of_range) {
    read.out_of_range = true;
    value = decimal_magnitude({begin, size_t(ptr - begin)}) > 0 ? HUGE_VAL : 0.0;
  }
  read.value = negative ? -value : value;
  return read;
}

void append_number_g(std::string& out, double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  out.append(buffer, result.ptr);
}

}  // namespace quorvex::detail
