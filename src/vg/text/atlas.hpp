// The alpha atlas that glyph bitmaps are packed into. It starts small, doubles up to a
// maximum side and is cleared when even the largest size is full.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quorvex/memory.hpp"

namespace quorvex::vg {

class GlyphAtlas {
 public:
  explicit GlyphAtlas(int initial_side = 512, int max_side = 2048);
  ~GlyphAtlas();
  GlyphAtlas(GlyphAtlas const&) = delete;
  GlyphAtlas& operator=(GlyphAtlas const&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int max_side() const { return max_side_; }
  uint8_t const* pixels() const { return pixels_.data(); }
  uint8_t* pixels() { return pixels_.data(); }

  enum class Result { Placed, Grew, NoRoom };
  // Finds room for a w x h rectangle, growing the atlas when needed (existing rectangles
  // keep their place). NoRoom means the atlas is at its largest and full: reset() and retry.
  // A rectangle larger than the largest atlas never fits.
  Result allocate(int w, int h, int& x, int& y);
  // Forgets every rectangle and clears the pixels, keeping the current size.
  void reset();

  // Bumped by reset(); cached placements from an older generation are gone.
  uint64_t generation() const { return generation_; }
  // Bumped by growth and reset: the texture holding the pixels must be recreated.
  uint64_t layout_version() const { return layout_version_; }
  int resets() const { return resets_; }

  // The region changed since the last clear_dirty(): x0, y0, x1, y1. False when clean.
  bool dirty(int rect[4]) const;
  void mark_dirty(int x, int y, int w, int h);
  void clear_dirty();

 private:
  void init_packer(int keep_w, int keep_h);
  struct Packer;
  std::unique_ptr<Packer> packer_;
  std::vector<uint8_t, mem::StdAllocator<uint8_t>> pixels_;
  int width_ = 0, height_ = 0, max_side_ = 0;
  uint64_t generation_ = 0;
  uint64_t layout_version_ = 0;
  int resets_ = 0;
  int dirty_[4] = {0, 0, 0, 0};
};

}  // namespace quorvex::vg
