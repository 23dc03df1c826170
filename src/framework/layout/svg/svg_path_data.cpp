// The reader of SVG path data: every command becomes moves, lines and cubics; quadratic
// segments are raised to cubics and elliptical arcs are split into quarter-turn cubic pieces.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "framework/layout/svg/svg_geometry.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

namespace {

bool is_path_separator(char c) { return is_ascii_ws(c) || c == ','; }

void skip_separators(std::string_view text, size_t& i) {
  while (i < text.size() && is_path_separator(text[i])) ++i;
}

struct Point2 {
  double x = 0, y = 0;
};

Point2 operator+(Point2 p, Point2 q) { return {p.x + q.x, p.y + q.y}; }
Point2 operator-(Point2 p, Point2 q) { return {p.x - q.x, p.y - q.y}; }
Point2 operator*(double k, Point2 p) { return {k * p.x, k * p.y}; }

// The reader's state between commands.
struct PathCursor {
  std::string_view text;
  size_t pos = 0;
  Point2 current, subpath_start;
  char previous = 0;  // the last command carried out; 0 before the first
  Point2 last_cubic_control, last_quad_control;
};

// ---- Operands -------------------------------------------------------------------------------

bool read_number(PathCursor& c, double& out) { return svg_read_path_number(c.text, c.pos, out); }

// A point; relative commands offset it from `origin`, the current point when the command began.
bool read_point(PathCursor& c, bool relative, Point2 origin, Point2& out) {
  if (!read_number(c, out.x) || !read_number(c, out.y)) return false;
  if (relative) out = out + origin;
  return true;
}

// An arc flag: one character, "0" or "1", after separators.
bool read_flag(PathCursor& c, bool& out) {
  skip_separators(c.text, c.pos);
  if (c.pos >= c.text.size() || (c.text[c.pos] != '0' && c.text[c.pos] != '1')) return false;
  out = c.text[c.pos++] == '1';
  return true;
}

// ---- Arcs -----------------------------------------------------------------------------------

// An elliptical arc in centre form: E(theta) on the ellipse of radii rx, ry turned by phi.
struct CenterArc {
  double cx = 0, cy = 0, rx = 0, ry = 0, cos_phi = 1, sin_phi = 0;
  double start = 0, sweep = 0;  // radians

  Point2 at(double t) const {
    double const ct = std::cos(t), st = std::sin(t);
    return {cx + rx * cos_phi * ct - ry * sin_phi * st, cy + rx * sin_phi * ct + ry * cos_phi * st};
  }
  Point2 derivative(double t) const {
    double const ct = std::cos(t), st = std::sin(t);
    return {-rx * cos_phi * st - ry * sin_phi * ct, -rx * sin_phi * st + ry * cos_phi * ct};
  }
};

// The endpoint-to-centre conversion of the SVG implementation notes. False when the numbers
// leave the finite range (huge radii), so the caller draws a line instead: such an arc is
// nearly straight, and infinities or NaN must not reach the piece count or the path.
bool arc_to_center(Point2 p0, Point2 p, double rx, double ry, double phi_degrees, bool large, bool sweep,
                   CenterArc& arc) {
  double const phi = phi_degrees * std::numbers::pi / 180;
  arc.cos_phi = std::cos(phi);
  arc.sin_phi = std::sin(phi);
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  double const dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
  double const x1 = arc.cos_phi * dx + arc.sin_phi * dy, y1 = -arc.sin_phi * dx + arc.cos_phi * dy;
  double const lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  double const rx2 = rx * rx, ry2 = ry * ry;
  double const ratio = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1);
  if (!std::isfinite(ratio)) return false;
  double f = std::sqrt(std::max(0.0, ratio));
  if (large == sweep) f = -f;
  double const cx1 = f * rx * y1 / ry, cy1 = -f * ry * x1 / rx;
  arc.cx = arc.cos_phi * cx1 - arc.sin_phi * cy1 + (p0.x + p.x) / 2;
  arc.cy = arc.sin_phi * cx1 + arc.cos_phi * cy1 + (p0.y + p.y) / 2;
  arc.rx = rx;
  arc.ry = ry;
  arc.start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
  double delta = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - arc.start;
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  arc.sweep = delta;
  return std::isfinite(arc.cx) && std::isfinite(arc.cy) && std::isfinite(arc.rx) && std::isfinite(arc.ry) &&
         std::isfinite(arc.start) && std::isfinite(arc.sweep);
}

bool fits_float(Point2 p) {
  constexpr double kMax = std::numeric_limits<float>::max();
  return std::fabs(p.x) <= kMax && std::fabs(p.y) <= kMax;
}

// Pieces of at most a quarter turn, each the cubic that matches the arc's ends and tangents.
// False, appending nothing, when a point would not fit a float.
bool append_center_arc(SvgPathBuilder& b, CenterArc const& arc) {
  // |sweep| is at most a full turn, so there are at most four pieces.
  int const n = std::max(1, int(std::ceil(std::fabs(arc.sweep) / (std::numbers::pi / 2))));
  double const step = arc.sweep / n, t = 4.0 / 3.0 * std::tan(step / 4);
  Point2 pieces[4][3];
  for (int i = 0; i < n; ++i) {
    double const a0 = arc.start + i * step, a1 = a0 + step;
    Point2 const p0 = arc.at(a0), p1 = arc.at(a1);
    pieces[i][0] = p0 + t * arc.derivative(a0);
    pieces[i][1] = p1 - t * arc.derivative(a1);
    pieces[i][2] = p1;
    if (!fits_float(pieces[i][0]) || !fits_float(pieces[i][1]) || !fits_float(p1)) return false;
  }
  for (int i = 0; i < n; ++i)
    b.cubic_to(pieces[i][0].x, pieces[i][0].y, pieces[i][1].x, pieces[i][1].y, pieces[i][2].x, pieces[i][2].y);
  return true;
}

bool arc_command(PathCursor& c, SvgPathBuilder& b, bool relative) {
  double rx = 0, ry = 0, phi = 0;
  bool large = false, sweep = false;
  Point2 p;
  if (!read_number(c, rx) || !read_number(c, ry) || !read_number(c, phi) || !read_flag(c, large) ||
      !read_flag(c, sweep) || !read_point(c, relative, c.current, p))
    return false;
  bool const degenerate = std::fabs(rx) < 1e-9 || std::fabs(ry) < 1e-9 ||
                          (std::fabs(p.x - c.current.x) < 1e-12 && std::fabs(p.y - c.current.y) < 1e-12);
  CenterArc arc;
  if (degenerate || !arc_to_center(c.current, p, rx, ry, phi, large, sweep, arc) || !append_center_arc(b, arc))
    b.line_to(p.x, p.y);
  c.current = p;
  return true;
}

// ---- Commands -------------------------------------------------------------------------------

bool previous_was(PathCursor const& c, char upper) { return c.previous == upper || c.previous == upper + 32; }

// The cubic that traces the quadratic segment from the current point through control q to p.
void quad_to(PathCursor& c, SvgPathBuilder& b, Point2 q, Point2 p) {
  Point2 const c1 = c.current + (2.0 / 3.0) * (q - c.current), c2 = p + (2.0 / 3.0) * (q - p);
  b.cubic_to(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
  c.last_quad_control = q;
  c.current = p;
}

void cubic(PathCursor& c, SvgPathBuilder& b, Point2 c1, Point2 c2, Point2 p) {
  b.cubic_to(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
  c.last_cubic_control = c2;
  c.current = p;
}

// Carries out one command (its letter already consumed); false when an operand is missing.
bool run_command(PathCursor& c, SvgPathBuilder& b, char letter) {
  bool const rel = letter >= 'a' && letter <= 'z';
  Point2 const o = c.current;
  Point2 p, c1, c2;
  double v = 0;
  switch (rel ? char(letter - 32) : letter) {
    case 'M':
      if (!read_point(c, rel, o, p)) return false;
      b.move_to(p.x, p.y);
      c.current = c.subpath_start = p;
      return true;
    case 'L':
      if (!read_point(c, rel, o, p)) return false;
      b.line_to(p.x, p.y);
      c.current = p;
      return true;
    case 'H':
      if (!read_number(c, v)) return false;
      c.current.x = rel ? o.x + v : v;
      b.line_to(c.current.x, c.current.y);
      return true;
    case 'V':
      if (!read_number(c, v)) return false;
      c.current.y = rel ? o.y + v : v;
      b.line_to(c.current.x, c.current.y);
      return true;
    case 'C':
      if (!read_point(c, rel, o, c1) || !read_point(c, rel, o, c2) || !read_point(c, rel, o, p)) return false;
      cubic(c, b, c1, c2, p);
      return true;
    case 'S':
      if (!read_point(c, rel, o, c2) || !read_point(c, rel, o, p)) return false;
      c1 = previous_was(c, 'C') || previous_was(c, 'S') ? 2.0 * o - c.last_cubic_control : o;
      cubic(c, b, c1, c2, p);
      return true;
    case 'Q':
      if (!read_point(c, rel, o, c1) || !read_point(c, rel, o, p)) return false;
      quad_to(c, b, c1, p);
      return true;
    case 'T':
      if (!read_point(c, rel, o, p)) return false;
      c1 = previous_was(c, 'Q') || previous_was(c, 'T') ? 2.0 * o - c.last_quad_control : o;
      quad_to(c, b, c1, p);
      return true;
    case 'A': return arc_command(c, b, rel);
    case 'Z':
      b.close();
      c.current = c.subpath_start;
      return true;
    default: return false;
  }
}

// The letter of the next command: a letter in the text, or the repeat of the previous one
// when a number follows (a move repeats as a line). 0 when there is none.
char next_command(PathCursor& c) {
  char const ch = c.text[c.pos];
  if (is_ascii_alpha(ch)) {
    ++c.pos;
    return ch;
  }
  if (c.previous == 0 || previous_was(c, 'Z')) return 0;
  if (c.previous == 'M') return 'L';
  if (c.previous == 'm') return 'l';
  return c.previous;
}

}  // namespace

bool svg_read_path_number(std::string_view text, size_t& cursor, double& out) {
  skip_separators(text, cursor);
  if (cursor >= text.size()) return false;
  NumberRead const number = detail::read_number(text.substr(cursor));
  if (number.length == 0) return false;
  out = number.value;
  cursor += number.length;
  return true;
}

bool append_svg_path_data(SvgPathBuilder& b, std::string_view text) {
  PathCursor c;
  c.text = text;
  bool any = false;
  for (;;) {
    skip_separators(text, c.pos);
    if (c.pos >= text.size()) break;
    char const letter = next_command(c);
    if (letter == 0 || !run_command(c, b, letter)) break;
    any = true;
    c.previous = letter;
  }
  return any;
}

}  // namespace quorvex::detail
