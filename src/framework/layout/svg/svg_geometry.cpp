// The path builder, the transform and the shape rules.
#include "framework/layout/svg/svg_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "dom/dom.hpp"
#include "framework/layout/svg/svg_dom.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/number_list.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// ---- Transform ------------------------------------------------------------------------------

SvgTransform operator*(SvgTransform const& l, SvgTransform const& r) {
  // Columns of r pass through l's linear part, and only the last column also gains l's offset. A
  // translation by 10 times a scale by 2 gives a = 2 and e = 10, so x = 3 maps to 16: scaled
  // first, then moved.
  return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
          l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

// A pure rotation gives 1 and a scale of 2 by 4 gives 3, so uneven scaling is averaged, not
// followed per axis.
double svg_transform_scale(SvgTransform const& t) { return (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2; }

// ---- Path builder ---------------------------------------------------------------------------

void SvgPathBuilder::add_point(double x, double y) {
  // Only the stored floats are saturated; the bounds keep the doubles, so gradient boxes are
  // measured from the unrounded coordinates.
  path.push_back(to_float_saturate(x));
  path.push_back(to_float_saturate(y));
  min_x = std::min(min_x, x);
  min_y = std::min(min_y, y);
  max_x = std::max(max_x, x);
  max_y = std::max(max_y, y);
}

void SvgPathBuilder::move_to(double x, double y) {
  // The command code goes in before its coordinates: one pair follows a move or a line, three
  // pairs follow a cubic and none follows a close.
  path.push_back(kPathMove);
  add_point(x, y);
}

void SvgPathBuilder::line_to(double x, double y) {
  path.push_back(kPathLine);
  add_point(x, y);
}

void SvgPathBuilder::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  path.push_back(kPathCubic);
  add_point(c1x, c1y);
  add_point(c2x, c2y);
  add_point(x, y);
}

void SvgPathBuilder::close() { path.push_back(kPathClose); }

namespace {
// The cubic that best follows a quarter circle of radius 1: 4 (sqrt 2 - 1) / 3.
constexpr double kKappa = 0.5522847498307936;
}  // namespace

void SvgPathBuilder::append_ellipse(double cx, double cy, double rx, double ry) {
  // Distance of each control point from its quarter's end, along the tangent; a radius of 10 gives
  // about 5.52.
  double const kx = kKappa * rx, ky = kKappa * ry;
  move_to(cx + rx, cy);
  // The quarters pass through (cx, cy + ry), (cx - rx, cy) and (cx, cy - ry) back to the start.
  // Each begins where the one before ended, because a cubic stores no start point of its own.
  cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  close();
}

bool SvgPathBuilder::append_points(dom::Element const& element, bool closed) {
  std::vector<double> numbers;
  // Both tests come before the first append, so a refused list leaves the builder as it was.
  if (!parse_number_list(svg_attr(element, "points"), numbers) || numbers.size() < 4) return false;
  move_to(numbers[0], numbers[1]);
  // Testing i + 1 keeps the pair inside the list: five numbers give one move and one line, and the
  // fifth is dropped.
  for (size_t i = 2; i + 1 < numbers.size(); i += 2) line_to(numbers[i], numbers[i + 1]);
  if (closed) close();
  return true;
}

// ---- Shape rules ----------------------------------------------------------------------------

SvgShape svg_shape_of(std::string_view name) {
  if (name == "path") return SvgShape::Path;
  if (name == "circle") return SvgShape::Circle;
  if (name == "ellipse") return SvgShape::Ellipse;
  if (name == "rect") return SvgShape::Rect;
  if (name == "line") return SvgShape::Line;
  if (name == "polyline") return SvgShape::Polyline;
  if (name == "polygon") return SvgShape::Polygon;
  return SvgShape::None;
}

namespace {

void append_circle(SvgPathBuilder& b, dom::Element const& e) {
  double const r = svg_attr_number(e, "r", 0);
  // Without a positive radius nothing is appended, so a fresh builder keeps its invalid bounds and
  // gradient_paint refuses it.
  if (r > 0) b.append_ellipse(svg_attr_number(e, "cx", 0), svg_attr_number(e, "cy", 0), r, r);
}

void append_ellipse_shape(SvgPathBuilder& b, dom::Element const& e) {
  double const rx = svg_attr_number(e, "rx", 0), ry = svg_attr_number(e, "ry", 0);
  if (rx > 0 && ry > 0) b.append_ellipse(svg_attr_number(e, "cx", 0), svg_attr_number(e, "cy", 0), rx, ry);
}

// Corner radii of a rect: a missing (negative) radius takes the other's value, and neither may
// pass half the side it lies on.
void rect_corner_radii(dom::Element const& e, double w, double h, double& rx, double& ry) {
  // -1 marks a missing radius, and a negative one written in the document is treated the same way.
  // The copying must precede the limits: with rx = 8, no ry and a 10 by 40 rect, ry takes 8 and rx
  // then shrinks to 5; limiting first would hand 5 to both.
  rx = svg_attr_number(e, "rx", -1);
  ry = svg_attr_number(e, "ry", -1);
  if (rx < 0 && ry >= 0) rx = ry;
  if (ry < 0 && rx >= 0) ry = rx;
  rx = rx > 0 ? std::min(rx, w / 2) : 0;
  ry = ry > 0 ? std::min(ry, h / 2) : 0;
}

void append_rect(SvgPathBuilder& b, dom::Element const& e) {
  double const w = svg_attr_number(e, "width", 0), h = svg_attr_number(e, "height", 0);
  if (!(w > 0 && h > 0)) return;
  double const x = svg_attr_number(e, "x", 0), y = svg_attr_number(e, "y", 0);
  double rx = 0, ry = 0;
  rect_corner_radii(e, w, h, rx, ry);
  // One zero radius is enough for square corners, as a corner needs extent along both axes.
  if (rx == 0 || ry == 0) {
    b.move_to(x, y);
    b.line_to(x + w, y);
    b.line_to(x + w, y + h);
    b.line_to(x, y + h);
    b.close();
    return;
  }
  // q is the share of a radius between the square corner and a control point, about 0.448, so a
  // radius of 10 puts it 4.48 from the corner. R and B are the far edges. The outline starts after
  // the corner at (x, y) and heads towards R; when rx is half the width, the lines along y and B
  // have zero length.
  double const q = 1 - kKappa, R = x + w, B = y + h;
  b.move_to(x + rx, y);
  b.line_to(R - rx, y);
  b.cubic_to(R - q * rx, y, R, y + q * ry, R, y + ry);
  b.line_to(R, B - ry);
  b.cubic_to(R, B - q * ry, R - q * rx, B, R - rx, B);
  b.line_to(x + rx, B);
  b.cubic_to(x + q * rx, B, x, B - q * ry, x, B - ry);
  b.line_to(x, y + ry);
  b.cubic_to(x, y + q * ry, x + q * rx, y, x + rx, y);
  b.close();
}

// Missing coordinates are 0, so two points are appended in every case. A horizontal line has
// bounds of zero height, which bounds_valid still accepts.
void append_line(SvgPathBuilder& b, dom::Element const& e) {
  b.move_to(svg_attr_number(e, "x1", 0), svg_attr_number(e, "y1", 0));
  b.line_to(svg_attr_number(e, "x2", 0), svg_attr_number(e, "y2", 0));
}

}  // namespace

// Appends to whatever the builder already holds and clears nothing, so separate outlines need
// separate builders. The results of the path and points readers are dropped here; a caller tells
// an empty outline by the builder's path or bounds.
void append_svg_shape(SvgPathBuilder& b, SvgShape shape, dom::Element const& e) {
  switch (shape) {
    case SvgShape::Path: append_svg_path_data(b, svg_attr(e, "d")); break;
    case SvgShape::Circle: append_circle(b, e); break;
    case SvgShape::Ellipse: append_ellipse_shape(b, e); break;
    case SvgShape::Rect: append_rect(b, e); break;
    case SvgShape::Line: append_line(b, e); break;
    case SvgShape::Polyline: b.append_points(e, false); break;
    case SvgShape::Polygon: b.append_points(e, true); break;
    case SvgShape::None: break;
  }
}

}  // namespace quorvex::detail
