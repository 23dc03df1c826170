// The computed box style of one element, read from the cascade's winning declarations.
#pragma once

#include <array>

#include "css/cascade.hpp"
#include "css/values.hpp"
#include "flex/flex.hpp"
#include "vg/vg.hpp"

namespace quorvex::preview {

struct BoxStyle {
  bool hidden = false;          // display: none
  bool flex_container = false;  // display: flex; other boxes lay out as blocks
  flex::Style layout;           // everything the flex engine takes
  // Inherited text properties.
  vg::ColorF color{0, 0, 0, 1};
  float font_size = 16;
  float line_height = 0;         // px; 0 means the font's own line height ("normal")
  float line_height_factor = 0;  // a unitless line-height, inherited as the factor
  bool bold = false;
  int text_align = vg::AlignLeft;
  // Painting.
  vg::ColorF background{0, 0, 0, 0};
  bool has_gradient = false;
  vg::ColorF gradient_from, gradient_to;
  float gradient_angle = 180;                     // degrees, CSS convention (0 = to top, clockwise)
  std::array<vg::ColorF, 4> border_color{};       // by flex::Edge
  std::array<css::LengthPercentage, 4> radius{};  // top-left, top-right, bottom-right, bottom-left
  bool has_shadow = false;
  float shadow_x = 0, shadow_y = 0, shadow_blur = 0, shadow_spread = 0;
  vg::ColorF shadow_color{0, 0, 0, 0};
  float opacity = 1;
};

// The style of `element` given its parent's computed style (null for the root).
BoxStyle compute_style(dom::Element const& element, BoxStyle const* parent);

// A corner radius in px for a box of the given size (percentages refer to the box).
float resolve_radius(css::LengthPercentage const& r, float box_size);

}  // namespace quorvex::preview
