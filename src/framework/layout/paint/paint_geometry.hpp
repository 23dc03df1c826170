// Small geometry shared by the painting steps: rounding, colour tests, box insets, rectangle
// overlap, font size, corner radii and arcs in the painter's flat path format.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// Nearest integer, halves away from zero; clamped to the 32-bit range (NaN gives 0).
int32_t round_away(double v);

// A style colour (0xRRGGBBAA) paints something when its alpha is not 0.
constexpr bool is_visible(uint32_t rgba) { return (rgba & 0xffu) != 0; }

// Per-side lengths in the order top, right, bottom, left.
struct Insets {
  int32_t top = 0, right = 0, bottom = 0, left = 0;
  int32_t largest() const;
};

// Border widths as painted: 0 for every side without border style or without its side bit.
Insets border_insets(ComputedStyle const& style);
Insets padding_insets(ComputedStyle const& style);
Insets add(Insets const& a, Insets const& b);
// The rectangle shrunk by the insets, its width and height kept at 0 or more.
Rect inset_rect(Rect const& rect, Insets const& in);

// The overlap of two rectangles; width and height 0 when they do not meet.
Rect intersect(Rect const& a, Rect const& b);

// The style's font size in pixels, 16 when it has none.
constexpr int32_t size_or_16(ComputedStyle const& s) { return s.font_size == 0 ? 16 : int32_t(s.font_size); }

// Corner radii in the painter's order: top-left, top-right, bottom-right, bottom-left.
struct CornerRadii {
  float tl = 0, tr = 0, br = 0, bl = 0;
  bool any() const { return tl > 0 || tr > 0 || br > 0 || bl > 0; }
  bool all_equal() const { return tl == tr && tr == br && br == bl; }
  float largest() const;
  float operator[](int corner) const;  // 0 tl, 1 tr, 2 br, 3 bl
  friend bool operator==(CornerRadii const&, CornerRadii const&) = default;
};

// The style's radii for a box of the given size: a negative value is hundredths of a percent of
// the smaller side.
CornerRadii own_radii(ComputedStyle const& style, int32_t w, int32_t h);

// A solid path paint of one colour.
PathPaint solid_paint(Color color);

// Appends an elliptical arc from angle a0 to a1 (degrees on screen: 0 points right, positive
// turns clockwise) as cubic segments of at most a quarter turn each; no move is appended.
// Nothing when the angles are equal; a negative sweep runs counter-clockwise.
void append_arc(std::vector<float>& path, float cx, float cy, float rx, float ry, float a0, float a1);

// The point of that ellipse at an angle.
void arc_point(float cx, float cy, float rx, float ry, float angle, float& x, float& y);

}  // namespace quorvex::detail
