// The number formats of widget attributes and the slug of element ids. Numbers are written with
// std::to_chars, which formats as printf does in the "C" locale whatever the process locale is.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "quorvex/view.hpp"

namespace quorvex {

namespace {

// Not-a-number is written as 0: an attribute the controls read back must hold a number.
double finite_or_zero(double value) { return std::isnan(value) ? 0.0 : value; }

}  // namespace

std::string format_number(double value) {
  char buf[64];
  auto const [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, finite_or_zero(value), std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string format_percent(double fraction) {
  double f = finite_or_zero(fraction);
  if (f < 0) f = 0;
  if (f > 1) f = 1;
  return format_number(f * 100.0) + "%";
}

std::string format_px(double length) {
  double const v = std::isfinite(length) && length > 0 ? length : 0.0;
  // Texts of 64 characters or more do not fit and give "0px".
  char buf[63];
  auto const [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0px";
  std::string_view text(buf, size_t(end - buf));
  while (!text.empty() && text.back() == '0') text.remove_suffix(1);
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty()) return "0px";
  return std::string(text) + "px";
}

std::string detail::slugify(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char const c : text) {
    if (c >= 'A' && c <= 'Z') {
      out += char(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else if (c == ' ' || c == '-' || c == '_') {
      if (!out.empty() && out.back() != '-') out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  if (out.empty()) out = "color";
  return out;
}

}  // namespace quorvex
