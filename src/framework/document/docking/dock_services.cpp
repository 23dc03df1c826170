// What the document answers about its docking workspace: the structure-changed flag, the
// placement overrides, remembered tabs and pane sizes a rebuild replays, and element
// rectangles by a small selector language for hosts that place things beside laid-out elements.
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "dom/ids.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex {

bool Document::take_dock_structure_changed() { return std::exchange(impl_->dock.dock_structure_dirty, false); }

Document::DockPlacement Document::dock_override(std::string_view panel_id) const {
  auto const& map = impl_->dock.dock_overrides;
  auto const it = map.find(std::string(panel_id));
  return it == map.end() ? DockPlacement{} : it->second;
}

std::vector<std::pair<std::string, Document::DockPlacement>> Document::dock_overrides() const {
  auto const& map = impl_->dock.dock_overrides;
  std::vector<std::pair<std::string, DockPlacement>> out;
  out.reserve(map.size());
  for (auto const& [id, placement] : map) out.emplace_back(id, placement);
  return out;
}

std::string Document::dock_active_tab(std::string_view pane_id) const {
  auto const& map = impl_->dock.dock_active_tabs;
  auto const it = map.find(std::string(pane_id));
  return it == map.end() ? std::string() : it->second;
}

namespace {

// A block's attribute; empty when absent.
std::string_view block_attr(detail::DocumentImpl const& doc, Block const& block, std::string_view name) {
  return detail::block_attr_value(doc, block, name).value_or(std::string_view());
}

// An optional "-" then at least one digit, stopping at the first non-digit; false when no digit
// or the value leaves the 32-bit range.
bool strict_int_prefix(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool const negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  size_t const first = i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (i == first) return false;
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = int32_t(v);
  return true;
}

}  // namespace

std::vector<std::pair<std::string, int32_t>> Document::dock_pane_sizes() const {
  std::vector<std::pair<std::string, int32_t>> out;
  for (Block const& block : impl_->model.blocks) {
    if (!detail::block_has_class(*impl_, block, "plx-dockpane")) continue;
    std::string_view const name = block_attr(*impl_, block, "data-qvx-name");
    if (name.size() < 5 || !name.starts_with("pane-")) continue;
    std::string_view const style = block_attr(*impl_, block, "style");
    size_t const at = style.size() < 9 ? std::string_view::npos : style.find("flex:0 0 ");
    if (at == std::string_view::npos) continue;
    int32_t px = 0;
    if (!strict_int_prefix(style.substr(at + 9), px) || px <= 0) continue;
    out.emplace_back(std::string(name.substr(5)), px);
  }
  return out;
}

void Document::reset_dock_state() {
  impl_->dock.dock_overrides.clear();
  impl_->dock.dock_active_tabs.clear();
}

Rect Document::find_element_rect(std::string_view selector) const {
  detail::DocumentImpl& doc = *impl_;
  if (!doc.model.dom || selector.empty()) return {};
  if (doc.frame.content_size.w == 0 && doc.styles.viewport_width > 0) {
    // The answer must come from a current layout: lay out again at the last viewport. Without a
    // painter text sizes are estimates: a page a painter laid out last (a frame's) is left
    // needing layout, with the scroll offsets the estimates may have clamped, so that what the
    // next frames lay out and paint is what they would have without the query.
    auto const start = std::chrono::steady_clock::now();
    bool const measured = doc.frame.measured_layout;
    std::vector<std::pair<detail::ElementId, int32_t>> scrolls;
    for (Block const& b : doc.model.blocks)
      if (b.scroll_y != 0) scrolls.emplace_back(b.element, b.scroll_y);
    const_cast<Document*>(this)->layout(doc.styles.viewport_width, doc.styles.viewport_height, nullptr);
    if (measured) {
      size_t next = 0;
      for (Block& b : doc.model.blocks)
        if (next < scrolls.size() && b.element == scrolls[next].first) b.scroll_y = scrolls[next++].second;
      doc.frame.content_size = {};
      ++doc.frame.scene_version;  // scroll offsets moved
      doc.frame.measured_layout = true;
    }
    if (detail::MutationTraceTimer::enabled()) {
      auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
      std::fprintf(stderr, "[rect] hidden relayout took %.2f ms\n", double(ns.count()) / 1000000.0);
      std::fflush(stderr);
    }
  }
  std::string_view name = "data-qvx-name", value = selector;
  if (selector.front() == '#') {
    name = "id";
    value = selector.substr(1);
  } else if (selector.front() == '[' && selector.size() >= 2 && selector.back() == ']') {
    std::string_view const inner = selector.substr(1, selector.size() - 2);
    size_t const eq = inner.find('=');
    if (inner.empty() || eq == std::string_view::npos) return {};
    name = inner.substr(0, eq);
    value = inner.substr(eq + 1);
  }
  // An id finds its element through the DOM's index (an empty one is no id: the walk finds the
  // first element without one).
  dom::Element* const found =
      name == "id" && !value.empty()
          ? dom::element_by_id(*doc.model.dom, value, doc.model.dom->document_element())
          : detail::find_element_with_attr_value(doc.model.dom->document_element(), name, value);
  // The body has a box but no block of its own.
  if (found && found == doc.model.dom->body()) return doc.frame.body_box;
  int32_t const block = detail::block_index_for_exact_element(doc, found);
  return block >= 0 ? doc.model.blocks[size_t(block)].rect : Rect{};
}

}  // namespace quorvex
