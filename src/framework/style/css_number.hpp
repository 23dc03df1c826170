// Locale-independent number reading and writing for the hand-written CSS readers, and the
// rounding and saturation rules every writer of a style member uses.
//
// Reading follows the C library's strtod in the "C" locale for decimal numbers (sign, digits,
// fraction, exponent; so "10-5" reads 10 and "1em" reads 1), but it never reads hexadecimal
// numbers, infinities or NaNs, skips no white space and never copies the text: reading is
// linear in the length of the number.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace quorvex::detail {

struct NumberRead {
  double value = 0;
  size_t length = 0;  // bytes read; 0 = no number at the start of the text
  // The magnitude does not fit a double: value is +-HUGE_VAL (overflow) or +-0 (underflow),
  // as strtod reports with ERANGE.
  bool out_of_range = false;
};

NumberRead read_number(std::string_view text);

// Appends the number as printf's "%g" writes it (six significant digits, the shorter of fixed
// and exponent notation), always with a "." decimal point.
void append_number_g(std::string& out, double value);

// A whole-valued double saturated to T's range; NaN gives 0.
template <class T>
T saturate_whole(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (whole >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(whole);
}

// The nearest integer with halves away from zero (the C library's round and lround), saturated
// to T's range; NaN gives 0. Never undefined behaviour, however large the value.
template <class T>
T round_saturate(double value) {
  return saturate_whole<T>(std::round(value));
}

// Truncation toward zero, saturated to T's range; NaN gives 0.
template <class T>
T truncate_saturate(double value) {
  return saturate_whole<T>(std::trunc(value));
}

// An integer saturated to T's range.
template <class T>
constexpr T saturate(int64_t value) {
  if (value < int64_t(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (value > int64_t(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(value);
}

// A double narrowed to a float without rounding to an integer; values beyond the float range
// become infinite instead of being undefined behaviour.
inline float to_float_saturate(double value) {
  if (value > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
  if (value < -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
  return float(value);
}

// A double clamped into [lo, hi]; NaN gives lo.
constexpr double clamp_number(double value, double lo, double hi) {
  return !(value >= lo) ? lo : value > hi ? hi : value;
}

}  // namespace quorvex::detail
