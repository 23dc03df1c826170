// The Document handle, the record's life, document ids, scripts, queues, callbacks and the
// inline-style helpers.
#include "css/css.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/load.hpp"
#include "framework/document/model/weak_handles.hpp"

namespace quorvex {

namespace detail {

DocumentImpl::~DocumentImpl() {
  // The DOM goes while every member is intact, so its destroy hooks can still reach them; the
  // blocks and the store go first, so the hooks have no slots to release one by one.
  clear_blocks(*this);
  styles.style_store.reset();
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

uint32_t Document::id() const { return impl_->model.document_id; }

// ---- scripts ----

void Document::attach_script(DocumentScript script) {
  if (script == DocumentScript::UiControls) impl_->controls.ui_controls_script = true;
}

void Document::detach_script(DocumentScript script) {
  if (script == DocumentScript::UiControls) clear_scripts();
}

void Document::clear_scripts() {
  impl_->controls.ui_controls_script = false;
  impl_->controls.reset_drags();
}

// ---- queues ----

// The names only: a widget without one is clicked for the App alone, which takes the queue
// itself.
std::vector<std::string> Document::take_activated_widgets() {
  std::vector<std::string> names;
  for (detail::WidgetActivation& a : std::exchange(impl_->queues.activated_widgets, {}))
    if (!a.name.empty()) names.push_back(std::move(a.name));
  return names;
}

std::vector<Document::WidgetChange> Document::take_widget_changes() {
  return std::exchange(impl_->queues.widget_changes, {});
}

std::vector<Document::WidgetChange> Document::take_widget_scrolls() {
  return std::exchange(impl_->queues.widget_scrolls, {});
}

// A frame taking a repaint request means the scene changed since the last one was taken; the
// rectangles were queued by changes that advanced the version already, so taking them leaves
// the runs of changes that caches follow going.
std::vector<Rect> Document::take_dirty_rects() {
  std::vector<Rect> taken = std::exchange(impl_->frame.dirty_rects, {});
  if (!taken.empty()) impl_->frame.advance_unchanged();
  return taken;
}

bool Document::take_paint_dirty() {
  bool const taken = std::exchange(impl_->frame.paint_dirty, false);
  if (taken) ++impl_->frame.scene_version;
  return taken;
}

// ---- host callbacks ----

void Document::set_resource_loader(ResourceLoader loader) { impl_->model.resource_loader = std::move(loader); }

void Document::set_clipboard(std::function<std::string()> get, std::function<void(std::string_view)> set) {
  impl_->input.clipboard_get = std::move(get);
  impl_->input.clipboard_set = std::move(set);
}

Size Document::content_size() const { return impl_->frame.content_size; }

// ---- weak handles ----

DomHandle Document::weak_handle_for_id(std::string_view id) {
  if (!impl_->model.dom || id.empty()) return {};
  dom::Element* element = detail::find_dom_element_by_id(*impl_, id);
  return element ? detail::weak_handle_for_element(*impl_, element) : DomHandle{};
}

bool Document::weak_handle_valid(DomHandle handle) const { return detail::weak_handle_valid(*impl_, handle); }

}  // namespace quorvex
