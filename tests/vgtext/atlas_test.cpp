/*
 * Checks glyph storage at two levels: the packer that hands out rectangles in a growing pixel
 * buffer, and the font store that rasterises glyphs into it on demand. The packer tests drive
 * allocation, growth, dirty tracking and reset directly. The store tests first place text to
 * obtain a face and glyph, then request that glyph at a size, using the rasterisation count to
 * tell cached results from new ones.
 */
#include <gtest/gtest.h>

#include "fonts.hpp"
#include "vg/text/atlas.hpp"

namespace quorvex::vg::testing {
namespace {

TEST(GlyphAtlasPacking, GrowsKeepingPlacesThenReportsFull) {
  GlyphAtlas atlas(64, 256);
  int x = 0, y = 0;
  ASSERT_EQ(atlas.allocate(40, 40, x, y), GlyphAtlas::Result::Placed);
  // Marks the first rectangle's corner. The row stride is the current width, so the same x and y
  // give another index after growth; the later check shows that rows were moved to the new stride.
  atlas.pixels()[size_t(y) * atlas.width() + x] = 200;
  int rect[4];
  atlas.clear_dirty();
  EXPECT_FALSE(atlas.dirty(rect));
  int x2, y2;
  // A 60 x 60 square cannot fit in 64 x 64 beside the 40 x 40 one, so the width doubles.
  ASSERT_EQ(atlas.allocate(60, 60, x2, y2), GlyphAtlas::Result::Grew);
  EXPECT_EQ(atlas.width(), 128);
  EXPECT_EQ(atlas.pixels()[size_t(y) * atlas.width() + x], 200);  // old content kept in place
  ASSERT_TRUE(atlas.dirty(rect));
  EXPECT_EQ(rect[2], 128);
  int placed = 0;
  GlyphAtlas::Result r;
  while ((r = atlas.allocate(30, 30, x2, y2)) != GlyphAtlas::Result::NoRoom) ++placed;
  EXPECT_EQ(atlas.width(), 256);
  // A 256 x 256 atlas holds at most 8 * 8 = 64 squares of this size, and the two earlier
  // rectangles take part of that room.
  EXPECT_GT(placed, 40);
  EXPECT_EQ(atlas.allocate(300, 10, x2, y2), GlyphAtlas::Result::NoRoom);  // larger than the largest
  uint64_t gen = atlas.generation();
  atlas.reset();
  EXPECT_EQ(atlas.generation(), gen + 1);
  EXPECT_EQ(atlas.pixels()[size_t(y) * atlas.width() + x], 0);
  EXPECT_EQ(atlas.allocate(30, 30, x2, y2), GlyphAtlas::Result::Placed);
}

TEST(GlyphAtlasPacking, DirtyRegionIsTheUnionOfMarks) {
  GlyphAtlas atlas(64, 64);
  atlas.clear_dirty();
  atlas.mark_dirty(10, 12, 4, 4);
  atlas.mark_dirty(2, 30, 3, 3);
  int r[4];
  ASSERT_TRUE(atlas.dirty(r));
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 12);
  // The last two entries are exclusive right and bottom edges, not sizes: 10 + 4 = 14 and 30 + 3 =
  // 33.
  EXPECT_EQ(r[2], 14);
  EXPECT_EQ(r[3], 33);
}

using GlyphCache = FontsTest;

TEST_F(GlyphCache, RasterisesOnceAndDrawsInk) {
  std::vector<FontStore::Placed> placed;
  store.place_glyphs(style(ahem), 0, "A", placed);
  ASSERT_EQ(placed.size(), 1u);
  AtlasGlyph g;
  ASSERT_TRUE(store.atlas_glyph(placed[0].face, placed[0].glyph, 20.0f, g));
  EXPECT_EQ(store.rasterised_glyphs(), 1u);
  // Ahem's glyph is the em square: 20 x 20 px from 16 above to 4 below the baseline.
  EXPECT_EQ(g.w, 20);
  EXPECT_EQ(g.h, 20);
  EXPECT_EQ(g.offset_x, 0);
  EXPECT_EQ(g.offset_y, -16);
  GlyphAtlas& atlas = store.atlas();
  EXPECT_EQ(atlas.pixels()[size_t(g.y + 10) * atlas.width() + g.x + 10], 255);
  EXPECT_EQ(atlas.pixels()[size_t(g.y - 1) * atlas.width() + g.x + 10], 0);  // padding
  AtlasGlyph again;
  ASSERT_TRUE(store.atlas_glyph(placed[0].face, placed[0].glyph, 20.0f, again));
  EXPECT_EQ(store.rasterised_glyphs(), 1u);
  EXPECT_EQ(again.x, g.x);
  // blank glyphs have nothing to draw
  store.place_glyphs(style(ahem), 0, " ", placed);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FALSE(store.atlas_glyph(placed[0].face, placed[0].glyph, 20.0f, g));
  EXPECT_FALSE(store.atlas_glyph(placed[0].face, placed[0].glyph, 5000.0f, g));
}

TEST_F(GlyphCache, GrowsToTheLargestSizeThenResets) {
  int calls = 0;
  // The lambda captures nothing, so the counter reaches it through the user pointer and must
  // outlive the calls.
  store.set_atlas_full_handler([](void* user) { ++*static_cast<int*>(user); }, &calls);
  std::vector<FontStore::Placed> placed;
  store.place_glyphs(style(ahem), 0, "A", placed);
  GlyphAtlas& atlas = store.atlas();
  EXPECT_EQ(atlas.width(), 512);
  AtlasGlyph g;
  int sizes = 0;
  // Changing the size on each pass forces new rasterisations; repeating a cached size would never
  // fill the atlas. The upper bound ends the loop if no reset comes.
  for (float size = 20.0f; atlas.resets() == 0 && size < 400.0f; size += 0.5f, ++sizes) {
    ASSERT_TRUE(store.atlas_glyph(placed[0].face, placed[0].glyph, size, g));
    // Tested again because the request just made may itself have caused the reset, after which the
    // handler has run.
    if (atlas.resets() == 0) {
      EXPECT_EQ(calls, 0);
    }
  }
  EXPECT_EQ(atlas.width(), 2048);
  EXPECT_EQ(atlas.resets(), 1);
  EXPECT_EQ(calls, 1);  // told before the reset
  // the glyph placed after the reset is intact
  EXPECT_EQ(atlas.pixels()[size_t(g.y + g.h / 2) * atlas.width() + g.x + g.w / 2], 255);
  // an old size is rasterised again in the new generation
  uint64_t before = store.rasterised_glyphs();
  ASSERT_TRUE(store.atlas_glyph(placed[0].face, placed[0].glyph, 20.0f, g));
  EXPECT_EQ(store.rasterised_glyphs(), before + 1);
}

}  // namespace
}  // namespace quorvex::vg::testing
