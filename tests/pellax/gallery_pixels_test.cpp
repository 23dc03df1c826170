// The widget gallery drawn on OpenGL in the dark and the light theme and compared with committed
// screenshots (tests/data/pellax/gallery-*.png): the page of a Pellax View, the compiled-in
// framework stylesheet as the user sheet and the compiled-in fonts, as the application shell
// loads them. A pixel matches when no channel differs by more than kTolerance (antialiasing of
// text and curves); the page must match almost everywhere and no 16 x 16 tile may hold more
// than a few mismatches, so a changed look fails, even a small one in one place, while a
// different rasteriser's rounding, spread thinly over the page, does not.
//
// QUORVEX_UPDATE_GOLDENS=1 writes the screenshots into the source tree instead of comparing:
// run it after a deliberate change of the look and review the images before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "gallery.hpp"
#include "shell_loader.hpp"
#include "painter_gl_test.hpp"
#include "quorvex/document.hpp"
#include "quorvex/pellax.hpp"
#include "vg/image_decode.hpp"

namespace quorvex::test {
namespace {

constexpr int kWidth = 1280, kHeight = 960;
constexpr int kTolerance = 32;
constexpr double kLeastShare = 0.998;
constexpr int kTile = 16;
constexpr int kMostPerTile = 24;  // of 256

bool updating_goldens() {
  char const* v = std::getenv("QUORVEX_UPDATE_GOLDENS");
  return v && std::string_view(v) == "1";
}

std::string golden_path(std::string_view theme) {
  return std::string(QUORVEX_TEST_DATA) + "/pellax/gallery-" + std::string(theme) + ".png";
}

class GalleryPixels : public VectorPainterGlTest, public ::testing::WithParamInterface<char const*> {
 protected:
  GalleryPixels() : VectorPainterGlTest(kWidth, kHeight) {}

  Pixels const& render(bool light) {
    gallery::State state;
    state.light = light;
    View view(ViewTheme::Pellax);
    view.rebuild(nullptr, [&](View& v) { gallery::build(v, state); });
    Document doc;
    doc.set_resource_loader(shell_bundle_loader());
    doc.set_user_stylesheet(pellax::css_bundle(), "frameworks/css/");
    doc.set_html(view.to_html_document());
    doc.layout(kWidth, kHeight, painter_.get());
    // The open menu and popover fade in: draw them as they stand once that has finished.
    doc.set_animation_time_for_testing(60);
    Color const bg = view.background_color();
    return paint_frame([&](Painter& p) { doc.draw(p); }, bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1);
  }
};

TEST_P(GalleryPixels, MatchesItsScreenshot) {
  std::string_view const theme = GetParam();
  Pixels const& got = render(theme == "light");
  if (updating_goldens()) {
    ASSERT_TRUE(write_png(golden_path(theme), got));
    std::cout << "[gallery] wrote " << golden_path(theme) << "\n";
    return;
  }
  std::ifstream in(golden_path(theme), std::ios::binary);
  std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vg::DecodedImage expected;
  ASSERT_TRUE(!bytes.empty() && vg::decode_image(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size(),
                                                  vg::kMaxDecodedPixels, expected))
      << golden_path(theme);
  ASSERT_EQ(expected.w, got.width);
  ASSERT_EQ(expected.h, got.height);
  Pixels diff{got.width, got.height, std::vector<uint8_t>(got.rgba.size(), 255)};
  int64_t matching = 0;
  int const tiles_x = (got.width + kTile - 1) / kTile;
  std::vector<int> tile_misses(size_t(tiles_x) * size_t((got.height + kTile - 1) / kTile), 0);
  for (int32_t y = 0; y < got.height; ++y)
    for (int32_t x = 0; x < got.width; ++x) {
      uint8_t const* e = expected.pixels + (size_t(y) * size_t(got.width) + size_t(x)) * 4;
      Rgba const g = got.at(x, y);
      int const d = std::max({std::abs(int(g.r) - e[0]), std::abs(int(g.g) - e[1]), std::abs(int(g.b) - e[2])});
      if (d <= kTolerance) {
        ++matching;
      } else {
        ++tile_misses[size_t(y / kTile) * size_t(tiles_x) + size_t(x / kTile)];
        uint8_t* px = diff.rgba.data() + (size_t(y) * size_t(got.width) + size_t(x)) * 4;
        px[1] = px[2] = 0;
      }
    }
  vg::free_decoded_image(expected);
  double const share = double(matching) / (double(got.width) * got.height);
  std::cout << "[gallery] " << theme << ": " << share * 100 << "% of the pixels match\n";
  keep_image("diff", diff);
  EXPECT_GE(share, kLeastShare) << theme;
  auto const worst = std::max_element(tile_misses.begin(), tile_misses.end());
  size_t const at = size_t(worst - tile_misses.begin());
  EXPECT_LE(*worst, kMostPerTile) << theme << ": the tile at " << (at % size_t(tiles_x)) * kTile << ","
                                  << (at / size_t(tiles_x)) * kTile << " differs in " << *worst << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Themes, GalleryPixels, ::testing::Values("dark", "light"));

// The two themes differ: the light one is light.
TEST_F(GalleryPixels, TheLightThemeIsLight) {
  auto brightness = [](Pixels const& p) {
    double sum = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) sum += p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2];
    return sum / (3.0 * double(p.width) * p.height);
  };
  double const dark = brightness(render(false));
  double const light = brightness(render(true));
  EXPECT_LT(dark, 80);
  EXPECT_GT(light, 180);
}

}  // namespace
}  // namespace quorvex::test
