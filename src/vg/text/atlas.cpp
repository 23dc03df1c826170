/*
 * Hands out places for rectangles in one square image of one byte per pixel, with stb_rect_pack
 * choosing the positions. allocate() tries the current image and, when that is full, doubles it
 * and rebuilds the packer around the old area until the request fits or the size limit is reached.
 * Growth and reset() mark the whole image as changed, mark_dirty() widens that region, and a
 * caller reads it with dirty() and drops it with clear_dirty().
 */
#include "vg/text/atlas.hpp"

#include <algorithm>
#include <cstring>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_ASSERT(x) ((void)0)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_rect_pack.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace quorvex::vg {

struct GlyphAtlas::Packer {
  stbrp_context context;
  std::vector<stbrp_node> nodes;
};

GlyphAtlas::GlyphAtlas(int initial_side, int max_side)
    : packer_(std::make_unique<Packer>()),
      width_(std::max(16, initial_side)),
      height_(std::max(16, initial_side)),
      max_side_(std::max(std::max(16, initial_side), max_side)) {
  pixels_.assign(size_t(width_) * height_, 0);
  init_packer(0, 0);
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::init_packer(int keep_w, int keep_h) {
  // One node per pixel column lets the packer work at full width precision. The context points
  // into this vector, so resizing it calls for a new stbrp_init_target.
  packer_->nodes.assign(size_t(width_), stbrp_node{});
  stbrp_init_target(&packer_->context, width_, height_, packer_->nodes.data(), width_);
  if (keep_w > 0 && keep_h > 0) {
    // After growth the old area is taken whole: the first rectangle of an empty target
    // lands at the origin, so existing glyphs keep their coordinates.
    stbrp_rect old{};
    old.w = keep_w;
    old.h = keep_h;
    stbrp_pack_rects(&packer_->context, &old, 1);
  }
}

GlyphAtlas::Result GlyphAtlas::allocate(int w, int h, int& x, int& y) {
  if (w <= 0 || h <= 0 || w > max_side_ || h > max_side_) return Result::NoRoom;
  bool grew = false;
  for (;;) {
    stbrp_rect r{};
    r.w = w;
    r.h = h;
    stbrp_pack_rects(&packer_->context, &r, 1);
    if (r.was_packed) {
      x = r.x;
      y = r.y;
      return grew ? Result::Grew : Result::Placed;
    }
    // Doubling stops at the limit, so the loop ends: from 512 with a limit of 1500, the tries run
    // at 512, 1024 and 1500.
    if (width_ >= max_side_ && height_ >= max_side_) return Result::NoRoom;
    int const old_w = width_, old_h = height_;
    int const new_w = std::min(max_side_, width_ * 2);
    int const new_h = std::min(max_side_, height_ * 2);
    std::vector<uint8_t, mem::StdAllocator<uint8_t>> grown(size_t(new_w) * new_h, 0);
    for (int row = 0; row < old_h; ++row) {
      // The stride changes, so rows move one by one: from 512 to 1024 wide, row 3 goes from byte
      // 1536 to 3072.
      std::memcpy(grown.data() + size_t(row) * new_w, pixels_.data() + size_t(row) * old_w, size_t(old_w));
    }
    pixels_.swap(grown);
    width_ = new_w;
    height_ = new_h;
    init_packer(old_w, old_h);
    ++layout_version_;
    dirty_[0] = 0;
    dirty_[1] = 0;
    dirty_[2] = width_;
    dirty_[3] = height_;
    grew = true;
  }
}

void GlyphAtlas::reset() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  init_packer(0, 0);
  // Positions handed out earlier are void from here on. Growth keeps them, so it bumps
  // layout_version_ alone.
  ++generation_;
  ++layout_version_;
  ++resets_;
  dirty_[0] = 0;
  dirty_[1] = 0;
  dirty_[2] = width_;
  dirty_[3] = height_;
}

bool GlyphAtlas::dirty(int rect[4]) const {
  if (dirty_[2] <= dirty_[0] || dirty_[3] <= dirty_[1]) return false;
  for (int i = 0; i < 4; ++i) rect[i] = dirty_[i];
  return true;
}

void GlyphAtlas::mark_dirty(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (dirty_[2] <= dirty_[0] || dirty_[3] <= dirty_[1]) {
    dirty_[0] = x;
    dirty_[1] = y;
    dirty_[2] = x + w;
    dirty_[3] = y + h;
    return;
  }
  // Right and bottom are exclusive: 5 x 5 at (10, 10) joined with 4 x 4 at (30, 12) gives 10, 10,
  // 34, 16.
  dirty_[0] = std::min(dirty_[0], x);
  dirty_[1] = std::min(dirty_[1], y);
  dirty_[2] = std::max(dirty_[2], x + w);
  dirty_[3] = std::max(dirty_[3], y + h);
}

void GlyphAtlas::clear_dirty() { dirty_[0] = dirty_[1] = dirty_[2] = dirty_[3] = 0; }

}  // namespace quorvex::vg
