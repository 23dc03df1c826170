/*
 * Checks text measurement against glyph advances and kern pairs known for two fonts. Ahem gives
 * easy figures because its glyphs are one em wide, while DejaVu brings kerning and a wider range
 * of characters. The expected widths are worked out by hand or by measuring prefixes, then
 * compared with the results of the fixture's font store. Tests that use DejaVu call need_dejavu()
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fonts.hpp"

namespace quorvex::vg::testing {
namespace {

using Measure = FontsTest;

constexpr float kDejaVuEm = 2048.0f;  // units per em

TEST_F(Measure, AhemAdvancesAreEmSquares) {
  // Three glyphs at the size of 16 that applies when none is passed: 3 * 16 = 48. The space in the
  // next case counts as a full em too.
  EXPECT_FLOAT_EQ(width(ahem, "ABC"), 48.0f);
  EXPECT_FLOAT_EQ(width(ahem, "A p"), 48.0f);
  EXPECT_FLOAT_EQ(width(ahem, "X", 10.0f), 10.0f);
  EXPECT_FLOAT_EQ(width(ahem, ""), 0.0f);
}

TEST_F(Measure, DejaVuAdvancesAndKerning) {
  need_dejavu();
  struct Case {
    char const* text;
    float units;  // sum of advances and kern pairs in font units
  } const cases[] = {
      {"Hello", 1540 + 1260 + 569 + 569 + 1253},
      {"AV", 1401 - 131 + 1401},  // kerned pair
      {"Wo", 2025 - 120 + 1253},  // kerned pair
      {" ", 651},
      {"\xC3\xA9", 1260},           // é
      {"A\tA", 1401 + 651 + 1401},  // a tab measures as a space
      {"A\nA", 1401 + 1401},        // line breaks have no width
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    // Font units scale by size over em: "Hello" is 5191 units, so 5191 * 16 / 2048 = 40.5547.
    EXPECT_NEAR(width(dejavu, c.text), c.units * 16.0f / kDejaVuEm, 1e-4);
  }
}

TEST_F(Measure, LetterSpacingAfterEveryGlyph) {
  TextStyle s = style(ahem);
  s.letter_spacing = 2.5f;
  // The spacing also follows the last glyph, hence three gaps for three letters: 55.5 in total.
  EXPECT_FLOAT_EQ(store.text_bounds(s, 0, 0, "ABC"), 48.0f + 3 * 2.5f);
}

TEST_F(Measure, CumulativeAdvancesMatchPrefixMeasuring) {
  need_dejavu();
  ASSERT_TRUE(store.add_fallback(ahem, dejavu));
  struct Case {
    int font;
    float spacing;
    char const* text;
  } const cases[] = {
      {dejavu, 0.0f, "AVAWAY Wo. To, fi"},
      {dejavu, 0.37f, "Kerning AV with spacing"},
      {dejavu, 0.0f, "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 mixed"},
      {dejavu, 0.0f, "bad \xFF\xC0 bytes\xE4"},
      {ahem, 0.0f, "A\xD0\x96 fallback \xD0\x96\xD0\x96"},
      {dejavu, 1.0f, "tab\tand\nnewline"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    TextStyle s = style(c.font, 13.0f);
    s.letter_spacing = c.spacing;
    std::string_view text = c.text;
    std::vector<float> adv;
    store.cumulative_advances(s, text, adv);
    size_t pos = 0, i = 0;
    while (pos < text.size()) {
      decode_utf8(text, pos);
      ASSERT_LT(i, adv.size());
      float prefix = store.text_bounds(s, 0, 0, text.substr(0, pos));
      // Rounding up must agree exactly: two values that straddle an integer by a rounding error
      // could pass the tolerant check below yet give different whole-pixel widths.
      EXPECT_EQ(std::ceil(adv[i]), std::ceil(prefix)) << "code point " << i;
      EXPECT_FLOAT_EQ(adv[i], prefix);
      ++i;
    }
    // One advance per decoding step, with malformed bytes counted as decode_utf8 splits them.
    EXPECT_EQ(i, adv.size());
  }
}

TEST_F(Measure, MeasuringDoesNotDependOnRasterisation) {
  need_dejavu();
  TextStyle s = style(dejavu, 15.0f);
  std::string_view text = "Layout stays put";
  float const before = store.text_bounds(s, 0, 0, text);
  // Drawing at a device scale of 2, then 1.25, rasterises the glyphs at other pixel sizes.
  std::vector<FontStore::Placed> placed;
  for (float scale : {2.0f, 1.25f}) {
    store.place_glyphs(s, 0, text, placed);
    AtlasGlyph g;
    for (auto const& p : placed) store.atlas_glyph(p.face, p.glyph, s.size * scale, g);
    EXPECT_FLOAT_EQ(store.text_bounds(s, 0, 0, text), before);
  }
  // Shows that glyphs really were rasterised, so the comparisons above prove something.
  EXPECT_GT(store.rasterised_glyphs(), 0u);
}

TEST_F(Measure, BoundsFollowAlignment) {
  TextStyle s = style(ahem, 10.0f);
  float b[4];
  struct Case {
    int align;
    float minx, miny, maxx, maxy;
  } const cases[] = {
      {AlignLeft | AlignBaseline, 100, 42, 130, 52},  // ascender 8, descender -2
      {AlignCenter | AlignTop, 85, 50, 115, 60},
      {AlignRight | AlignBottom, 70, 40, 100, 50},
      {AlignLeft | AlignMiddle, 100, 45, 130, 55},  // the line box centred on y
  };
  for (auto const& c : cases) {
    s.align = c.align;
    // The returned width ignores alignment; only the box moves. Centred, the 30 wide text starts
    // at 100 - 15 = 85.
    EXPECT_FLOAT_EQ(store.text_bounds(s, 100, 50, "ABC", b), 30.0f);
    EXPECT_FLOAT_EQ(b[0], c.minx);
    EXPECT_FLOAT_EQ(b[1], c.miny);
    EXPECT_FLOAT_EQ(b[2], c.maxx);
    EXPECT_FLOAT_EQ(b[3], c.maxy);
  }
}

TEST_F(Measure, GlyphPositionsPerCodePoint) {
  TextStyle s = style(ahem, 10.0f);
  s.align = AlignRight | AlignBaseline;
  GlyphPosition pos[8];
  std::string_view text = "A\xC3\xA9Z";
  size_t n = store.glyph_positions(s, 50, text, pos);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(pos[0].offset, 0u);
  EXPECT_EQ(pos[1].offset, 1u);
  EXPECT_EQ(pos[2].offset, 3u);
  // Right-aligned at 50, three 10 wide glyphs start at 20. The second letter takes two bytes,
  // which puts the third at offset 3.
  EXPECT_FLOAT_EQ(pos[0].x, 20.0f);
  EXPECT_FLOAT_EQ(pos[1].min_x, 30.0f);
  EXPECT_FLOAT_EQ(pos[2].max_x, 50.0f);
  // A span shorter than the text limits the count.
  EXPECT_EQ(store.glyph_positions(s, 50, text, std::span<GlyphPosition>(pos, 2)), 2u);
}

}  // namespace
}  // namespace quorvex::vg::testing
