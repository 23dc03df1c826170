// vg::Context: creation, frames, the state stack, styles, transforms, scissor and text
// settings. Path building is in path_commands.cpp, drawing in draw.cpp.
#include <algorithm>
#include <cmath>
#include <new>

#include "vg/context_impl.hpp"

namespace quorvex::vg {
namespace {

// Keeps the drawing state of a context as a stack and passes frame and image calls on to the back
// end. Setters write the top entry and getters read it, so save and restore only push and pop
// whole copies. A frame runs from begin_frame, which cuts the stack to one default entry, to
// end_frame, which flushes, or cancel_frame, which drops the queue. Paints and scissors are stored
// with the transform in force when they are set, so later transform changes do not move them.
// Numeric style setters ignore a value that is not finite and keep the old one.
bool finite(float v) { return std::isfinite(v); }

// The factors assume premultiplied colours. Example: SourceIn over a target of alpha 0.5 gives
// source * 0.5 + target * 0.
CompositeState composite_for(CompositeOperation op) {
  using F = BlendFactor;
  // Also the result for a value outside the enumeration, which matches no case: it blends as
  // source-over.
  F src = F::One, dst = F::OneMinusSrcAlpha;
  switch (op) {
    case CompositeOperation::SourceOver: src = F::One, dst = F::OneMinusSrcAlpha; break;
    case CompositeOperation::SourceIn: src = F::DstAlpha, dst = F::Zero; break;
    case CompositeOperation::SourceOut: src = F::OneMinusDstAlpha, dst = F::Zero; break;
    case CompositeOperation::Atop: src = F::DstAlpha, dst = F::OneMinusSrcAlpha; break;
    case CompositeOperation::DestinationOver: src = F::OneMinusDstAlpha, dst = F::One; break;
    case CompositeOperation::DestinationIn: src = F::Zero, dst = F::SrcAlpha; break;
    case CompositeOperation::DestinationOut: src = F::Zero, dst = F::OneMinusSrcAlpha; break;
    case CompositeOperation::DestinationAtop: src = F::OneMinusDstAlpha, dst = F::SrcAlpha; break;
    case CompositeOperation::Lighter: src = F::One, dst = F::One; break;
    case CompositeOperation::Copy: src = F::One, dst = F::Zero; break;
    case CompositeOperation::Xor: src = F::OneMinusDstAlpha, dst = F::OneMinusSrcAlpha; break;
  }
  // Colour and alpha share one pair. For Xor with both alphas at 1, both factors are 0 and the
  // pixel becomes fully transparent.
  return CompositeState{src, dst, src, dst};
}

bool paint_is_finite(Paint const& p) {
  return transform_is_finite(p.xform) && finite(p.extent[0]) && finite(p.extent[1]) && finite(p.radius) &&
         finite(p.feather) && finite(p.inner_color.a) && finite(p.outer_color.a);
}

}  // namespace

// Lengths are in frame units, so they shrink as the ratio grows and stay constant in device
// pixels. A ratio of 2 gives a tessellation tolerance of 0.125, a distance tolerance of 0.005 and
// a fringe of 0.5.
void Context::Impl::set_device_pixel_ratio(float ratio) {
  // Written as a negated comparison so that NaN fails it too. Zero would divide by zero below, and
  // infinity would turn the tolerances and the fringe into 0.
  if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1.0f;
  device_pixel_ratio = ratio;
  tess_tol = 0.25f / ratio;
  dist_tol = 0.01f / ratio;
  fringe = 1.0f / ratio;
}

// ---- Creation ------------------------------------------------------------------------------

std::unique_ptr<Context> Context::create(std::unique_ptr<RenderBackend> backend, bool antialias) {
  // The back end is taken by value, so a failed creation destroys it as well; the caller does not
  // get it back.
  if (!backend) return nullptr;
  try {
    auto impl = std::make_unique<Impl>();
    impl->backend = std::move(backend);
    impl->antialias = antialias;
    // state() returns the last entry without a check, so the stack needs its base entry before any
    // other call.
    impl->states.emplace_back();
    impl->set_device_pixel_ratio(1.0f);
    if (!impl->backend->create()) return nullptr;
    return std::unique_ptr<Context>(new Context(std::move(impl)));
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

Context::Context(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because unique_ptr needs the complete Impl to delete it. Members of Impl go in
// reverse order of declaration, so the back end, declared first, is destroyed last.
Context::~Context() = default;

RenderBackend& Context::backend() { return *impl_->backend; }
bool Context::antialias() const { return impl_->antialias; }

// ---- Frame ---------------------------------------------------------------------------------

void Context::begin_frame(float width, float height, float device_pixel_ratio) {
  Impl& c = *impl_;
  // Drops levels left by saves without a restore. The stack is never empty, so this only shrinks
  // it.
  c.states.resize(1);
  c.states[0] = State{};
  // Must come before viewport() below, which is given the corrected ratio rather than the
  // argument.
  c.set_device_pixel_ratio(device_pixel_ratio);
  c.stats = FrameStats{};
  begin_path();
  c.backend->viewport(finite(width) ? width : 0.0f, finite(height) ? height : 0.0f, c.device_pixel_ratio);
}

void Context::cancel_frame() { impl_->backend->cancel(); }

void Context::end_frame() { impl_->backend->flush(); }

float Context::device_pixel_ratio() const { return impl_->device_pixel_ratio; }
float Context::tessellation_tolerance() const { return impl_->tess_tol; }
float Context::fringe_width() const { return impl_->fringe; }
FrameStats const& Context::frame_stats() const { return impl_->stats; }

// ---- Composite -----------------------------------------------------------------------------

void Context::set_composite_operation(CompositeOperation op) { impl_->state().composite = composite_for(op); }

void Context::set_composite_blend(BlendFactor src, BlendFactor dst) {
  set_composite_blend_separate(src, dst, src, dst);
}

void Context::set_composite_blend_separate(BlendFactor src_rgb, BlendFactor dst_rgb, BlendFactor src_alpha,
                                           BlendFactor dst_alpha) {
  impl_->state().composite = CompositeState{src_rgb, dst_rgb, src_alpha, dst_alpha};
}

CompositeState Context::composite() const { return impl_->state().composite; }

// ---- State stack ---------------------------------------------------------------------------

void Context::save() {
  try {
    // Copy first: push_back may reallocate the storage the reference points into.
    State const copy = impl_->state();
    impl_->states.push_back(copy);
  } catch (std::bad_alloc const&) {
    // Out of memory: nothing is saved; a later restore pops an older level.
  }
}

void Context::restore() {
  // The base entry stays, so a surplus restore does nothing and state() remains valid.
  if (impl_->states.size() > 1) impl_->states.pop_back();
}

// Resets the current level only; levels saved beneath it keep their values and come back with
// restore.
void Context::reset() { impl_->state() = State{}; }

size_t Context::save_depth() const { return impl_->states.size() - 1; }

// ---- Render styles -------------------------------------------------------------------------

void Context::set_shape_antialias(bool enabled) { impl_->state().shape_antialias = enabled; }

void Context::set_stroke_color(ColorF color) { set_stroke_paint(color_paint(color)); }

void Context::set_stroke_paint(Paint const& paint) {
  if (!paint_is_finite(paint)) return;
  State& s = impl_->state();
  // The paint's own transform applies first, then the current one. A paint moved by 10 under a
  // scale of 2 starts at 20 in the frame.
  Transform const t = transform_multiply(paint.xform, s.xform);
  // Two finite transforms can still overflow when multiplied. Testing before the first write
  // leaves the old paint whole.
  if (!transform_is_finite(t)) return;
  s.stroke = paint;
  // Must follow the copy above, which brings in the caller's transform without the current one.
  s.stroke.xform = t;
}

void Context::set_fill_color(ColorF color) { set_fill_paint(color_paint(color)); }

// Same steps as set_stroke_paint: a refused paint leaves the old fill untouched.
void Context::set_fill_paint(Paint const& paint) {
  if (!paint_is_finite(paint)) return;
  State& s = impl_->state();
  Transform const t = transform_multiply(paint.xform, s.xform);
  if (!transform_is_finite(t)) return;
  s.fill = paint;
  s.fill.xform = t;
}

Paint const& Context::fill_paint() const { return impl_->state().fill; }
Paint const& Context::stroke_paint() const { return impl_->state().stroke; }

void Context::set_miter_limit(float limit) {
  if (finite(limit)) impl_->state().miter_limit = std::max(0.0f, limit);
}
float Context::miter_limit() const { return impl_->state().miter_limit; }

void Context::set_stroke_width(float width) {
  // The test comes first because std::max(0.0f, NaN) yields 0, which would replace the old width
  // instead of keeping it.
  if (finite(width)) impl_->state().stroke_width = std::max(0.0f, width);
}
float Context::stroke_width() const { return impl_->state().stroke_width; }

void Context::set_line_cap(LineCap cap) { impl_->state().line_cap = cap; }
LineCap Context::line_cap() const { return impl_->state().line_cap; }
void Context::set_line_join(LineJoin join) { impl_->state().line_join = join; }
LineJoin Context::line_join() const { return impl_->state().line_join; }

void Context::set_global_alpha(float alpha) {
  // Out-of-range values are clamped, so 1.5 is stored as 1, but NaN would pass through std::clamp
  // and has to be stopped first.
  if (finite(alpha)) impl_->state().alpha = std::clamp(alpha, 0.0f, 1.0f);
}
float Context::global_alpha() const { return impl_->state().alpha; }

// ---- Transforms ----------------------------------------------------------------------------

namespace {
// The new transform applies before the existing one, so the latest call acts closest to the
// geometry: after scale(2, 2), translate(10, 0) moves by 20 frame units. If the argument or the
// product is not finite, the current transform stays.
void premultiply(Context::Impl& c, Transform const& t) {
  if (!transform_is_finite(t)) return;
  Transform const next = transform_multiply(t, c.state().xform);
  if (transform_is_finite(next)) c.state().xform = next;
}
}  // namespace

void Context::reset_transform() { impl_->state().xform = Transform{}; }
void Context::transform(Transform const& t) { premultiply(*impl_, t); }
void Context::transform(float a, float b, float c, float d, float e, float f) {
  premultiply(*impl_, Transform{a, b, c, d, e, f});
}
void Context::translate(float x, float y) { premultiply(*impl_, transform_translate(x, y)); }
void Context::rotate(float radians) { premultiply(*impl_, transform_rotate(radians)); }
void Context::skew_x(float radians) { premultiply(*impl_, transform_skew_x(radians)); }
void Context::skew_y(float radians) { premultiply(*impl_, transform_skew_y(radians)); }
void Context::scale(float x, float y) { premultiply(*impl_, transform_scale(x, y)); }
Transform const& Context::current_transform() const { return impl_->state().xform; }

// ---- Scissor -------------------------------------------------------------------------------

void Context::scissor(float x, float y, float w, float h) {
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h)) return;
  State& s = impl_->state();
  // A negative size becomes an empty rectangle. Its extent of 0 still counts as active, so it
  // clips instead of switching the scissor off.
  w = std::max(0.0f, w);
  h = std::max(0.0f, h);
  // The scissor is stored as centre and half-size: x = 10 and w = 40 give a centre of 30 and an
  // extent of 20. The centre is placed in user space, then the current transform is applied.
  Transform const t = transform_multiply(transform_translate(x + w * 0.5f, y + h * 0.5f), s.xform);
  if (!transform_is_finite(t)) return;  // overflowed: keep the scissor in force
  s.scissor.xform = t;
  s.scissor.extent[0] = w * 0.5f;
  s.scissor.extent[1] = h * 0.5f;
}

void Context::intersect_scissor(float x, float y, float w, float h) {
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h)) return;
  State& s = impl_->state();
  // The inactive extent of -1 is a marker and not a size, so it must not enter the arithmetic
  // below.
  if (!s.scissor.active()) return scissor(x, y, w, h);
  // The current scissor in the current user space, as its axis-aligned bounding box.
  Transform inv;
  // A transform without an inverse offers no way back to user space, so the new rectangle replaces
  // the current scissor.
  if (!transform_inverse(s.xform, inv)) return scissor(x, y, w, h);
  Transform const t = transform_multiply(s.scissor.xform, inv);
  float const ex = s.scissor.extent[0], ey = s.scissor.extent[1];
  // Half-size of the box around the transformed rectangle. With extents 20 and 10 turned by 90
  // degrees, tex is 10 and tey is 20. At angles between quarter turns the box is larger than the
  // rectangle, so the result can reach beyond the old scissor.
  float const tex = ex * std::fabs(t.a) + ey * std::fabs(t.c);
  float const tey = ex * std::fabs(t.b) + ey * std::fabs(t.d);
  float const ax = t.e - tex, ay = t.f - tey, ax1 = t.e + tex, ay1 = t.f + tey;
  float const bx1 = x + std::max(0.0f, w), by1 = y + std::max(0.0f, h);
  float const ix = std::max(ax, x), iy = std::max(ay, y);
  // A current span of 0 to 40 and a new one of 30 to 80 give ix = 30 and iw = 10. Spans that do
  // not meet give a negative difference, which becomes an empty scissor.
  float const iw = std::max(0.0f, std::min(ax1, bx1) - ix);
  float const ih = std::max(0.0f, std::min(ay1, by1) - iy);
  // The result is in user space again, and scissor() applies the current transform to it.
  scissor(ix, iy, iw, ih);
}

// A default Scissor has extents of -1, which active() reports as no clipping.
void Context::reset_scissor() { impl_->state().scissor = Scissor{}; }

Scissor const& Context::current_scissor() const { return impl_->state().scissor; }

// ---- Text settings -------------------------------------------------------------------------

void Context::set_font_id(int32_t font) { impl_->state().font_id = font; }
int32_t Context::font_id() const { return impl_->state().font_id; }
void Context::set_font_size(float size) {
  if (finite(size)) impl_->state().font_size = std::max(0.0f, size);
}
float Context::font_size() const { return impl_->state().font_size; }
void Context::set_letter_spacing(float spacing) {
  // Negative spacing is kept, unlike a negative font size, which becomes 0.
  if (finite(spacing)) impl_->state().letter_spacing = spacing;
}
float Context::letter_spacing() const { return impl_->state().letter_spacing; }
void Context::set_line_height(float factor) {
  if (finite(factor)) impl_->state().line_height = factor;
}
float Context::line_height() const { return impl_->state().line_height; }
void Context::set_text_align(int32_t align_bits) { impl_->state().text_align = align_bits; }
int32_t Context::text_align() const { return impl_->state().text_align; }

// ---- Images --------------------------------------------------------------------------------

namespace {
// An RGBA image of 32768 x 16384 needs 2147483648 bytes, one more than the limit, and is refused;
// as an alpha image it passes. Null data is handed on, since the back end takes it as a request
// for a zeroed texture.
int32_t create_image(Context::Impl& c, TextureType type, int32_t w, int32_t h, ImageFlags flags, uint8_t const* data) {
  // Sizes whose byte count does not fit in 31 bits are refused outright.
  if (w <= 0 || h <= 0 || int64_t(w) * h * bytes_per_texel(type) > INT32_MAX) return 0;
  int32_t const id = c.backend->create_texture(type, w, h, flags, data);
  // Callers can rely on 0 as the one failure value, even if the back end returns a negative
  // number.
  return id > 0 ? id : 0;
}
}  // namespace

int32_t Context::create_image_rgba(int32_t w, int32_t h, ImageFlags flags, uint8_t const* data) {
  return create_image(*impl_, TextureType::Rgba, w, h, flags, data);
}

int32_t Context::create_image_alpha(int32_t w, int32_t h, ImageFlags flags, uint8_t const* data) {
  return create_image(*impl_, TextureType::Alpha, w, h, flags, data);
}

// The data must cover the whole image, because the size comes from the back end and not from the
// caller.
bool Context::update_image(int32_t image, uint8_t const* data) {
  int32_t w = 0, h = 0;
  if (image <= 0 || !data || !impl_->backend->texture_size(image, w, h)) return false;
  return impl_->backend->update_texture(image, 0, 0, w, h, data);
}

// The data is laid out as the whole image, not as the region, so clipping changes the rectangle
// but leaves the pointer alone.
bool Context::update_image_region(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data) {
  int32_t iw = 0, ih = 0;
  if (image <= 0 || !data || !impl_->backend->texture_size(image, iw, ih)) return false;
  // Clip the region to the image; an empty region changes nothing.
  int64_t const x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  // The sums are 64-bit because x + w can exceed 32 bits. For an image 100 wide, x = -10 and w =
  // 30 give the span 0 to 20.
  int64_t const x1 = std::min<int64_t>(int64_t(x) + w, iw), y1 = std::min<int64_t>(int64_t(y) + h, ih);
  // A zero or negative size, or a region wholly outside the image, ends here and reports false.
  if (x1 <= x0 || y1 <= y0) return false;
  return impl_->backend->update_texture(image, int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0), data);
}

Size Context::image_size(int32_t image) {
  int32_t w = 0, h = 0;
  // An id the back end cannot size gives a default Size, the same answer as for an id of 0 or
  // below.
  if (image <= 0 || !impl_->backend->texture_size(image, w, h)) return Size{};
  return Size{w, h};
}

void Context::delete_image(int32_t image) {
  // Ids of 0 or below stand for no image, so the result of a failed creation can be passed here
  // without effect.
  if (image > 0) impl_->backend->delete_texture(image);
}

}  // namespace quorvex::vg
