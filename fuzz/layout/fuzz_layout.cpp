// Lays documents built from arbitrary bytes out headless, at one width, at another, then at the
// first again, and checks the last layout against the first: the flex tree and working arrays a
// document keeps between layouts must never change a box. (The first layout of a fresh load is
// what a document laid out at that width alone gives, so one load serves both sides.) Also checks
// that the content width is the viewport's; the sanitizers catch a box that leaves the 32-bit
// range the rectangles hold.
//
// Input layout: bytes 0-1 give the first width, bytes 2-3 the second, byte 4 the height (x 4);
// the rest is "user CSS \x01 HTML" (all HTML when there is no \x01). Inputs past 2 KiB are
// skipped: each run loads a whole document, and short pages explore the layout paths as well.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  if (size < 5 || size > 2048) return 0;
  int const first = 1 + (data[0] << 8 | data[1]) % 1600;
  int const second = 1 + (data[2] << 8 | data[3]) % 1600;
  int const height = 1 + data[4] * 4;
  std::string_view rest(reinterpret_cast<char const*>(data + 5), size - 5);
  size_t const split = rest.find('\x01');
  std::string_view const css = split == rest.npos ? std::string_view{} : rest.substr(0, split);
  std::string_view const html = split == rest.npos ? rest : rest.substr(split + 1);

  quorvex::Document doc = load(css, html);
  doc.layout(first, height, nullptr);
  std::vector<std::pair<quorvex::Rect, int32_t>> fresh;
  for (quorvex::Block const& b : doc.impl().model.blocks) fresh.emplace_back(b.rect, b.content_h);
  quorvex::Size const fresh_size = doc.content_size();
  check(fresh_size.w == first);
  doc.layout(second, height, nullptr);
  check(doc.content_size().w == second);
  doc.layout(first, height, nullptr);

  quorvex::BlockList const& again = doc.impl().model.blocks;
  check(again.size() == fresh.size());
  for (size_t i = 0; i < again.size(); ++i)
    check(again[i].rect == fresh[i].first && again[i].content_h == fresh[i].second);
  check(doc.content_size() == fresh_size);
  return 0;
}
