// Text measuring with warm caches, and first-time glyph rasterisation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "vg/text/text.hpp"

using namespace quorvex::vg;

namespace {

char const* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Tries the system font first and falls back to the Ahem file in the test data when the first
// cannot be opened or add_font_file gives a negative id. The fallback's id is returned unchecked,
// and timings from machines that loaded different fonts are not comparable.
int load_font(FontStore& store) {
  int id = -1;
  if (std::ifstream(kDejaVu).good()) id = store.add_font_file("sans", kDejaVu);
  if (id < 0) id = store.add_font_file("sans", (std::string(QUORVEX_TEST_DATA) + "/fonts/Ahem.ttf").c_str());
  return id;
}

// The word repeats every 12 entries and the number every 97. These share no factor, so a string
// recurs only after 12 * 97 = 1,164 entries: index 12 gives "Save 12", not "Save 0" again.
std::vector<std::string> short_strings(size_t n) {
  static char const* const words[] = {"Save",        "Open file",       "Cancel", "Preferences",
                                      "Width",       "Height",          "AVATAR", "Wolf",
                                      "caf\xC3\xA9", "Total: 1,234.56", "OK",     "Apply changes"};
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(std::string(words[i % 12]) + " " + std::to_string(i % 97));
  return out;
}

// 10,000 short strings per iteration; items = strings.
void BM_MeasureShortStrings(benchmark::State& state) {
  FontStore store;
  TextStyle style;
  style.font = load_font(store);
  style.size = 14.0f;
  auto const strings = short_strings(10000);
  for (auto& s : strings) store.text_bounds(style, 0, 0, s);  // warm
  for (auto _ : state) {
    float total = 0;
    for (auto& s : strings) total += store.text_bounds(style, 0, 0, s);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(strings.size()));
}
BENCHMARK(BM_MeasureShortStrings)->Unit(benchmark::kMillisecond);

// 1,000 glyphs rasterised into an empty atlas per iteration; items = glyphs.
void BM_RasteriseFirstTime(benchmark::State& state) {
  std::vector<uint32_t> codepoints;
  // Takes the 94 code points 0x21 to 0x7E, then 156 from 0xC0 to 0x15B, skipping the range
  // between.
  for (uint32_t c = 0x21; codepoints.size() < 250; ++c) {
    if (c < 0x7F || c >= 0xC0) codepoints.push_back(c);
  }
  int64_t glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new store per iteration keeps glyphs cached by the previous one from being reused.
    auto store = std::make_unique<FontStore>();
    TextStyle style;
    style.font = load_font(*store);
    std::vector<FontStore::Placed> placed;
    std::string text;
    for (uint32_t c : codepoints) {
      char buf[4];
      // UTF-8 in one or two bytes, enough for code points below 0x800: 0xE9 becomes 0xC3 0xA9.
      int n = c < 0x80 ? (buf[0] = char(c), 1) : (buf[0] = char(0xC0 | c >> 6), buf[1] = char(0x80 | (c & 0x3F)), 2);
      text.append(buf, size_t(n));
    }
    store->place_glyphs(style, 0, text, placed);
    state.ResumeTiming();
    // 250 code points at four sizes: 1,000 distinct glyph bitmaps
    for (float size : {12.0f, 14.0f, 16.0f, 20.0f}) {
      AtlasGlyph g;
      for (auto const& p : placed) store->atlas_glyph(p.face, p.glyph, size, g);
    }
    glyphs += int64_t(store->rasterised_glyphs());
    state.PauseTiming();
    // Destroyed while the timer is paused, so teardown is not measured.
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_RasteriseFirstTime)->Unit(benchmark::kMillisecond);

}  // namespace
