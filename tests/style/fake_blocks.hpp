// A small block list for the selector matchers: records with the members the document's blocks
// carry (tag, id, classes, attrs, parent, inline_run, element), seen through BlockListTree with
// a real style store for the state bits.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/style/selector_model.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail::testing {

struct FakeBlock {
  ElementId element;
  std::string tag, id;
  std::vector<std::string> classes;
  AttributeList attrs;
  int32_t parent = -1;
  bool inline_run = false;
};

class FakeDocument {
 public:
  // Appends a block and returns its index.
  int32_t add(int32_t parent, std::string tag, std::string id = {}, std::vector<std::string> classes = {},
              AttributeList attrs = {}) {
    FakeBlock b;
    b.element = store.acquire_synthetic();
    b.tag = std::move(tag);
    b.id = std::move(id);
    b.classes = std::move(classes);
    b.attrs = std::move(attrs);
    b.parent = parent;
    blocks.push_back(std::move(b));
    return int32_t(blocks.size() - 1);
  }
  int32_t add_inline_run(int32_t parent) {
    int32_t i = add(parent, "");
    blocks[size_t(i)].inline_run = true;
    return i;
  }
  void set_state(int32_t index, uint8_t bits) { store.state_bits(blocks[size_t(index)].element) = bits; }
  ElementView view(int32_t index) const { return tree().element(index); }
  BlockListTree<FakeBlock> tree() const { return BlockListTree<FakeBlock>(blocks, store); }

  StyleStore store;
  std::vector<FakeBlock> blocks;
};

}  // namespace quorvex::detail::testing
