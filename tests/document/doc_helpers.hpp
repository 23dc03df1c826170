// Shared helpers of the document tests: loading pages, finding elements and blocks, and the
// test data folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"

namespace quorvex::detail::test {

inline std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string data_path(std::string const& relative) { return std::string(QUORVEX_TEST_DATA) + "/" + relative; }

// The block of the element with this id, or -1.
inline int32_t block_of(Document& doc, std::string_view id) {
  return block_index_for_exact_element(doc.impl(), find_dom_element_by_id(doc.impl(), id));
}

inline Block const& block_by_id(Document& doc, std::string_view id) {
  static Block const none;
  int32_t i = block_of(doc, id);
  return i >= 0 ? doc.impl().model.blocks[size_t(i)] : none;
}

inline ComputedStyle const& computed_of(Document& doc, std::string_view id) {
  return doc.impl().styles.style_store.computed(block_by_id(doc, id).element);
}

inline uint32_t colour_of(Document& doc, std::string_view id) {
  return doc.impl().styles.style_store.animated(block_by_id(doc, id).element).color;
}

inline void set_state(Document& doc, std::string_view id, uint8_t bits) {
  doc.impl().styles.style_store.state_bits(block_by_id(doc, id).element) = bits;
}

// Lays the block of the element with this id out at `r` by hand (rect and rect_f), as layout would.
inline void place_block(Document& doc, std::string_view id, Rect r) {
  Block& b = doc.impl().model.blocks[size_t(block_of(doc, id))];
  b.rect = r;
  b.rect_f = {float(r.x), float(r.y), float(r.w), float(r.h)};
}

inline dom::Element* element_by_id(Document& doc, std::string_view id) {
  return find_dom_element_by_id(doc.impl(), id);
}

// Replaces the element's inline style (the cascade re-reads it) and drops the resolver's cache,
// as an attribute mutation does before it restyles.
inline void set_inline_style(Document& doc, std::string_view id, std::string_view css) {
  element_by_id(doc, id)->set_attribute("style", css);
  doc.impl().styles.resolver->clear_cache();
}

}  // namespace quorvex::detail::test
