#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "collection.hpp"
#include "fonts.hpp"
#include "vg/text/atlas.hpp"

namespace quorvex::vg::testing {
namespace {

uint16_t get16(std::vector<uint8_t> const& v, size_t at) { return uint16_t(v[at] << 8 | v[at + 1]); }
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = uint8_t(x >> 8);
  v[at + 1] = uint8_t(x);
}

struct TableRec {
  size_t record;  // offset of the directory record
  uint32_t offset, length;
};

std::map<std::string, TableRec> tables_of(std::vector<uint8_t> const& font) {
  std::map<std::string, TableRec> out;
  uint16_t n = get16(font, 4);
  for (uint16_t i = 0; i < n; ++i) {
    size_t rec = 12 + 16 * size_t(i);
    out[std::string(font.begin() + long(rec), font.begin() + long(rec) + 4)] =
        TableRec{rec, get32(font, rec + 8), get32(font, rec + 12)};
  }
  return out;
}

// Start of a glyph's outline in the file.
size_t glyph_at(std::vector<uint8_t> const& font, uint32_t glyph) {
  auto t = tables_of(font);
  bool long_loca = get16(font, t["head"].offset + 50) == 1;
  size_t loca = t["loca"].offset;
  uint32_t off = long_loca ? get32(font, loca + 4 * glyph) : 2u * get16(font, loca + 2 * glyph);
  return t["glyf"].offset + off;
}

// Registers the bytes and, when accepted, measures and rasterises some text with them.
void exercise(std::vector<uint8_t> const& bytes, bool& accepted) {
  FontStore store;
  int font = store.add_font_memory("f", bytes);
  accepted = font >= 0;
  if (!accepted) return;
  TextStyle s;
  s.font = font;
  s.size = 24.0f;
  float b[4];
  std::string_view text = "AVe\xC3\xA9\xD0\x96 x";
  store.text_bounds(s, 0, 0, text, b);
  std::vector<FontStore::Placed> placed;
  store.place_glyphs(s, 0, text, placed);
  AtlasGlyph g;
  for (auto const& p : placed) store.atlas_glyph(p.face, p.glyph, 24.0f, g);
}

class HostileFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    ahem = read_bytes(ahem_path());
    ASSERT_FALSE(ahem.empty());
    if (have_file(dejavu_path())) dejavu = read_bytes(dejavu_path());
  }
  std::vector<uint8_t> ahem, dejavu;
};

TEST_F(HostileFonts, TruncatedFilesAreRefused) {
  bool accepted = false;
  for (size_t len : {size_t(0), size_t(3), size_t(11), size_t(12), size_t(100), ahem.size() / 2}) {
    SCOPED_TRACE(len);
    exercise(std::vector<uint8_t>(ahem.begin(), ahem.begin() + long(len)), accepted);
    EXPECT_FALSE(accepted);
  }
  if (dejavu.empty()) return;
  // Any cut before the end of the last table the reader uses is caught from the directory;
  // cuts after it only lose tables that are never read.
  auto t = tables_of(dejavu);
  size_t used_end = 0;
  for (char const* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf", "kern"}) {
    used_end = std::max<size_t>(used_end, size_t(t[tag].offset) + t[tag].length);
  }
  for (size_t step = 1; step < 64; ++step) {
    size_t len = dejavu.size() * step / 64;
    exercise(std::vector<uint8_t>(dejavu.begin(), dejavu.begin() + long(len)), accepted);
    if (len < used_end) {
      EXPECT_FALSE(accepted) << len;
    }
  }
}

TEST_F(HostileFonts, TablesOutsideTheFileAreRefused) {
  for (char const* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
    SCOPED_TRACE(tag);
    std::vector<uint8_t> f = ahem;
    TableRec t = tables_of(f)[tag];
    put32(f, t.record + 8, uint32_t(f.size() - 4));  // starts inside, ends outside
    bool accepted = true;
    exercise(f, accepted);
    EXPECT_FALSE(accepted);
    f = ahem;
    put32(f, t.record + 12, 0xFFFFFFF0u);  // length wraps a 32-bit sum
    exercise(f, accepted);
    EXPECT_FALSE(accepted);
  }
  std::vector<uint8_t> f = ahem;
  put16(f, 4, 0xFFFF);  // directory longer than the file
  bool accepted = true;
  exercise(f, accepted);
  EXPECT_FALSE(accepted);
}

TEST_F(HostileFonts, CollectionOffsetsAreChecked) {
  std::vector<uint8_t> ttc = make_collection({ahem});
  bool accepted = false;
  exercise(ttc, accepted);
  EXPECT_TRUE(accepted);
  std::vector<uint8_t> bad = ttc;
  put32(bad, 12, uint32_t(bad.size() - 8));  // face header past the end
  exercise(bad, accepted);
  EXPECT_FALSE(accepted);
  bad = ttc;
  put32(bad, 8, 0x7FFFFFFF);  // claims more faces than the header holds
  FontStore store;
  EXPECT_EQ(store.add_font_memory("f", bad, 5000), -1);
}

TEST_F(HostileFonts, BrokenOutlinesDrawNothingButStillMeasure) {
  // Glyph 'A' of Ahem gets contour end points that run backwards, and its loca entry for
  // 'X' points past the end of the glyph table.
  std::vector<uint8_t> f = ahem;
  FontStore probe;
  int font = probe.add_font_memory("probe", f);
  ASSERT_GE(font, 0);
  std::vector<FontStore::Placed> placed;
  TextStyle s;
  s.font = font;
  probe.place_glyphs(s, 0, "AX", placed);
  ASSERT_EQ(placed.size(), 2u);
  size_t a = glyph_at(f, placed[0].glyph);
  ASSERT_GE(int16_t(get16(f, a)), 1);
  put16(f, a + 10, 0xFFFF);  // first contour ends at point 65535, the next before it
  auto t = tables_of(f);
  bool long_loca = get16(f, t["head"].offset + 50) == 1;
  size_t entry = t["loca"].offset + (long_loca ? 4 : 2) * size_t(placed[1].glyph + 1);
  if (long_loca)
    put32(f, entry, t["glyf"].length + 1000);
  else
    put16(f, entry, uint16_t(std::min<uint32_t>(0xFFFF, (t["glyf"].length + 1000) / 2)));

  FontStore store;
  int broken = store.add_font_memory("broken", f);
  ASSERT_GE(broken, 0);
  s.font = broken;
  s.size = 20.0f;
  EXPECT_FLOAT_EQ(store.text_bounds(s, 0, 0, "AX"), 40.0f);  // advances come from hmtx
  float b[4];
  store.text_bounds(s, 0, 0, "AX", b);
  store.place_glyphs(s, 0, "AX", placed);
  AtlasGlyph g;
  EXPECT_FALSE(store.atlas_glyph(placed[0].face, placed[0].glyph, 20.0f, g));
  EXPECT_FALSE(store.atlas_glyph(placed[1].face, placed[1].glyph, 20.0f, g));
}

TEST_F(HostileFonts, SelfReferencingCompositeIsRefused) {
  if (dejavu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  std::vector<uint8_t> f = dejavu;
  uint32_t const eacute = 171;  // a composite (e + acute) in DejaVu Sans
  size_t at = glyph_at(f, eacute);
  ASSERT_LT(int16_t(get16(f, at)), 0) << "expected a composite glyph";
  put16(f, at + 12, uint16_t(eacute));  // first component refers to the glyph itself
  FontStore store;
  int font = store.add_font_memory("f", f);
  ASSERT_GE(font, 0);
  AtlasGlyph g;
  EXPECT_FALSE(store.atlas_glyph(font, eacute, 30.0f, g));
  std::vector<FontStore::Placed> placed;
  TextStyle s;
  s.font = font;
  store.place_glyphs(s, 0, "e", placed);
  EXPECT_TRUE(store.atlas_glyph(font, placed[0].glyph, 30.0f, g));  // other glyphs still draw
}

// Inputs that once crashed the font fuzzer: the face index byte, then the font.
TEST_F(HostileFonts, FuzzerFindingsStayHarmless) {
  std::filesystem::path dir = std::filesystem::path(QUORVEX_TEST_DATA) / "fonts" / "hostile";
  int files = 0;
  for (auto const& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::vector<uint8_t> bytes = read_bytes(entry.path().string());
    ASSERT_FALSE(bytes.empty());
    FontStore store;
    std::span<uint8_t const> font(bytes.data() + 1, bytes.size() - 1);
    int id = store.add_font_memory("f", font, bytes[0] % 4);
    if (id >= 0) {
      TextStyle s;
      s.font = id;
      s.size = 24.0f;
      std::vector<FontStore::Placed> placed;
      store.place_glyphs(s, 0, "Hello, world! AV Wo fi caf\xC3\xA9 \xD0\x96", placed);
      AtlasGlyph g;
      for (auto const& p : placed) store.atlas_glyph(p.face, p.glyph, 24.0f, g);
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quorvex::vg::testing

namespace quorvex::vg::testing {
namespace {

// cff-square.otf (tests/data/fonts/make_cff_square.py): CFF outlines, 'A' a 500-unit square.
class CffFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = read_bytes(std::string(QUORVEX_TEST_DATA) + "/fonts/cff-square.otf");
    ASSERT_FALSE(bytes.empty());
    auto t = tables_of(bytes);
    cff = t["CFF "];
  }
  std::vector<uint8_t> bytes;
  TableRec cff{};
};

TEST_F(CffFonts, MeasuresAndRasterisesCffOutlines) {
  FontStore store;
  int font = store.add_font_memory("cff", bytes);
  ASSERT_GE(font, 0);
  TextStyle s;
  s.font = font;
  s.size = 10.0f;
  EXPECT_FLOAT_EQ(store.text_bounds(s, 0, 0, "AA"), 12.0f);
  std::vector<FontStore::Placed> placed;
  store.place_glyphs(s, 0, "A", placed);
  ASSERT_EQ(placed.size(), 1u);
  AtlasGlyph g;
  ASSERT_TRUE(store.atlas_glyph(placed[0].face, placed[0].glyph, 20.0f, g));
  EXPECT_EQ(g.w, 10);
  EXPECT_EQ(g.h, 10);
  EXPECT_EQ(g.offset_y, -10);
  GlyphAtlas const& atlas = store.atlas();
  EXPECT_EQ(atlas.pixels()[size_t(g.y + 5) * atlas.width() + g.x + 5], 255);
}

TEST_F(CffFonts, OffsetsOutsideTheCffTableAreRefused) {
  // The top dict holds the CharStrings offset as a 5-byte integer right after its INDEX header.
  size_t const charstrings_int = cff.offset + 4 + 11 + 5 + 1;
  ASSERT_EQ(bytes[charstrings_int - 1], 29);
  for (uint32_t bad : {0x7FFFFFF0u, 0x80000010u, cff.length, cff.length - 2}) {
    SCOPED_TRACE(bad);
    std::vector<uint8_t> f = bytes;
    put32(f, charstrings_int, bad);
    bool accepted = true;
    exercise(f, accepted);
    EXPECT_FALSE(accepted);
  }
  for (uint32_t len = 0; len < cff.length; len += 3) {  // the CFF table cut short
    std::vector<uint8_t> f = bytes;
    put32(f, cff.record + 12, len);
    bool accepted = true;
    exercise(f, accepted);
    EXPECT_FALSE(accepted) << len;
  }
}

}  // namespace
}  // namespace quorvex::vg::testing
