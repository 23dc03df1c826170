// Small box rules the document model and the passes above it share: pixel clamping of generated
// paddings and lengths, and the test for a flex container.
#pragma once

#include <cstdint>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {

// A pixel value clamped to the signed 16-bit range of the computed style's lengths.
constexpr int16_t clamp_css_px(int value) {
  return value >= 32768 ? int16_t(32767) : value < -32768 ? int16_t(-32768) : int16_t(value);
}

// Flex and inline-flex; grid containers are tested separately by their callers.
constexpr bool is_flex_container_display(ComputedStyle::Display display) {
  return display == ComputedStyle::Display::Flex || display == ComputedStyle::Display::InlineFlex;
}

}  // namespace quorvex::detail
