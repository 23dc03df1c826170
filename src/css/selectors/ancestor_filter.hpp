// A counting Bloom filter over the tags, ids and classes of the ancestors of the element being
// matched during a document-order walk. A selector whose ancestor compounds name something
// absent from the filter cannot match, so most descendant selectors are rejected without
// climbing the tree.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "css/selector.hpp"
#include "dom/dom.hpp"

namespace quorvex::css {

// Up to four hashes that the ancestors of a matching element must all carry (0 = unused).
struct AncestorHashes {
  uint32_t h[4] = {0, 0, 0, 0};
};

AncestorHashes ancestor_hashes(ComplexSelector const& selector);

class AncestorFilter {
 public:
  // Makes the filter describe exactly the element ancestors of `node`.
  void seed(dom::Node const& node);
  // Drops entries until the innermost one is `parent`; empties the filter when `parent` is
  // not an element on it (the document, say).
  void pop_to(dom::Node const* parent);
  void push(dom::Element const& element);
  // False only when some hash is certainly absent.
  bool may_match(AncestorHashes const& a) const;

 private:
  static constexpr uint32_t kBits = 12;
  std::array<uint8_t, 1u << kBits> counts_{};
  struct Entry {
    dom::Node const* node;
    uint32_t first;  // index of its hashes in hashes_
  };
  std::vector<Entry> stack_;
  std::vector<uint32_t> hashes_;

  void add(uint32_t h);
  void remove(uint32_t h);
  bool has(uint32_t h) const;
};

}  // namespace quorvex::css
