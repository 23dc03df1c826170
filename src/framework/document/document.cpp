// The Document handle, the record's life, document ids, scripts, queues, callbacks and the
// inline-style helpers.
#include <atomic>

#include "css/css.hpp"
#include "framework/document/blocks.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/document_view_sink.hpp"
#include "framework/document/imm_runtime.hpp"
#include "framework/document/load.hpp"
#include "framework/document/weak_handles.hpp"

namespace quorvex {

namespace detail {

namespace {
std::atomic<uint32_t> g_document_ids{0};
}  // namespace

uint32_t next_document_id() {
  uint32_t id = g_document_ids.fetch_add(1);
  if (id != 0) return id;
  // Skip 0, also when the counter wraps.
  id = g_document_ids.fetch_add(1);
  return id != 0 ? id : 1;
}

void ImmRuntimeDeleter::operator()(ImmRuntime* runtime) const { delete runtime; }

void DocumentViewSinkDeleter::operator()(DocumentViewSink* sink) const { delete sink; }

DocumentImpl::DocumentImpl() : document_id(next_document_id()) {}

DocumentImpl::~DocumentImpl() {
  // The DOM goes while every member is intact, so its destroy hooks can still reach them; the
  // blocks and the store go first, so the hooks have no slots to release one by one.
  clear_blocks(*this);
  style_store.reset();
  destroy_dom(*this);
}

void parse_inline_style_attr(dom::Element* element) {
  if (!element || !element->is_html() || !element->owner_document()) return;
  if (element->get_attribute("style").empty()) return;
  if (css::DocumentStyles* styles = css::DocumentStyles::of(*element->owner_document()))
    styles->parse_inline_style(*element);
}

void parse_inline_styles_deep(dom::Node* node) {
  for (dom::Node* n = node; n; n = n->next_in_tree(node))
    if (dom::Element* e = n->as_element()) parse_inline_style_attr(e);
}

}  // namespace detail

Document::Document() : impl_(std::make_unique<detail::DocumentImpl>()) {}
Document::~Document() = default;
Document::Document(Document&& other) noexcept = default;
Document& Document::operator=(Document&& other) noexcept = default;

uint32_t Document::id() const { return impl_->document_id; }

// ---- scripts ----

void Document::attach_script(DocumentScript script) {
  if (script == DocumentScript::UiControls) impl_->ui_controls_script = true;
}

void Document::detach_script(DocumentScript script) {
  if (script == DocumentScript::UiControls) clear_scripts();
}

void Document::clear_scripts() {
  impl_->ui_controls_script = false;
  impl_->colorfield_drag = {};
  impl_->tree_drag = {};
  impl_->live_control_drag = {};
}

// ---- queues ----

std::vector<std::string> Document::take_activated_widgets() { return std::exchange(impl_->activated_widgets, {}); }

std::vector<Document::WidgetChange> Document::take_widget_changes() { return std::exchange(impl_->widget_changes, {}); }

std::vector<Document::WidgetChange> Document::take_widget_scrolls() { return std::exchange(impl_->widget_scrolls, {}); }

std::vector<Rect> Document::take_dirty_rects() { return std::exchange(impl_->dirty_rects, {}); }

bool Document::take_paint_dirty() { return std::exchange(impl_->paint_dirty, false); }

// ---- host callbacks ----

void Document::set_resource_loader(ResourceLoader loader) { impl_->resource_loader = std::move(loader); }

void Document::set_clipboard(std::function<std::string()> get, std::function<void(std::string_view)> set) {
  impl_->clipboard_get = std::move(get);
  impl_->clipboard_set = std::move(set);
}

Size Document::content_size() const { return impl_->content_size; }

// ---- weak handles ----

DomHandle Document::weak_handle_for_id(std::string_view id) {
  if (!impl_->dom || id.empty()) return {};
  dom::Element* element = detail::find_dom_element_by_id(*impl_, id);
  return element ? detail::weak_handle_for_element(*impl_, element) : DomHandle{};
}

bool Document::weak_handle_valid(DomHandle handle) const { return detail::weak_handle_valid(*impl_, handle); }

}  // namespace quorvex
