// printf-style formatting of the shell's diagnostic lines, the same under every C locale (the
// decimal point is always '.'). Understands what the shell's formats use: %d %i %u %c %s %f
// with an optional width ("%7.2f", zero-padded as "%02u"), precision ("%.1f", "%.3s"), the
// length modifiers l, ll, h, z, and "%%". An argument of the wrong kind, or a missing one, prints "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::detail {

class FormatArg {
 public:
  enum class Kind : uint8_t { Signed, Unsigned, Real, Char, Text };

  FormatArg(int v) : kind_(Kind::Signed), signed_(v) {}
  FormatArg(long v) : kind_(Kind::Signed), signed_(v) {}
  FormatArg(long long v) : kind_(Kind::Signed), signed_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(double v) : kind_(Kind::Real), real_(v) {}
  FormatArg(float v) : kind_(Kind::Real), real_(v) {}
  FormatArg(char v) : kind_(Kind::Char), char_(v) {}
  FormatArg(char const* v) : kind_(Kind::Text), text_(v ? v : "") {}
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(std::string const& v) : kind_(Kind::Text), text_(v) {}

  Kind kind() const { return kind_; }
  int64_t as_signed() const { return kind_ == Kind::Unsigned ? int64_t(unsigned_) : signed_; }
  uint64_t as_unsigned() const { return kind_ == Kind::Signed ? uint64_t(signed_) : unsigned_; }
  double real() const { return real_; }
  char character() const { return char_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double real_ = 0;
  char char_ = 0;
  std::string_view text_;
};

void format_append(std::string& out, std::string_view format, FormatArg const* args, size_t count);

template <class... Args>
std::string format_text(std::string_view format, Args const&... args) {
  std::string out;
  if constexpr (sizeof...(Args) == 0) {
    format_append(out, format, nullptr, 0);
  } else {
    FormatArg const list[] = {FormatArg(args)...};
    format_append(out, format, list, sizeof...(Args));
  }
  return out;
}

// Writes the line to standard error and flushes it, as every diagnostic trace does.
void write_trace_line(std::string_view line);

}  // namespace quorvex::detail
