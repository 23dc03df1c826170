// A builder's source position (file, line, column), the identity of a keyless View node.
// std::source_location where the standard library provides it; otherwise (clang 14 with
// libstdc++ 12, whose std::source_location needs a builtin that compiler lacks) the compiler's
// own position builtins, which give the same three values at the caller.
#pragma once

#include <cstdint>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace quorvex {

class SourceLocation {
 public:
  constexpr SourceLocation() noexcept = default;
  constexpr SourceLocation(char const* file, uint_least32_t line, uint_least32_t column) noexcept
      : file_(file ? file : ""), line_(line), column_(column) {}

#if defined(__cpp_lib_source_location)
  // Implicit, so that callers holding a std::source_location pass it as it is.
  constexpr SourceLocation(std::source_location const& at) noexcept  // NOLINT(google-explicit-constructor)
      : SourceLocation(at.file_name(), at.line(), at.column()) {}
  static constexpr SourceLocation current(std::source_location at = std::source_location::current()) noexcept {
    return at;
  }
#elif defined(__has_builtin) && __has_builtin(__builtin_FILE) && __has_builtin(__builtin_LINE) && \
    __has_builtin(__builtin_COLUMN)
  static constexpr SourceLocation current(char const* file = __builtin_FILE(), uint_least32_t line = __builtin_LINE(),
                                          uint_least32_t column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
#else
  static constexpr SourceLocation current() noexcept { return {}; }
#endif

  constexpr char const* file_name() const noexcept { return file_; }
  constexpr uint_least32_t line() const noexcept { return line_; }
  constexpr uint_least32_t column() const noexcept { return column_; }

 private:
  char const* file_ = "";
  uint_least32_t line_ = 0;
  uint_least32_t column_ = 0;
};

}  // namespace quorvex
