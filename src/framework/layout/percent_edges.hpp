// Percentage margins and paddings: the style store keeps them as percentages of the containing
// block's width; layout resolves them per pass, and painting takes the same pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {

// A percentage margin or padding (hundredths of a percent) of the containing block's width, in
// whole pixels.
inline int percent_edge_px(int16_t hundredths, int width) {
  return int(std::lround(double(hundredths) / 10000.0 * double(width)));
}
// The style's percentage paddings against a containing width, as layout resolves them; the
// style store keeps them as percentages.
inline void resolve_percentage_paddings(ComputedStyle& s, int width) {
  int16_t* paddings[] = {&s.padding_top, &s.padding_right, &s.padding_bottom, &s.padding_left};
  for (int side = 0; side < 4; ++side)
    if (s.padding_percent_sides & (1u << side))
      *paddings[side] = int16_t(std::clamp(percent_edge_px(s.padding_percent[side], width), 0, 32767));
}

}  // namespace quorvex::detail
