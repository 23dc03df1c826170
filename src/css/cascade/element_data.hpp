// The cascade's per-element record, kept in the element's cascade layer slot and freed with
// the element.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <vector>

#include "css/cascade.hpp"
#include "dom/dom.hpp"

namespace quorvex::css::detail {

struct ElementData {
  // Sheet matches and inline declarations: by property, the winner of each first.
  std::vector<CascadeEntry, mem::StdAllocator<CascadeEntry>> entries;
  Declarations inline_declarations;
};

inline ElementData* data_of(dom::Node const& node) {
  return static_cast<ElementData*>(node.layer_data(dom::Layer::Cascade));
}
// The element's record, created when missing. Throws std::bad_alloc.
ElementData& ensure_data(dom::Element& element);
// Clears the element's slot and frees its record.
void free_data(dom::Node& node);
void destroy_data(ElementData* data);

// Sorts entries by property (custom properties by name), then by descending precedence.
void sort_entries(std::vector<CascadeEntry, mem::StdAllocator<CascadeEntry>>& entries);

}  // namespace quorvex::css::detail
