// State shared by the registry, the measuring code and the glyph cache.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "vg/text/atlas.hpp"
#include "vg/text/font_face.hpp"
#include "vg/text/text.hpp"

namespace quorvex::vg {

struct FontStore::Impl {
  std::vector<std::unique_ptr<FontFace>> faces;
  GlyphAtlas atlas;
  struct Cached {
    AtlasGlyph glyph;
    uint64_t generation = 0;
  };
  std::unordered_map<uint64_t, Cached> glyphs;
  void (*full_handler)(void*) = nullptr;
  void* full_user = nullptr;
  uint64_t rasterised = 0;

  FontFace* face(int id) { return id >= 0 && size_t(id) < faces.size() ? faces[size_t(id)].get() : nullptr; }
  int add(std::string_view name, Bytes owned, uint8_t const* data, size_t size, int face_index);
  // The font that draws the code point: the font itself when it has the glyph, else the
  // first fallback that has it, else the font's missing-glyph shape.
  void resolve(int font, uint32_t cp, int& face, uint32_t& glyph);
};

}  // namespace quorvex::vg
