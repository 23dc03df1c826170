#include "framework/layout/paint/paint_bounds.hpp"

#include <algorithm>
#include <cmath>

#include "framework/render/display_list.hpp"

namespace quorvex::detail {

void BoundsPainter::reset() {
  stack_.clear();
  current_ = Mat2x3{};
  area_ = Rect{};
  unbounded_ = false;
}

void BoundsPainter::add(Rect const& r, float grow) { add_edges(r.x, r.y, double(r.x) + r.w, double(r.y) + r.h, grow); }

void BoundsPainter::add_edges(double x0, double y0, double x1, double y1, double grow) {
  if (!std::isfinite(grow)) grow = 0;
  grow = std::fabs(grow) + 1;
  x0 -= grow, y0 -= grow, x1 += grow, y1 += grow;
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
    unbounded_ = true;
    return;
  }
  // Corners through the current transform (pushed matrices apply first), then their bounds.
  Mat2x3 const& m = current_;
  double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
  for (double const x : {x0, x1})
    for (double const y : {y0, y1}) {
      double const sx = m.a * x + m.c * y + m.e, sy = m.b * x + m.d * y + m.f;
      // A transform that is not finite lands nowhere known (and NaN would slip past the range
      // check below, leaving the sentinels to be converted).
      if (!std::isfinite(sx) || !std::isfinite(sy)) {
        unbounded_ = true;
        return;
      }
      lo_x = std::min(lo_x, sx), hi_x = std::max(hi_x, sx), lo_y = std::min(lo_y, sy), hi_y = std::max(hi_y, sy);
    }
  constexpr double kLimit = 1e9;
  if (!(lo_x > -kLimit && lo_y > -kLimit && hi_x < kLimit && hi_y < kLimit)) {
    unbounded_ = true;
    return;
  }
  Rect const r{int32_t(std::floor(lo_x)) - 1, int32_t(std::floor(lo_y)) - 1,
               int32_t(std::ceil(hi_x) - std::floor(lo_x)) + 2, int32_t(std::ceil(hi_y) - std::floor(lo_y)) + 2};
  area_ = rect_empty(area_) ? r : rect_union(area_, r);
}

void BoundsPainter::stroke_line(float x1, float y1, float x2, float y2, Color, float width) {
  add_edges(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), double(width) + 1);
}

namespace {
// The bounding box of a path's points (curves stay inside their control points); false when the
// path holds nothing readable.
bool path_box(float const* path, size_t count, double& x0, double& y0, double& x1, double& y1) {
  x0 = y0 = 1e300, x1 = y1 = -1e300;
  PathReader reader(path, count);
  PathCommand cmd;
  size_t points = 0;
  while (reader.next(cmd)) {
    int const operands = cmd.op == kPathCubic ? 6 : (cmd.op == kPathClose ? 0 : 2);
    for (int i = 0; cmd.args && i < operands; i += 2) {
      double const x = cmd.args[i], y = cmd.args[i + 1];
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      ++points;
    }
  }
  return points > 0;
}
}  // namespace

void BoundsPainter::fill_path(float const* path, size_t count, PathPaint const&) {
  double x0, y0, x1, y1;
  if (path_box(path, count, x0, y0, x1, y1)) add_edges(x0, y0, x1, y1, 1);
}

void BoundsPainter::stroke_path(float const* path, size_t count, PathPaint const&, float width, LineCap,
                                LineJoin join) {
  double x0, y0, x1, y1;
  // Mitred corners reach out up to the miter limit times the half width.
  double const reach = double(std::fabs(width)) * (join == LineJoin::Miter ? 10.0 : 1.0) + 2;
  if (path_box(path, count, x0, y0, x1, y1)) add_edges(x0, y0, x1, y1, reach);
}

void BoundsPainter::fill_box_shadow(Rect const& rect, float, Color, float offset_x, float offset_y, float blur,
                                    float spread, bool inset) {
  if (inset) {
    add(rect, 1);
    return;
  }
  double const g = std::fabs(double(blur)) + std::fabs(double(spread)) + 2;
  double const x = double(rect.x) + offset_x, y = double(rect.y) + offset_y;
  add_edges(x, y, x + rect.w, y + rect.h, g);
  add(rect, 1);
}

uint32_t BoundsPainter::resolve_font(std::string_view families, int size, int weight, bool italic) {
  return backing_ ? backing_->resolve_font(families, size, weight, italic) : 0;
}
bool BoundsPainter::register_font_face(std::string_view family, int weight, bool italic, std::string_view data) {
  return backing_ && backing_->register_font_face(family, weight, italic, data);
}
int BoundsPainter::measure_text(uint32_t font, std::string_view text) {
  return backing_ ? backing_->measure_text(font, text) : 0;
}
void BoundsPainter::measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) {
  if (backing_)
    backing_->measure_text_advances(font, text, out);
  else
    Painter::measure_text_advances(font, text, out);
}
TextMetrics BoundsPainter::text_metrics(uint32_t font) {
  return backing_ ? backing_->text_metrics(font) : TextMetrics{};
}
Size BoundsPainter::measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                                     float letter_spacing) {
  return backing_ ? backing_->measure_text_box(font, text, max_width, line_height, letter_spacing) : Size{};
}

// Asking a painter for a font's metrics can cost as much as measuring a line: kept per font.
double BoundsPainter::line_height_of(uint32_t font) {
  for (auto const& [f, h] : line_heights_)
    if (f == font) return h;
  TextMetrics const m = backing_->text_metrics(font);
  double h = double(m.ascent) + double(m.descent);
  h = std::isfinite(h) ? std::ceil(std::fabs(h)) + 2 : 1e12;
  line_heights_.emplace_back(font, h);
  return h;
}

// Without a backing painter nothing measures: such text takes an unbounded area.
void BoundsPainter::draw_text(uint32_t font, Point const& pos, std::string_view text, Color) {
  if (!backing_) {
    unbounded_ = true;
    return;
  }
  double const w = std::max(0, backing_->measure_text(font, text));
  double const h = line_height_of(font);
  add_edges(pos.x, double(pos.y) - h, double(pos.x) + w + h, double(pos.y) + 2 * h, 2);
}

void BoundsPainter::draw_text_box(uint32_t font, float x, float y, std::string_view text, Color, float max_width,
                                  float line_height, float letter_spacing, TextAlign) {
  if (!backing_ || !std::isfinite(max_width)) {
    unbounded_ = true;
    return;
  }
  Size const s = backing_->measure_text_box(font, text, max_width, line_height, letter_spacing);
  double const mw = std::max(0, s.w), mh = std::max(0, s.h);
  // Glyphs stay within a line's height of the measured box (the whole box's height at most).
  double const h = mh + 2;
  // Every alignment: from the box's left (or further left when the text is wider, right-aligned)
  // to its right (or the text's end).
  double const left = double(x) + std::min(0.0, double(max_width) - mw);
  double const right = double(x) + std::max(mw, double(max_width));
  add_edges(left, double(y) - h, right + h, double(y) + mh + 2 * h, 2);
}

uint32_t BoundsPainter::load_image(std::string_view path) { return backing_ ? backing_->load_image(path) : 0; }
Size BoundsPainter::image_size(uint32_t image) { return backing_ ? backing_->image_size(image) : Size{}; }
uint32_t BoundsPainter::create_image_rgba(int width, int height, uint8_t const* pixels) {
  return backing_ ? backing_->create_image_rgba(width, height, pixels) : 0;
}
void BoundsPainter::update_image_rgba(uint32_t image, uint8_t const* pixels) {
  if (backing_) backing_->update_image_rgba(image, pixels);
}
void BoundsPainter::delete_image(uint32_t image) {
  if (backing_) backing_->delete_image(image);
}

void BoundsPainter::push_transform(Mat2x3 const& m) {
  stack_.push_back(current_);
  current_ = compose_pushed(current_, m);
}

void BoundsPainter::pop_transform() {
  if (stack_.empty()) return;
  current_ = stack_.back();
  stack_.pop_back();
}

}  // namespace quorvex::detail
