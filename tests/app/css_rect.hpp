// The tests' own CSS-selector lookups: the block rect of the first laid-out element in document
// order that a selector list matches (zeros when none does), and the first element it matches,
// laid out or not (null when none does). The document's find_element_rect takes only an id, one
// attribute or a widget name.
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

inline dom::Element* css_element(Document& document, std::string_view selector) {
  std::shared_ptr<css::ParsedSelectorList const> const list = css::parse_selector_list(selector);
  if (!list) return nullptr;
  dom::Node* const root = detail::document_dom_root(document.impl());
  for (dom::Node* n = root; n; n = n->next_in_tree(root))
    if (dom::Element* e = n->as_element(); e && css::match_specificity(list->list, *e) >= 0) return e;
  return nullptr;
}

}  // namespace quorvex::test
