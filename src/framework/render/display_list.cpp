// Recording of the display list.
//
// Sections:
//   1. Field encodings (rect16, colour, saturating number fields)
//   2. DisplayList
//   3. Builder: drawing ops
//   4. Builder: text, images, stacks and paths
//   5. Builder: forwarded operations
//
// Record layout, bytes 4..31 by kind (bytes not named are zero; rect16 = x, y, w, h as int16):
//   FillRect            rect16@4 colour@12
//   StrokeRect          rect16@4 colour@12 width f32@16
//   StrokeLine          x1,y1,x2,y2 f32@4,8,12,16 colour@20 width f32@24
//   FillCircle          cx,cy,r f32@4,8,12 colour@16
//   StrokeArc           cx,cy,r f32@4,8,12 colour@16 start,end i16@20,22 width f32@24
//   FillRoundedRect     rect16@4 colour@12 radius f32@16
//   StrokeRoundedRect   rect16@4 colour@12 radius f32@16 width f32@20
//   FillRoundedRectVar. rect16@4 colour@12 tl,tr,br,bl u16@16..22 (stroke: width f32@24)
//   LinearGradient      rect16@4 angle i16@12 radii u8@14..17 from@20 to@24
//   RadialGradient      rect16@4 radii u8@12..15 cx,cy,size u8@16,17,18 inner@20 outer@24
//   LinearStripes       rect16@4 angle i16@12 period u16@14 radii u8@16..19 colour@20
//   Grid                rect16@4 cell u16@12 line u16@14 radii u8@16..19 colour@20
//   BoxShadow           rect16@4 colour@12 dx,dy,blur,spread i16@16..22 radius u16@24 inset u8@26
//   Text                font u32@4 x,y i16@8,10 colour@12 offset u32@16 len u16@20 w,h u16@22,24
//   TextBox             font u32@4 x,y i16@8,10 colour@12 offset u32@16 len u16@20 max_w u16@22
//                       line_height*100 u16@24 spacing*100 i16@26 align u8@28 subpixel u8@29 h u16@30
//   Image               id u32@4 dst rect16@8 src rect16@16
//   NativeImage         texture u64@4 dst rect16@12 w,h u16@20,22 flip u8@24
//   PushClip            rect16@4
//   PushAlpha           alpha f32@4
//   PushTransform       a..f f32@4..24 (e, f: what the recorder did not fold into the coordinates)
//   FillPath/StrokePath offset u32@4 length u32@8 box i16@12..18 width f32@20 cap u8@24 join u8@25
#include "framework/render/display_list.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvex::detail {

static_assert(std::endian::native == std::endian::little, "records are stored in host order");

// ---- 1. Field encodings ---------------------------------------------------------------------

namespace {

int16_t clamp_i16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// One axis of a rectangle from its two edges: both kept in the int16 range and, when the extent
// then still overflows the size field, in the window around the origin that viewports lie in.
struct Span16 {
  int16_t pos = 0, size = 0;
};
Span16 fit_span(int64_t lo, int64_t hi) {
  lo = clamp_i16(lo), hi = clamp_i16(hi);
  if (hi - lo > 32767) {
    lo = std::clamp<int64_t>(lo, -kCoordLimit, kCoordLimit - 1);
    hi = std::clamp<int64_t>(hi, -kCoordLimit, kCoordLimit - 1);
  }
  return Span16{int16_t(lo), int16_t(hi - lo)};
}

// A float truncated toward zero and saturated to lo..hi; NaN gives 0.
int64_t trunc_clamp(float v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return 0;
  if (v <= float(lo)) return lo;
  if (v >= float(hi)) return hi;
  return int64_t(v);
}

int16_t trunc16(float v) { return int16_t(trunc_clamp(v, -32768, 32767)); }
uint16_t clamp_u16(float v, int64_t lo) { return uint16_t(trunc_clamp(v, lo, 65535)); }
uint8_t clamp_u8(float v) { return uint8_t(trunc_clamp(v, 0, 255)); }

uint8_t round_clamp8(float v, float lo, float hi) {
  if (std::isnan(v)) return uint8_t(lo);
  return uint8_t(std::clamp(std::round(v), lo, hi));
}

uint32_t pack_color(Color c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; }

// A rectangle moved by dx, dy that fits the record's fields. Negative sizes (empty rectangles)
// are kept, saturated.
[[gnu::always_inline]] inline Rect clamp_rect(Rect const& r, int64_t dx, int64_t dy) {
  int64_t const x = int64_t(r.x) + dx, y = int64_t(r.y) + dy;
  Span16 const sx = r.w >= 0 ? fit_span(x, x + r.w) : Span16{clamp_i16(x), clamp_i16(r.w)};
  Span16 const sy = r.h >= 0 ? fit_span(y, y + r.h) : Span16{clamp_i16(y), clamp_i16(r.h)};
  return Rect{sx.pos, sy.pos, sx.size, sy.size};
}

void store_rect(PaintOp& op, size_t offset, Rect const& c) {
  op.put<int16_t>(offset, int16_t(c.x));
  op.put<int16_t>(offset + 2, int16_t(c.y));
  op.put<int16_t>(offset + 4, int16_t(c.w));
  op.put<int16_t>(offset + 6, int16_t(c.h));
}

bool fits_i16(int64_t v) { return v >= -32768 && v <= 32767; }

// The longest prefix of at most kMaxOpText bytes that does not split a UTF-8 sequence.
std::string_view cut_text(std::string_view text) {
  if (text.size() <= kMaxOpText) return text;
  size_t n = kMaxOpText;
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

Rect PaintOp::rect16(size_t offset) const {
  return Rect{get<int16_t>(offset), get<int16_t>(offset + 2), get<int16_t>(offset + 4), get<int16_t>(offset + 6)};
}

void PaintOp::put_rect16(size_t offset, Rect const& r) { store_rect(*this, offset, clamp_rect(r, 0, 0)); }

Color PaintOp::color(size_t offset) const {
  uint32_t const v = get<uint32_t>(offset);
  return Color{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

void PaintOp::put_color(size_t offset, Color c) { put<uint32_t>(offset, pack_color(c)); }

// ---- 2. DisplayList -------------------------------------------------------------------------

uint64_t fnv1a64(void const* data, size_t size, uint64_t hash) {
  auto const* p = static_cast<uint8_t const*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

void DisplayList::clear() {
  ops.clear();
  payload.clear();
  images.clear();
  text_bounds.clear();
  groups.clear();
  clip_ends.clear();
  hash = 0;
}

uint64_t DisplayList::compute_hash() const {
  uint64_t h = fnv1a64(ops.data(), ops.size() * sizeof(PaintOp));
  return fnv1a64(payload.data(), payload.size(), h);
}

std::string_view DisplayList::op_text(PaintOp const& op) const {
  uint64_t const offset = op.get<uint32_t>(16), length = op.get<uint16_t>(20);
  if (offset + length > payload.size()) return {};
  return {reinterpret_cast<char const*>(payload.data()) + offset, size_t(length)};
}

// ---- 3. Builder: drawing ops ----------------------------------------------------------------

PaintOp& DisplayListBuilder::append(PaintOpKind kind) {
  PaintOp& op = list_.ops.emplace_back();
  op.bytes[0] = uint8_t(kind);
  return op;
}

void DisplayListBuilder::begin_frame(int, int, float) {
  list_.clear();
  levels_.clear();
  dx_ = dy_ = 0;
}

void DisplayListBuilder::put_rect(PaintOp& op, size_t offset, Rect const& r) const {
  store_rect(op, offset, clamp_rect(r, dx_, dy_));
}

void DisplayListBuilder::end_frame() {
  list_.hash = list_.compute_hash();
  prepare_replay_metadata(list_);
}

void DisplayListBuilder::fill_rect(Rect const& rect, Color color) {
  PaintOp& op = append(PaintOpKind::FillRect);
  put_rect(op, 4, rect);
  op.put_color(12, color);
}

void DisplayListBuilder::stroke_rect(Rect const& rect, Color color, float width) {
  PaintOp& op = append(PaintOpKind::StrokeRect);
  put_rect(op, 4, rect);
  op.put_color(12, color);
  op.put<float>(16, width);
}

void DisplayListBuilder::stroke_line(float x1, float y1, float x2, float y2, Color color, float width) {
  PaintOp& op = append(PaintOpKind::StrokeLine);
  op.put<float>(4, move_x(x1));
  op.put<float>(8, move_y(y1));
  op.put<float>(12, move_x(x2));
  op.put<float>(16, move_y(y2));
  op.put_color(20, color);
  op.put<float>(24, width);
}

void DisplayListBuilder::fill_circle(float cx, float cy, float radius, Color color) {
  PaintOp& op = append(PaintOpKind::FillCircle);
  op.put<float>(4, move_x(cx));
  op.put<float>(8, move_y(cy));
  op.put<float>(12, radius);
  op.put_color(16, color);
}

void DisplayListBuilder::stroke_arc(float cx, float cy, float radius, float start, float end, Color color,
                                    float width) {
  PaintOp& op = append(PaintOpKind::StrokeArc);
  op.put<float>(4, move_x(cx));
  op.put<float>(8, move_y(cy));
  op.put<float>(12, radius);
  op.put_color(16, color);
  op.put<int16_t>(20, trunc16(start));
  op.put<int16_t>(22, trunc16(end));
  op.put<float>(24, width);
}

void DisplayListBuilder::fill_rounded_rect(Rect const& rect, float radius, Color color) {
  PaintOp& op = append(PaintOpKind::FillRoundedRect);
  put_rect(op, 4, rect);
  op.put_color(12, color);
  op.put<float>(16, radius);
}

void DisplayListBuilder::stroke_rounded_rect(Rect const& rect, float radius, Color color, float width) {
  PaintOp& op = append(PaintOpKind::StrokeRoundedRect);
  put_rect(op, 4, rect);
  op.put_color(12, color);
  op.put<float>(16, radius);
  op.put<float>(20, width);
}

namespace {
void put_varying(PaintOp& op, Rect const& rect, int64_t dx, int64_t dy, Color color, float tl, float tr, float br,
                 float bl) {
  store_rect(op, 4, clamp_rect(rect, dx, dy));
  op.put_color(12, color);
  op.put<uint16_t>(16, clamp_u16(tl, 0));
  op.put<uint16_t>(18, clamp_u16(tr, 0));
  op.put<uint16_t>(20, clamp_u16(br, 0));
  op.put<uint16_t>(22, clamp_u16(bl, 0));
}

void put_radii8(PaintOp& op, size_t offset, float tl, float tr, float br, float bl) {
  op.bytes[offset] = clamp_u8(tl);
  op.bytes[offset + 1] = clamp_u8(tr);
  op.bytes[offset + 2] = clamp_u8(br);
  op.bytes[offset + 3] = clamp_u8(bl);
}
}  // namespace

void DisplayListBuilder::fill_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl,
                                                   Color color) {
  put_varying(append(PaintOpKind::FillRoundedRectVarying), rect, dx_, dy_, color, tl, tr, br, bl);
}

void DisplayListBuilder::stroke_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl,
                                                     Color color, float width) {
  PaintOp& op = append(PaintOpKind::StrokeRoundedRectVarying);
  put_varying(op, rect, dx_, dy_, color, tl, tr, br, bl);
  op.put<float>(24, width);
}

void DisplayListBuilder::fill_rounded_rect_ring(Rect const& rect, float radius, float thickness, Color color) {
  PaintOp& op = append(PaintOpKind::BoxShadow);
  put_rect(op, 4, rect);
  op.put_color(12, color);
  op.put<int16_t>(22, trunc16(thickness));
  op.put<uint16_t>(24, clamp_u16(radius, 0));
  op.bytes[26] = 1;
}

void DisplayListBuilder::fill_linear_gradient_rect(Rect const& rect, float angle, Color from, Color to, float tl,
                                                   float tr, float br, float bl) {
  PaintOp& op = append(PaintOpKind::LinearGradient);
  put_rect(op, 4, rect);
  op.put<int16_t>(12, trunc16(angle));
  put_radii8(op, 14, tl, tr, br, bl);
  op.put_color(20, from);
  op.put_color(24, to);
}

void DisplayListBuilder::fill_radial_gradient_rect(Rect const& rect, Color inner, Color outer, float tl, float tr,
                                                   float br, float bl, float center_x, float center_y, float size) {
  PaintOp& op = append(PaintOpKind::RadialGradient);
  put_rect(op, 4, rect);
  put_radii8(op, 12, tl, tr, br, bl);
  op.bytes[16] = round_clamp8(center_x, 0, 100);
  op.bytes[17] = round_clamp8(center_y, 0, 100);
  op.bytes[18] = round_clamp8(size, 1, 100);
  op.put_color(20, inner);
  op.put_color(24, outer);
}

void DisplayListBuilder::fill_linear_stripes_rect(Rect const& rect, float angle, Color color, float period, float tl,
                                                  float tr, float br, float bl) {
  PaintOp& op = append(PaintOpKind::LinearStripes);
  put_rect(op, 4, rect);
  op.put<int16_t>(12, trunc16(angle));
  op.put<uint16_t>(14, clamp_u16(period, 1));
  put_radii8(op, 16, tl, tr, br, bl);
  op.put_color(20, color);
}

void DisplayListBuilder::fill_grid_rect(Rect const& rect, Color color, float cell, float line_width, float tl, float tr,
                                        float br, float bl) {
  PaintOp& op = append(PaintOpKind::Grid);
  put_rect(op, 4, rect);
  op.put<uint16_t>(12, clamp_u16(cell, 1));
  op.put<uint16_t>(14, clamp_u16(line_width, 1));
  put_radii8(op, 16, tl, tr, br, bl);
  op.put_color(20, color);
}

void DisplayListBuilder::fill_box_shadow(Rect const& rect, float radius, Color color, float offset_x, float offset_y,
                                         float blur, float spread, bool inset) {
  PaintOp& op = append(PaintOpKind::BoxShadow);
  put_rect(op, 4, rect);
  op.put_color(12, color);
  op.put<int16_t>(16, trunc16(offset_x));
  op.put<int16_t>(18, trunc16(offset_y));
  op.put<int16_t>(20, trunc16(blur));
  op.put<int16_t>(22, trunc16(spread));
  op.put<uint16_t>(24, clamp_u16(radius, 0));
  op.bytes[26] = inset ? 1 : 0;
}

// ---- 4. Builder: text, images, stacks and paths ---------------------------------------------

uint32_t DisplayListBuilder::append_text(std::string_view& text) {
  text = cut_text(text);
  uint32_t const offset = uint32_t(list_.payload.size());
  list_.payload.insert(list_.payload.end(), text.begin(), text.end());
  return offset;
}

void DisplayListBuilder::set_text_bounds(Rect const& r) {
  list_.text_bounds.resize(list_.ops.size());
  list_.text_bounds.back() = r;
}

void DisplayListBuilder::draw_text(uint32_t font, Point const& pos, std::string_view text, Color color) {
  // A position the record cannot hold lies far outside the window: the op is dropped rather
  // than wrapped back into view.
  int64_t const x = int64_t(pos.x) + dx_, y = int64_t(pos.y) + dy_;
  if (!fits_i16(x) || !fits_i16(y)) return;
  uint32_t const offset = append_text(text);
  int32_t width = 0, height = 0;
  if (backing_) {
    width = std::clamp(backing_->measure_text(font, text), 0, 65535);
    TextMetrics const m = backing_->text_metrics(font);
    height = int32_t(trunc_clamp(std::ceil(m.ascent + m.descent), 0, 65535));
  }
  PaintOp& op = append(PaintOpKind::Text);
  op.put<uint32_t>(4, font);
  op.put<int16_t>(8, int16_t(x));
  op.put<int16_t>(10, int16_t(y));
  op.put_color(12, color);
  op.put<uint32_t>(16, offset);
  op.put<uint16_t>(20, uint16_t(text.size()));
  op.put<uint16_t>(22, uint16_t(width));
  op.put<uint16_t>(24, uint16_t(height));
  set_text_bounds(Rect{int32_t(x), int32_t(y), width, height});
}

namespace {
// Sixteenths of a pixel, 0..15.
uint8_t subpixel_nibble(float fraction) {
  float const u = fraction * 16.0f + 0.5f;
  if (!(u >= 0.0f)) return 0;
  if (u > 15.0f) return 15;
  return uint8_t(u);
}
}  // namespace

void DisplayListBuilder::draw_text_box(uint32_t font, float x, float y, std::string_view text, Color color,
                                       float max_width, float line_height, float letter_spacing, TextAlign align) {
  double const mx = double(x) + dx_, my = double(y) + dy_;
  double const fx = std::floor(mx), fy = std::floor(my);
  if (!(fx >= -32768.0 && fx <= 32767.0 && fy >= -32768.0 && fy <= 32767.0)) return;
  uint32_t const offset = append_text(text);
  int32_t mw = 0, mh = 0;
  if (backing_) {
    Size const s = backing_->measure_text_box(font, text, max_width, line_height, letter_spacing);
    mw = std::max(s.w, 0);
    mh = std::max(s.h, 0);
  }
  PaintOp& op = append(PaintOpKind::TextBox);
  op.put<uint32_t>(4, font);
  op.put<int16_t>(8, int16_t(fx));
  op.put<int16_t>(10, int16_t(fy));
  op.put_color(12, color);
  op.put<uint32_t>(16, offset);
  op.put<uint16_t>(20, uint16_t(text.size()));
  op.put<uint16_t>(22, uint16_t(trunc_clamp(max_width, 0, 65535)));
  op.put<uint16_t>(24, uint16_t(trunc_clamp(line_height * 100.0f, 0, 65535)));
  op.put<int16_t>(26, int16_t(trunc_clamp(letter_spacing * 100.0f, -32768, 32767)));
  op.bytes[28] = uint8_t(align);
  op.bytes[29] = uint8_t(subpixel_nibble(float(mx - fx)) << 4 | subpixel_nibble(float(my - fy)));
  op.put<uint16_t>(30, uint16_t(std::min(mh, 65535)));
  int32_t dx = 0;
  if (align == TextAlign::Center)
    dx = int32_t(trunc_clamp(std::floor((max_width - float(mw)) * 0.5f), INT32_MIN / 2, INT32_MAX / 2));
  else if (align == TextAlign::Right)
    dx = int32_t(trunc_clamp(std::floor(max_width - float(mw)), INT32_MIN / 2, INT32_MAX / 2));
  set_text_bounds(Rect{int32_t(fx) + dx, int32_t(fy), mw + 1, mh + 1});
}

void DisplayListBuilder::draw_image(uint32_t image, Rect const& dst, Rect const& src) {
  PaintOp& op = append(PaintOpKind::Image);
  op.put<uint32_t>(4, image);
  put_rect(op, 8, dst);
  op.put_rect16(16, src);
}

void DisplayListBuilder::draw_image(ImageHandle const& image, Rect const& dst, Rect const& src) {
  if (!image.is_valid()) return;
  list_.images.push_back(image);
  draw_image(image.backend_id(), dst, src);
}

void DisplayListBuilder::draw_native_image(uint64_t texture, int width, int height, bool flip_y, Rect const& dst) {
  if (texture == 0 || width <= 0 || height <= 0 || dst.w <= 0 || dst.h <= 0) return;
  PaintOp& op = append(PaintOpKind::NativeImage);
  op.put<uint64_t>(4, texture);
  put_rect(op, 12, dst);
  op.put<uint16_t>(20, uint16_t(std::min(width, 65535)));
  op.put<uint16_t>(22, uint16_t(std::min(height, 65535)));
  op.bytes[24] = flip_y ? 1 : 0;
}

void DisplayListBuilder::push_clip(Rect const& rect) { put_rect(append(PaintOpKind::PushClip), 4, rect); }
void DisplayListBuilder::pop_clip() { append(PaintOpKind::PopClip); }
void DisplayListBuilder::push_alpha(float alpha) { append(PaintOpKind::PushAlpha).put<float>(4, alpha); }
void DisplayListBuilder::pop_alpha() { append(PaintOpKind::PopAlpha); }

namespace {
// The whole pixel nearest to v (halves up, so a residue of -0.5 stays put when recorded again);
// 0 for values no offset may take.
int32_t offset_of(double v) {
  double const r = std::floor(v + 0.5);
  return r >= -double(kMaxMoveOffset) && r <= double(kMaxMoveOffset) ? int32_t(r) : 0;
}
}  // namespace

// The recorder draws a point p pushed under m at p + new offset, under the recorded matrix
// X = T(offset) * m * T(-new offset), so the point lands where the caller's transforms put it.
// A translation moves the offset by its whole pixels and records only what is left of it (often
// nothing); any other matrix has its new offset chosen so that X keeps (nearly) no translation
// of its own, which puts the points that land in the window near the recorded origin.
void DisplayListBuilder::push_transform(Mat2x3 const& m) {
  Level level{dx_, dy_, false};
  double const tx = double(m.e) + dx_, ty = double(m.f) + dy_;
  double ox = 0, oy = 0;
  bool const translation = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
  if (translation) {
    ox = tx, oy = ty;
  } else if (double const det = double(m.a) * m.d - double(m.b) * m.c; std::isfinite(det) && std::fabs(det) > 1e-12) {
    ox = (double(m.d) * tx - double(m.c) * ty) / det;
    oy = (double(m.a) * ty - double(m.b) * tx) / det;
  }
  int32_t const nx = offset_of(ox), ny = offset_of(oy);
  // A zero offset leaves the translation as it is, even beside factors that are not finite.
  auto times = [](float factor, int32_t offset) { return offset == 0 ? 0.0 : double(factor) * offset; };
  double const rx = tx - times(m.a, nx) - times(m.c, ny), ry = ty - times(m.b, nx) - times(m.d, ny);
  if (!translation || rx != 0 || ry != 0) {
    PaintOp& op = append(PaintOpKind::PushTransform);
    float const v[6] = {m.a, m.b, m.c, m.d, float(rx), float(ry)};
    for (int i = 0; i < 6; ++i) op.put<float>(4 + 4 * size_t(i), v[i]);
    level.recorded = true;
  }
  levels_.push_back(level);
  dx_ = nx, dy_ = ny;
}

// A pop without its push is recorded as it comes (readers skip it).
void DisplayListBuilder::pop_transform() {
  if (levels_.empty()) {
    append(PaintOpKind::PopTransform);
    return;
  }
  Level const level = levels_.back();
  levels_.pop_back();
  dx_ = level.dx, dy_ = level.dy;
  if (level.recorded) append(PaintOpKind::PopTransform);
}

void DisplayListBuilder::fill_path(float const* path, size_t count, PathPaint const& paint) {
  record_path(PaintOpKind::FillPath, path, count, paint, 0, LineCap::Butt, LineJoin::Miter);
}

void DisplayListBuilder::stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                                     LineJoin join) {
  if (!(width > 0)) return;
  record_path(PaintOpKind::StrokePath, path, count, paint, width, cap, join);
}

namespace {

// Bounding box of the points of a path list (control points included); false when it has none.
bool path_box(float const* path, size_t count, float& min_x, float& min_y, float& max_x, float& max_y) {
  PathReader reader(path, count);
  PathCommand cmd;
  bool any = false;
  auto add = [&](float x, float y) {
    min_x = any ? std::min(min_x, x) : x;
    min_y = any ? std::min(min_y, y) : y;
    max_x = any ? std::max(max_x, x) : x;
    max_y = any ? std::max(max_y, y) : y;
    any = true;
  };
  while (reader.next(cmd)) {
    int const points = cmd.op == kPathCubic ? 3 : cmd.op == kPathClose ? 0 : 1;
    for (int i = 0; i < points; ++i) add(cmd.args[2 * i], cmd.args[2 * i + 1]);
  }
  return any;
}

int64_t floor_clamped(float v) { return trunc_clamp(std::floor(v), -(int64_t(1) << 40), int64_t(1) << 40); }
int64_t ceil_clamped(float v) { return trunc_clamp(std::ceil(v), -(int64_t(1) << 40), int64_t(1) << 40); }

template <class T>
void append_bytes(std::vector<uint8_t>& out, T const& v) {
  auto const* p = reinterpret_cast<uint8_t const*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

}  // namespace

void DisplayListBuilder::record_path(PaintOpKind kind, float const* path, size_t count, PathPaint const& p,
                                     float width, LineCap cap, LineJoin join) {
  if (!path || count == 0) return;
  PathPaint paint = p;
  if (dx_ != 0 || dy_ != 0) {
    // The points, and the gradient's, are moved by the offset like every other coordinate.
    moved_path_.assign(path, path + count);
    PathReader reader(path, count);
    PathCommand cmd;
    while (reader.next(cmd)) {
      int const points = cmd.op == kPathCubic ? 3 : cmd.op == kPathClose ? 0 : 1;
      size_t const at = size_t(cmd.args - path);
      for (int i = 0; i < points; ++i) {
        moved_path_[at + 2 * size_t(i)] = move_x(cmd.args[2 * i]);
        moved_path_[at + 2 * size_t(i) + 1] = move_y(cmd.args[2 * i + 1]);
      }
    }
    path = moved_path_.data();
    paint.x0 = move_x(paint.x0), paint.y0 = move_y(paint.y0);
    if (paint.kind == 1) paint.x1 = move_x(paint.x1), paint.y1 = move_y(paint.y1);
  }
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  if (!path_box(path, count, min_x, min_y, max_x, max_y)) return;
  float const pad = width * 0.5f + 1.0f;
  int64_t const left = floor_clamped(min_x - pad), top = floor_clamped(min_y - pad);
  int64_t const right = ceil_clamped(max_x + pad), bottom = ceil_clamped(max_y + pad);
  Span16 const bx = fit_span(left, right), by = fit_span(top, bottom);

  std::vector<uint8_t>& out = list_.payload;
  out.resize((out.size() + 3) & ~size_t(3), 0);
  size_t const offset = out.size();
  uint32_t const n = std::min<uint32_t>(paint.stop_count, PathPaint::kMaxStops);
  append_bytes(out, uint32_t(paint.kind) | uint32_t(paint.repeat != 0) << 8);
  for (float v : {paint.x0, paint.y0, paint.x1, paint.y1, paint.r0, paint.r1, paint.ry}) append_bytes(out, v);
  append_bytes(out, n);
  for (uint32_t i = 0; i < n; ++i) append_bytes(out, paint.stop_offsets[i]);
  for (uint32_t i = 0; i < n; ++i) append_bytes(out, pack_color(paint.stop_colors[i]));
  auto const* bytes = reinterpret_cast<uint8_t const*>(path);
  out.insert(out.end(), bytes, bytes + count * sizeof(float));

  PaintOp& op = append(kind);
  op.put<uint32_t>(4, uint32_t(offset));
  op.put<uint32_t>(8, uint32_t(out.size() - offset));
  op.put<int16_t>(12, bx.pos);
  op.put<int16_t>(14, by.pos);
  op.put<int16_t>(16, bx.size);
  op.put<int16_t>(18, by.size);
  op.put<float>(20, width);
  op.bytes[24] = uint8_t(cap);
  op.bytes[25] = uint8_t(join);
}

// ---- 5. Builder: forwarded operations -------------------------------------------------------

uint32_t DisplayListBuilder::resolve_font(std::string_view families, int size, int weight, bool italic) {
  return backing_ ? backing_->resolve_font(families, size, weight, italic) : 0;
}

bool DisplayListBuilder::register_font_face(std::string_view family, int weight, bool italic, std::string_view data) {
  return backing_ ? backing_->register_font_face(family, weight, italic, data) : false;
}

int DisplayListBuilder::measure_text(uint32_t font, std::string_view text) {
  return backing_ ? backing_->measure_text(font, text) : 0;
}

TextMetrics DisplayListBuilder::text_metrics(uint32_t font) {
  return backing_ ? backing_->text_metrics(font) : TextMetrics{};
}

void DisplayListBuilder::measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) {
  if (backing_) return backing_->measure_text_advances(font, text, out);
  Painter::measure_text_advances(font, text, out);
}

Size DisplayListBuilder::measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                                          float letter_spacing) {
  return backing_ ? backing_->measure_text_box(font, text, max_width, line_height, letter_spacing) : Size{};
}

uint32_t DisplayListBuilder::load_image(std::string_view path) { return backing_ ? backing_->load_image(path) : 0; }
Size DisplayListBuilder::image_size(uint32_t image) { return backing_ ? backing_->image_size(image) : Size{}; }

uint32_t DisplayListBuilder::create_image_rgba(int width, int height, uint8_t const* pixels) {
  return backing_ ? backing_->create_image_rgba(width, height, pixels) : 0;
}

void DisplayListBuilder::update_image_rgba(uint32_t image, uint8_t const* pixels) {
  if (backing_) backing_->update_image_rgba(image, pixels);
}

void DisplayListBuilder::delete_image(uint32_t image) {
  if (backing_) backing_->delete_image(image);
}

}  // namespace quorvex::detail
