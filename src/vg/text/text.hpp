// Fonts, glyph atlas, text measuring and line breaking for the vector core.
//
// Measuring works in layout units and reads glyph metrics in font units, so its results do
// not depend on the device pixel ratio or on which glyph bitmaps happen to be cached.
// Drawing (text_draw.hpp) rasterises at device resolution and places glyphs at exactly the
// advances that measuring reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "vg/vg.hpp"

namespace quorvex::vg {

// What a text call reads from the drawing state.
struct TextStyle {
  int font = -1;       // font id from FontStore; negative means none
  float size = 16.0f;  // the em square in layout units
  float letter_spacing = 0.0f;
  float line_height = 1.0f;               // multiple of the font's own line height (text boxes)
  int align = AlignLeft | AlignBaseline;  // vg::Align bits: one horizontal, one vertical
  // Line breaking: a word wider than the row is cut where the row ends; false lets it overflow
  // the row whole, as CSS text does.
  bool break_words = true;
};

struct TextMetrics {
  float ascender = 0.0f;        // above the baseline, positive
  float descender = 0.0f;       // below the baseline, negative
  float line_height = 0.0f;     // ascender - descender + line gap (the CSS normal line height)
  float avg_char_width = 0.0f;  // the font's average advance; 0 when it gives none
  float x_height = 0.0f;        // the height of a lower-case x; 0 when the font gives none
  float max_char_width = 0.0f;  // the width of the box around all its glyphs
};

// One code point of a string placed by glyph_positions.
struct GlyphPosition {
  size_t offset = 0;   // byte offset of the code point in the text
  float x = 0.0f;      // pen position before the glyph
  float min_x = 0.0f;  // left of the glyph cell
  float max_x = 0.0f;  // right of the glyph cell (next pen position before letter spacing)
};

// One row of broken text, as byte offsets into the text.
struct TextRow {
  size_t start = 0;    // first byte of the row
  size_t end = 0;      // one past the last visible byte (trailing blanks excluded)
  size_t next = 0;     // where the following row starts
  float width = 0.0f;  // advance of [start, end)
  float min_x = 0.0f;
  float max_x = 0.0f;
};

struct FontFace;
class GlyphAtlas;

// A glyph bitmap in the atlas, placed relative to the pen at the baseline (device pixels).
struct AtlasGlyph {
  int x = 0, y = 0, w = 0, h = 0;  // rectangle in the atlas (0 size: nothing to draw)
  int offset_x = 0, offset_y = 0;  // top-left of the bitmap relative to the pen
  float pixel_size = 0.0f;         // the size it was rasterised at (quantised)
};

// The font registry, fallback chains and glyph cache.
class FontStore {
 public:
  FontStore();
  ~FontStore();
  FontStore(FontStore const&) = delete;
  FontStore& operator=(FontStore const&) = delete;

  // Registration returns the new font id (>= 0) or -1 when the data is not a usable font.
  // Names are compared case-sensitively; a repeated name adds another font, and find_font
  // returns the first one.
  int add_font_file(std::string_view name, char const* path, int face_index = 0);
  // The bytes are copied.
  int add_font_memory(std::string_view name, std::span<uint8_t const> data, int face_index = 0);
  // The bytes must outlive the store and are not freed by it.
  int add_font_memory_unowned(std::string_view name, std::span<uint8_t const> data, int face_index = 0);
  int find_font(std::string_view name) const;
  int font_count() const;
  // The name a font was registered under; empty for an unknown id.
  std::string_view font_name(int font) const;

  // Fallbacks are tried in the order added when a font has no glyph for a code point.
  bool add_fallback(int font, int fallback);
  void reset_fallbacks(int font);
  // Whether the font, through its fallbacks, has a glyph for every code point of the text that
  // draws (control characters and tabs aside). False for an unknown font.
  bool covers(int font, std::string_view text);

  // Font-level metrics for the style's font and size (zeros for an unknown font).
  TextMetrics metrics(TextStyle const& style);

  // Advance of the text from x (letter spacing after every glyph); bounds, when given, get
  // minx, miny, maxx, maxy of the pen span united with the ink, vertically the line box,
  // both after alignment. Returns 0 and zero bounds for an unknown font.
  float text_bounds(TextStyle const& style, float x, float y, std::string_view text, float* bounds = nullptr);

  // Pen position after each code point, measured from the start of the text: entry i is the
  // measured width of the first i + 1 code points, computed exactly as text_bounds does.
  void cumulative_advances(TextStyle const& style, std::string_view text, std::vector<float>& out);

  // Up to out.size() positions from x (horizontal alignment applied); returns the count.
  size_t glyph_positions(TextStyle const& style, float x, std::string_view text, std::span<GlyphPosition> out);

  // Up to rows.size() rows of at most break_width; continue with text.substr(rows.back().next).
  size_t break_lines(TextStyle const& style, std::string_view text, float break_width, std::span<TextRow> rows);

  // Bounds of a text box: rows broken at break_width, each aligned inside it, advancing by
  // the line height times style.line_height. bounds = minx, miny, maxx, maxy.
  void text_box_bounds(TextStyle const& style, float x, float y, float break_width, std::string_view text,
                       float bounds[4]);

  // Lays the text out like text_bounds (alignment included): one entry per drawable code
  // point with the font that supplies its glyph. Returns the advance.
  struct Placed {
    int face;        // font that supplies the glyph (after fallback)
    uint32_t glyph;  // glyph index in that font
    float x;         // pen position in layout units
  };
  float place_glyphs(TextStyle const& style, float x, std::string_view text, std::vector<Placed>& out);

  // Glyph cache for drawing: the bitmap of a glyph at a size in device pixels, rasterised
  // into the atlas on first use. False when the glyph has nothing to draw. May grow the atlas
  // or, when it is full, call the full handler and then reset it.
  bool atlas_glyph(int face, uint32_t glyph, float pixel_size, AtlasGlyph& out);

  GlyphAtlas& atlas();
  // Called by the atlas owner before a reset so text queued this frame can be flushed.
  void set_atlas_full_handler(void (*handler)(void* user), void* user);

  // Number of glyph bitmaps rasterised so far (for tests and benchmarks).
  uint64_t rasterised_glyphs() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Decodes one code point from text at pos and advances pos. Never reads past the end;
// malformed, overlong, surrogate and out-of-range sequences give U+FFFD and consume one
// byte (or the maximal valid prefix of the sequence).
uint32_t decode_utf8(std::string_view text, size_t& pos);

}  // namespace quorvex::vg
