// The vector painter: frame bracket, shapes, gradients, paths, the state stacks and images.
//
// Sections:
//   1. Construction and frame
//   2. Shapes
//   3. Two-colour gradients
//   4. Paths and their paints
//   5. Clip, alpha and transform stacks
//   6. Images
#include "framework/render/vector_painter.hpp"

#include <algorithm>
#include <cmath>

#include "framework/render/vg_convert.hpp"

namespace quorvex::detail {

namespace {

float half_side(Rect const& r) { return 0.5f * float(std::min(r.w, r.h)); }
// Half the shorter side is the largest radius that fits: on a 100 by 40 rectangle a radius of 50
// becomes 20.
float clamp_radius(float radius, Rect const& r) { return std::min(radius, half_side(r)); }

}  // namespace

// ---- 1. Construction and frame --------------------------------------------------------------

VectorPainter::VectorPainter(vg::Context& context, vg::FontStore& fonts, PainterCacheBudgets budgets)
    : ctx_(context),
      fonts_(fonts),
      text_(context, fonts),
      stripe_images_(budgets.stripes),
      ramp_images_(budgets.ramps),
      grid_images_(budgets.grids),
      shadow_images_(budgets.shadows) {
  // Matches break_words in text_style, so that drawing through text_ and measuring with a style
  // treat long words alike.
  text_.set_break_words(false);  // CSS text: a word longer than the line overflows it
  // A negative id means the name is not registered; the lookup then falls back to the alias.
  auto find = [&](char const* name, char const* alias) {
    int const id = fonts_.find_font(name);
    return id >= 0 ? id : fonts_.find_font(alias);
  };
  sans_font = find("sans", "sans-serif");
  sans_bold_font = find("sans-bold", "sans-serif-bold");
  sans_italic_font = find("sans-italic", "sans-serif-italic");
  sans_bold_italic_font = find("sans-bold-italic", "sans-serif-bold-italic");
}

// The caches need the context to delete their images, so they are cleared here by hand. The
// context is held by reference and must outlive the painter.
VectorPainter::~VectorPainter() {
  for (GpuImageCache* cache : {&stripe_images_, &ramp_images_, &grid_images_, &shadow_images_}) cache->clear(ctx_);
  for (auto const& [path, id] : image_paths_) ctx_.delete_image(id);
  for (int32_t id : frame_images_) ctx_.delete_image(id);
}

std::unique_ptr<VectorPainter> make_vector_painter(vg::Context& context, vg::FontStore& fonts) {
  return std::make_unique<VectorPainter>(context, fonts);
}

// Pushes are counted anew in each frame, so pop_state can't reach back into an earlier one.
void VectorPainter::begin_frame(int width, int height, float dpr) {
  ctx_.begin_frame(float(width), float(height), dpr);
  depth_ = 0;
}

// The context ends its frame first, because fills recorded during the frame may still refer to the
// images deleted and trimmed below. Moving the clean-up ahead of it would take those images away
// too early.
void VectorPainter::end_frame() {
  ctx_.end_frame();
  text_.frame_done();
  for (int32_t id : frame_images_) ctx_.delete_image(id);
  frame_images_.clear();
  for (GpuImageCache* cache : {&stripe_images_, &ramp_images_, &grid_images_, &shadow_images_}) cache->trim(ctx_);
  depth_ = 0;
}

// ---- 2. Shapes ------------------------------------------------------------------------------

void VectorPainter::fill_with(vg::Paint const& paint) {
  ctx_.set_fill_paint(paint);
  ctx_.fill();
}

// Rounded outline of four radii: one radius when they agree, a plain rectangle at 0. Radii that
// overlap on a side are all scaled down by one factor, as CSS has it (a half disc stays round).
void VectorPainter::outline(float x, float y, float w, float h, float tl, float tr, float br, float bl) {
  // The smallest ratio over the four sides wins and applies to all corners. On a 100 by 40 box
  // with radii of 50, the top and bottom just fit (50 + 50 = 100), the left and right give 40 /
  // 100, and each radius becomes 20.
  float f = 1.0f;
  auto fit = [&f](float side, float a, float b) {
    // The second test avoids a division by zero when both radii are 0 and the side is negative. A
    // negative side counts as 0, which turns the radii into 0.
    if (a + b > side && a + b > 0) f = std::min(f, std::max(side, 0.0f) / (a + b));
  };
  fit(w, tl, tr), fit(w, bl, br), fit(h, tl, bl), fit(h, tr, br);
  tl *= f, tr *= f, br *= f, bl *= f;
  // Tested after scaling. All radii were multiplied by the same factor, so equal ones remain equal
  // and take the simpler calls.
  if (tl == tr && tr == br && br == bl) {
    if (tl != 0)
      ctx_.rounded_rect(x, y, w, h, tl);
    else
      ctx_.rect(x, y, w, h);
  } else {
    ctx_.rounded_rect_varying(x, y, w, h, tl, tr, br, bl);
  }
}

void VectorPainter::fill_rect(Rect const& r, Color color) {
  ctx_.begin_path();
  ctx_.rect(float(r.x), float(r.y), float(r.w), float(r.h));
  ctx_.set_fill_color(vgconv::color(color));
  ctx_.fill();
}

// The stroke is centred on the edge of the rectangle: at a width of 4, 2 px lie outside r and 2
// inside.
void VectorPainter::stroke_rect(Rect const& r, Color color, float width) {
  ctx_.begin_path();
  ctx_.rect(float(r.x), float(r.y), float(r.w), float(r.h));
  ctx_.set_stroke_color(vgconv::color(color));
  ctx_.set_stroke_width(width);
  ctx_.stroke();
}

// Square caps lengthen the line by half its width at both ends: from x 10 to 20 at a width of 4 it
// covers 8 to 22.
void VectorPainter::stroke_line(float x1, float y1, float x2, float y2, Color color, float width) {
  ctx_.begin_path();
  ctx_.move_to(x1, y1);
  ctx_.line_to(x2, y2);
  ctx_.set_stroke_color(vgconv::color(color));
  ctx_.set_stroke_width(width);
  ctx_.set_line_cap(vg::LineCap::Square);
  ctx_.stroke();
  // The cap is context state that outlasts the call. The other stroke methods here don't all set
  // one, so the butt cap has to be put back.
  ctx_.set_line_cap(vg::LineCap::Butt);
}

void VectorPainter::fill_circle(float cx, float cy, float radius, Color color) {
  ctx_.begin_path();
  ctx_.circle(cx, cy, radius);
  ctx_.set_fill_color(vgconv::color(color));
  ctx_.fill();
}

// The round caps reach past the start and end angles by half the stroke width; the butt cap is
// restored afterwards for later strokes.
void VectorPainter::stroke_arc(float cx, float cy, float radius, float start, float end, Color color, float width) {
  ctx_.begin_path();
  ctx_.arc(cx, cy, radius, vgconv::arc_radians(start), vgconv::arc_radians(end), vg::Winding::Clockwise);
  ctx_.set_stroke_color(vgconv::color(color));
  ctx_.set_stroke_width(width);
  ctx_.set_line_cap(vg::LineCap::Round);
  ctx_.stroke();
  ctx_.set_line_cap(vg::LineCap::Butt);
}

void VectorPainter::fill_rounded_rect(Rect const& r, float radius, Color color) {
  ctx_.begin_path();
  ctx_.rounded_rect(float(r.x), float(r.y), float(r.w), float(r.h), clamp_radius(radius, r));
  ctx_.set_fill_color(vgconv::color(color));
  ctx_.fill();
}

void VectorPainter::stroke_rounded_rect(Rect const& r, float radius, Color color, float width) {
  ctx_.begin_path();
  ctx_.rounded_rect(float(r.x), float(r.y), float(r.w), float(r.h), clamp_radius(radius, r));
  ctx_.set_stroke_color(vgconv::color(color));
  ctx_.set_stroke_width(width);
  ctx_.stroke();
}

// The radii go to outline unclamped, because it scales overlapping ones together; clamping each
// one alone would change their proportions.
void VectorPainter::fill_rounded_rect_varying(Rect const& r, float tl, float tr, float br, float bl, Color color) {
  ctx_.begin_path();
  outline(float(r.x), float(r.y), float(r.w), float(r.h), tl, tr, br, bl);
  ctx_.set_fill_color(vgconv::color(color));
  ctx_.fill();
}

void VectorPainter::stroke_rounded_rect_varying(Rect const& r, float tl, float tr, float br, float bl, Color color,
                                                float width) {
  ctx_.begin_path();
  outline(float(r.x), float(r.y), float(r.w), float(r.h), tl, tr, br, bl);
  ctx_.set_stroke_color(vgconv::color(color));
  ctx_.set_stroke_width(width);
  ctx_.stroke();
}

// Draws a band that lies wholly inside r, unlike a stroke, which straddles the edge. The negated
// comparison also turns away a NaN thickness.
void VectorPainter::fill_rounded_rect_ring(Rect const& r, float radius, float thickness, Color color) {
  if (!(thickness > 0)) return;
  float const x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h);
  float const cr = clamp_radius(radius, r);
  // Taking the thickness off the radius keeps the band equally wide round the corners: radius 10
  // and thickness 3 give 7 inside. Once the thickness reaches the radius, the inner corners are
  // square.
  float const inner = std::max(cr - thickness, 0.0f);
  ctx_.begin_path();
  outline(x, y, w, h, cr, cr, cr, cr);
  // When the band meets itself in the middle there is no hole to cut, and the whole shape is
  // filled: a box 20 high with a thickness of 10 leaves 0.
  if (w - 2 * thickness > 0 && h - 2 * thickness > 0) {
    outline(x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness, inner, inner, inner, inner);
    // The winding applies to the subpath added last, so this call must directly follow the inner
    // outline.
    ctx_.path_winding(vg::Solidity::Hole);
  }
  ctx_.set_fill_color(vgconv::color(color));
  ctx_.fill();
}

// ---- 3. Two-colour gradients ----------------------------------------------------------------

void VectorPainter::fill_linear_gradient_rect(Rect const& r, float angle, Color from, Color to, float tl, float tr,
                                              float br, float bl) {
  float const x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h);
  float const cx = x + w / 2, cy = y + h / 2;
  float const s = std::sin(vgconv::radians(angle)), c = std::cos(vgconv::radians(angle));
  // Half the length of the gradient line as CSS defines it, so that the end colours fall exactly
  // on the corners. In a 100 by 40 box a vertical line gets 20 and a horizontal one 50.
  float const half = std::fabs(s) * w / 2 + std::fabs(c) * h / 2;
  ctx_.begin_path();
  outline(x, y, w, h, tl, tr, br, bl);
  // Angle 0 runs from bottom to top, since y grows downwards and the start point adds c * half; a
  // quarter turn runs from left to right.
  fill_with(vg::linear_gradient(cx - s * half, cy + c * half, cx + s * half, cy - c * half, vgconv::color(from),
                                vgconv::color(to)));
}

void VectorPainter::fill_radial_gradient_rect(Rect const& r, Color inner, Color outer, float tl, float tr, float br,
                                              float bl, float center_x, float center_y, float size) {
  float const x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h);
  // The centre is given in percent of the box and held within it: 50 on a width of 200 lies 100
  // from the left.
  float const cx = x + w * std::clamp(center_x, 0.0f, 100.0f) / 100;
  float const cy = y + h * std::clamp(center_y, 0.0f, 100.0f) / 100;
  // Distances to the farther side on each axis, which together lead to the farthest corner. A
  // centred gradient in a 60 by 80 box has 30 and 40, hence a radius of 50 at full size.
  float const dx = std::max(x + w - cx, cx - x), dy = std::max(y + h - cy, cy - y);
  // Size is a percentage of that distance, held to 1 to 100; the lower bound keeps the radius from
  // shrinking to 0 in a box that has an area.
  float const factor = size < 1 ? 0.01f : size > 100 ? 1.0f : size / 100;
  float const radius = std::sqrt(dx * dx + dy * dy) * factor;
  ctx_.begin_path();
  outline(x, y, w, h, tl, tr, br, bl);
  fill_with(vg::radial_gradient(cx, cy, 0, radius, vgconv::color(inner), vgconv::color(outer)));
}

// ---- 4. Paths and their paints --------------------------------------------------------------

namespace {

// Adds the commands of a path list to the current path; stops where the list stops making sense.
void add_path(vg::Context& ctx, float const* path, size_t count) {
  PathReader reader(path, count);
  PathCommand cmd;
  while (reader.next(cmd)) {
    float const* a = cmd.args;
    if (cmd.op == kPathMove)
      ctx.move_to(a[0], a[1]);
    else if (cmd.op == kPathLine)
      ctx.line_to(a[0], a[1]);
    else if (cmd.op == kPathCubic)
      ctx.bezier_to(a[0], a[1], a[2], a[3], a[4], a[5]);
    else
      ctx.close_path();
  }
}

// How far the path's points lie from a radial paint's centre, in outer radii (whole, 1..64): the
// extent a repeating radial ramp must cover.
float radial_reach(float const* path, size_t count, PathPaint const& p) {
  float const rx = p.r1, ry = p.ry > 0 ? p.ry : p.r1;
  // Other paints need no more than one radius. The negated comparisons also catch NaN radii before
  // the divisions below.
  if (p.kind != 2 || !p.repeat || !(rx > 0) || !(ry > 0)) return 1;
  float far = 1;
  PathReader reader(path, count);
  PathCommand cmd;
  while (reader.next(cmd)) {
    // A cubic carries two control points and an end point. Control points count too: the curve
    // stays within their hull, so the reach may come out too large but not too small.
    int const points = cmd.op == kPathCubic ? 3 : cmd.op == kPathClose ? 0 : 1;
    for (int i = 0; i < points; ++i) {
      float const dx = (cmd.args[2 * i] - p.x0) / rx, dy = (cmd.args[2 * i + 1] - p.y0) / ry;
      far = std::max(far, std::sqrt(dx * dx + dy * dy));
    }
  }
  // Rounded up to whole radii, so that the ramp ends on a full repeat: a farthest point at 3.2
  // radii gives 4. An infinite distance gets the upper limit.
  return std::isfinite(far) ? std::min(std::ceil(far), 64.0f) : 64.0f;
}

}  // namespace

// Sets the fill or stroke paint of a path paint; false when nothing should be drawn.
bool VectorPainter::set_path_paint(PathPaint const& p, bool stroke, float reach) {
  auto apply = [&](vg::Paint const& paint) { stroke ? ctx_.set_stroke_paint(paint) : ctx_.set_fill_paint(paint); };
  if (p.kind == 0) {
    apply(vg::color_paint(vgconv::color(p.stop_colors[0])));
    return true;
  }
  // The count is capped at the size of the stop arrays. With no stops, both colours below come
  // from entry 0.
  int const n = std::min<int>(p.stop_count, PathPaint::kMaxStops);
  vg::ColorF const first = vgconv::color(p.stop_colors[0]);
  vg::ColorF const last = vgconv::color(p.stop_colors[n > 0 ? n - 1 : 0]);
  // Two stops at the ends are the core's own gradient (a circle, when radial); more, two with
  // positions inside, an ellipse or a repeating list: a ramp image.
  bool const circle = p.kind != 2 || p.ry <= 0 || p.ry == p.r1;
  bool const ends_only = n < 2 || (n == 2 && p.stop_offsets[0] <= 0 && p.stop_offsets[1] >= 1 && !p.repeat && circle);
  // A ramp of 0 means that no image is used. The tests for ramp > 0 below then choose the core
  // gradient, as they also do when ramp_image returns nothing usable.
  int32_t const ramp = ends_only ? 0 : ramp_image(p, reach);
  if (p.kind == 1) {
    float const dx = p.x1 - p.x0, dy = p.y1 - p.y0, len = std::sqrt(dx * dx + dy * dy);
    if (ramp > 0 && len > 1e-6f) {
      // The ramp runs along the axis from the start point; a tall strip centred on the axis.
      float const a = std::atan2(dy, dx);
      // The pattern's origin is its corner, so it is moved 5000 sideways from the start point to
      // centre the strip on the axis. With a = 0 it starts at (x0, y0 - 5000) and spans len by
      // 10000.
      apply(vg::image_pattern(p.x0 + 5000 * std::sin(a), p.y0 - 5000 * std::cos(a), len, 10000, a, ramp, 1));
    } else {
      apply(vg::linear_gradient(p.x0, p.y0, p.x1, p.y1, first, last));
    }
    return true;
  }
  float const rx = p.r1, ry = p.ry > 0 ? p.ry : p.r1;
  float const e = p.repeat ? reach : 1.0f;  // the repeating ramp reaches `reach` radii out
  // The image is a box around the centre. With x0 = 100, rx = 20 and a reach of 3 it runs from 40
  // to 160; separate rx and ry stretch it into an ellipse.
  if (ramp > 0 && rx > 0)
    apply(vg::image_pattern(p.x0 - e * rx, p.y0 - e * ry, 2 * e * rx, 2 * e * ry, 0, ramp, 1));
  else
    apply(vg::radial_gradient(p.x0, p.y0, p.r0, p.r1, first, last));
  return true;
}

void VectorPainter::fill_path(float const* path, size_t count, PathPaint const& paint) {
  if (!path || count == 0) return;
  ctx_.begin_path();
  add_path(ctx_, path, count);
  // The reach is measured on the same list that add_path has just replayed, so a repeating ramp is
  // sized for this path alone.
  if (set_path_paint(paint, false, radial_reach(path, count, paint))) ctx_.fill();
}

void VectorPainter::stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                                LineJoin join) {
  if (!path || count == 0 || !(width > 0)) return;
  ctx_.begin_path();
  add_path(ctx_, path, count);
  if (!set_path_paint(paint, true, radial_reach(path, count, paint))) return;
  ctx_.set_stroke_width(width);
  ctx_.set_line_cap(vgconv::line_cap(cap));
  ctx_.set_line_join(vgconv::line_join(join));
  ctx_.stroke();
  // Cap and join go back to the values that the other strokes in this painter rely on.
  ctx_.set_line_cap(vg::LineCap::Butt);
  ctx_.set_line_join(vg::LineJoin::Miter);
}

// ---- 5. Clip, alpha and transform stacks ----------------------------------------------------

void VectorPainter::push_clip(Rect const& r) {
  ctx_.save();
  ++depth_;
  ctx_.intersect_scissor(float(r.x), float(r.y), float(std::max(r.w, 0)), float(std::max(r.h, 0)));
}

void VectorPainter::push_alpha(float alpha) {
  ctx_.save();
  ++depth_;
  // Alphas multiply: 0.5 within 0.5 gives 0.25. NaN needs its own test because clamp would pass it
  // through; it counts as opaque, and the state is pushed all the same so that the matching pop
  // stays balanced.
  ctx_.set_global_alpha(ctx_.global_alpha() * (std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f)));
}

void VectorPainter::push_transform(Mat2x3 const& m) {
  ctx_.save();
  ++depth_;
  ctx_.transform(m.a, m.b, m.c, m.d, m.e, m.f);
}

// Clips, alphas and transforms share one stack and one counter. A pop undoes the latest push
// whatever its kind, so pops must come in reverse order of the pushes.
void VectorPainter::pop_state() {
  if (depth_ == 0) return;  // more pops than pushes: the frame's base state stays
  --depth_;
  ctx_.restore();
}

void VectorPainter::pop_clip() { pop_state(); }
void VectorPainter::pop_alpha() { pop_state(); }
void VectorPainter::pop_transform() { pop_state(); }

// ---- 6. Images ------------------------------------------------------------------------------

uint32_t VectorPainter::load_image(std::string_view path) {
  std::string key(path);
  // A path already loaded returns the same id without calling the loader again, so its users share
  // one image.
  if (auto it = image_paths_.find(key); it != image_paths_.end()) return uint32_t(it->second);
  std::string bytes;
  // Failures are not remembered: a later call with the same path tries again.
  if (!loader_ || !loader_(path, bytes) || bytes.empty()) return 0;
  int32_t const id =
      ctx_.create_image_from_memory(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size(), vg::ImageFlags::None);
  if (id <= 0) return 0;
  image_paths_.emplace(std::move(key), id);
  return uint32_t(id);
}

Size VectorPainter::image_size(uint32_t image) {
  // Ids are signed in the context; a larger value would turn negative in the cast. The other image
  // methods apply the same bound.
  if (image == 0 || image > uint32_t(INT32_MAX)) return {};
  return ctx_.image_size(int32_t(image));
}

// The painter keeps no record of this id and its destructor does not delete the image; that is
// left to the caller, through delete_image.
uint32_t VectorPainter::create_image_rgba(int width, int height, uint8_t const* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return 0;
  int32_t const id = ctx_.create_image_rgba(width, height, vg::ImageFlags::None, pixels);
  return id > 0 ? uint32_t(id) : 0;
}

void VectorPainter::update_image_rgba(uint32_t image, uint8_t const* pixels) {
  if (image != 0 && image <= uint32_t(INT32_MAX) && pixels) ctx_.update_image(int32_t(image), pixels);
}

void VectorPainter::delete_image(uint32_t image) {
  if (image != 0 && image <= uint32_t(INT32_MAX)) ctx_.delete_image(int32_t(image));
}

// Fills dst with the image; a source rectangle other than the whole image scales the pattern so
// that src lands on dst, clipped to dst.
void VectorPainter::draw_image_paint(int32_t image, Rect const& dst, Rect const& src) {
  Size const is = ctx_.image_size(image);
  bool const part = src.w >= 1 && src.h >= 1 && is.w > 0 && is.h > 0 && !(src == Rect{0, 0, is.w, is.h});
  float ox = float(dst.x), oy = float(dst.y), ew = float(dst.w), eh = float(dst.h);
  ctx_.save();
  if (part) {
    // Lays out the whole image at the scale that makes src as large as dst, then shifts it. For a
    // 100 by 50 image, src {50, 0, 50, 50} and dst {10, 10, 100, 100}, the scale is 2 and the
    // pattern starts at (-90, 10) with a size of 200 by 100, so the right half lands on dst.
    float const sx = float(dst.w) / float(src.w), sy = float(dst.h) / float(src.h);
    ox = float(dst.x) - float(src.x) * sx;
    oy = float(dst.y) - float(src.y) * sy;
    ew = float(is.w) * sx;
    eh = float(is.h) * sy;
    ctx_.intersect_scissor(float(dst.x), float(dst.y), float(dst.w), float(dst.h));
  }
  ctx_.begin_path();
  ctx_.rect(float(dst.x), float(dst.y), float(dst.w), float(dst.h));
  fill_with(vg::image_pattern(ox, oy, ew, eh, 0, image, 1));
  ctx_.restore();
}

void VectorPainter::draw_image(uint32_t image, Rect const& dst, Rect const& src) {
  // An empty destination is turned away here, before its size is used for scaling.
  if (image == 0 || image > uint32_t(INT32_MAX) || dst.w < 1 || dst.h < 1) return;
  draw_image_paint(int32_t(image), dst, src);
}

void VectorPainter::draw_native_image(uint64_t texture, int width, int height, bool flip_y, Rect const& dst) {
  if (width < 1 || height < 1 || texture == 0 || dst.w < 1 || dst.h < 1 || !wrap_native_) return;
  // The texture belongs to the caller: NoDelete makes deleting the wrapper image leave the texture
  // itself alone.
  vg::ImageFlags flags = vg::ImageFlags::NoDelete;
  if (flip_y) flags |= vg::ImageFlags::FlipY;
  int32_t const id = wrap_native_(texture, width, height, flags);
  if (id < 1) return;
  // A new wrapper is made on each call and kept until end_frame, because the fill below refers to
  // it until the frame has ended.
  frame_images_.push_back(id);
  draw_image_paint(id, dst, Rect{0, 0, width, height});
}

}  // namespace quorvex::detail
