// The vector painter over a recording back end: fonts and their resolution, CSS font faces
// (WOFF included), text measuring and justification, the state stacks, resource-loaded images
// and the bounded generated-image caches.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "framework/render/vector_painter.hpp"
#include "framework/render/woff.hpp"
#include "quorvex/fonts.hpp"
#include "vg/recording_backend.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using namespace quorvex;
using namespace quorvex::detail;

std::string read_file(std::string const& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string ahem() { return read_file(std::string(QUORVEX_TEST_DATA) + "/fonts/Ahem.ttf"); }

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<vg::RecordingBackend>();
    backend_ = backend.get();
    ctx_ = vg::Context::create(std::move(backend), true);
    ASSERT_TRUE(ctx_);
    ASSERT_EQ(register_default_font(fonts_), "sans");
    painter_ = std::make_unique<VectorPainter>(*ctx_, fonts_, budgets_);
  }

  uint32_t ahem_font(int size) {
    EXPECT_TRUE(painter_->register_font_face("Ahem", 400, false, ahem()));
    return painter_->resolve_font("Ahem", size, 400, false);
  }

  PainterCacheBudgets budgets_;
  vg::RecordingBackend* backend_ = nullptr;
  std::unique_ptr<vg::Context> ctx_;
  vg::FontStore fonts_;
  std::unique_ptr<VectorPainter> painter_;
};

// ---- Fonts ----------------------------------------------------------------------------------

TEST(EmbeddedFonts, RobotoRegularAndBoldAreCompiledIn) {
  auto const regular = embedded_font_data(false), bold = embedded_font_data(true);
  ASSERT_EQ(regular.size(), 305608u);
  ASSERT_EQ(bold.size(), 306940u);
  EXPECT_EQ(std::memcmp(regular.data(), "\0\1\0\0", 4), 0);
  EXPECT_NE(std::memcmp(regular.data(), bold.data(), 4096), 0);
}

TEST_F(PainterTest, DefaultFacesComeFromTheCompiledInFonts) {
  EXPECT_EQ(painter_->sans_font, fonts_.find_font("sans"));
  EXPECT_GE(painter_->sans_bold_font, 0);
  EXPECT_EQ(painter_->sans_italic_font, -1);  // no italic face is compiled in
  EXPECT_GE(fonts_.find_font("Roboto"), 0);
  EXPECT_GE(fonts_.find_font("monospace"), 0);
}

TEST_F(PainterTest, ResolveFontCaseTable) {
  ASSERT_TRUE(painter_->register_font_face("Face", 400, false, ahem()));
  ASSERT_TRUE(painter_->register_font_face("Face", 700, false, ahem()));
  int const face700 = fonts_.find_font("__qvx_css_font_Face|700|n");
  ASSERT_GE(face700, 0);
  struct Case {
    char const* families;
    int weight;
    bool italic;
    int expected;  // core font id
  } const cases[] = {
      {"Nobody, Unknown, sans-serif", 400, false, fonts_.find_font("sans-serif")},
      {"Nobody, Unknown, sans-serif", 700, false, fonts_.find_font("sans-serif-bold")},
      {"Sans-Serif", 400, false, painter_->sans_font},
      {"Face", 600, true, face700},  // 2100 against 2200
      {"-apple-system, BlinkMacSystemFont, monospace", 400, false, fonts_.find_font("monospace")},
      {"sans-serif", 400, true, fonts_.find_font("sans-serif")},  // upright: no italic face
      {"\"Unclosed, Face", 400, false, painter_->sans_font},
      {"'Face'", 400, false, fonts_.find_font("__qvx_css_font_Face|400|n")},
  };
  for (Case const& c : cases) {
    uint32_t const id = painter_->resolve_font(c.families, 16, c.weight, c.italic);
    EXPECT_EQ(int(id >> 16), c.expected) << c.families << " " << c.weight << (c.italic ? " italic" : "");
    EXPECT_EQ(id & 0xFFFF, 16u);
  }
}

// The system faces load the first time a text holds a glyph its font cannot draw, and only
// then: no text measured before measures differently after. Faces registered later get them too,
// the bold ones first for a bold face.
TEST_F(PainterTest, SystemFacesLoadForTheFirstGlyphAFontLacks) {
  uint32_t const sans = painter_->resolve_font("sans-serif", 16, 400, false);
  uint32_t const icons = ahem_font(16);                            // Ahem: a face with few glyphs, as an icon font
  std::string const latin = "Hello, world \xC3\x97 \xE2\x80\x94";  // Roboto has the sign and the dash
  int const before = painter_->measure_text(sans, latin);
  EXPECT_EQ(painter_->measure_text(icons, "ABC"), 48);
  EXPECT_FALSE(painter_->system_fallbacks_loaded);

  std::string const triangle = "\xE2\x96\xB2";
  EXPECT_GT(painter_->measure_text(sans, triangle), 0);
  ASSERT_TRUE(painter_->system_fallbacks_loaded);
  ASSERT_FALSE(painter_->system_regular_fonts.empty());
  ASSERT_FALSE(painter_->system_bold_fonts.empty());
  EXPECT_EQ(painter_->measure_text(sans, latin), before);
  EXPECT_EQ(painter_->measure_text(icons, "ABC"), 48);

  auto face_of = [&](uint32_t font, std::string const& text) {
    vg::TextStyle style;
    style.font = int(font >> 16);
    std::vector<vg::FontStore::Placed> placed;
    fonts_.place_glyphs(style, 0, text, placed);
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_NE(placed.at(0).glyph, 0u) << text;
    return placed.at(0).face;
  };
  EXPECT_EQ(face_of(sans, triangle), painter_->system_regular_fonts[0]);
  EXPECT_EQ(face_of(icons, triangle), painter_->system_regular_fonts[0]);
  ASSERT_TRUE(painter_->register_font_face("Late", 400, false, ahem()));
  ASSERT_TRUE(painter_->register_font_face("Late", 700, false, ahem()));
  EXPECT_EQ(face_of(painter_->resolve_font("Late", 16, 400, false), triangle), painter_->system_regular_fonts[0]);
  EXPECT_EQ(face_of(painter_->resolve_font("Late", 16, 700, false), triangle), painter_->system_bold_fonts[0]);
  EXPECT_EQ(face_of(painter_->resolve_font("sans-serif", 16, 700, false), triangle), painter_->system_bold_fonts[0]);
}

TEST(CjkFaces, TheLocaleChoosesTheFace) {
  struct Case {
    char const* lc_all;  // null: unset
    char const* lang;
    int face;
  } const cases[] = {
      {nullptr, "ja_JP.UTF-8", 0}, {"", "ko_KR.UTF-8", 1}, {"ko", "ja_JP", 1},      {nullptr, "zh_TW.UTF-8", 3},
      {nullptr, "zh_HK", 3},       {nullptr, "zh_CN", 2},  {nullptr, "C.UTF-8", 2}, {nullptr, nullptr, 2},
  };
  std::string const saved_all = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
  std::string const saved_lang = std::getenv("LANG") ? std::getenv("LANG") : "";
  bool const had_all = std::getenv("LC_ALL"), had_lang = std::getenv("LANG");
  auto set = [](char const* name, char const* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  for (Case const& c : cases) {
    set("LC_ALL", c.lc_all);
    set("LANG", c.lang);
    EXPECT_EQ(cjk_face_index(), c.face) << (c.lc_all ? c.lc_all : "-") << " " << (c.lang ? c.lang : "-");
  }
  set("LC_ALL", had_all ? saved_all.c_str() : nullptr);
  set("LANG", had_lang ? saved_lang.c_str() : nullptr);
}

TEST_F(PainterTest, RegisteringAFaceTwiceCreatesOneFont) {
  std::string const data = ahem();
  ASSERT_TRUE(painter_->register_font_face("Twice", 400, false, data));
  int const count = fonts_.font_count();
  EXPECT_TRUE(painter_->register_font_face("Twice", 400, false, data));
  EXPECT_EQ(fonts_.font_count(), count);
  EXPECT_FALSE(painter_->register_font_face("", 400, false, data));
  EXPECT_FALSE(painter_->register_font_face("Bad", 400, false, "not a font at all"));
}

// ---- WOFF -----------------------------------------------------------------------------------

uint32_t be32(std::string const& s, size_t o) {
  return uint32_t(uint8_t(s[o])) << 24 | uint32_t(uint8_t(s[o + 1])) << 16 | uint32_t(uint8_t(s[o + 2])) << 8 |
         uint8_t(s[o + 3]);
}
void put32(std::string& s, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[o + size_t(i)] = char(v >> (24 - 8 * i));
}
void put16(std::string& s, size_t o, uint16_t v) { s[o] = char(v >> 8), s[o + 1] = char(v); }

// Wraps an sfnt file as WOFF 1.0, tables compressed with zlib when `compress` is set.
std::string make_woff(std::string const& sfnt, bool compress) {
  uint16_t const n = uint16_t(uint8_t(sfnt[4]) << 8 | uint8_t(sfnt[5]));
  std::string out(44 + 20 * size_t(n), '\0');
  uint32_t total = 12 + 16 * uint32_t(n);
  for (uint16_t i = 0; i < n; ++i) {
    size_t const rec = 12 + 16 * size_t(i);
    uint32_t const offset = be32(sfnt, rec + 8), length = be32(sfnt, rec + 12);
    std::string data = sfnt.substr(offset, length);
    if (compress) {
      uLongf size = compressBound(uLong(data.size()));
      std::string z(size, '\0');
      compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<Bytef const*>(data.data()),
                uLong(data.size()), 9);
      z.resize(size);
      if (z.size() < data.size()) data = z;
    }
    size_t const e = 44 + 20 * size_t(i);
    out.replace(e, 4, sfnt, rec, 4);  // tag
    put32(out, e + 4, uint32_t(out.size()));
    put32(out, e + 8, uint32_t(data.size()));
    put32(out, e + 12, length);
    put32(out, e + 16, be32(sfnt, rec + 4));
    out += data;
    out.resize((out.size() + 3) & ~size_t(3), '\0');
    total += (length + 3) & ~3u;
  }
  out.replace(0, 4, "wOFF");
  out.replace(4, 4, sfnt, 0, 4);
  put32(out, 8, uint32_t(out.size()));
  put16(out, 12, n);
  put32(out, 16, total);
  return out;
}

TEST_F(PainterTest, WoffRawAndCompressedLoadAndMeasureLikeTheFont) {
  std::string const sfnt = ahem();
  for (bool compress : {false, true}) {
    std::string const woff = make_woff(sfnt, compress);
    std::string const family = compress ? "AhemZ" : "AhemRaw";
    ASSERT_TRUE(painter_->register_font_face(family, 400, false, woff)) << family;
    uint32_t const font = painter_->resolve_font(family, 20, 400, false);
    EXPECT_EQ(painter_->measure_text(font, "abcd"), 80) << family;
  }
}

TEST_F(PainterTest, CumulativeAdvancesRoundUpToTheWidthOfEachPrefix) {
  uint32_t const font = painter_->resolve_font("sans", 15, 400, false);
  std::string_view const texts[] = {"Wave, AV To\xC3\xB1" "a\xE2\x82\xAC!", "", "x", "ab\xFF\x80" "c"};
  for (std::string_view text : texts) {
    std::vector<float> advances;
    painter_->measure_text_advances(font, text, advances);
    std::vector<size_t> ends;  // the end of each character: a lead byte with its continuation bytes
    for (size_t i = 1; i <= text.size(); ++i)
      if (i == text.size() || (uint8_t(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    ASSERT_EQ(advances.size(), ends.size()) << text;
    for (size_t k = 0; k < ends.size(); ++k)
      EXPECT_EQ(int(std::ceil(advances[k])), painter_->measure_text(font, text.substr(0, ends[k]))) << text << " " << k;
  }
}

TEST_F(PainterTest, MalformedWoffIsRefused) {
  std::string const good = make_woff(ahem(), true);
  std::vector<uint8_t> sfnt;
  ASSERT_TRUE(woff_to_sfnt(good, sfnt));

  std::string past_file = good;
  put32(past_file, 44 + 4, uint32_t(good.size()) - 2);  // first table starts near the end
  std::string past_size = good;
  put32(past_size, 16, be32(good, 16) - 8);  // tables no longer fit the declared size
  std::string bad_zlib = good;
  for (size_t i = 0; i < 8; ++i) bad_zlib[be32(good, 44 + 4) + i] ^= 0x5A;
  std::string woff2 = good;
  woff2.replace(0, 4, "wOF2");
  std::string huge = good;
  put32(huge, 16, 0xFFFFFFF0u);
  for (std::string const* bad : {&past_file, &past_size, &bad_zlib, &woff2, &huge}) {
    EXPECT_FALSE(woff_to_sfnt(*bad, sfnt));
    EXPECT_TRUE(sfnt.empty());
    EXPECT_FALSE(painter_->register_font_face("Broken", 400, false, *bad));
  }
  EXPECT_FALSE(painter_->register_font_face("Short", 400, false, good.substr(0, 40)));
}

// ---- Text measuring ---------------------------------------------------------------------------

TEST_F(PainterTest, MeasuringTable) {
  uint32_t const font = ahem_font(16);
  TextMetrics const m = painter_->text_metrics(font);
  EXPECT_EQ(m.ascent, 13);  // 12.8 rounded half up
  EXPECT_EQ(m.descent, 3);
  EXPECT_FLOAT_EQ(m.line_height, 16);
  EXPECT_FLOAT_EQ(m.avg_char_width, 16);  // the font's own, unrounded
  EXPECT_FLOAT_EQ(m.max_char_width, 16);
  EXPECT_FLOAT_EQ(m.x_height, 12.8f);  // the font's own, unrounded
  EXPECT_EQ(painter_->text_metrics(0).avg_char_width, 0);
  EXPECT_EQ(painter_->measure_text(font, "abc"), 48);
  EXPECT_EQ(painter_->measure_text(0, "abc"), 0);
  struct Row {
    char const* text;
    float max_width, line_height;
    Size expected;
  } const rows[] = {
      {"a\nbc", 60000, 0, {32, 32}},     // the wider line, two natural lines
      {"a\n", 60000, 0, {16, 32}},       // a trailing newline is one more line
      {"abc", 60000, 0, {48, 16}},       // no wrapping
      {"aa bb cc", 40, 1.5f, {32, 72}},  // three rows of pitch 24
      {"   ", 100, 0, {48, 16}},         // blanks only: their advance
      {"aa bb", 80, 0, {80, 16}},        // fits within the 0.75 px slack
      {"", 100, 0, {0, 0}},
  };
  for (Row const& r : rows)
    EXPECT_EQ(painter_->measure_text_box(font, r.text, r.max_width, r.line_height, 0), r.expected) << r.text;
  EXPECT_EQ(painter_->measure_text_box(font, "ab", 60000, 0, 2), (Size{36, 16}));  // letter spacing
  EXPECT_EQ(painter_->measure_text_box(0, "ab", 100, 0, 0), (Size{}));
}

// The x extent of every text run drawn, in call order.
std::vector<std::pair<float, float>> runs(vg::RecordingBackend const& b) {
  std::vector<std::pair<float, float>> out;
  for (auto const& call : b.flushed) {
    if (call.kind != vg::RecordingBackend::CallKind::Triangles || call.vertices.empty()) continue;
    float lo = 1e9f, hi = -1e9f;
    for (auto const& v : call.vertices) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    out.emplace_back(lo, hi);
  }
  return out;
}

TEST_F(PainterTest, JustifiedRowsFillTheWidthExceptTheLastAndHardBreaks) {
  uint32_t const font = ahem_font(16);
  painter_->begin_frame(400, 300, 1);
  painter_->draw_text_box(font, 10, 10, "aa bb cc dd\nee ff", {0, 0, 0, 255}, 100, 0, 0, Painter::TextAlign::Justify);
  painter_->end_frame();
  auto const r = runs(*backend_);
  // Row 1 spread word by word; row 2 ends at a newline and row 3 is the last: both unspread.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[0].first, 10, 1);
  EXPECT_NEAR(r[1].second, 110, 1);  // the last word of a spread row ends at max_width
  EXPECT_NEAR(r[2].first, 10, 1);
  EXPECT_NEAR(r[2].second, 90, 1);  // "cc dd" left-aligned
  EXPECT_NEAR(r[3].second, 90, 1);
}

// The trace is switched on by the variable's presence, read once per process: the check runs in
// a fresh one.
TEST_F(PainterTest, TextTraceDescribesEveryTextBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        uint32_t const font = ahem_font(16);
        setenv("QUORVEX_TEXT_TRACE", "", 1);
        painter_->begin_frame(100, 100, 1);
        painter_->draw_text_box(font, 0, 10, "a long line of text", {}, 100, 1.5f, 0, Painter::TextAlign::Left);
        painter_->end_frame();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "\\[text\\] fs=16 asc=13\\.0 desc=3\\.0 gap=0\\.0 css_lh=24\\.00 pos\\.y=10\\.0 baseline=27\\.0 'a long line "
      "'\n");
}

TEST_F(PainterTest, FontZeroAndEmptyTextDrawNothing) {
  painter_->begin_frame(100, 100, 1);
  painter_->draw_text(0, {0, 0}, "abc", {});
  painter_->draw_text_box(0, 0, 0, "abc", {}, 100, 0, 0, Painter::TextAlign::Left);
  painter_->draw_text_box(ahem_font(16), 0, 0, "", {}, 100, 0, 0, Painter::TextAlign::Left);
  painter_->end_frame();
  EXPECT_TRUE(runs(*backend_).empty());
}

// ---- Stacks -------------------------------------------------------------------------------------

TEST_F(PainterTest, ClipsIntersectAndAlphasMultiplyAtAnyDepth) {
  painter_->begin_frame(400, 300, 1);
  painter_->push_clip({0, 0, 100, 100});
  painter_->push_clip({50, 50, 100, 100});  // not pre-intersected by the caller
  vg::Scissor const s = ctx_->current_scissor();
  EXPECT_FLOAT_EQ(s.xform.e, 75);  // the centre of (50, 50)..(100, 100)
  EXPECT_FLOAT_EQ(s.extent[0], 25);
  painter_->push_alpha(0.5f);
  painter_->push_alpha(0.5f);
  EXPECT_FLOAT_EQ(ctx_->global_alpha(), 0.25f);
  for (int i = 0; i < 100; ++i) painter_->push_transform(Mat2x3{1, 0, 0, 1, 1, 0});
  EXPECT_FLOAT_EQ(ctx_->current_transform().e, 100);
  for (int i = 0; i < 100; ++i) painter_->pop_transform();
  painter_->pop_alpha();
  EXPECT_FLOAT_EQ(ctx_->global_alpha(), 0.5f);
  for (int i = 0; i < 10; ++i) painter_->pop_clip();  // more pops than pushes
  EXPECT_EQ(ctx_->save_depth(), 0u);
  painter_->end_frame();
}

// ---- Images -------------------------------------------------------------------------------------

std::string png_2x3() {
  std::vector<uint8_t> px(2 * 3 * 4, 200);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
      },
      &out, 2, 3, 4, px.data(), 8);
  return out;
}

TEST_F(PainterTest, ImagesAreLoadedThroughTheResourceLoaderOnly) {
  // A real file in the working directory is never opened by path.
  std::string const name = "quorvex-loader-test.png";
  std::ofstream(name, std::ios::binary) << png_2x3();
  EXPECT_EQ(painter_->load_image(name), 0u);
  std::vector<std::string> asked;
  painter_->set_resource_loader([&](std::string_view path, std::string& bytes) {
    asked.emplace_back(path);
    if (path != "images/icon.png") return false;
    bytes = png_2x3();
    return true;
  });
  uint32_t const id = painter_->load_image("images/icon.png");
  EXPECT_NE(id, 0u);
  EXPECT_EQ(painter_->image_size(id), (Size{2, 3}));
  EXPECT_EQ(painter_->load_image("images/icon.png"), id);  // cached: the loader is asked once
  EXPECT_EQ(painter_->load_image("../../etc/passwd"), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"images/icon.png", "../../etc/passwd"}));
  std::remove(name.c_str());
}

// ---- Generated-image caches ---------------------------------------------------------------------

TEST_F(PainterTest, AnAnimatedShadowKeepsTheCacheWithinItsBudget) {
  budgets_.shadows = 256u << 10;
  painter_ = std::make_unique<VectorPainter>(*ctx_, fonts_, budgets_);
  size_t textures_at_100 = 0;
  for (int frame = 0; frame < 1000; ++frame) {
    painter_->begin_frame(300, 300, 1);
    painter_->fill_box_shadow({40, 40, 60, 40}, 6, {0, 0, 0, 128}, float(frame % 97) * 0.25f, 3, 8, 1, false);
    painter_->end_frame();
    EXPECT_LE(painter_->shadow_cache().bytes(), budgets_.shadows);
    if (frame == 100) textures_at_100 = backend_->textures.size();
  }
  EXPECT_LE(backend_->textures.size(), textures_at_100 + 1);  // flat: old shadows are deleted
  // An unchanged shadow is drawn from the cache without a new image.
  size_t const before = backend_->textures.size();
  for (int frame = 0; frame < 3; ++frame) {
    painter_->begin_frame(300, 300, 1);
    painter_->fill_box_shadow({40, 40, 60, 40}, 6, {0, 0, 0, 128}, 0, 3, 8, 1, false);
    painter_->end_frame();
  }
  EXPECT_LE(backend_->textures.size(), before + 1);
}

TEST_F(PainterTest, LargeBlurredShadowsUseTheBoxGradient) {
  painter_->begin_frame(600, 600, 1);
  size_t const textures = backend_->textures.size();
  painter_->fill_box_shadow({0, 0, 241, 100}, 0, {0, 0, 0, 255}, 0, 0, 4, 0, false);  // 257 px wide
  EXPECT_EQ(backend_->textures.size(), textures);
  painter_->fill_box_shadow({0, 0, 240, 100}, 0, {0, 0, 0, 255}, 0, 0, 4, 0, false);  // 256 px
  EXPECT_EQ(backend_->textures.size(), textures + 1);
  painter_->end_frame();
}

// ---- Blurred shadow images ----------------------------------------------------------------------

// The tap-by-tap blur of a mask in doubles, reading past the edges as the nearest edge sample.
std::vector<double> reference_blur(std::vector<double> m, int w, int h, double sigma) {
  int const k = std::max(1, int(std::ceil(3 * sigma)));
  std::vector<double> wt(size_t(2 * k + 1));
  double sum = 0;
  for (int i = -k; i <= k; ++i) sum += wt[size_t(i + k)] = std::exp(-double(i) * i / (2 * sigma * sigma));
  for (double& v : wt) v /= sum;
  std::vector<double> t(m.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double a = 0;
      for (int i = -k; i <= k; ++i) a += wt[size_t(i + k)] * m[size_t(y * w + std::clamp(x + i, 0, w - 1))];
      t[size_t(y * w + x)] = a;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double a = 0;
      for (int i = -k; i <= k; ++i) a += wt[size_t(i + k)] * t[size_t(std::clamp(y + i, 0, h - 1) * w + x)];
      m[size_t(y * w + x)] = a;
    }
  return m;
}

struct ShadowCase {
  int w, h;
  float blur, spread, dx, dy;
  bool inset;
};

// The share of a Gaussian (taps to 3 sigma, as the painter's) centred on each of n samples that
// falls on the samples from `from` to `to` of an endless line.
std::vector<double> reference_cover(int n, double from, double to, double sigma) {
  int const k = std::max(1, int(std::ceil(3 * sigma)));
  double sum = 0;
  std::vector<double> out(size_t(n), 0.0);
  std::vector<double> wt(size_t(2 * k + 1));
  for (int i = -k; i <= k; ++i) sum += wt[size_t(i + k)] = std::exp(-double(i) * i / (2 * sigma * sigma));
  for (int x = 0; x < n; ++x) {
    double hit_sum = 0;
    for (int i = -k; i <= k; ++i) {
      double const at = double(x + i) + 0.5;
      if (at >= from && at < to) hit_sum += wt[size_t(i + k)];
    }
    out[size_t(x)] = hit_sum / sum;
  }
  return out;
}

// The alpha a square-cornered shadow image should hold. Outer: the tap-by-tap blur of the shape
// in an image with a margin of 2 x blur. Inset: the box's image, where the shadow is cast by the
// whole plane outside the offset shape, so its blur is one less the product of the shape's share
// of the kernel along each axis.
std::vector<int> expected_alpha(ShadowCase const& c, int& iw, int& ih) {
  if (c.inset) {
    iw = c.w, ih = c.h;
    double const sigma = 0.5 * c.blur;
    std::vector<double> const across =
        reference_cover(iw, c.dx + c.spread, c.dx + double(c.w) - c.spread, sigma);
    std::vector<double> const down = reference_cover(ih, c.dy + c.spread, c.dy + double(c.h) - c.spread, sigma);
    std::vector<int> alpha(size_t(iw) * size_t(ih));
    for (int y = 0; y < ih; ++y)
      for (int x = 0; x < iw; ++x)
        alpha[size_t(y * iw + x)] = int(std::round(255 * (1 - across[size_t(x)] * down[size_t(y)])));
    return alpha;
  }
  float const m = std::max(1.0f, std::ceil(2 * c.blur));
  float const ax = c.dx - c.spread, ay = c.dy - c.spread;
  float const ox = std::floor(ax - m), oy = std::floor(ay - m);
  float const sw = float(c.w) + 2 * c.spread, sh = float(c.h) + 2 * c.spread;
  iw = int(std::ceil(sw + 2 * m)), ih = int(std::ceil(sh + 2 * m));
  float const sx = ax - ox, sy = ay - oy;
  auto in = [](float x, float y, float rx, float ry, float rw, float rh) {
    return rw > 0 && rh > 0 && x >= rx && x < rx + rw && y >= ry && y < ry + rh;
  };
  std::vector<double> mask(size_t(iw) * size_t(ih));
  for (int y = 0; y < ih; ++y)
    for (int x = 0; x < iw; ++x)
      mask[size_t(y * iw + x)] = in(float(x) + 0.5f, float(y) + 0.5f, sx, sy, sw, sh) ? 1 : 0;
  mask = reference_blur(mask, iw, ih, 0.5 * c.blur);
  std::vector<int> alpha(mask.size(), 0);
  for (int y = 0; y < ih; ++y)
    for (int x = 0; x < iw; ++x)
      if (!in(float(x) + 0.5f, float(y) + 0.5f, -ox, -oy, float(c.w), float(c.h)))
        alpha[size_t(y * iw + x)] = int(std::round(255 * mask[size_t(y * iw + x)]));
  return alpha;
}

// Wide blurs take a cheaper path than the tap-by-tap sum; the images stay within one level of it.
TEST_F(PainterTest, WideBlurredShadowsMatchTheTapByTapSum) {
  ShadowCase const cases[] = {
      {100, 80, 40, 6, 5, -3, true},  {120, 60, 120, 10, 0, 0, true}, {64, 64, 900, 3, 2, 2, true},
      {200, 150, 33, 0, 12, 0, true}, {50, 200, 300, 0, 40, 0, true}, {60, 40, 40, 2, 3, 4, false},
      {30, 20, 12, 0, -2, 5, false},  // a narrow kernel, tap by tap
      {40, 30, 8, 2, 3, -2, true},    // the same inset
      {80, 60, 20, 0, -12, 9, true},  // a shape past two sides of its box
      {256, 256, 1e4f, 0, 0, 0, true},
  };
  for (ShadowCase const& c : cases) {
    int iw = 0, ih = 0;
    std::vector<int> const want = expected_alpha(c, iw, ih);
    painter_->begin_frame(600, 600, 1);
    size_t const before = backend_->textures.size();
    painter_->fill_box_shadow({0, 0, c.w, c.h}, 0, {0, 0, 0, 255}, c.dx, c.dy, c.blur, c.spread, c.inset);
    painter_->end_frame();
    ASSERT_EQ(backend_->textures.size(), before + 1) << c.w << "x" << c.h << " blur " << c.blur;
    vg::RecordingBackend::Texture const& t = backend_->textures.rbegin()->second;
    ASSERT_EQ(t.w, iw);
    ASSERT_EQ(t.h, ih);
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(int(t.pixels[4 * i + 3]) - want[i]));
    EXPECT_LE(worst, 1) << c.w << "x" << c.h << " blur " << c.blur << (c.inset ? " inset" : "");
  }
}

// A blur far wider than the box (one of 10^9 px took 15 s a frame, and past 30,900 px the tap
// offsets overflowed) is drawn as its cap: one image for all of them, and the one the limit gives.
TEST_F(PainterTest, HugeBlursShareTheImageOfTheirCap) {
  painter_->begin_frame(600, 600, 1);
  size_t const before = backend_->textures.size();
  painter_->fill_box_shadow({8, 8, 256, 256}, 0, {255, 0, 0, 255}, 0, 0, 1e9f, 8, true);
  ASSERT_EQ(backend_->textures.size(), before + 1);
  for (float blur : {3e9f, 1e30f, std::numeric_limits<float>::infinity()})
    painter_->fill_box_shadow({8, 8, 256, 256}, 0, {255, 0, 0, 255}, 0, 0, blur, 8, true);
  EXPECT_EQ(backend_->textures.size(), before + 1);
  // The shadow comes in from the whole plane around the box, so a boundless blur covers it.
  vg::RecordingBackend::Texture const& t = backend_->textures.rbegin()->second;
  ASSERT_EQ(t.w, 256);
  uint8_t least = 255;
  for (size_t i = 0; i < t.pixels.size(); i += 4) least = std::min(least, t.pixels[i + 3]);
  EXPECT_GE(least, 253);
  // The box of the page that showed the fault: 10 x 10, inset 0 0 31000px.
  painter_->fill_box_shadow({8, 8, 10, 10}, 0, {255, 0, 0, 255}, 0, 0, 31000, 0, true);
  painter_->fill_box_shadow({8, 8, 10, 10}, 0, {255, 0, 0, 255}, 0, 0, 1e9f, 0, false);
  painter_->end_frame();
}

}  // namespace

namespace {

using namespace quorvex;

// Fallbacks are followed through their own fallbacks, breadth first, and a cycle ends the search.
TEST(FontFallbacks, ChainsAreFollowedThroughTheirOwnFallbacks) {
  char const* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  vg::FontStore fonts;
  int const ahem = fonts.add_font_file("Ahem", (std::string(QUORVEX_TEST_DATA) + "/fonts/Ahem.ttf").c_str());
  int const roboto = fonts.add_font_memory_unowned("Roboto", embedded_font_data(false));
  int const deja = fonts.add_font_file("DejaVu", dejavu);
  ASSERT_GE(ahem, 0);
  ASSERT_GE(deja, 0);
  vg::TextStyle style;
  style.size = 16;
  std::vector<vg::FontStore::Placed> placed;
  std::string const forall = "\xE2\x88\x80";  // U+2200, in DejaVu Sans only
  style.font = roboto;
  fonts.place_glyphs(style, 0, forall, placed);
  ASSERT_EQ(placed.size(), 1u);
  ASSERT_EQ(placed[0].glyph, 0u) << "the chain needs a font without the glyph in the middle";

  ASSERT_TRUE(fonts.add_fallback(ahem, roboto));
  ASSERT_TRUE(fonts.add_fallback(roboto, ahem));  // a cycle
  style.font = ahem;
  fonts.place_glyphs(style, 0, forall, placed);
  EXPECT_EQ(placed[0].face, ahem);  // not found anywhere: the cycle ends the search
  EXPECT_EQ(placed[0].glyph, 0u);

  ASSERT_TRUE(fonts.add_fallback(roboto, deja));
  fonts.place_glyphs(style, 0, forall, placed);
  EXPECT_EQ(placed[0].face, deja);
  EXPECT_NE(placed[0].glyph, 0u);
}

}  // namespace
