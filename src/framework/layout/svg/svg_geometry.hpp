// Geometry of inline SVG: the 2x3 transform, the path builder that turns every shape into the
// painter's flat path lists (moves, lines, cubics and closes only), the shape rules, and the
// readers of path data and transform lists.
//
// Rules: coordinates are computed in doubles and stored as floats. Readers never fail loudly:
// malformed input ends the reading at the fault and what was read stays. Numbers are read
// locale-independently and never as hexadecimal, "inf" or "nan". Nothing here recurses.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

// Maps a local point (x, y) to (a x + c y + e, b x + d y + f).
struct SvgTransform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  double map_x(double x, double y) const { return a * x + c * y + e; }
  double map_y(double x, double y) const { return b * x + d * y + f; }
  friend bool operator==(SvgTransform const&, SvgTransform const&) = default;
};

// left x right: `right` acts on the coordinates first.
SvgTransform operator*(SvgTransform const& left, SvgTransform const& right);

// The mean length of the two transformed unit vectors; stroke widths and radial gradient radii
// scale by it.
double svg_transform_scale(SvgTransform const& t);

// Reads a transform list (translate, scale, rotate and matrix; other functions and functions
// with too few numbers are skipped) into `out`, the first function written acting last. Returns
// whether at least one function was applied; `out` is the identity otherwise.
bool parse_svg_transform_list(std::string_view text, SvgTransform& out);

// One shape's outline in the flat path format, with the bounds of every point appended
// (control points included) and the transform of the shape's paint state, which the builder
// carries for the paint resolution but never applies.
class SvgPathBuilder {
 public:
  static constexpr double kEmptyMin = std::numeric_limits<double>::max();

  std::vector<float> path;
  double min_x = kEmptyMin, min_y = kEmptyMin, max_x = -kEmptyMin, max_y = -kEmptyMin;
  SvgTransform transform;

  // An empty path has invalid bounds.
  bool bounds_valid() const { return max_x >= min_x && max_y >= min_y; }

  void move_to(double x, double y);
  void line_to(double x, double y);
  void cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void close();
  // A closed ellipse of four cubic quarters, starting at (cx + rx, cy).
  void append_ellipse(double cx, double cy, double rx, double ry);
  // The element's "points": a move to the first pair and a line to each further complete pair
  // (a last unpaired number is ignored), closed when asked. Nothing, and false, unless the list
  // reads cleanly and has at least four numbers.
  bool append_points(dom::Element const& element, bool closed);

 private:
  void add_point(double x, double y);
};

// Appends SVG path data. True when at least one command was carried out; the commands carried
// out before a fault stay in the path.
bool append_svg_path_data(SvgPathBuilder& builder, std::string_view text);

// Skips separators (CSS white space and commas) from `cursor` and reads one number there,
// moving the cursor past it. False at the end of the text or when no number starts there.
bool svg_read_path_number(std::string_view text, size_t& cursor, double& out);

// The shapes that have an outline.
enum class SvgShape : unsigned char { None, Path, Circle, Ellipse, Rect, Line, Polyline, Polygon };

// The shape of a lower-cased tag name; None for every other name.
SvgShape svg_shape_of(std::string_view lower_name);

// Appends the outline of `element` by the rule of its shape (nothing for None).
void append_svg_shape(SvgPathBuilder& builder, SvgShape shape, dom::Element const& element);

}  // namespace quorvex::detail
