#include "vg/text/font_face.hpp"

#include <cstdlib>

// The glyph reader is compiled privately here: static linkage keeps its symbols out of the
// library's namespace, and its assertions stay off because every input was checked first.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_assert(x) ((void)0)
#define STBTT_malloc(size, user) ((void)(user), quorvex::mem::allocate((size), 16))
#define STBTT_free(block, user) ((void)(user), quorvex::mem::deallocate(block))
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow=local"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace quorvex::vg {

struct FontFace::Info {
  stbtt_fontinfo font;
};

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::load(std::string name, Bytes owned, uint8_t const* data, size_t size,
                                         int face_index) {
  if (!owned.empty()) {
    data = owned.data();
    size = owned.size();
  }
  if (size > 0x7FFFFFFF) return nullptr;  // offsets in the reader are 32-bit signed
  sfnt::Layout layout;
  if (!sfnt::check_font(data, size, face_index, layout)) return nullptr;
  std::unique_ptr<FontFace> face(new FontFace());
  face->name_ = std::move(name);
  face->owned_ = std::move(owned);
  face->data_ = face->owned_.empty() ? data : face->owned_.data();
  face->size_ = size;
  face->layout_ = layout;
  face->info_ = std::make_unique<Info>();
  stbtt_fontinfo& info = face->info_->font;
  if (!stbtt_InitFont(&info, face->data_, static_cast<int>(layout.font_start))) return nullptr;
  // Pair kerning comes from the kern table only, and only when it was found readable.
  info.gpos = 0;
  if (!layout.kern_usable) info.kern = 0;
  if (info.cff.size) {
    // The reader sizes its CFF view generously; bound it by the real table.
    info.cff.size = static_cast<int>(layout.cff.length);
    if (info.fdselect.size) {
      info.fdselect.size = static_cast<int>(layout.cff.length - layout.cff_fdselect);
    }
  }
  info.numGlyphs = static_cast<int>(layout.num_glyphs);
  // A size is the em square, as in CSS: a 14 px font is 14 px per units-per-em.
  face->em_height_ = float(layout.units_per_em);
  face->glyph_state_.assign(layout.num_glyphs, 0);
  for (uint32_t c = 0; c < 128; ++c) face->ascii_[c] = sfnt::map_codepoint(face->data_, layout, c);
  return face;
}

uint32_t FontFace::glyph_for(uint32_t codepoint) const {
  if (codepoint < 128) return ascii_[codepoint];
  return sfnt::map_codepoint(data_, layout_, codepoint);
}

int FontFace::advance(uint32_t glyph) const {
  if (glyph >= layout_.num_glyphs) return 0;
  uint8_t const* hmtx = data_ + layout_.hmtx.offset;
  uint32_t i = glyph < layout_.long_metrics ? glyph : layout_.long_metrics - 1;
  return hmtx[4 * i] << 8 | hmtx[4 * i + 1];
}

int FontFace::kerning(uint32_t left, uint32_t right) const {
  if (!layout_.kern_usable) return 0;
  return stbtt_GetGlyphKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right));
}

bool FontFace::glyph_ok(uint32_t glyph) {
  if (glyph >= glyph_state_.size()) return false;
  uint8_t& state = glyph_state_[glyph];
  if (state == 0) state = sfnt::check_glyph(data_, size_, layout_, glyph) ? 1 : 2;
  return state == 1;
}

bool FontFace::ink_x(uint32_t glyph, int& x0, int& x1) {
  if (!glyph_ok(glyph)) return false;
  int y0 = 0, y1 = 0;
  x0 = x1 = 0;
  if (!stbtt_GetGlyphBox(&info_->font, static_cast<int>(glyph), &x0, &y0, &x1, &y1)) return false;
  return x1 > x0;
}

bool FontFace::bitmap_box(uint32_t glyph, float scale, int& x0, int& y0, int& x1, int& y1) {
  x0 = y0 = x1 = y1 = 0;
  if (!glyph_ok(glyph)) return false;
  if (stbtt_IsGlyphEmpty(&info_->font, static_cast<int>(glyph))) return false;
  stbtt_GetGlyphBitmapBox(&info_->font, static_cast<int>(glyph), scale, scale, &x0, &y0, &x1, &y1);
  return x1 > x0 && y1 > y0;
}

void FontFace::render(uint32_t glyph, float scale, uint8_t* out, int w, int h, int stride) {
  if (!glyph_ok(glyph)) return;
  stbtt_MakeGlyphBitmap(&info_->font, out, w, h, stride, scale, scale, static_cast<int>(glyph));
}

}  // namespace quorvex::vg
