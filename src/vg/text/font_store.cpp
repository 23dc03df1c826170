/*
 * Holds the registered fonts, finds a face that has a glyph for a code point, and keeps rendered
 * glyph bitmaps in one atlas. A font's id is its index in faces, and fallbacks and cache keys
 * refer to fonts by it. resolve() turns a font and code point into a face and glyph; atlas_glyph()
 * takes such a pair with a pixel size and returns its place in the atlas, rendering on a cache
 * miss. A cached place holds only while the atlas generation it was made in lasts.
 */
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "vg/text/atlas.hpp"
#include "vg/text/font_face.hpp"
#include "vg/text/text.hpp"
#include "vg/text/text_internal.hpp"

namespace quorvex::vg {

namespace {

constexpr size_t kMaxFontFile = size_t(256) << 20;
constexpr size_t kMaxFallbacks = 32;
constexpr int kMaxFallbackDepth = 4;
constexpr size_t kMaxFallbackVisits = 64;

bool read_file(char const* path, Bytes& out) {
  if (!path) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long len = std::ftell(f);
    // ftell gives -1 on failure, so the sign test must come before the cast to size_t. An empty
    // file is refused here too.
    if (len > 0 && size_t(len) <= kMaxFontFile && std::fseek(f, 0, SEEK_SET) == 0) {
      out.resize(size_t(len));
      ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
  }
  std::fclose(f);
  return ok;
}

}  // namespace

FontStore::FontStore() : impl_(std::make_unique<Impl>()) {}
FontStore::~FontStore() = default;

int FontStore::Impl::add(std::string_view name, Bytes owned, uint8_t const* data, size_t size, int face_index) {
  // Ids stay at or below 0xFFFE, so atlas_glyph() can put one into the top 16 bits of its key.
  if (faces.size() >= 0xFFFF) return -1;
  auto face = FontFace::load(std::string(name), std::move(owned), data, size, face_index);
  if (!face) return -1;
  faces.push_back(std::move(face));
  return static_cast<int>(faces.size() - 1);
}

int FontStore::add_font_file(std::string_view name, char const* path, int face_index) {
  Bytes bytes;
  if (!read_file(path, bytes)) return -1;
  return impl_->add(name, std::move(bytes), nullptr, 0, face_index);
}

int FontStore::add_font_memory(std::string_view name, std::span<uint8_t const> data, int face_index) {
  if (data.empty()) return -1;
  Bytes bytes(data.begin(), data.end());
  return impl_->add(name, std::move(bytes), nullptr, 0, face_index);
}

// The face keeps reading through this pointer, so the caller's bytes must stay in place and
// unchanged for as long as the font is in use.
int FontStore::add_font_memory_unowned(std::string_view name, std::span<uint8_t const> data, int face_index) {
  if (data.empty()) return -1;
  return impl_->add(name, {}, data.data(), data.size(), face_index);
}

int FontStore::find_font(std::string_view name) const {
  for (size_t i = 0; i < impl_->faces.size(); ++i) {
    if (impl_->faces[i]->name() == name) return static_cast<int>(i);
  }
  return -1;
}

int FontStore::font_count() const { return static_cast<int>(impl_->faces.size()); }

std::string_view FontStore::font_name(int font) const {
  FontFace const* face = impl_->face(font);
  return face ? std::string_view(face->name()) : std::string_view();
}

bool FontStore::add_fallback(int font, int fallback) {
  FontFace* base = impl_->face(font);
  if (!base || !impl_->face(fallback) || font == fallback) return false;
  if (base->fallbacks.size() >= kMaxFallbacks) return false;
  base->fallbacks.push_back(fallback);
  return true;
}

void FontStore::reset_fallbacks(int font) {
  if (FontFace* base = impl_->face(font)) base->fallbacks.clear();
}

GlyphAtlas& FontStore::atlas() { return impl_->atlas; }

void FontStore::set_atlas_full_handler(void (*handler)(void*), void* user) {
  impl_->full_handler = handler;
  impl_->full_user = user;
}

uint64_t FontStore::rasterised_glyphs() const { return impl_->rasterised; }

// font must be a valid id. When no searched face has the code point, the result stays at the
// requested font with glyph 0.
void FontStore::Impl::resolve(int font, uint32_t cp, int& face_out, uint32_t& glyph_out) {
  face_out = font;
  glyph_out = faces[size_t(font)]->glyph_for(cp);
  if (glyph_out != 0) return;
  // Fallbacks are searched breadth first through their own fallbacks: a font's direct
  // fallbacks come before theirs. Each font is visited once (chains may form cycles) and the
  // search stops kMaxFallbackDepth levels down.
  int visited[kMaxFallbackVisits];
  size_t count = 0, next = 0;
  auto visit = [&](int id) {
    for (size_t i = 0; i < count; ++i)
      if (visited[i] == id) return;
    if (count < kMaxFallbackVisits) visited[count++] = id;
  };
  visit(font);
  for (int depth = 0; depth < kMaxFallbackDepth && next < count; ++depth) {
    size_t const level_end = count;
    for (; next < level_end; ++next) {
      for (int fb : faces[size_t(visited[next])]->fallbacks) {
        // An unchanged count means the id is listed already or the list is full; either way the
        // face is not asked. With A falling back to B and C, and B to D, the order is A, B, C, D.
        size_t const before = count;
        visit(fb);
        if (count == before) continue;  // seen already
        uint32_t const g = faces[size_t(fb)]->glyph_for(cp);
        if (g != 0) {
          face_out = fb;
          glyph_out = g;
          return;
        }
      }
    }
  }
}

bool FontStore::atlas_glyph(int face_id, uint32_t glyph, float pixel_size, AtlasGlyph& out) {
  out = AtlasGlyph{};
  FontFace* face = impl_->face(face_id);
  if (!face || !(pixel_size > 0.0f)) return false;
  // Sizes are cached in tenths of a pixel.
  float const tenths = std::round(std::min(pixel_size, 100000.0f) * 10.0f);
  // 13.96 and 14.04 both round to 140 and share one bitmap made at 14.0, while 0.04 rounds to 0
  // and is refused.
  if (tenths < 1.0f) return false;
  uint32_t const size10 = static_cast<uint32_t>(tenths);
  // The size takes the low 24 bits, which the cap of 1000000 tenths fits, the glyph the next 24
  // and the face the top 16.
  uint64_t const key = uint64_t(face_id) << 48 | uint64_t(glyph & 0xFFFFFF) << 24 | size10;
  GlyphAtlas& atlas = impl_->atlas;
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end() && it->second.generation == atlas.generation()) {
    out = it->second.glyph;
    return out.w > 0;
  }
  float const size = float(size10) / 10.0f;
  float const scale = face->scale_for(size);
  Impl::Cached entry;
  entry.generation = atlas.generation();
  entry.glyph.pixel_size = size;
  int x0, y0, x1, y1;
  // Each bitmap gets a one-pixel margin on all sides, so a 2048 atlas takes glyphs up to 2046 a
  // side. Larger ones must not reach allocate(), where NoRoom would cause a pointless reset.
  int const limit = atlas.max_side() - 2;
  if (face->bitmap_box(glyph, scale, x0, y0, x1, y1) && x1 - x0 <= limit && y1 - y0 <= limit) {
    int const w = x1 - x0, h = y1 - y0;
    int ax = 0, ay = 0;
    GlyphAtlas::Result placed = atlas.allocate(w + 2, h + 2, ax, ay);
    if (placed == GlyphAtlas::Result::NoRoom) {
      // Full at the largest size: let the drawer flush what it queued, then start over.
      if (impl_->full_handler) impl_->full_handler(impl_->full_user);
      atlas.reset();
      impl_->glyphs.clear();
      // reset() moved the generation on; with the old number the next lookup would treat this
      // entry as stale.
      entry.generation = atlas.generation();
      placed = atlas.allocate(w + 2, h + 2, ax, ay);
    }
    if (placed != GlyphAtlas::Result::NoRoom) {
      // allocate() may have grown the atlas, so its pixels and width are read only now.
      uint8_t* dst = atlas.pixels() + size_t(ay + 1) * size_t(atlas.width()) + size_t(ax + 1);
      face->render(glyph, scale, dst, w, h, atlas.width());
      atlas.mark_dirty(ax, ay, w + 2, h + 2);
      ++impl_->rasterised;
      entry.glyph.x = ax + 1;
      entry.glyph.y = ay + 1;
      entry.glyph.w = w;
      entry.glyph.h = h;
      entry.glyph.offset_x = x0;
      entry.glyph.offset_y = y0;
    }
  }
  // Glyphs with nothing to draw are stored too, so asking again for a space needs no new
  // measuring.
  impl_->glyphs[key] = entry;
  out = entry.glyph;
  return out.w > 0;
}

}  // namespace quorvex::vg
