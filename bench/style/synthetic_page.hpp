// The generated documents of the resolver benchmarks, as HTML text so that a browser can load the
// very same page (tools/reference/style/bench_chromium.py writes it the same way): sections of
// lists, paragraphs and spans whose classes and ids hit the synthetic stylesheet's selectors.
#pragma once

#include <string>

namespace quorvex::detail::bench {

// About `elements` elements inside the body.
inline std::string synthetic_page(int elements) {
  std::string html = "<!doctype html><html><head></head><body>";
  int made = 0;
  for (int s = 0; made < elements; ++s) {
    char const* section = s % 2 ? "section" : "div";
    html += std::string("<") + section + " class=\"c" + std::to_string(s % 97) + "\">";
    ++made;
    for (int k = 0; k < 10 && made < elements; ++k) {
      char const* block = k % 3 == 0 ? "ul" : "p";
      html += std::string("<") + block + " class=\"c" + std::to_string((s + k) % 97) + " d" + std::to_string(k % 13) +
              "\"" + (k == 0 ? " id=\"id" + std::to_string(s) + "\"" : "") + ">";
      ++made;
      for (int j = 0; j < 3 && made < elements; ++j) {
        char const* leaf = k % 3 == 0 ? "li" : "span";
        html += std::string("<") + leaf + " class=\"d" + std::to_string((j + s) % 13) + "\"></" + leaf + ">";
        ++made;
      }
      html += std::string("</") + block + ">";
    }
    html += std::string("</") + section + ">";
  }
  return html + "</body></html>";
}

}  // namespace quorvex::detail::bench
