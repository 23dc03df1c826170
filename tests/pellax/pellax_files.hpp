// The committed Pellax framework files, read from the source tree, and what the tests read out
// of the stylesheet.
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace quorvex::test {

inline std::string read_framework_file(std::string_view relative) {
  std::ifstream f(std::string(QUORVEX_FRAMEWORKS_DIR) + "/" + std::string(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline constexpr std::string_view kSheetPath = "css/pellax-css-0.6.2.bundle.min.css";
inline constexpr std::string_view kIconFontPath = "fonts/pellax-icons.ttf";

inline std::string pellax_sheet() { return read_framework_file(kSheetPath); }

// The icon rules of the sheet: ".qxi-NAME::before{content:"\XXXX"}" gives NAME and the code
// point. Rules whose content is not one escaped character are reported with code point 0.
inline std::map<std::string, uint32_t> icon_classes(std::string_view css) {
  std::map<std::string, uint32_t> out;
  constexpr std::string_view open = ".qxi-";
  for (size_t at = css.find(open); at != std::string_view::npos; at = css.find(open, at + 1)) {
    size_t const name_begin = at + open.size();
    size_t name_end = name_begin;
    while (name_end < css.size() && (std::isalnum(static_cast<unsigned char>(css[name_end])) || css[name_end] == '-'))
      ++name_end;
    std::string name(css.substr(name_begin, name_end - name_begin));
    std::string_view rest = css.substr(name_end);
    if (!rest.starts_with("::before{content:\"\\")) continue;
    rest.remove_prefix(std::string_view("::before{content:\"\\").size());
    size_t const quote = rest.find('"');
    uint32_t cp = 0;
    std::string_view hex = rest.substr(0, quote);
    bool ok = !hex.empty() && hex.size() <= 6;
    for (char c : hex) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) ok = false;
      cp = cp * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    out[name] = ok ? cp : 0;
  }
  return out;
}

}  // namespace quorvex::test
