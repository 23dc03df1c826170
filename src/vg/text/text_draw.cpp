/*
 * Turns strings into textured triangles: glyphs are laid out by the font store, looked up in its
 * atlas, and queued as quads that are drawn with one alpha texture. Both single lines and boxes
 * end in draw_run, which fills the batch and then flushes it. The store can also trigger a flush
 * in the middle of a run, just before it clears a full atlas. Textures replaced by a flush stay
 * alive until frame_done or destruction, so the context and the font store must both outlive the
 * renderer.
 */
#include "vg/text/text_draw.hpp"

#include <cmath>

#include "vg/text/atlas.hpp"

namespace quorvex::vg {

namespace {

// Pixel sizes beyond this are drawn from a bitmap of this size, scaled up.
constexpr float kMaxPixelSize = 512.0f;

// The descender is negative, so with ascender 12, descender -4 and y 100 the baseline lands at 112
// for top, 104 for middle and 96 for bottom.
float baseline_for(int align, float y, TextMetrics const& m) {
  if (align & AlignTop) return y + m.ascender;
  if (align & AlignMiddle) return y + (m.ascender + m.descender) * 0.5f;
  if (align & AlignBottom) return y + m.descender;
  return y;
}

}  // namespace

TextRenderer::TextRenderer(Context& context, FontStore& fonts) : ctx_(context), fonts_(fonts) {
  fonts_.set_atlas_full_handler(&TextRenderer::on_atlas_full, this);
}

TextRenderer::~TextRenderer() {
  // The store holds a raw pointer to this object, so the handler has to go before the object does.
  fonts_.set_atlas_full_handler(nullptr, nullptr);
  for (int32_t id : retired_) ctx_.delete_image(id);
  if (image_) ctx_.delete_image(image_);
}

TextStyle TextRenderer::style() const {
  TextStyle s;
  s.font = ctx_.font_id();
  s.size = ctx_.font_size();
  s.letter_spacing = ctx_.letter_spacing();
  s.line_height = ctx_.line_height();
  s.align = ctx_.text_align();
  s.break_words = break_words_;
  return s;
}

void TextRenderer::on_atlas_full(void* self) {
  // The atlas is about to be cleared: draw what was queued while its glyphs are still there.
  static_cast<TextRenderer*>(self)->flush();
}

void TextRenderer::flush() {
  if (batch_.empty()) return;
  GlyphAtlas& atlas = fonts_.atlas();
  if (image_ == 0 || image_version_ != atlas.layout_version()) {
    // New size or new generation: a fresh texture. The old one may still be read by draws
    // queued earlier this frame, so it lives until frame_done().
    if (image_) retired_.push_back(image_);
    image_ = ctx_.create_image_alpha(atlas.width(), atlas.height(), ImageFlags::None, atlas.pixels());
    image_version_ = atlas.layout_version();
    atlas.clear_dirty();
  } else {
    int r[4];
    // The dirty rectangle holds corners, not a size: 8, 0, 40, 16 uploads a region 32 wide and 16
    // high.
    if (atlas.dirty(r)) {
      ctx_.update_image_region(image_, r[0], r[1], r[2] - r[0], r[3] - r[1], atlas.pixels());
      atlas.clear_dirty();
    }
  }
  // With no texture the batch is dropped, and the next non-empty flush tries to create one again.
  if (image_ != 0) {
    float const iw = 1.0f / float(atlas.width()), ih = 1.0f / float(atlas.height());
    // Coordinates are normalised only now because the atlas may grow while a run is being queued,
    // which changes the divisor.
    for (Vertex& v : batch_) {
      v.u *= iw;
      v.v *= ih;
    }
    Paint paint = batch_paint_;
    paint.image = image_;
    ctx_.render_triangles(batch_.data(), batch_.size(), paint);
  }
  batch_.clear();
}

float TextRenderer::draw_run(TextStyle const& style, float x, float baseline, std::string_view text) {
  float const advance = fonts_.place_glyphs(style, x, text, placed_);
  Transform const& t = ctx_.current_transform();
  float const dpr = ctx_.device_pixel_ratio();
  float const sx = std::sqrt(t.a * t.a + t.b * t.b);
  float const sy = std::sqrt(t.c * t.c + t.d * t.d);
  // Averages the lengths of the two transformed axes: size 16 under a uniform scale of 2 at ratio
  // 1.5 asks for 48 pixels.
  float pixel_size = style.size * (sx + sy) * 0.5f * dpr;
  // The negated test also rejects NaN; the advance is still returned, so the caller's pen moves as
  // usual.
  if (!(pixel_size > 0.0f) || !std::isfinite(pixel_size)) return advance;
  pixel_size = std::min(pixel_size, kMaxPixelSize);
  // Axis-aligned text snaps each glyph to whole device pixels so bitmaps are not resampled.
  bool const snap = t.b == 0.0f && t.c == 0.0f && dpr > 0.0f;
  // Set before the loop, since atlas_glyph can flush through the full handler and that flush needs
  // this run's paint.
  batch_paint_ = ctx_.fill_paint();
  for (FontStore::Placed const& p : placed_) {
    AtlasGlyph g;
    if (!fonts_.atlas_glyph(p.face, p.glyph, pixel_size, g)) continue;
    // Divides by the size the bitmap really has, which may differ from the requested one through
    // quantising or the cap; size 16 from a 32 pixel bitmap gives 0.5.
    float const k = style.size / g.pixel_size;  // user units per bitmap pixel
    float const x0 = p.x + float(g.offset_x) * k, y0 = baseline + float(g.offset_y) * k;
    float const x1 = x0 + float(g.w) * k, y1 = y0 + float(g.h) * k;
    auto map = [&](float px, float py) { return Vertex{t.a * px + t.c * py + t.e, t.b * px + t.d * py + t.f, 0, 0}; };
    Vertex a = map(x0, y0), b = map(x1, y0), c = map(x1, y1), d = map(x0, y1);
    if (snap) {
      // One shift, taken from the top-left corner, moves all four, so the quad keeps its size. At
      // ratio 2, x 10.3 becomes 20.6, rounds to 21 and lands on 10.5.
      float const dx = std::round(a.x * dpr) / dpr - a.x;
      float const dy = std::round(a.y * dpr) / dpr - a.y;
      for (Vertex* v : {&a, &b, &c, &d}) {
        v->x += dx;
        v->y += dy;
      }
    }
    float const u0 = float(g.x), v0 = float(g.y), u1 = float(g.x + g.w), v1 = float(g.y + g.h);
    a.u = u0, a.v = v0;
    b.u = u1, b.v = v0;
    c.u = u1, c.v = v1;
    d.u = u0, d.v = v1;
    batch_.insert(batch_.end(), {a, b, c, a, c, d});
  }
  flush();
  return advance;
}

float TextRenderer::text(float x, float y, std::string_view text) {
  TextStyle const s = style();
  TextMetrics const m = fonts_.metrics(s);
  if (m.line_height == 0.0f && m.ascender == 0.0f) return x;  // no usable font
  float const baseline = baseline_for(s.align, y, m);
  float const advance = draw_run(s, x, baseline, text);
  // Repeats the alignment shift place_glyphs applied: centred at 100 with advance 40, the text
  // starts at 80 and the returned pen is 120.
  float left = x;
  if (s.align & AlignCenter)
    left = x - advance * 0.5f;
  else if (s.align & AlignRight)
    left = x - advance;
  return left + advance;
}

void TextRenderer::text_box(float x, float y, float break_width, std::string_view text) {
  TextStyle s = style();
  TextMetrics const m = fonts_.metrics(s);
  if (m.line_height == 0.0f && m.ascender == 0.0f) return;
  int const halign = s.align & (AlignLeft | AlignCenter | AlignRight);
  float baseline = baseline_for(s.align, y, m);
  float const line = m.line_height * s.line_height;
  // Rows are aligned here against break_width, so draw_run must get a left-aligned style or it
  // would shift them a second time.
  s.align = AlignLeft | AlignBaseline;
  TextRow rows[16];
  size_t start = 0;
  while (start < text.size()) {
    std::string_view rest = text.substr(start);
    size_t const n = fonts_.break_lines(s, rest, break_width, rows);
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      float rx = x;
      if (halign & AlignCenter)
        rx = x + (break_width - rows[i].width) * 0.5f;
      else if (halign & AlignRight)
        rx = x + break_width - rows[i].width;
      draw_run(s, rx, baseline, rest.substr(rows[i].start, rows[i].end - rows[i].start));
      baseline += line;
    }
    // Row offsets are relative to rest, so the last row's next is added to start to fetch the
    // following batch of up to 16 rows.
    start += rows[n - 1].next;
  }
}

void TextRenderer::frame_done() {
  for (int32_t id : retired_) ctx_.delete_image(id);
  retired_.clear();
}

}  // namespace quorvex::vg
