// Generated images of the vector painter: gradient ramps, stripe and grid tiles, and box shadows
// (hard, pre-blurred from a cached image, or an analytic box gradient when too large).
//
// Sections:
//   1. Keys and ramps
//   2. Pattern tiles
//   3. Box shadows
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/render/display_list.hpp"
#include "framework/render/vector_painter.hpp"
#include "framework/render/vg_convert.hpp"

namespace quorvex::detail {

namespace {

uint32_t rgba32(Color c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; }

// ---- 1. Keys and ramps ----

// Ramp colour at t: linear between the stops around t, each channel truncated.
Color ramp_color(PathPaint const& p, int n, float t) {
  if (n <= 0) return Color{0, 0, 0, 255};
  if (n == 1 || t <= p.stop_offsets[0]) return p.stop_colors[0];
  for (int m = 1; m < n; ++m) {
    if (t > p.stop_offsets[m]) continue;
    float const span = p.stop_offsets[m] - p.stop_offsets[m - 1];
    float const f = span <= 0 ? 1.0f : (t - p.stop_offsets[m - 1]) / span;
    Color const a = p.stop_colors[m - 1], b = p.stop_colors[m];
    auto mix = [f](uint8_t x, uint8_t y) { return uint8_t(float(x) + (float(y) - float(x)) * f); };
    return Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
  }
  return p.stop_colors[n - 1];
}

void put_pixel(std::vector<uint8_t>& px, size_t i, Color c) {
  px[4 * i] = c.r, px[4 * i + 1] = c.g, px[4 * i + 2] = c.b, px[4 * i + 3] = c.a;
}

}  // namespace

int32_t VectorPainter::ramp_image(PathPaint const& p) {
  int const n = std::min<int>(p.stop_count, PathPaint::kMaxStops);
  uint64_t key = fnv1a64(&p.kind, 1);
  key = fnv1a64(&p.stop_count, 1, key);
  key = fnv1a64(p.stop_offsets, size_t(n) * 4, key);
  for (int i = 0; i < n; ++i) {
    uint8_t const c[4] = {p.stop_colors[i].r, p.stop_colors[i].g, p.stop_colors[i].b, p.stop_colors[i].a};
    key = fnv1a64(c, 4, key);
  }
  float const ratio = p.r1 > 0 ? p.r0 / p.r1 : 0.0f;
  if (p.kind == 2) key = fnv1a64(&ratio, 4, key);
  if (int32_t const hit = ramp_images_.find(key)) return hit;

  int const w = 256, h = p.kind == 1 ? 1 : 256;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  if (p.kind == 1) {
    for (int i = 0; i < w; ++i) put_pixel(px, size_t(i), ramp_color(p, n, float(i) / 255.0f));
  } else {
    float const a = (p.r1 > 0 && ratio >= 0) ? std::min(ratio, 1.0f) : 0.0f;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float const dx = (float(x) - 127.5f) / 127.5f, dy = (float(y) - 127.5f) / 127.5f;
        float const d = std::sqrt(dx * dx + dy * dy);
        float const t = 1 - a <= 0 ? 1.0f : std::clamp((d - a) / (1 - a), 0.0f, 1.0f);
        put_pixel(px, size_t(y) * w + size_t(x), ramp_color(p, n, t));
      }
  }
  int32_t const id = ctx_.create_image_rgba(w, h, vg::ImageFlags::None, px.data());
  if (id > 0) ramp_images_.insert(key, id, px.size());
  return id;
}

// ---- 2. Pattern tiles -----------------------------------------------------------------------

int32_t VectorPainter::pattern_tile(GpuImageCache& cache, uint64_t key, int tile, std::vector<uint8_t> const& pixels) {
  int32_t const id =
      ctx_.create_image_rgba(tile, tile, vg::ImageFlags::RepeatX | vg::ImageFlags::RepeatY, pixels.data());
  if (id < 1) return 0;
  cache.insert(key, id, pixels.size());
  return id;
}

void VectorPainter::fill_grid_rect(Rect const& r, Color color, float cell, float line_width, float tl, float tr,
                                   float br, float bl) {
  int const tile = int(std::clamp(std::round(std::isnan(cell) ? 1.0f : cell), 1.0f, 256.0f));
  int const thick = int(std::clamp(std::round(std::isnan(line_width) ? 1.0f : line_width), 1.0f, float(tile)));
  uint64_t const key = uint64_t(tile) << 48 | uint64_t(thick) << 32 | rgba32(color);
  int32_t image = grid_images_.find(key);
  if (!image) {
    std::vector<uint8_t> px(size_t(tile) * tile * 4, 0);
    for (int row = 0; row < tile; ++row)
      for (int col = 0; col < tile; ++col)
        if (std::min(row, col) < thick) put_pixel(px, size_t(row) * tile + size_t(col), color);
    image = pattern_tile(grid_images_, key, tile, px);
    if (!image) return;
  }
  ctx_.begin_path();
  outline(float(r.x), float(r.y), float(r.w), float(r.h), tl, tr, br, bl);
  fill_with(vg::image_pattern(float(r.x), float(r.y), float(tile), float(tile), 0, image, 1));
}

void VectorPainter::fill_linear_stripes_rect(Rect const& r, float angle, Color color, float period, float tl, float tr,
                                             float br, float bl) {
  int const tile = int(std::clamp(std::round(std::isnan(period) ? 1.0f : period), 1.0f, 128.0f));
  float const whole = std::isfinite(angle) ? std::round(angle) : 0.0f;
  int const deg = int(std::fmod(std::fmod(whole, 360.0f) + 360.0f, 360.0f));
  uint64_t const key = uint64_t(tile) << 48 | uint64_t(deg) << 32 | rgba32(color);
  int32_t image = stripe_images_.find(key);
  if (!image) {
    float const s = std::sin(vgconv::radians(float(deg))), c = std::cos(vgconv::radians(float(deg)));
    std::vector<uint8_t> px(size_t(tile) * tile * 4, 0);
    for (int y = 0; y < tile; ++y)
      for (int x = 0; x < tile; ++x) {
        float const t = (float(x) * s - float(y) * c) / float(tile);
        float const f = t - std::floor(t);
        if (f < 0.25f || (f >= 0.5f && f < 0.75f)) put_pixel(px, size_t(y) * tile + size_t(x), color);
      }
    image = pattern_tile(stripe_images_, key, tile, px);
    if (!image) return;
  }
  ctx_.begin_path();
  outline(float(r.x), float(r.y), float(r.w), float(r.h), tl, tr, br, bl);
  fill_with(vg::image_pattern(float(r.x), float(r.y), float(tile), float(tile), 0, image, 1));
}

// ---- 3. Box shadows -------------------------------------------------------------------------

namespace {

constexpr int kMaxShadowImage = 256;
// The widest blur margin an inset shadow's image reaches past its box (its mask grows by it).
constexpr float kMaxInsetBlurMargin = 64;

struct RoundRect {
  float x = 0, y = 0, w = 0, h = 0, r = 0;
};

bool inside(RoundRect const& s, float px, float py) {
  if (!(s.w > 0 && s.h > 0 && px >= s.x && px < s.x + s.w && py >= s.y && py < s.y + s.h)) return false;
  float const rr = std::min(s.r, 0.5f * std::min(s.w, s.h));
  if (!(rr > 0)) return true;
  float const cx = std::clamp(px, s.x + rr, s.x + s.w - rr), cy = std::clamp(py, s.y + rr, s.y + s.h - rr);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rr * rr;
}

// Separable Gaussian blur of a coverage mask in place, edges clamped.
void blur_mask(std::vector<float>& mask, int w, int h, float sigma) {
  int const k = std::max(1, int(std::ceil(3 * sigma)));
  std::vector<float> weights(size_t(2 * k + 1));
  float sum = 0;
  for (int i = -k; i <= k; ++i) sum += weights[size_t(i + k)] = std::exp(-float(i * i) / (2 * sigma * sigma));
  if (!(sum > 0)) return;
  for (float& wt : weights) wt /= sum;
  std::vector<float> tmp(mask.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -k; i <= k; ++i)
        acc += weights[size_t(i + k)] * mask[size_t(y) * w + size_t(std::clamp(x + i, 0, w - 1))];
      tmp[size_t(y) * w + size_t(x)] = acc;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -k; i <= k; ++i)
        acc += weights[size_t(i + k)] * tmp[size_t(std::clamp(y + i, 0, h - 1)) * w + size_t(x)];
      mask[size_t(y) * w + size_t(x)] = acc;
    }
}

uint64_t mix_key(uint64_t h, int64_t v) { return fnv1a64(&v, sizeof(v), h); }
int64_t q64(float v) { return std::isfinite(v) ? int64_t(std::llround(double(v) * 64)) : 0; }

}  // namespace

void VectorPainter::fill_box_shadow(Rect const& r, float radius, Color color, float dx, float dy, float blur,
                                    float spread, bool inset) {
  float const cr = std::max(0.0f, std::min(radius, 0.5f * float(std::min(r.w, r.h))));
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(spread)) return;
  if (blur > 0)
    blurred_shadow(r, cr, color, dx, dy, blur, spread, inset);
  else
    hard_shadow(r, cr, color, dx, dy, spread, inset);
}

void VectorPainter::hard_shadow(Rect const& rect, float cr, Color color, float dx, float dy, float spread, bool inset) {
  float const x = float(rect.x), y = float(rect.y), w = float(rect.w), h = float(rect.h);
  ctx_.set_fill_color(vgconv::color(color));
  if (!inset) {
    float const sw = w + 2 * spread, sh = h + 2 * spread, sr = std::max(spread + cr, 0.0f);
    if (sw <= 0 || sh <= 0) return;
    // The box is a hole so the shadow never paints under it. Under the nonzero rule a hole also
    // paints where it sticks out of the shadow, so the fill is kept inside the shadow's box.
    ctx_.save();
    ctx_.intersect_scissor(x + dx - spread, y + dy - spread, sw, sh);
    ctx_.begin_path();
    outline(x + dx - spread, y + dy - spread, sw, sh, sr, sr, sr, sr);
    outline(x, y, w, h, cr, cr, cr, cr);
    ctx_.path_winding(vg::Solidity::Hole);
    ctx_.fill();
    ctx_.restore();
    return;
  }
  if (spread == 0 && ((dx != 0) != (dy != 0))) {
    // An edge band along one side, snapped to device pixels under a pure translation.
    if (w <= 0 || h <= 0) return;
    float bx = x, by = y, bw = w, bh = h;
    float tl = 0, tr = 0, br = 0, bl = 0;
    if (dy > 0) bh = std::min(h, dy), tl = tr = cr;
    if (dy < 0) bh = std::min(h, -dy), by = y + h - bh, bl = br = cr;
    if (dx > 0) bw = std::min(w, dx), tl = bl = cr;
    if (dx < 0) bw = std::min(w, -dx), bx = x + w - bw, tr = br = cr;
    vg::Transform const& t = ctx_.current_transform();
    if (std::fabs(t.a - 1) <= 1e-4f && std::fabs(t.b) <= 1e-4f && std::fabs(t.c) <= 1e-4f &&
        std::fabs(t.d - 1) <= 1e-4f) {
      float const left = std::round(bx + t.e) - t.e, top = std::round(by + t.f) - t.f;
      float const right = std::round(bx + bw + t.e) - t.e, bottom = std::round(by + bh + t.f) - t.f;
      bx = left, by = top, bw = std::max(right - left, 0.0f), bh = std::max(bottom - top, 0.0f);
    }
    float const lim = 0.5f * std::min(bw, bh);
    tl = std::min(tl, lim), tr = std::min(tr, lim), br = std::min(br, lim), bl = std::min(bl, lim);
    ctx_.begin_path();
    if (tl == 0 && tr == 0 && br == 0 && bl == 0)
      ctx_.rect(bx, by, bw, bh);
    else
      ctx_.rounded_rect_varying(bx, by, bw, bh, tl, tr, br, bl);
    ctx_.fill();
    return;
  }
  if (cr == 0) {
    // Square corners: the box less the offset hole as up to four bands. A hole path over the box
    // would leave the box's own antialiased edge showing as a thin line where the hole covers it.
    float const hl = std::clamp(x + dx + spread, x, x + w), hr = std::clamp(x + dx + w - spread, x, x + w);
    float const ht = std::clamp(y + dy + spread, y, y + h), hb = std::clamp(y + dy + h - spread, y, y + h);
    bool const hole = hr > hl && hb > ht;
    ctx_.begin_path();
    if (!hole) {
      ctx_.rect(x, y, w, h);
    } else {
      if (ht > y) ctx_.rect(x, y, w, ht - y);
      if (y + h > hb) ctx_.rect(x, hb, w, y + h - hb);
      if (hl > x) ctx_.rect(x, ht, hl - x, hb - ht);
      if (x + w > hr) ctx_.rect(hr, ht, x + w - hr, hb - ht);
    }
    ctx_.fill();
    return;
  }
  // The offset hole may stick out of the box, where the nonzero rule would paint it: the fill
  // is kept inside the box.
  ctx_.save();
  ctx_.intersect_scissor(x, y, std::max(w, 0.0f), std::max(h, 0.0f));
  ctx_.begin_path();
  outline(x, y, w, h, cr, cr, cr, cr);
  if (w - 2 * spread > 0 && h - 2 * spread > 0) {
    float const ir = std::max(cr - spread, 0.0f);
    outline(x + dx + spread, y + dy + spread, w - 2 * spread, h - 2 * spread, ir, ir, ir, ir);
    ctx_.path_winding(vg::Solidity::Hole);
  }
  ctx_.fill();
  ctx_.restore();
}

void VectorPainter::blurred_shadow(Rect const& rect, float cr, Color color, float dx, float dy, float blur,
                                   float spread, bool inset) {
  float const x = float(rect.x), y = float(rect.y), w = float(rect.w), h = float(rect.h);
  float const m = std::max(1.0f, std::ceil(2 * blur));
  // Geometry of the image: origin, size, the (inner) shape and the box inside it.
  float ox = x, oy = y;
  int iw = std::max(int(w), 1), ih = std::max(int(h), 1);
  RoundRect shape, box{0, 0, w, h, cr};
  if (!inset) {
    float const sx = x + dx - spread, sy = y + dy - spread, sw = w + 2 * spread, sh = h + 2 * spread;
    ox = std::floor(sx - m), oy = std::floor(sy - m);
    iw = std::max(1, int(std::min(std::ceil(sw + 2 * m), 1e6f)));
    ih = std::max(1, int(std::min(std::ceil(sh + 2 * m), 1e6f)));
    shape = RoundRect{sx - ox, sy - oy, sw, sh, std::max(cr + spread, 0.0f)};
    box = RoundRect{x - ox, y - oy, w, h, cr};
  } else {
    shape = RoundRect{dx + spread, dy + spread, w - 2 * spread, h - 2 * spread, std::max(cr - spread, 0.0f)};
  }
  bool const fits = inset ? (w <= kMaxShadowImage && h <= kMaxShadowImage && m <= kMaxInsetBlurMargin)
                          : (shape.w > 0 && shape.h > 0 && iw <= kMaxShadowImage && ih <= kMaxShadowImage);
  int32_t image = 0;
  if (color.a != 0 && fits) {
    uint64_t key = inset ? 0x9E3779B97F4A7C15ull : 0xC2B2AE3D27D4EB4Full;
    for (int64_t v : {int64_t(iw), int64_t(ih), int64_t(rgba32(color)), q64(cr), q64(dx), q64(dy), q64(blur),
                      q64(spread), q64(shape.x), q64(shape.y), q64(shape.w), q64(shape.h)})
      key = mix_key(key, v);
    image = shadow_images_.find(key);
    if (!image) {
      // An inset shadow is cast by everything outside its shape, also beyond the box: the mask
      // reaches a blur margin past the box on every side, so the blur sees that shadow come in.
      int const pad = inset ? int(m) : 0;
      int const mw = iw + 2 * pad, mh = ih + 2 * pad;
      std::vector<float> mask(size_t(mw) * size_t(mh));
      for (int row = 0; row < mh; ++row)
        for (int col = 0; col < mw; ++col) {
          float const px = float(col - pad) + 0.5f, py = float(row - pad) + 0.5f;
          bool const on = inset ? !inside(shape, px, py) : inside(shape, px, py);
          mask[size_t(row) * size_t(mw) + size_t(col)] = on ? 1.0f : 0.0f;
        }
      blur_mask(mask, mw, mh, 0.5f * blur);
      std::vector<uint8_t> px(size_t(iw) * size_t(ih) * 4, 0);
      for (int row = 0; row < ih; ++row)
        for (int col = 0; col < iw; ++col) {
          bool const in_box = inside(box, float(col) + 0.5f, float(row) + 0.5f);
          if (inset != in_box) continue;  // outer: never under the box; inset: only inside it
          size_t const i = size_t(row) * iw + size_t(col);
          float const a = std::round(float(color.a) * mask[size_t(row + pad) * size_t(mw) + size_t(col + pad)]);
          put_pixel(px, i, Color{color.r, color.g, color.b, uint8_t(std::clamp(a, 0.0f, 255.0f))});
        }
      image = ctx_.create_image_rgba(iw, ih, vg::ImageFlags::None, px.data());
      if (image > 0) shadow_images_.insert(key, image, px.size());
    }
  }
  ctx_.begin_path();
  if (image > 0) {
    if (inset)
      outline(x, y, w, h, cr, cr, cr, cr);
    else
      ctx_.rect(ox, oy, float(iw), float(ih));
    fill_with(vg::image_pattern(ox, oy, float(iw), float(ih), 0, image, 1));
    return;
  }
  // Too large for an image (or no image could be made): the analytic box gradient.
  float const f = 1.5f * blur;
  if (!inset) {
    float const sx = x + dx - spread, sy = y + dy - spread, sw = w + 2 * spread, sh = h + 2 * spread;
    ctx_.rect(sx - f, sy - f, sw + 2 * f, sh + 2 * f);
    fill_with(vg::box_gradient(sx, sy, sw, sh, std::max(cr + spread, 0.0f), f, vgconv::color(color),
                               vgconv::clear_of(color)));
  } else {
    outline(x, y, w, h, cr, cr, cr, cr);
    fill_with(vg::box_gradient(x + dx + spread, y + dy + spread, std::max(w - 2 * spread, 1.0f),
                               std::max(h - 2 * spread, 1.0f), std::max(cr - spread, 0.0f), f, vgconv::clear_of(color),
                               vgconv::color(color)));
  }
}

}  // namespace quorvex::detail
