/*
 * Builds the richer Painter calls from simpler ones and gives the optional ones empty defaults.
 * Gradients with several stops become a PathPaint plus a rounded rectangle path passed to
 * fill_path, while plain one- and two-colour ones go to the dedicated gradient calls. Paths are
 * flat float arrays in which an opcode is followed by its operands; append_rounded_rect_path
 * writes them and PathReader walks them.
 */
#include "quorvex/painter.hpp"

#include <algorithm>
#include <cmath>

namespace quorvex {

// Opcodes share the float array with coordinates. Small whole numbers are exact as floats, so
// PathReader can compare them with ==.
float const kPathMove = 0.0f;
float const kPathLine = 1.0f;
float const kPathCubic = 2.0f;
float const kPathClose = 3.0f;

namespace {

// Keeps the first kMaxStops stops and drops the rest. Offsets are clamped one by one but not
// sorted, so callers pass them in order.
void fill_stops(PathPaint& paint, Painter::GradientStop const* stops, size_t count) {
  paint.stop_count = uint8_t(std::min<size_t>(count, PathPaint::kMaxStops));
  for (int i = 0; i < paint.stop_count; ++i) {
    paint.stop_offsets[i] = std::clamp(stops[i].offset, 0.0f, 1.0f);
    paint.stop_colors[i] = stops[i].color;
  }
}

bool gradient_guard(Rect const& r, Painter::GradientStop const* stops, size_t count) {
  return r.w > 0 && r.h > 0 && stops && count > 0;
}

}  // namespace

// Each entry is the width of the whole prefix up to and including that code point, not the width
// of one character. Continuation bytes (10xxxxxx) are skipped, so "aé" in UTF-8 gives two entries,
// for prefixes of 1 and 3 bytes.
void Painter::measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) {
  out.clear();
  for (size_t pos = 0; pos < text.size();) {
    ++pos;
    while (pos < text.size() && (uint8_t(text[pos]) & 0xC0) == 0x80) ++pos;
    out.push_back(float(measure_text(font, text.substr(0, pos))));
  }
}

void Painter::fill_rounded_rect_ring(Rect const& rect, float radius, float thickness, Color color) {
  if (thickness <= 0) return;
  stroke_rounded_rect(rect, radius, color, thickness);
}

void Painter::fill_linear_gradient_rect_n(Rect const& rect, float angle, GradientStop const* stops, size_t count,
                                          float tl, float tr, float br, float bl) {
  if (!gradient_guard(rect, stops, count)) return;
  // A single stop, or two that span the full range, needs no stop list; a single stop is passed as
  // both end colours.
  if (count == 1 || (count == 2 && stops[0].offset <= 0 && stops[1].offset >= 1)) {
    Color to = count == 1 ? stops[0].color : stops[1].color;
    fill_linear_gradient_rect(rect, angle, stops[0].color, to, tl, tr, br, bl);
    return;
  }
  PathPaint paint;
  paint.kind = 1;
  fill_stops(paint, stops, count);
  float cx = rect.x + rect.w / 2.0f, cy = rect.y + rect.h / 2.0f;
  float rad = angle * 0.017453292f;
  float s = std::sin(rad), c = std::cos(rad);
  // Half the gradient line's length, chosen so that its ends line up with the corners. At 0
  // degrees the line runs from bottom to top; at 90 degrees on a 100 x 50 box half is 50 and it
  // runs from left edge to right edge.
  float half = std::fabs(s) * rect.w / 2.0f + std::fabs(c) * rect.h / 2.0f;
  paint.x0 = cx - s * half;
  paint.y0 = cy + c * half;
  paint.x1 = cx + s * half;
  paint.y1 = cy - c * half;
  std::vector<float> path;
  detail::append_rounded_rect_path(path, float(rect.x), float(rect.y), float(rect.w), float(rect.h), tl, tr, br, bl);
  fill_path(path.data(), path.size(), paint);
}

void Painter::fill_radial_gradient_rect_n(Rect const& rect, GradientStop const* stops, size_t count, float tl, float tr,
                                          float br, float bl, float center_x, float center_y, float size,
                                          float radius_x, float radius_y) {
  if (!gradient_guard(rect, stops, count)) return;
  if (count == 1 || (count == 2 && stops[0].offset <= 0 && stops[1].offset >= 1)) {
    fill_radial_gradient_rect(rect, stops[0].color, stops[count - 1].color, tl, tr, br, bl, center_x, center_y, size);
    return;
  }
  float x = float(rect.x), y = float(rect.y), w = float(rect.w), h = float(rect.h);
  float cx = x + w * center_x / 100.0f, cy = y + h * center_y / 100.0f;
  float rx, ry;
  // Radii are percentages of the box's width and height; if only one is given it serves both axes.
  if (radius_x > 0) {
    rx = radius_x / 100.0f * w;
    ry = (radius_y > 0 ? radius_y : radius_x) / 100.0f * h;
  } else if (radius_y > 0) {
    rx = radius_y / 100.0f * w;
    ry = radius_y / 100.0f * h;
  } else {
    // Without radii the circle reaches the farthest corner: a 100 x 50 box centred at 50%, 50%
    // gives sqrt(50² + 25²), about 55.9.
    float dx = std::max(x + w - cx, cx - x), dy = std::max(y + h - cy, cy - y);
    rx = ry = std::sqrt(dx * dx + dy * dy);
  }
  // Size scales the radii as a percentage, with a floor of 1% so they do not collapse to zero;
  // above 100 they stay as they are.
  if (size < 1) {
    rx *= 0.01f;
    ry *= 0.01f;
  } else if (size <= 100) {
    rx *= size / 100.0f;
    ry *= size / 100.0f;
  }
  PathPaint paint;
  paint.kind = 2;
  fill_stops(paint, stops, count);
  paint.x0 = cx;
  paint.y0 = cy;
  paint.r1 = rx;
  paint.ry = rx == ry ? 0.0f : ry;
  std::vector<float> path;
  detail::append_rounded_rect_path(path, x, y, w, h, tl, tr, br, bl);
  fill_path(path.data(), path.size(), paint);
}

void Painter::fill_linear_stripes_rect(Rect const&, float, Color, float, float, float, float, float) {}
void Painter::fill_path(float const*, size_t, PathPaint const&) {}
void Painter::stroke_path(float const*, size_t, PathPaint const&, float, LineCap, LineJoin) {}
void Painter::fill_grid_rect(Rect const&, Color, float, float, float, float, float, float) {}
bool Painter::register_font_face(std::string_view, int, bool, std::string_view) { return false; }

void Painter::draw_image(ImageHandle const& image, Rect const& dst, Rect const& src) {
  if (!image.is_valid()) return;
  draw_image(image.backend_id(), dst, src);
}

void Painter::draw_native_image(uint64_t, int, int, bool, Rect const&) {}
// Returning 0 means no image, which ImageRegistry::create_image turns into an empty handle.
uint32_t Painter::create_image_rgba(int, int, uint8_t const*) { return 0; }
void Painter::update_image_rgba(uint32_t, uint8_t const*) {}
void Painter::delete_image(uint32_t) {}
void Painter::push_transform(Mat2x3 const&) {}
void Painter::pop_transform() {}

namespace detail {

void append_rounded_rect_path(std::vector<float>& out, float x, float y, float w, float h, float tl, float tr, float br,
                              float bl) {
  // No radius may pass half the shorter side, or neighbouring corners would overlap: a 100 x 40
  // box limits a radius of 30 to 20. The outer max keeps the upper bound from falling below 0,
  // which std::clamp requires.
  float limit = std::max(0.0f, std::min(w, h) / 2.0f);
  auto clamp_r = [limit](float r) { return std::clamp(r, 0.0f, limit); };
  tl = clamp_r(tl);
  tr = clamp_r(tr);
  br = clamp_r(br);
  bl = clamp_r(bl);
  // The usual factor for a cubic that approximates a quarter circle: control points sit this share
  // of the radius from the arc's ends towards the corner.
  float const k = 0.5522848f;
  float R = x + w, B = y + h;
  auto move = [&](float px, float py) { out.insert(out.end(), {kPathMove, px, py}); };
  auto line = [&](float px, float py) { out.insert(out.end(), {kPathLine, px, py}); };
  auto cubic = [&](float a, float b, float c, float d, float e, float f) {
    out.insert(out.end(), {kPathCubic, a, b, c, d, e, f});
  };
  move(x + tl, y);
  line(R - tr, y);
  if (tr > 0) cubic(R - tr + tr * k, y, R, y + tr - tr * k, R, y + tr);
  line(R, B - br);
  if (br > 0) cubic(R, B - br + br * k, R - br + br * k, B, R - br, B);
  line(x + bl, B);
  if (bl > 0) cubic(x + bl - bl * k, B, x, B - bl + bl * k, x, B - bl);
  line(x, y + tl);
  if (tl > 0) cubic(x, y + tl - tl * k, x + tl - tl * k, y, x + tl, y);
  out.push_back(kPathClose);
}

// Stops at the end, at an unknown opcode or at a command cut short, leaving the position and cmd
// untouched, so further calls also return false. A cubic at position 3 moves on to 10.
bool PathReader::next(PathCommand& cmd) {
  if (pos_ >= count_) return false;
  float op = path_[pos_];
  size_t operands;
  if (op == kPathMove || op == kPathLine)
    operands = 2;
  else if (op == kPathCubic)
    operands = 6;
  else if (op == kPathClose)
    operands = 0;
  else
    return false;
  if (count_ - pos_ - 1 < operands) return false;
  cmd.op = op;
  // Points into the caller's array, so the command is usable only while that array lives; a close
  // has no operands to read.
  cmd.args = path_ + pos_ + 1;
  pos_ += 1 + operands;
  return true;
}

}  // namespace detail
}  // namespace quorvex
