// A readable dump of a document's block list for golden files, and the list's invariants.
//
// One line per block: its index, two spaces per depth, the tag ("[run]" for an anonymous inline
// run), "^" and the parent index, then the text in quotes when there is any, and the flags
// "placeholder" and "generated-color" when set.
#pragma once

#include <string>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail::test {

inline std::string dump_blocks(DocumentImpl const& doc) {
  std::string out;
  std::vector<int> depth(doc.model.blocks.size(), 0);
  for (size_t i = 0; i < doc.model.blocks.size(); ++i) {
    Block const& b = doc.model.blocks[i];
    if (b.parent >= 0 && size_t(b.parent) < i) depth[i] = depth[size_t(b.parent)] + 1;
    out += std::to_string(i) + " " + std::string(size_t(depth[i]) * 2, ' ');
    out += b.inline_run ? std::string_view("[run]") : b.tag.view();
    out += " ^" + std::to_string(b.parent);
    if (!b.text.empty()) {
      out += " \"";
      for (char c : b.text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
      out += "\"";
    }
    if (b.showing_placeholder) out += " placeholder";
    if (b.has_generated_color) out += " generated-color";
    out += "\n";
  }
  return out;
}

// The pre-order invariants: parents come first, and each block's descendants form one
// contiguous run right behind it. An empty string when they hold, else the first violation.
inline std::string check_preorder(BlockList const& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    int32_t p = blocks[i].parent;
    if (p >= int32_t(i) || p < -1) return "block " + std::to_string(i) + " has parent " + std::to_string(p);
  }
  // Walking in order, the open ancestors form a stack: a block's parent must be on it.
  std::vector<int32_t> open;
  for (size_t i = 0; i < blocks.size(); ++i) {
    int32_t p = blocks[i].parent;
    while (!open.empty() && open.back() != p) open.pop_back();
    if (p >= 0 && open.empty())
      return "block " + std::to_string(i) + " follows the subtree of its parent " + std::to_string(p);
    open.push_back(int32_t(i));
  }
  return {};
}

}  // namespace quorvex::detail::test
