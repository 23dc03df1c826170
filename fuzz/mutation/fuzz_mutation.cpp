// Attribute and text mutations on documents built from arbitrary bytes, made one by one and in
// view batches (with loads while a batch is open), checking after every step that the block list
// keeps its pre-order and that no block of an element outlives its element, and that all the
// parser's memory comes back when the document goes.
//
// Input layout: byte 0 gives the number of operations (up to 32) that follow, one byte each;
// the rest is "user CSS \x01 HTML" (all HTML when there is no \x01). An operation byte picks an
// element of the body (low bits) and what to do with it (high bits).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/model/blocks.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "quorvex/document.hpp"
#include "quorvex/memory.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_blocks(quorvex::detail::DocumentImpl& d) {
  std::vector<int32_t> open;
  for (size_t i = 0; i < d.model.blocks.size(); ++i) {
    quorvex::Block const& b = d.model.blocks[i];
    check(b.parent >= -1 && b.parent < int32_t(i));
    while (!open.empty() && open.back() != b.parent) open.pop_back();
    check(b.parent < 0 || !open.empty());
    open.push_back(int32_t(i));
    // A block of an element (not a run, text or generated box) finds its element alive.
    if (!b.inline_run && !b.tag.empty() && b.tag.view()[0] != '#')
      check(quorvex::detail::element_for_block(d, int32_t(i)) != nullptr);
  }
}

std::vector<quorvex::dom::Element*> body_elements(quorvex::detail::DocumentImpl& d) {
  std::vector<quorvex::dom::Element*> out;
  quorvex::dom::Element* body = d.model.dom ? d.model.dom->body() : nullptr;
  for (quorvex::dom::Node* n = body; n; n = n->next_in_tree(body))
    if (quorvex::dom::Element* e = n->as_element()) out.push_back(e);
  return out;
}

void apply(quorvex::Document& doc, uint8_t op, std::string_view html) {
  auto& d = doc.impl();
  std::vector<quorvex::dom::Element*> elements = body_elements(d);
  if (elements.empty()) return;
  quorvex::dom::Element* e = elements[size_t(op & 0x1f) % elements.size()];
  using namespace quorvex::detail;
  switch (op >> 5) {
    case 0: set_attribute_on_element(d, e, "class", (op & 1) ? "a b" : "on"); break;
    case 1: remove_attribute_on_element(d, e, "class"); break;
    case 2: set_attribute_on_element(d, e, "style", (op & 1) ? "display:none" : "color:red; width:5px"); break;
    case 3: set_text_on_element(d, e, (op & 1) ? "text" : "te  xt"); break;
    case 4: set_attribute_on_element(d, e, (op & 1) ? "checked" : "data-x", "1"); break;
    case 5: doc.begin_view_mutations(); break;
    case 6: doc.end_view_mutations(); break;
    default: doc.set_html(html); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  // The CSS parser keeps per-thread scratch storage from its first use on.
  static bool const warm = [] {
    quorvex::Document doc;
    doc.set_html("<style>p{color:red}</style><p>x</p>");
    return true;
  }();
  (void)warm;
  size_t count = std::min<size_t>(data[0] % 33, size - 1);
  std::string_view ops(reinterpret_cast<char const*>(data + 1), count);
  std::string_view rest(reinterpret_cast<char const*>(data + 1 + count), size - 1 - count);
  size_t split = rest.find('\x01');
  std::string_view css = split == std::string_view::npos ? std::string_view{} : rest.substr(0, split);
  std::string_view html = split == std::string_view::npos ? rest : rest.substr(split + 1);

  quorvex::mem::Stats before = quorvex::mem::stats();
  {
    quorvex::Document doc;
    doc.impl().styles.viewport_width = 800;
    doc.impl().styles.viewport_height = 600;
    doc.set_user_stylesheet(css);
    doc.set_html(html);
    for (char op : ops) {
      apply(doc, uint8_t(op), html);
      if (!doc.impl().mutations.batch_active) check_blocks(doc.impl());
    }
    doc.end_view_mutations();
    check_blocks(doc.impl());
    quorvex::detail::MutationState const& m = doc.impl().mutations;
    check(!m.batch_active && m.attr_settle_ops.empty() && m.scoped_roots.empty());
  }
  quorvex::mem::Stats after = quorvex::mem::stats();
  check(after.live_bytes == before.live_bytes);
  return 0;
}
