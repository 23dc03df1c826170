// What the application shell and the bindings ask of the docking workspace until it is built:
// the structure-changed flag, the recorded placement overrides and their reset, and element
// rectangles by selector for callbacks that place things next to laid-out elements.
#include <string>
#include <utility>
#include <vector>

#include "css/selector.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"

namespace quorvex {

bool Document::take_dock_structure_changed() { return std::exchange(impl_->dock.dock_structure_dirty, false); }

std::vector<std::pair<std::string, Document::DockPlacement>> Document::dock_overrides() const {
  auto const& overrides = impl_->dock.dock_overrides;
  std::vector<std::pair<std::string, DockPlacement>> out;
  out.reserve(overrides.size());
  for (auto const& [id, placement] : overrides) out.emplace_back(id, placement);
  return out;
}

void Document::reset_dock_state() {
  impl_->dock.dock_overrides.clear();
  impl_->dock.dock_active_tabs.clear();
}

// Blocks are in pre-order, so the first matching block is the first matching element.
Rect Document::find_element_rect(std::string_view selector) const {
  std::shared_ptr<css::ParsedSelectorList const> const list = css::parse_selector_list(selector);
  if (!list) return {};
  detail::DocumentImpl const& doc = *impl_;
  for (int32_t i = 0; size_t(i) < doc.model.blocks.size(); ++i) {
    dom::Element const* element = detail::element_for_block(doc, i);
    if (element && css::match_specificity(list->list, *element) >= 0) return doc.model.blocks[size_t(i)].rect;
  }
  return {};
}

}  // namespace quorvex
