#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "collection.hpp"
#include "fonts.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::vg::testing {
namespace {

using FontRegistry = FontsTest;

TEST_F(FontRegistry, FindsFontsByCaseSensitiveName) {
  EXPECT_EQ(store.find_font("ahem"), ahem);
  EXPECT_EQ(store.find_font("Ahem"), -1);
  EXPECT_EQ(store.find_font(""), -1);
  int again = store.add_font_file("ahem", ahem_path().c_str());
  ASSERT_GE(again, 0);
  EXPECT_EQ(store.find_font("ahem"), ahem);  // the first registration keeps the name
}

TEST_F(FontRegistry, RefusesMissingFilesAndNonFonts) {
  EXPECT_EQ(store.add_font_file("x", "/nonexistent/font.ttf"), -1);
  EXPECT_EQ(store.add_font_file("x", nullptr), -1);
  uint8_t const junk[] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'};
  EXPECT_EQ(store.add_font_memory("x", junk), -1);
  EXPECT_EQ(store.add_font_memory("x", {}), -1);
  EXPECT_EQ(store.find_font("x"), -1);
}

TEST_F(FontRegistry, MemoryFontsMeasureLikeFileFonts) {
  std::vector<uint8_t> bytes = read_bytes(ahem_path());
  int copy = store.add_font_memory("ahem-copy", bytes);
  int view = store.add_font_memory_unowned("ahem-view", bytes);
  ASSERT_GE(copy, 0);
  ASSERT_GE(view, 0);
  bytes.clear();  // the copy must not depend on the caller's buffer
  bytes.shrink_to_fit();
  EXPECT_FLOAT_EQ(width(copy, "AB"), 32.0f);
}

TEST_F(FontRegistry, CollectionFacesByIndex) {
  need_dejavu();
  std::vector<uint8_t> ttc = make_collection({read_bytes(ahem_path()), read_bytes(dejavu_path())});
  int first = store.add_font_memory("c0", ttc, 0);
  int second = store.add_font_memory("c1", ttc, 1);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_FLOAT_EQ(width(first, "A"), 16.0f);                   // Ahem: 1em
  EXPECT_NEAR(width(second, "A"), 1401.0f * 16 / 2048, 1e-4);  // DejaVu Sans
  EXPECT_EQ(store.add_font_memory("c2", ttc, 2), -1);
  EXPECT_EQ(store.add_font_memory("c-1", ttc, -1), -1);
  // a single font has only face 0
  EXPECT_EQ(store.add_font_file("a1", ahem_path().c_str(), 1), -1);
}

// Ahem: ascent 800, descent -200, no line gap, every glyph advance 1000 units (1em).
// DejaVu Sans: ascent 1901, descent -483, 2048 units per em, no line gap. A size is the em square.
TEST_F(FontRegistry, MetricsFollowTheSizeDefinition) {
  TextMetrics m = store.metrics(style(ahem, 20.0f));
  EXPECT_FLOAT_EQ(m.ascender, 16.0f);
  EXPECT_FLOAT_EQ(m.descender, -4.0f);
  EXPECT_FLOAT_EQ(m.line_height, 20.0f);
  EXPECT_FLOAT_EQ(m.ascender - m.descender, 20.0f);
  need_dejavu();
  m = store.metrics(style(dejavu, 16.0f));
  EXPECT_NEAR(m.ascender, 1901.0f * 16 / 2048, 1e-4);
  EXPECT_NEAR(m.descender, -483.0f * 16 / 2048, 1e-4);
  EXPECT_NEAR(m.line_height, (1901.0f + 483.0f) * 16 / 2048, 1e-4);
}

// What text inputs are sized by, per size: the OS/2 average advance and the width of the head
// table's box around all glyphs. Ahem: both 1000 units; the CFF test font has no OS/2 table and a
// box 600 units wide; DejaVu Sans: average 1038, box -2090 to 3673.
TEST_F(FontRegistry, AverageAdvanceAndGlyphBox) {
  TextMetrics m = store.metrics(style(ahem, 20.0f));
  EXPECT_FLOAT_EQ(m.avg_char_width, 20.0f);
  EXPECT_FLOAT_EQ(m.max_char_width, 20.0f);
  int const cff = store.add_font_file("cff", (std::string(QUORVEX_TEST_DATA) + "/fonts/cff-square.otf").c_str());
  ASSERT_GE(cff, 0);
  m = store.metrics(style(cff, 10.0f));
  EXPECT_EQ(m.avg_char_width, 0.0f);
  EXPECT_FLOAT_EQ(m.max_char_width, 6.0f);
  // An OS/2 record that points past the end of the file leaves the average out; the font loads.
  std::vector<uint8_t> bytes = read_bytes(ahem_path());
  size_t const tables = size_t(bytes[4]) << 8 | bytes[5];
  bool patched = false;
  for (size_t k = 0; k < tables; ++k) {
    uint8_t* record = bytes.data() + 12 + 16 * k;
    if (std::string_view(reinterpret_cast<char const*>(record), 4) != "OS/2") continue;
    uint32_t const past = uint32_t(bytes.size());
    for (int b = 0; b < 4; ++b) record[8 + b] = uint8_t(past >> (24 - 8 * b));
    patched = true;
  }
  ASSERT_TRUE(patched);
  int const broken = store.add_font_memory("ahem-os2-outside", bytes);
  ASSERT_GE(broken, 0);
  m = store.metrics(style(broken, 20.0f));
  EXPECT_EQ(m.avg_char_width, 0.0f);
  EXPECT_FLOAT_EQ(m.max_char_width, 20.0f);
  EXPECT_FLOAT_EQ(width(broken, "AB", 20.0f), 40.0f);
  need_dejavu();
  m = store.metrics(style(dejavu, 16.0f));
  EXPECT_NEAR(m.avg_char_width, 1038.0f * 16 / 2048, 1e-4);
  EXPECT_NEAR(m.max_char_width, (3673.0f + 2090.0f) * 16 / 2048, 1e-4);
}

// Where vertical-align: middle centres a box: the OS/2 x-height per size (Ahem: 800 units); 0 for a
// font without an OS/2 table (the CFF test font).
TEST_F(FontRegistry, XHeightFromTheOs2Table) {
  EXPECT_FLOAT_EQ(store.metrics(style(ahem, 20.0f)).x_height, 16.0f);
  EXPECT_FLOAT_EQ(store.metrics(style(ahem, 10.0f)).x_height, 8.0f);
  int const cff = store.add_font_file("cff", (std::string(QUORVEX_TEST_DATA) + "/fonts/cff-square.otf").c_str());
  ASSERT_GE(cff, 0);
  EXPECT_EQ(store.metrics(style(cff, 10.0f)).x_height, 0.0f);
}

TEST_F(FontRegistry, UnknownFontMeasuresNothing) {
  float b[4] = {1, 1, 1, 1};
  EXPECT_EQ(store.text_bounds(style(-1), 0, 0, "abc", b), 0.0f);
  EXPECT_EQ(b[2], 0.0f);
  EXPECT_EQ(store.text_bounds(style(999), 0, 0, "abc"), 0.0f);
  EXPECT_EQ(store.metrics(style(999)).line_height, 0.0f);
  EXPECT_FALSE(store.add_fallback(ahem, 999));
  EXPECT_FALSE(store.add_fallback(ahem, ahem));
}

TEST_F(FontRegistry, FallbackSuppliesMissingGlyphs) {
  need_dejavu();
  // Ahem has no Cyrillic; without a fallback the missing-glyph shape of Ahem is used (1em).
  EXPECT_FLOAT_EQ(width(ahem, "\xD0\x96"), 16.0f);
  ASSERT_TRUE(store.add_fallback(ahem, dejavu));
  EXPECT_NEAR(width(ahem, "\xD0\x96"), 2206.0f * 16 / 2048, 1e-4);
  EXPECT_NEAR(width(ahem, "A\xD0\x96"), 16.0f + 2206.0f * 16 / 2048, 1e-4);
  std::vector<FontStore::Placed> placed;
  store.place_glyphs(style(ahem), 0, "A\xD0\x96", placed);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].face, ahem);
  EXPECT_EQ(placed[1].face, dejavu);
  store.reset_fallbacks(ahem);
  EXPECT_FLOAT_EQ(width(ahem, "\xD0\x96"), 16.0f);
}

// Whether a font draws a text without a missing-glyph shape: through its fallbacks, with control
// characters and tabs (which draw nothing) left aside.
TEST_F(FontRegistry, CoversAsksEveryDrawnCodePointOfTheFontAndItsFallbacks) {
  need_dejavu();
  struct Case {
    char const* text;
    bool alone, with_fallback;
  } const cases[] = {
      {"", true, true},
      {"AB c", true, true},
      {"A\tB\nC\r\x7F", true, true},       // controls and tabs draw nothing
      {"A\xD0\x96", false, true},          // Cyrillic: in DejaVu Sans only
      {"\xE2\x96\xB2", false, true},       // U+25B2
      {"\xF0\x9F\x99\x82", false, false},  // an emoji neither has
      {"\xFF", false, true},               // malformed: drawn as U+FFFD
  };
  for (Case const& c : cases) EXPECT_EQ(store.covers(ahem, c.text), c.alone) << c.text;
  ASSERT_TRUE(store.add_fallback(ahem, dejavu));
  for (Case const& c : cases) EXPECT_EQ(store.covers(ahem, c.text), c.with_fallback) << c.text;
  EXPECT_FALSE(store.covers(-1, "A"));
  EXPECT_FALSE(store.covers(999, ""));
  EXPECT_EQ(store.font_name(ahem), "ahem");
  EXPECT_EQ(store.font_name(999), "");
}

}  // namespace
}  // namespace quorvex::vg::testing

namespace quorvex::vg::testing {
namespace {

TEST(FontMemory, FontDataAndAtlasAreAccountedAndReleased) {
  uint64_t const before = mem::stats().live_bytes;
  {
    FontStore store;
    int font = store.add_font_file("ahem", ahem_path().c_str());
    ASSERT_GE(font, 0);
    // the file's bytes and the 512 x 512 atlas
    EXPECT_GE(mem::stats().live_bytes, before + 12480 + 512 * 512);
  }
  EXPECT_EQ(mem::stats().live_bytes, before);
}

}  // namespace
}  // namespace quorvex::vg::testing
