// The tests' own CSS-selector lookup of a laid-out element: the block rect of the first element
// in document order that a selector list matches (zeros when none does). The document's
// find_element_rect takes only an id, one attribute or a widget name.
#pragma once

#include <memory>
#include <string_view>

#include "css/selector.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"

namespace quorvex::test {

inline Rect css_rect(Document& document, std::string_view selector) {
  std::shared_ptr<css::ParsedSelectorList const> const list = css::parse_selector_list(selector);
  if (!list) return {};
  detail::DocumentImpl const& doc = document.impl();
  for (int32_t i = 0; size_t(i) < doc.model.blocks.size(); ++i) {
    dom::Element const* element = detail::element_for_block(doc, i);
    if (element && css::match_specificity(list->list, *element) >= 0) return doc.model.blocks[size_t(i)].rect;
  }
  return {};
}

}  // namespace quorvex::test
