// Hover information: snapshots of the hovered block and its ancestors, copied out of the block
// list so that they stay unchanged when the document changes afterwards.
#include <string_view>

#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "quorvex/document.hpp"

namespace quorvex {

namespace {

// A password value is never handed out: the host sees it as empty.
Document::HoverInfo hover_info_of(detail::DocumentImpl const& doc, int32_t index) {
  Block const& block = doc.model.blocks[size_t(index)];
  Document::HoverInfo info{true,
                           block.tag.str(),
                           std::string(detail::block_id(doc, block)),
                           detail::split_classes(detail::block_class_name(doc, block)),
                           {},
                           detail::block_border_visual_rect(doc, index)};
  if (dom::Element const* const element = detail::block_dom_element(doc, block)) {
    for (dom::Attribute const& a : element->attributes())
      info.attrs.emplace_back(a.name(),
                              detail::is_secret_attribute(*element, a.name()) ? std::string_view() : a.value());
  }
  return info;
}

}  // namespace

Document::HoverInfo Document::hovered_info() const {
  detail::DocumentImpl const& doc = *impl_;
  if (!detail::valid_block_index(doc.model.blocks, doc.input.hovered_block)) return {};
  return hover_info_of(doc, doc.input.hovered_block);
}

void Document::hovered_info_chain(std::vector<HoverInfo>& chain) const {
  chain.clear();
  detail::DocumentImpl const& doc = *impl_;
  chain.reserve(doc.input.hover_chain.size());
  // Parents come before their children in the list, so the walk ends.
  for (int32_t i = doc.input.hovered_block, below = INT32_MAX; detail::valid_block_index(doc.model.blocks, i) && i < below;
       below = i, i = doc.model.blocks[size_t(i)].parent)
    chain.push_back(hover_info_of(doc, i));
}

std::vector<Document::HoverInfo> Document::hovered_info_chain() const {
  std::vector<HoverInfo> chain;
  hovered_info_chain(chain);
  return chain;
}

}  // namespace quorvex
