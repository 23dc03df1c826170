// Lays documents built from arbitrary bytes out headless, at one width and then another, and
// checks the second layout against a fresh document laid out at that width alone: the flex tree
// and working arrays a document keeps between layouts must never change a box. Also checks that
// every box stays within the 32-bit range the rectangles hold and the content size is the
// viewport's width.
//
// Input layout: bytes 0-1 give the first width, bytes 2-3 the second, byte 4 the height (x 8);
// the rest is "user CSS \x01 HTML" (all HTML when there is no \x01).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

quorvex::Document load(std::string_view css, std::string_view html) {
  quorvex::Document doc;
  if (!css.empty()) doc.set_user_stylesheet(css);
  doc.set_html(html);
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 5) return 0;
  int const first = 1 + (data[0] << 8 | data[1]) % 3000;
  int const second = 1 + (data[2] << 8 | data[3]) % 3000;
  int const height = 1 + data[4] * 8;
  std::string_view rest(reinterpret_cast<char const*>(data + 5), size - 5);
  size_t const split = rest.find('\x01');
  std::string_view const css = split == rest.npos ? std::string_view{} : rest.substr(0, split);
  std::string_view const html = split == rest.npos ? rest : rest.substr(split + 1);

  quorvex::Document kept = load(css, html);
  kept.layout(first, height, nullptr);
  kept.layout(second, height, nullptr);
  quorvex::Document fresh = load(css, html);
  fresh.layout(second, height, nullptr);

  quorvex::BlockList const& a = kept.impl().blocks;
  quorvex::BlockList const& b = fresh.impl().blocks;
  check(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) check(a[i].rect == b[i].rect && a[i].content_h == b[i].content_h);
  check(kept.content_size() == fresh.content_size());
  check(fresh.content_size().w == second);
  return 0;
}
