// Value types shared by every part of Quorvex.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quorvex {

// Four bytes, not premultiplied.
struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend constexpr bool operator==(Color, Color) = default;
};

// Integer rectangle in CSS pixels; half-open.
struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  friend constexpr bool operator==(Rect const&, Rect const&) = default;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  friend constexpr bool operator==(RectF const&, RectF const&) = default;
};

struct Point {
  int32_t x = 0, y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
  int32_t w = 0, h = 0;
  friend constexpr bool operator==(Size, Size) = default;
};

// Maps (x, y) to (a x + c y + e, b x + d y + f).
struct Mat2x3 {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend constexpr bool operator==(Mat2x3 const&, Mat2x3 const&) = default;
  constexpr bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// Valid only during the call that receives it; `text` is not NUL-terminated.
struct LogRecord {
  LogLevel level = LogLevel::Info;
  std::string_view text;
  uint64_t frame = 0;
  double t_ms = 0;
};

// Host allocation callbacks. The system keeps a pointer to the record, not a copy.
struct Allocator {
  void* (*alloc)(size_t size, size_t alignment, void* user) = nullptr;
  void* reserved = nullptr;  // never read
  void (*free)(void* block, void* user) = nullptr;
  void* user = nullptr;
};

enum class EventType : int32_t {
  None = 0,
  MouseMove = 1,
  MouseDown = 2,
  MouseUp = 3,
  MouseWheel = 4,
  KeyDown = 5,
  KeyUp = 6,
  TextInput = 7,
  Resize = 8,
  FocusLost = 9,
  FocusGained = 10,
  Composition = 11,
};

enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

enum class ViewTheme : int32_t { Plain = 0, Bootstrap = 1, Pellax = 2 };

// The library version, as reported in telemetry, tools and the Python module.
inline constexpr char const* kVersion = "0.4.2";

}  // namespace quorvex
