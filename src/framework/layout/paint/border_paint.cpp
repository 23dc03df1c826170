// Borders, side by side.
//
// Sections: 1 the sides of a box, 2 the border-line routine, 3 strips of rounded boxes,
// 4 the driver.
#include <algorithm>
#include <cmath>

#include "framework/layout/paint/box_paint.hpp"

namespace quorvex::detail {

namespace {

// ---- 1. The sides of a box ------------------------------------------------------------------

// Sides in clockwise order from the top: 0 top, 1 right, 2 bottom, 3 left.
struct BorderSides {
  // The arrays share one index, the side number, so neighbours are found with (side + 1) & 3 and
  // the run logic of section 3 can count past 3 and wrap.
  float width[4] = {};
  uint32_t color[4] = {};
  ComputedStyle::BorderStyle style[4] = {};
  bool visible(int side) const { return width[side] > 0 && is_visible(color[side]); }
  bool any_visible() const { return visible(0) || visible(1) || visible(2) || visible(3); }
  // Every side that draws is solid.
  bool solid() const {
    // Sides of width 0 are skipped whatever their style, but a transparent side with a width still
    // counts.
    for (int i = 0; i < 4; ++i)
      if (width[i] > 0 && style[i] != ComputedStyle::BorderStyle::Solid) return false;
    return true;
  }
  // Styles are not compared, so this proves a uniform ring only together with solid(). With one
  // visible side as well, equal widths mean that all four are above 0.
  bool same_color_and_width() const {
    for (int i = 1; i < 4; ++i)
      if (width[i] != width[0] || color[i] != color[0]) return false;
    return true;
  }
};

// Widths and line styles come from the computed style, colours from the animated one, so a running
// colour change shows without a new layout.
BorderSides border_sides(ComputedStyle const& s, AnimatedStyle const& a) {
  Insets const w = border_insets(s);
  BorderSides sides;
  int32_t const widths[4] = {w.top, w.right, w.bottom, w.left};
  uint32_t const own[4] = {a.border_top_color, a.border_right_color, a.border_bottom_color, a.border_left_color};
  uint8_t const bits[4] = {kSideTop, kSideRight, kSideBottom, kSideLeft};
  for (int i = 0; i < 4; ++i) {
    sides.width[i] = float(widths[i]);
    sides.style[i] = s.side_style(bits[i]);
    // A side's own colour counts only while its bit is set in border_color_sides; otherwise the
    // side takes the shared border colour.
    sides.color[i] = (a.border_color_sides & bits[i]) ? own[i] : a.border_color;
  }
  return sides;
}

}  // namespace

// ---- 2. The border-line routine ---------------------------------------------------------------

namespace {

// A solid rule as a rectangle with square-cut ends: a stroked line would reach past the box by
// half its width at either end.
void solid_rule(Painter& p, Color color, float x0, float y0, float x1, float y1, float width, bool horizontal) {
  if (horizontal) {
    int32_t const left = round_away(std::min(x0, x1)), right = round_away(std::max(x0, x1));
    // Both edges are rounded, not the thickness, so the rule fills the pixels between them: y0 =
    // 11.5 with width 3 gives 10 to 13. A rule whose edges round to the same pixel is not drawn.
    int32_t const top = round_away(y0 - width / 2), bottom = round_away(y0 + width / 2);
    if (right > left && bottom > top) p.fill_rect({left, top, right - left, bottom - top}, color);
    return;
  }
  if (std::fabs(x1 - x0) >= 0.5f) {  // slanted: no rectangle describes it
    p.stroke_line(x0, y0, x1, y1, color, width);
    return;
  }
  int32_t const top = round_away(std::min(y0, y1)), bottom = round_away(std::max(y0, y1));
  int32_t const left = round_away(x0 - width / 2), right = round_away(x0 + width / 2);
  if (right > left && bottom > top) p.fill_rect({left, top, right - left, bottom - top}, color);
}

// Dashes are three widths long with gaps of one width, both at least 1 so that thin borders still
// advance. Width 2 over length 20 starts dashes at 0, 8 and 16; the last is cut from 6 to 4 to end
// with the line.
void dashed_rule(Painter& p, Color color, float x0, float y0, float len, float ux, float uy, float width,
                 bool horizontal) {
  float const dash = std::max(1.0f, 3 * width), gap = std::max(1.0f, width);
  int32_t const thickness = round_away(width);
  for (float pos = 0; pos < len; pos += dash + gap) {
    int32_t const seg = round_away(std::min(len, pos + dash) - pos);
    if (seg <= 0 || thickness <= 0) continue;
    if (horizontal)
      p.fill_rect({round_away(x0 + ux * pos), round_away(y0 - width / 2), seg, thickness}, color);
    else
      p.fill_rect({round_away(x0 - width / 2), round_away(y0 + uy * pos), thickness, seg}, color);
  }
}

// Centres start one radius in and lie two widths apart, leaving a gap of one dot: width 4 over
// length 20 puts them at 2, 10 and 18. The width must be above 0, or the loop would not advance;
// paint_border_line ensures that.
void dotted_rule(Painter& p, Color color, float x0, float y0, float len, float ux, float uy, float width) {
  float const r = width / 2;
  for (float pos = r; pos <= len; pos += 2 * width) p.fill_circle(x0 + ux * pos, y0 + uy * pos, r, color);
}

void double_rule(Painter& p, Color color, float x0, float y0, float len, float width, bool horizontal) {
  // Each of the two rules takes a third of the width, rounded down but at least 1, and the gap
  // takes the rest: width 5 gives 1, 3, 1 and width 6 gives 2, 2, 2. At width 2 the rules touch,
  // at width 1 they coincide.
  int32_t const third = int32_t(std::floor(width / 3));
  int32_t const t = third > 1 ? third : 1;
  int32_t const l = round_away(len);
  if (l <= 0) return;
  if (horizontal) {
    p.fill_rect({round_away(x0), round_away(y0 - width / 2), l, t}, color);
    p.fill_rect({round_away(x0), round_away(y0 - width / 2 + width - float(t)), l, t}, color);
  } else {
    p.fill_rect({round_away(x0 - width / 2), round_away(y0), t, l}, color);
    p.fill_rect({round_away(x0 - width / 2 + width - float(t)), round_away(y0), t, l}, color);
  }
}

}  // namespace

void paint_border_line(Painter& p, ComputedStyle::BorderStyle style, Color color, float x0, float y0, float x1,
                       float y1, float width) {
  float const dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  // Written as negated comparisons so that NaN is turned away too. A zero length would divide by
  // zero below, and a zero width would keep dotted_rule from ending.
  if (!(width > 0) || !(len > 0)) return;
  float const ux = dx / len, uy = dy / len;
  bool const horizontal = std::fabs(dy) < 0.5f;
  using S = ComputedStyle::BorderStyle;
  switch (style) {
    case S::Solid: solid_rule(p, color, x0, y0, x1, y1, width, horizontal); break;
    case S::Dashed: dashed_rule(p, color, x0, y0, len, ux, uy, width, horizontal); break;
    case S::Dotted: dotted_rule(p, color, x0, y0, len, ux, uy, width); break;
    case S::Double: double_rule(p, color, x0, y0, len, width, horizontal); break;
    // Any other style draws nothing, even when the side has a width and a visible colour.
    default: break;
  }
}

// ---- 3. Strips of rounded boxes -----------------------------------------------------------------

namespace {

// Corner c ends side c (clockwise): 0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left. Its
// arc runs clockwise from angle `start` to start + 90 (degrees on screen, 0 pointing right).
struct Corner {
  float start = 0;
  float split = 0;                         // where side c hands over to side c + 1
  float ox = 0, oy = 0, r = 0;             // outer arc
  float ix = 0, iy = 0, irx = 0, iry = 0;  // inner arc (radii 0: a sharp inner corner at ix, iy)
};

// Works out corner c, between side c and the next one clockwise, from the border box, the radii
// and the four widths. Angles may exceed 360, as corner 3 starts at 540; they are only compared
// within one corner.
Corner make_corner(RectF const& b, CornerRadii const& radii, float const widths[4], int c) {
  Corner k;
  k.start = 270.0f + 90.0f * float(c);
  float const in = widths[c], out = widths[(c + 1) & 3];
  // The wider side gets more of the arc: equal widths split it at 45 degrees, 6 against 2 at about
  // 72. A side of width 0 gets none of it, so its neighbour's strip covers the whole corner.
  k.split = k.start + float(std::atan2(in, out) * 180.0 / M_PI);
  bool const right = c == 0 || c == 1, bottom = c == 1 || c == 2;
  // The signs point outwards from the box, so subtracting them times a distance moves inwards at
  // any of the four corners.
  float const sx = right ? 1.0f : -1.0f, sy = bottom ? 1.0f : -1.0f;
  float const ex = right ? b.x + b.w : b.x, ey = bottom ? b.y + b.h : b.y;
  float const wv = right ? widths[1] : widths[3], wh = bottom ? widths[2] : widths[0];
  float const limit = std::max(0.0f, std::min(b.w, b.h) / 2);
  // The radii are stored from the top-left corner on, while corner 0 here is the top-right, hence
  // the shift by one. The limit of half the shorter side keeps neighbouring arcs from overlapping.
  k.r = std::clamp(radii[(c + 1) & 3], 0.0f, limit);
  k.ox = ex - sx * k.r;
  k.oy = ey - sy * k.r;
  float irx = k.r - wv, iry = k.r - wh;
  // A border at least as thick as the radius on either side leaves no inner curve, so both radii
  // drop to 0. Radius 10 with widths 4 and 2 gives 6 and 8; radius 3 with width 4 gives a sharp
  // corner.
  if (irx <= 0 || iry <= 0) irx = iry = 0;
  k.irx = irx;
  k.iry = iry;
  // With an inner curve, width plus inner radius is the outer radius again, so both arcs share a
  // centre. Without one, this is the point where the inner edges of the two sides meet.
  k.ix = ex - sx * (wv + irx);
  k.iy = ey - sy * (wh + iry);
  return k;
}

void outer_point(Corner const& k, float angle, float& x, float& y) { arc_point(k.ox, k.oy, k.r, k.r, angle, x, y); }
void inner_point(Corner const& k, float angle, float& x, float& y) { arc_point(k.ix, k.iy, k.irx, k.iry, angle, x, y); }

void line_to(std::vector<float>& path, float x, float y) { path.insert(path.end(), {kPathLine, x, y}); }

// The line to the arc's first point draws the straight edge from the previous corner. With radius
// 0 that point is the box corner itself and no arc follows.
void outer_arc(std::vector<float>& path, Corner const& k, float a0, float a1) {
  float x, y;
  outer_point(k, a0, x, y);
  line_to(path, x, y);
  if (k.r > 0) append_arc(path, k.ox, k.oy, k.r, k.r, a0, a1);
}

// Callers pass a0 above a1, since the inner edge is walked backwards. Testing irx alone is enough:
// make_corner zeroes both radii together.
void inner_arc(std::vector<float>& path, Corner const& k, float a0, float a1) {
  float x, y;
  inner_point(k, a0, x, y);
  line_to(path, x, y);
  if (k.irx > 0) append_arc(path, k.ix, k.iy, k.irx, k.iry, a0, a1);
}

}  // namespace

// Appends one closed outline for sides first to last: clockwise along the outer edge, then back
// along the inner one. `last` may run past 3 for a run that wraps past the left side, but a strip
// holds at most four sides; other ranges append nothing.
void append_border_strip(std::vector<float>& path, RectF const& box, CornerRadii const& radii, float const widths[4],
                         int first, int last, float overlap) {
  if (last < first || last > first + 3) return;
  // The head is the corner before the first side, the tail the one that ends the last side. For
  // sides 0 to 1 these are corners 3 and 1, and corner 0 lies whole inside the strip.
  Corner const head = make_corner(box, radii, widths, (first + 3) & 3);
  Corner const tail = make_corner(box, radii, widths, last & 3);
  // `overlap`, in degrees, pushes both cuts beyond the split into the neighbours' share, but not
  // past the ends of the corner arcs.
  float const begin = std::max(head.start, head.split - overlap);
  float const end = std::min(tail.start + 90, tail.split + overlap);
  float x, y;
  outer_point(head, begin, x, y);
  path.insert(path.end(), {kPathMove, x, y});
  if (head.r > 0) append_arc(path, head.ox, head.oy, head.r, head.r, begin, head.start + 90);
  for (int side = first; side <= last; ++side) {
    Corner const k = make_corner(box, radii, widths, side & 3);
    outer_arc(path, k, k.start, side < last ? k.start + 90 : end);
  }
  // Starting the inner arc at the same angle cuts straight across the border at the tail. Closing
  // the path makes the matching cut at the head.
  inner_arc(path, tail, end, tail.start);
  for (int side = last; side > first; --side) {
    Corner const k = make_corner(box, radii, widths, (side + 3) & 3);
    inner_arc(path, k, k.start + 90, k.start);
  }
  inner_arc(path, head, head.start + 90, begin);
  path.push_back(kPathClose);
}

namespace {

// The whole strip takes the first side's colour, so the caller must pass only runs of one colour.
void fill_strip(Painter& p, RectF const& box, CornerRadii const& radii, BorderSides const& sides, int first, int last,
                float overlap) {
  std::vector<float> path;
  append_border_strip(path, box, radii, sides.width, first, last, overlap);
  p.fill_path(path.data(), path.size(), solid_paint(to_color(sides.color[first & 3])));
}

// Runs of neighbouring visible sides of one colour are one strip, so no seam shows inside a run.
// One colour all round is two strips, the second reaching a little into the first's corners.
void paint_rounded_strips(Painter& p, Rect const& r, CornerRadii const& radii, BorderSides const& sides) {
  RectF const box{float(r.x), float(r.y), float(r.w), float(r.h)};
  auto joins = [&](int a, int b) {
    return sides.visible(a & 3) && sides.visible(b & 3) && sides.color[a & 3] == sides.color[b & 3];
  };
  // Without this case nothing would be drawn: each side would join the one before it, and the loop
  // below would find no start of a run.
  if (joins(0, 1) && joins(1, 2) && joins(2, 3) && joins(3, 0)) {
    fill_strip(p, box, radii, sides, 0, 1, 0);
    fill_strip(p, box, radii, sides, 2, 3, 6);
    return;
  }
  for (int first = 0; first < 4; ++first) {
    // A run begins only at a side that does not join its predecessor. With left and top red, right
    // and bottom blue, side 0 is skipped, side 1 draws 1 to 2 and side 3 draws 3 to 4, wrapping to
    // the top.
    if (!sides.visible(first) || joins(first + 3, first)) continue;
    int last = first;
    while (last < first + 3 && joins(last, last + 1)) ++last;
    fill_strip(p, box, radii, sides, first, last, 0);
  }
}

// ---- 4. The driver ----------------------------------------------------------------------------

// One ring. Corners of different radii take the strips' path: a stroke of the outline would sit
// on whole pixels and reach half a pixel past the box for odd widths.
void paint_uniform_solid(Painter& p, Rect const& r, CornerRadii const& radii, BorderSides const& sides) {
  // Side 0 stands for all four, which the caller has checked to be equal.
  float const width = sides.width[0];
  Color const color = to_color(sides.color[0]);
  if (!radii.any())
    p.fill_rounded_rect_ring(r, 0, width, color);
  else if (radii.all_equal())
    p.fill_rounded_rect_ring(r, radii.tl, width, color);
  else
    paint_rounded_strips(p, r, radii, sides);
}

// Allows one pixel of difference between width and height and half a pixel in the radius: a 40 by
// 41 box passes with radius 19.5. The widths must match because each arc is stroked around one
// common radius.
bool is_circle(Rect const& r, CornerRadii const& radii, BorderSides const& sides) {
  float const m = float(std::min(r.w, r.h));
  return radii.all_equal() && radii.tl > 0 && sides.width[0] == sides.width[1] && sides.width[1] == sides.width[2] &&
         sides.width[2] == sides.width[3] && m > 0 && std::abs(r.w - r.h) <= 1 && radii.tl >= m / 2 - 0.5f;
}

// Quarter arcs, each in its side's colour.
void paint_circle_sides(Painter& p, Rect const& r, BorderSides const& sides) {
  float const width = sides.width[0];
  // The stroke is centred on its radius, so it is drawn half a width in: size 40 and width 4 give
  // 18, covering 16 to 20.
  float const radius = float(std::min(r.w, r.h)) / 2 - width / 2;
  if (radius <= 0) return;
  float const cx = float(r.x) + float(r.w) / 2, cy = float(r.y) + float(r.h) / 2;
  for (int side = 0; side < 4; ++side)
    if (sides.visible(side))
      p.stroke_arc(cx, cy, radius, -45.0f + 90.0f * float(side), 45.0f + 90.0f * float(side),
                   to_color(sides.color[side]), width);
}

// Straight sides, in the order top, bottom, left, right: top and bottom span the whole width.
void paint_straight_sides(Painter& p, Rect const& r, ComputedStyle const& s, BorderSides const& sides) {
  float const x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h);
  float const t = sides.width[0], rt = sides.width[1], b = sides.width[2], l = sides.width[3];
  struct Line {
    int side;
    float x0, y0, x1, y1;
  };
  Line lines[4];
  // Collapsed borders are centred on the grid line half a pixel before the box edge. Boxes that
  // touch then draw their common border in the same place, as one's x + w is the next one's x.
  if (s.border_collapse) {
    lines[0] = {0, x, y - 0.5f, x + w, y - 0.5f};
    lines[1] = {2, x, y + h - 0.5f, x + w, y + h - 0.5f};
    lines[2] = {3, x - 0.5f, y - 0.5f, x - 0.5f, y + h - 0.5f};
    lines[3] = {1, x + w - 0.5f, y - 0.5f, x + w - 0.5f, y + h - 0.5f};
  } else {
    // Separate borders lie inside the box, centred half their width from its edge. Left and right
    // run only between the top and bottom borders, so the corners are not painted twice, which
    // would show with translucent colours.
    lines[0] = {0, x, y + t / 2, x + w, y + t / 2};
    lines[1] = {2, x, y + h - b / 2, x + w, y + h - b / 2};
    lines[2] = {3, x + l / 2, y + t, x + l / 2, y + h - b};
    lines[3] = {1, x + w - rt / 2, y + t, x + w - rt / 2, y + h - b};
  }
  for (Line const& line : lines)
    if (sides.visible(line.side))
      paint_border_line(p, sides.style[line.side], to_color(sides.color[line.side]), line.x0, line.y0, line.x1, line.y1,
                        sides.width[line.side]);
}

}  // namespace

// Picks the most uniform case that fits, so the order of the tests matters: a ring, a circle of
// quarter arcs, rounded strips, then straight lines. Borders with a side that is not solid take
// the last path and follow the rectangle even where the box has radii.
void paint_box_borders(Painter& painter, BoxPaint const& box) {
  if (!box.computed || !box.animated) return;
  ComputedStyle const& s = *box.computed;
  BorderSides const sides = border_sides(s, *box.animated);
  if (!sides.any_visible()) return;
  Rect const& r = box.rect;
  CornerRadii const radii = own_radii(s, r.w, r.h);
  bool const solid = sides.solid();
  if (solid && sides.same_color_and_width())
    paint_uniform_solid(painter, r, radii, sides);
  else if (solid && is_circle(r, radii, sides))
    paint_circle_sides(painter, r, sides);
  else if (solid && radii.any() && !s.border_collapse)
    paint_rounded_strips(painter, r, radii, sides);
  else
    paint_straight_sides(painter, r, s, sides);
}

}  // namespace quorvex::detail
