// One registered font: its checked data, metrics in font units and glyph access.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvex/memory.hpp"
#include "vg/text/sfnt_check.hpp"

namespace quorvex::vg {

// Byte buffers counted by the library's memory accounting.
using Bytes = std::vector<uint8_t, mem::StdAllocator<uint8_t>>;

class FontFace {
 public:
  // Null when the data is not a usable font (see sfnt::check_font).
  static std::unique_ptr<FontFace> load(std::string name, Bytes owned, uint8_t const* data, size_t size,
                                        int face_index);
  ~FontFace();

  std::string const& name() const { return name_; }
  // Glyph index for the code point, 0 when the font has none.
  uint32_t glyph_for(uint32_t codepoint) const;
  // Layout units per font unit at a size (size = the em square, units per em).
  float scale_for(float size) const { return size / em_height_; }
  float ascender() const { return float(layout_.ascent) / em_height_; }  // per unit of size
  float descender() const { return float(layout_.descent) / em_height_; }
  float line_gap() const { return float(layout_.line_gap) / em_height_; }
  // Per unit of size: the font's average advance (0 when it gives none) and the width of the
  // box around all its glyphs.
  float avg_char_width() const { return float(layout_.avg_char_width) / em_height_; }
  float x_height() const { return float(layout_.x_height) / em_height_; }  // 0 when it gives none
  float max_char_width() const { return float(std::max(int(layout_.x_max) - int(layout_.x_min), 0)) / em_height_; }
  int advance(uint32_t glyph) const;                 // font units
  int kerning(uint32_t left, uint32_t right) const;  // font units
  // Horizontal ink extent in font units; false for empty or unreadable glyphs.
  bool ink_x(uint32_t glyph, int& x0, int& x1);
  // Bitmap box at the scale (pixels per font unit); false when there is nothing to draw.
  bool bitmap_box(uint32_t glyph, float scale, int& x0, int& y0, int& x1, int& y1);
  void render(uint32_t glyph, float scale, uint8_t* out, int w, int h, int stride);

  std::vector<int> fallbacks;

 private:
  FontFace() = default;
  bool glyph_ok(uint32_t glyph);

  struct Info;
  std::string name_;
  Bytes owned_;
  uint8_t const* data_ = nullptr;
  size_t size_ = 0;
  sfnt::Layout layout_;
  float em_height_ = 1.0f;
  std::unique_ptr<Info> info_;
  Bytes glyph_state_;  // 0 unchecked, 1 good, 2 refused
  uint32_t ascii_[128] = {};
};

}  // namespace quorvex::vg
