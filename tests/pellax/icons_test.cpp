// The icon font against the stylesheet's icon classes: every "qxi-" class draws a glyph the
// font has, every glyph has its class, and the names the widgets and View sheets use are there
// at their code points.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pellax_files.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace quorvex::test {
namespace {

// Loads the icon font once and checks it against the name-to-code-point map that icon_classes
// reads from the sheet, in both directions. The tests share the font through icon_font(), and
// those that look up glyphs assert ok first, because info is usable only after stbtt_InitFont
// succeeds. drawn_glyph then turns a code point into a glyph index for the outline and metric
// checks.
struct IconFont {
  // info keeps a pointer into these bytes, so they must stay unchanged and in place as long as
  // info is used.
  std::string data;
  stbtt_fontinfo info{};
  bool ok = false;

  IconFont() : data(read_framework_file(kIconFontPath)) {
    ok = !data.empty() &&
         stbtt_InitFont(&info, reinterpret_cast<unsigned char const*>(data.data()),
                        stbtt_GetFontOffsetForIndex(reinterpret_cast<unsigned char const*>(data.data()), 0)) != 0;
  }

  // The glyph of a code point when it has an outline; 0 otherwise.
  int drawn_glyph(uint32_t cp) const {
    int const glyph = stbtt_FindGlyphIndex(&info, int(cp));
    // Index 0 is the font's missing glyph, so it can also stand for a mapped glyph without an
    // outline.
    return glyph != 0 && !stbtt_IsGlyphEmpty(&info, glyph) ? glyph : 0;
  }
};

IconFont const& icon_font() {
  static IconFont font;
  return font;
}

TEST(PellaxIcons, EveryIconClassDrawsAGlyphOfTheFont) {
  ASSERT_TRUE(icon_font().ok) << "pellax-icons.ttf is missing or unreadable";
  std::map<std::string, uint32_t> const icons = icon_classes(pellax_sheet());
  ASSERT_GE(icons.size(), 40u);
  std::map<uint32_t, std::string> by_point;
  for (auto const& [name, cp] : icons) {
    ASSERT_NE(cp, 0u) << "qxi-" << name << " has no single escaped character as its content";
    EXPECT_GE(cp, 0xE000u) << "qxi-" << name << " lies outside the private use area";
    EXPECT_NE(icon_font().drawn_glyph(cp), 0) << "qxi-" << name << " (U+" << std::hex << cp << ") is not in the font";
    // emplace keeps the first entry on a duplicate, so it->second names the earlier class with the
    // same code point.
    auto [it, fresh] = by_point.emplace(cp, name);
    EXPECT_TRUE(fresh) << "qxi-" << name << " and qxi-" << it->second << " share a code point";
  }
}

TEST(PellaxIcons, EveryGlyphOfTheFontHasAClass) {
  ASSERT_TRUE(icon_font().ok);
  std::map<uint32_t, std::string> by_point;
  for (auto const& [name, cp] : icon_classes(pellax_sheet())) by_point[cp] = name;
  int glyphs_with_outlines = 0;
  // The private use area of the Basic Multilingual Plane, both ends included.
  for (uint32_t cp = 0xE000; cp <= 0xF8FF; ++cp) {
    if (!icon_font().drawn_glyph(cp)) continue;
    ++glyphs_with_outlines;
    EXPECT_TRUE(by_point.count(cp)) << "U+" << std::hex << cp << " has no qxi- class";
  }
  // The loop catches glyphs without a class; equal counts also catch a class without a glyph.
  // Classes sharing a code point count once here.
  EXPECT_EQ(size_t(glyphs_with_outlines), by_point.size());
}

TEST(PellaxIcons, HoldsTheNamesTheWidgetsAndViewSheetsUse) {
  std::map<std::string, uint32_t> const icons = icon_classes(pellax_sheet());
  // Drawn by the widget library in checks, menus, trees, foldouts and the colour field.
  for (std::string_view name : {"check", "chevron-right", "chevron-down", "eyedropper"})
    EXPECT_TRUE(icons.count(std::string(name))) << "qxi-" << name;
  // The glyphs the View's icon sheet names, at their code points.
  std::map<std::string, uint32_t> const fixed = {
      {"check-circle", 0xE01C}, {"pellax", 0xE030}, {"folder-open", 0xE04F}, {"gain", 0xE051},
      {"gizmo", 0xE053},        {"grid", 0xE059},   {"keyframe", 0xE066},    {"layers", 0xE06A},
      {"menu", 0xE079},         {"pencil", 0xE090}, {"rocket", 0xE0A2},
  };
  for (auto const& [name, cp] : fixed) {
    auto it = icons.find(name);
    // Stops the test before a missing name's end iterator is dereferenced below.
    ASSERT_NE(it, icons.end()) << "qxi-" << name;
    EXPECT_EQ(it->second, cp) << "qxi-" << name;
  }
}

TEST(PellaxIcons, GlyphsSitInTheEmBesideText) {
  ASSERT_TRUE(icon_font().ok);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&icon_font().info, &ascent, &descent, &gap);
  // descent is negative below the baseline, so subtracting adds it: 800 and -200 give an em of
  // 1000.
  int const em = ascent - descent;
  EXPECT_GT(em, 0);
  for (auto const& [name, cp] : icon_classes(pellax_sheet())) {
    int const glyph = icon_font().drawn_glyph(cp);
    // Classes without a drawn glyph are reported by the first test.
    if (!glyph) continue;
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&icon_font().info, glyph, &advance, &bearing);
    stbtt_GetGlyphBox(&icon_font().info, glyph, &x0, &y0, &x1, &y1);
    EXPECT_EQ(advance, em) << "qxi-" << name << " is not one em wide";
    // Font units have y pointing up from the baseline, so y0 is the bottom edge and is held
    // against descent.
    EXPECT_TRUE(x0 >= 0 && x1 <= advance && y0 >= descent && y1 <= ascent) << "qxi-" << name << " leaves its em box";
  }
}

}  // namespace
}  // namespace quorvex::test
