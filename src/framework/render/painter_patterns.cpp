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

// The colour a fraction f of the way from a to b, mixed in premultiplied colour as CSS gradients
// (and the two-colour gradients of the vector core) mix: a stop fading to transparent keeps its
// colour instead of passing through the transparent stop's. Stored unpremultiplied, as the
// ramp's texels are; where the mix is transparent, with the colour it fades to or from.
Color premultiplied_mix(Color a, Color b, float f) {
  float const wa = float(a.a) * (1 - f), wb = float(b.a) * f, alpha = wa + wb;
  if (!(alpha > 0)) {
    Color const towards = a.a > 0 ? a : b;
    return Color{towards.r, towards.g, towards.b, 0};
  }
  auto channel = [&](uint8_t x, uint8_t y) { return uint8_t((float(x) * wa + float(y) * wb) / alpha + 0.5f); };
  return Color{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), uint8_t(alpha + 0.5f)};
}

// Ramp colour at t: between the stops around t.
Color ramp_color(PathPaint const& p, int n, float t) {
  if (n <= 0) return Color{0, 0, 0, 255};
  if (n == 1 || t < p.stop_offsets[0]) return p.stop_colors[0];
  // At a position shared by several stops the last of them holds.
  for (int m = 1; m < n; ++m) {
    if (t >= p.stop_offsets[m]) continue;
    float const span = p.stop_offsets[m] - p.stop_offsets[m - 1];
    float const f = span <= 0 ? 1.0f : (t - p.stop_offsets[m - 1]) / span;
    return premultiplied_mix(p.stop_colors[m - 1], p.stop_colors[m], f);
  }
  return p.stop_colors[n - 1];
}

void put_pixel(std::vector<uint8_t>& px, size_t i, Color c) {
  px[4 * i] = c.r, px[4 * i + 1] = c.g, px[4 * i + 2] = c.b, px[4 * i + 3] = c.a;
}

}  // namespace

// A linear ramp is one row along the axis; a radial one a square over the ending shape (out to
// `reach` radii when repeating, so that the rings cover the whole path). A repeating ramp wraps.
int32_t VectorPainter::ramp_image(PathPaint const& p, float reach) {
  int const n = std::min<int>(p.stop_count, PathPaint::kMaxStops);
  bool const repeat = p.repeat != 0;
  float const e = repeat && p.kind == 2 ? std::clamp(reach, 1.0f, 64.0f) : 1.0f;
  uint64_t key = fnv1a64(&p.kind, 1);
  key = fnv1a64(&p.stop_count, 1, key);
  key = fnv1a64(&p.repeat, 1, key);
  key = fnv1a64(&e, 4, key);
  key = fnv1a64(p.stop_offsets, size_t(n) * 4, key);
  for (int i = 0; i < n; ++i) {
    uint8_t const c[4] = {p.stop_colors[i].r, p.stop_colors[i].g, p.stop_colors[i].b, p.stop_colors[i].a};
    key = fnv1a64(c, 4, key);
  }
  float const ratio = p.r1 > 0 ? p.r0 / p.r1 : 0.0f;
  if (p.kind == 2) key = fnv1a64(&ratio, 4, key);
  if (int32_t const hit = ramp_images_.find(key)) return hit;

  int const w = p.kind == 2 && repeat ? 512 : 256, h = p.kind == 1 ? 1 : w;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  if (p.kind == 1) {
    // A wrapping row has no texel at both ends: its samples sit at the texel centres.
    for (int i = 0; i < w; ++i)
      put_pixel(px, size_t(i), ramp_color(p, n, repeat ? (float(i) + 0.5f) / float(w) : float(i) / float(w - 1)));
  } else {
    float const a = (p.r1 > 0 && ratio >= 0) ? std::min(ratio, 1.0f) : 0.0f;
    float const half = 0.5f * float(w - 1);  // the edge texels' centres lie on the square's edge
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float const dx = (float(x) - half) / half * e, dy = (float(y) - half) / half * e;
        float const d = std::sqrt(dx * dx + dy * dy);
        float t = 1 - a <= 0 ? 1.0f : (d - a) / (1 - a);
        t = repeat ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
        put_pixel(px, size_t(y) * w + size_t(x), ramp_color(p, n, t));
      }
  }
  vg::ImageFlags const flags = repeat && p.kind == 1 ? vg::ImageFlags::RepeatX : vg::ImageFlags::None;
  int32_t const id = ctx_.create_image_rgba(w, h, flags, px.data());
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
constexpr float kMaxBlurPerSide = 256;
// The farthest an inset shadow's shape may reach past its box and still be drawn as an image (its
// mask grows by it).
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

// ---- Blurring a coverage mask ----
//
// A separable Gaussian blur (sigma = half the blur radius) that reads past the edges of the mask
// as the nearest edge sample, one pass along the rows and one along the columns. A narrow kernel
// is applied tap by tap. Tap by tap, a wide kernel would cost its width per sample (a blur of
// 30,000 px took seconds for one box), so it is applied as a small matrix instead: each output
// sample is a weighted sum of the line's first sample (which also stands for everything before
// the line), its last one (everything after it) and the means of runs of at most sigma / 8
// samples in between, each weighted with the kernel's integral over its run. The Gaussian barely
// changes across such a run, so the result stays within one level of alpha of the tap-by-tap
// sum, and the cost falls as the kernel widens. Each pass takes whichever form is cheaper.

// Samples per run of the matrix form.
int run_length(float sigma) { return std::max(1, int(sigma / 8)); }

// The matrix form for lines of n samples.
struct WideKernel {
  int runs = 0, run = 1, columns = 2;
  std::vector<float> weights;  // weights[x * columns + c]: the share of column c in output sample x

  // Column c's first sample and one past its last: the first sample, the runs, the last sample.
  std::pair<int, int> span(int c, int n) const {
    if (c == 0) return {0, 1};
    if (c == columns - 1) return {n - 1, n};
    return {1 + (c - 1) * run, 1 + std::min(n - 2, c * run)};
  }
};

WideKernel wide_kernel(int n, float sigma) {
  WideKernel k;
  k.run = run_length(sigma);
  k.runs = (std::max(n - 2, 0) + k.run - 1) / k.run;
  k.columns = k.runs + 2;
  double const s = double(sigma), reach = std::ceil(3 * s) + 0.5;  // the extent of the tap-by-tap kernel
  auto cdf = [s, reach](double t) { return 0.5 * std::erfc(-std::clamp(t, -reach, reach) / (s * std::sqrt(2.0))); };
  double const low = cdf(-reach), high = cdf(reach), total = high - low;
  // Every boundary between columns lies half a sample off an integer offset: edge(i) = cdf(i - 0.5).
  std::vector<double> edges(size_t(2 * n + 1));
  for (int i = -n; i <= n; ++i) edges[size_t(i + n)] = cdf(double(i) - 0.5);
  k.weights.resize(size_t(n) * size_t(k.columns));
  for (int x = 0; x < n; ++x) {
    float* row = &k.weights[size_t(x) * size_t(k.columns)];
    double lower = low;
    for (int c = 0; c + 1 < k.columns; ++c) {
      double const upper = edges[size_t(k.span(c, n).second - x + n)];
      row[c] = float((upper - lower) / total);
      lower = upper;
    }
    row[k.columns - 1] = float((high - lower) / total);
  }
  return k;
}

// The matrix form pays off once it has fewer columns than the kernel has taps.
bool use_wide(int n, float sigma) {
  int64_t const run = run_length(sigma), columns = (std::max(n - 2, 0) + run - 1) / run + 2;
  return columns < 2 * int64_t(std::ceil(3 * double(sigma))) + 1;
}

std::vector<float> tap_weights(float sigma) {
  int const k = std::max(1, int(std::ceil(3 * sigma)));
  std::vector<float> weights(size_t(2 * k + 1));
  float sum = 0;
  for (int i = -k; i <= k; ++i) {
    float const d = float(i);
    sum += weights[size_t(i + k)] = std::exp(-d * d / (2 * sigma * sigma));
  }
  for (float& wt : weights) wt /= sum;
  return weights;
}

void blur_rows(std::vector<float> const& src, std::vector<float>& dst, int w, int h, float sigma) {
  if (use_wide(w, sigma)) {
    WideKernel const k = wide_kernel(w, sigma);
    std::vector<float> values(static_cast<size_t>(k.columns));
    for (int y = 0; y < h; ++y) {
      float const* line = &src[size_t(y) * size_t(w)];
      for (int c = 0; c < k.columns; ++c) {
        auto const [first, end] = k.span(c, w);
        float sum = 0;
        for (int i = first; i < end; ++i) sum += line[i];
        values[size_t(c)] = sum / float(end - first);
      }
      for (int x = 0; x < w; ++x) {
        float const* row = &k.weights[size_t(x) * size_t(k.columns)];
        float acc = 0;
        for (int c = 0; c < k.columns; ++c) acc += row[c] * values[size_t(c)];
        dst[size_t(y) * size_t(w) + size_t(x)] = acc;
      }
    }
    return;
  }
  std::vector<float> const weights = tap_weights(sigma);
  int const k = int(weights.size() / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -k; i <= k; ++i)
        acc += weights[size_t(i + k)] * src[size_t(y) * size_t(w) + size_t(std::clamp(x + i, 0, w - 1))];
      dst[size_t(y) * size_t(w) + size_t(x)] = acc;
    }
}

void blur_columns(std::vector<float> const& src, std::vector<float>& dst, int w, int h, float sigma) {
  if (use_wide(h, sigma)) {
    WideKernel const k = wide_kernel(h, sigma);
    // The columns' values for every x, row by row, so that both loops walk memory in order.
    std::vector<float> values(size_t(k.columns) * size_t(w), 0.0f);
    for (int c = 0; c < k.columns; ++c) {
      auto const [first, end] = k.span(c, h);
      float* out = &values[size_t(c) * size_t(w)];
      for (int y = first; y < end; ++y)
        for (int x = 0; x < w; ++x) out[x] += src[size_t(y) * size_t(w) + size_t(x)];
      for (int x = 0; x < w; ++x) out[x] /= float(end - first);
    }
    for (int y = 0; y < h; ++y) {
      float* out = &dst[size_t(y) * size_t(w)];
      std::fill(out, out + w, 0.0f);
      for (int c = 0; c < k.columns; ++c) {
        float const wt = k.weights[size_t(y) * size_t(k.columns) + size_t(c)];
        float const* in = &values[size_t(c) * size_t(w)];
        for (int x = 0; x < w; ++x) out[x] += wt * in[x];
      }
    }
    return;
  }
  std::vector<float> const weights = tap_weights(sigma);
  int const k = int(weights.size() / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -k; i <= k; ++i)
        acc += weights[size_t(i + k)] * src[size_t(std::clamp(y + i, 0, h - 1)) * size_t(w) + size_t(x)];
      dst[size_t(y) * size_t(w) + size_t(x)] = acc;
    }
}

void blur_mask(std::vector<float>& mask, int w, int h, float sigma) {
  if (!(sigma > 0) || w < 1 || h < 1) return;
  std::vector<float> tmp(mask.size());
  blur_rows(mask, tmp, w, h, sigma);
  blur_columns(tmp, mask, w, h, sigma);
}

uint64_t mix_key(uint64_t h, int64_t v) { return fnv1a64(&v, sizeof(v), h); }
// In 1/64 px, saturating far beyond any geometry that can be drawn.
int64_t q64(float v) { return std::isfinite(v) ? int64_t(std::llround(std::clamp(double(v) * 64, -9e18, 9e18))) : 0; }

}  // namespace

void VectorPainter::fill_box_shadow(Rect const& r, float radius, Color color, float dx, float dy, float blur,
                                    float spread, bool inset) {
  float const cr = std::max(0.0f, std::min(radius, 0.5f * float(std::min(r.w, r.h))));
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(spread)) return;
  if (blur > 0) {
    // Past a few hundred box sizes a wider blur changes no pixel by a level; capping it keeps
    // every figure below finite and lets all such blurs share one cached image.
    float const side = std::min(std::max({float(r.w), float(r.h), std::fabs(spread), 1.0f}), 1e6f);
    blurred_shadow(r, cr, color, dx, dy, std::min(blur, kMaxBlurPerSide * side), spread, inset);
  } else {
    hard_shadow(r, cr, color, dx, dy, spread, inset);
  }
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
  float m = std::max(1.0f, std::ceil(2 * blur));
  // Geometry of the image: origin, size, the (inner) shape and the box inside it.
  float ox = x, oy = y;
  int iw = std::max(int(w), 1), ih = std::max(int(h), 1);
  RoundRect shape, box{0, 0, w, h, cr};
  if (!inset) {
    float const sx = x + dx - spread, sy = y + dy - spread, sw = w + 2 * spread, sh = h + 2 * spread;
    ox = std::floor(sx - m), oy = std::floor(sy - m);
    iw = int(std::clamp(std::ceil(sw + 2 * m), 1.0f, 1e6f));
    ih = int(std::clamp(std::ceil(sh + 2 * m), 1.0f, 1e6f));
    shape = RoundRect{sx - ox, sy - oy, sw, sh, std::max(cr + spread, 0.0f)};
    box = RoundRect{x - ox, y - oy, w, h, cr};
  } else {
    shape = RoundRect{dx + spread, dy + spread, w - 2 * spread, h - 2 * spread, std::max(cr - spread, 0.0f)};
  }
  // An inset shadow on a box too large for an image is drawn from a smaller image stretched over
  // the box when its blur is wide enough to hide the stretch: the analytic box gradient has only
  // one edge's fall-off, so there a wide blur from both sides would paint at half its colour.
  float k = 1;
  if (inset && (w > kMaxShadowImage || h > kMaxShadowImage)) {
    float const fit = float(kMaxShadowImage) / std::max(w, h);
    if (blur * fit >= 4) {
      k = fit;
      iw = std::max(int(std::ceil(w * k)), 1), ih = std::max(int(std::ceil(h * k)), 1);
      shape = RoundRect{shape.x * k, shape.y * k, shape.w * k, shape.h * k, shape.r * k};
      box = RoundRect{0, 0, w * k, h * k, cr * k};
      m = std::max(1.0f, std::ceil(2 * blur * k));
    }
  }
  float const sw = float(iw), sh = float(ih);  // the box in image pixels
  // An inset shadow is cast by everything outside its shape, also beyond the box: its mask reaches
  // past the box on each side as far as the shape does (within the blur's margin) and one sample
  // more. The blur reads past the mask's edges as their nearest sample, which out there is shadow,
  // so it sees the shadow come in from the whole plane however wide it is.
  float const over_l = std::clamp(-shape.x, 0.0f, m), over_t = std::clamp(-shape.y, 0.0f, m);
  float const over_r = std::clamp(shape.x + shape.w - (inset ? sw : w), 0.0f, m);
  float const over_b = std::clamp(shape.y + shape.h - (inset ? sh : h), 0.0f, m);
  bool const fits =
      inset ? (iw <= kMaxShadowImage && ih <= kMaxShadowImage &&
               std::max({over_l, over_t, over_r, over_b}) <= kMaxInsetBlurMargin)
            : (shape.w > 0 && shape.h > 0 && iw <= kMaxShadowImage && ih <= kMaxShadowImage);
  int32_t image = 0;
  if (color.a != 0 && fits) {
    uint64_t key = inset ? 0x9E3779B97F4A7C15ull : 0xC2B2AE3D27D4EB4Full;
    for (int64_t v : {int64_t(iw), int64_t(ih), int64_t(rgba32(color)), q64(cr * k), q64(dx * k), q64(dy * k),
                      q64(blur * k), q64(spread * k), q64(shape.x), q64(shape.y), q64(shape.w), q64(shape.h)})
      key = mix_key(key, v);
    image = shadow_images_.find(key);
    if (!image) {
      int const pl = inset ? 1 + int(std::ceil(over_l)) : 0, pt = inset ? 1 + int(std::ceil(over_t)) : 0;
      int const mw = iw + pl + (inset ? 1 + int(std::ceil(over_r)) : 0);
      int const mh = ih + pt + (inset ? 1 + int(std::ceil(over_b)) : 0);
      std::vector<float> mask(size_t(mw) * size_t(mh));
      for (int row = 0; row < mh; ++row)
        for (int col = 0; col < mw; ++col) {
          float const px = float(col - pl) + 0.5f, py = float(row - pt) + 0.5f;
          bool const on = inset ? !inside(shape, px, py) : inside(shape, px, py);
          mask[size_t(row) * size_t(mw) + size_t(col)] = on ? 1.0f : 0.0f;
        }
      blur_mask(mask, mw, mh, 0.5f * blur * k);
      std::vector<uint8_t> px(size_t(iw) * size_t(ih) * 4, 0);
      for (int row = 0; row < ih; ++row)
        for (int col = 0; col < iw; ++col) {
          bool const in_box = inside(box, float(col) + 0.5f, float(row) + 0.5f);
          if (inset != in_box) continue;  // outer: never under the box; inset: only inside it
          size_t const i = size_t(row) * iw + size_t(col);
          float const a = std::round(float(color.a) * mask[size_t(row + pt) * size_t(mw) + size_t(col + pl)]);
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
    fill_with(vg::image_pattern(ox, oy, float(iw) / k, float(ih) / k, 0, image, 1));
    return;
  }
  // Too large for an image (or no image could be made): the analytic box gradient.
  float const f = 1.5f * blur;
  if (!inset) {
    float const bx = x + dx - spread, by = y + dy - spread, bw = w + 2 * spread, bh = h + 2 * spread;
    ctx_.rect(bx - f, by - f, bw + 2 * f, bh + 2 * f);
    fill_with(vg::box_gradient(bx, by, bw, bh, std::max(cr + spread, 0.0f), f, vgconv::color(color),
                               vgconv::clear_of(color)));
  } else {
    outline(x, y, w, h, cr, cr, cr, cr);
    fill_with(vg::box_gradient(x + dx + spread, y + dy + spread, std::max(w - 2 * spread, 1.0f),
                               std::max(h - 2 * spread, 1.0f), std::max(cr - spread, 0.0f), f, vgconv::clear_of(color),
                               vgconv::color(color)));
  }
}

}  // namespace quorvex::detail
