// WOFF 1.0 font data as CSS font faces hand it over: unpacked, then loaded by the font store.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/render/woff.hpp"
#include "vg/text/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::vector<uint8_t> sfnt;
  if (!quorvex::detail::woff_to_sfnt({reinterpret_cast<char const*>(data), size}, sfnt)) return 0;
  quorvex::vg::FontStore fonts;
  int const font = fonts.add_font_memory("fuzz", sfnt);
  if (font >= 0) {
    quorvex::vg::TextStyle style;
    style.font = font;
    fonts.text_bounds(style, 0, 0, "Hello, wOFF");
  }
  return 0;
}
