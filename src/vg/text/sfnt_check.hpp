// Structural checks of font files before any glyph code touches them: every offset and length
// the rasteriser follows is verified to stay inside the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex::vg::sfnt {

struct Table {
  uint32_t offset = 0;  // from the start of the file; 0 means absent
  uint32_t length = 0;
};

struct Layout {
  uint32_t font_start = 0;
  Table cmap, head, hhea, hmtx, maxp, loca, glyf, kern, cff;
  uint32_t num_glyphs = 0;
  uint32_t long_metrics = 0;  // hhea numberOfHMetrics
  int loca_format = 0;
  uint32_t cmap_subtable = 0;  // absolute offset of the Unicode subtable we look code points up in
  uint32_t cmap_format = 0;
  uint32_t cmap_end = 0;  // absolute end of that subtable
  bool kern_usable = false;
  uint32_t cff_fdselect = 0;  // offset of FDSelect inside the CFF table (0: none)
  uint16_t units_per_em = 0;
  int16_t ascent = 0, descent = 0, line_gap = 0;
  // What text inputs are sized by: the OS/2 average advance (0 = the font gives none, or no
  // readable OS/2 table) and the head table's horizontal bounds over all glyphs.
  int16_t avg_char_width = 0;
  // The OS/2 x-height (version 2 and later); 0 when the font gives none.
  int16_t x_height = 0;
  int16_t x_min = 0, x_max = 0;
};

// Checks the file (and, for collections, the face at face_index) and fills the layout.
// False for anything truncated, inconsistent or pointing outside the data.
bool check_font(uint8_t const* data, size_t size, int face_index, Layout& out);

// Checks one TrueType outline (and, for composites, every component down a bounded depth).
// Always true for CFF fonts, whose reader bounds its own reads once check_font passed.
bool check_glyph(uint8_t const* data, size_t size, Layout const& layout, uint32_t glyph);

// Glyph index for a code point from the checked cmap subtable; 0 when unmapped or invalid.
uint32_t map_codepoint(uint8_t const* data, Layout const& layout, uint32_t codepoint);

}  // namespace quorvex::vg::sfnt
