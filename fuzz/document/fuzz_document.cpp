// Loads documents built from arbitrary bytes with an arbitrary user stylesheet, crosses media
// breakpoints, mutates the DOM and rebuilds, checking the block list's pre-order invariants and
// that all the parser's memory comes back when the document goes.
//
// Input layout: bytes 0-1 give a viewport width (0 for unknown), byte 2 seeds the mutations; the
// rest is "user CSS \x01 HTML" (all HTML when there is no \x01).
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "framework/document/model/blocks.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "quorvex/document.hpp"
#include "quorvex/memory.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_preorder(quorvex::BlockList const& blocks) {
  std::vector<int32_t> open;
  for (size_t i = 0; i < blocks.size(); ++i) {
    int32_t p = blocks[i].parent;
    check(p >= -1 && p < int32_t(i));
    while (!open.empty() && open.back() != p) open.pop_back();
    check(p < 0 || !open.empty());
    open.push_back(int32_t(i));
  }
}

void mutate(quorvex::detail::DocumentImpl& d, uint8_t seed) {
  if (!d.model.dom || !d.model.dom->body()) return;
  quorvex::dom::Element* body = d.model.dom->body();
  if (seed & 1) {
    if (auto* first = body->first_element_child()) first->remove();
  }
  if (seed & 2) {
    if (auto* e = d.model.dom->create_element("span")) {
      e->set_text_content("added");
      body->insert_before(e, body->first_child());
    }
  }
  if ((seed & 4) && !d.model.blocks.empty()) {
    d.styles.style_store.state_bits(d.model.blocks.back().element) |= seed >> 5;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 3) return 0;
  // The CSS parser keeps per-thread scratch storage from its first use on.
  static bool const warm = [] {
    quorvex::Document doc;
    doc.set_html("<style>p{color:red}</style><p>x</p>");
    return true;
  }();
  (void)warm;
  quorvex::mem::Stats before = quorvex::mem::stats();
  {
    int width = (data[0] << 8 | data[1]) % 2000;
    uint8_t seed = data[2];
    std::string_view rest(reinterpret_cast<char const*>(data + 3), size - 3);
    size_t split = rest.find('\x01');
    std::string_view css = split == std::string_view::npos ? std::string_view{} : rest.substr(0, split);
    std::string_view html = split == std::string_view::npos ? rest : rest.substr(split + 1);

    quorvex::Document doc;
    auto& d = doc.impl();
    d.styles.viewport_width = width;
    d.styles.viewport_height = 600;
    doc.set_user_stylesheet(css);
    doc.set_html(html);
    check_preorder(d.model.blocks);
    d.styles.viewport_width = (width + 700) % 2000;
    quorvex::detail::attach_matching_media_blocks_for_viewport(d);
    check_preorder(d.model.blocks);
    mutate(d, seed);
    quorvex::detail::recollect_blocks_from_current_dom(d);
    check_preorder(d.model.blocks);
    check(d.input.focused_block < int32_t(d.model.blocks.size()));
  }
  quorvex::mem::Stats after = quorvex::mem::stats();
  check(after.live_bytes == before.live_bytes);
  return 0;
}
