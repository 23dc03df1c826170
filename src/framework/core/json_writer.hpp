// Bounded, allocation-free, locale-independent text writer for the diagnostic JSON formats.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvex::detail {

class FixedWriter {
 public:
  FixedWriter(char* buf, size_t size) : buf_(buf), size_(size) {}

  FixedWriter& str(std::string_view s) {
    if (ok_ && s.size() < size_ - len_) {
      std::memcpy(buf_ + len_, s.data(), s.size());
      len_ += s.size();
    } else {
      ok_ = false;
    }
    return *this;
  }
  template <class Int>
  FixedWriter& num(Int v) {
    char tmp[32];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    return str(std::string_view(tmp, size_t(r.ptr - tmp)));
  }
  // Two decimals, '.' whatever the locale; non-finite values would break JSON, so they print 0.
  FixedWriter& fixed2(double v) {
    if (!std::isfinite(v)) v = 0;
    char tmp[330];  // DBL_MAX in fixed notation fits; such a line then overflows and is dropped
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return str("0.00");
    return str(std::string_view(tmp, size_t(r.ptr - tmp)));
  }
  // Length written, or 0 when the text did not fit (a terminating NUL is kept in the buffer).
  size_t finish() {
    if (!ok_ || size_ == 0 || len_ >= size_) {
      if (size_) buf_[0] = 0;
      return 0;
    }
    buf_[len_] = 0;
    return len_;
  }

 private:
  char* buf_;
  size_t size_;
  size_t len_ = 0;
  bool ok_ = true;
};

}  // namespace quorvex::detail
