// Fonts the text tests measure with.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vg/text/text.hpp"

namespace quorvex::vg::testing {

inline std::string ahem_path() { return std::string(QUORVEX_TEST_DATA) + "/fonts/Ahem.ttf"; }
inline char const* dejavu_path() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

inline std::vector<uint8_t> read_bytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened yields an empty vector rather than an error, so callers check for
  // emptiness where it matters.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool have_file(char const* path) { return std::ifstream(path).good(); }

// A store with Ahem ("ahem") and, when installed, DejaVu Sans ("dejavu").
class FontsTest : public ::testing::Test {
 protected:
  // A derived fixture that overrides this must call it first, or ahem stays -1 and its text
  // measures as nothing.
  void SetUp() override {
    ahem = store.add_font_file("ahem", ahem_path().c_str());
    ASSERT_GE(ahem, 0);
    if (have_file(dejavu_path())) dejavu = store.add_font_file("dejavu", dejavu_path());
  }
  void need_dejavu() {
    if (dejavu < 0) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  }
  TextStyle style(int font, float size = 16.0f) {
    TextStyle s;
    s.font = font;
    s.size = size;
    s.align = AlignLeft | AlignBaseline;
    return s;
  }
  float width(int font, std::string_view text, float size = 16.0f) {
    // Left-aligned at x = 0, so the returned advance is the plain width: "AB" in Ahem at 16 px
    // gives 32.
    return store.text_bounds(style(font, size), 0, 0, text);
  }

  FontStore store;
  // -1 is also what a failed registration returns, so an id below 0 means the font is not
  // available.
  int ahem = -1;
  int dejavu = -1;
};

}  // namespace quorvex::vg::testing
