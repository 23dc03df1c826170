// Transient UI state across reloads: the framework's open menus, popovers and select menus are
// captured from the old page by id and opened again in the new one. All changes go through the
// attribute mutation path, which restyles and marks dirty.
#include <optional>
#include <utility>

#include "framework/core/framework_names.hpp"
#include "framework/document/controls/colorfield.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex {

namespace {

using Layer = Document::TransientState::Layer;

bool is_popover(dom::Element const* e) { return detail::class_list_contains(e, names::kPopover); }

// A top-level menu or a select's menu (sub-menus open with their parents).
bool is_menu(dom::Element const* e) {
  return (detail::class_list_contains(e, names::kMenu) && !detail::class_list_contains(e, names::kMenuSub)) ||
         detail::class_list_contains(e, names::kQvxSelectMenu);
}

// The element's field when it lies inside a colour field.
dom::Element* enclosing_colorfield(dom::Element* e) { return detail::nearest_ancestor_with_class(e, names::kColorfield); }

// Writes the field's own colour back into its parts (the picker's square and bar included).
bool resync_colorfield(detail::DocumentImpl& doc, dom::Element* field) {
  return detail::sync_plx_colorfield(doc, field, detail::current_plx_colorfield_hsv(field), false, false);
}

// Elements with the element's id before it in document order; 0 without a walk when it is the
// first (ids rarely repeat).
size_t occurrence_of(detail::DocumentImpl const& doc, dom::Element const* element) {
  std::string_view const id = element->id();
  if (detail::find_dom_element_by_id(doc, id) == element) return 0;
  size_t before = 0;
  dom::Node* root = detail::document_dom_root(doc);
  for (dom::Node* n = root; n && n != element; n = n->next_in_tree(root))
    if (dom::Element const* e = n->as_element(); e && e->id() == id) ++before;
  return before;
}

// The element with the id that has `occurrence` others with it before it; null when fewer.
dom::Element* element_by_occurrence(detail::DocumentImpl const& doc, std::string_view id, size_t occurrence) {
  if (occurrence == 0) return detail::find_dom_element_by_id(doc, id);
  dom::Node* root = detail::document_dom_root(doc);
  for (dom::Node* n = root; n; n = n->next_in_tree(root))
    if (dom::Element* e = n->as_element(); e && e->id() == id && occurrence-- == 0) return e;
  return nullptr;
}

}  // namespace

namespace detail {

std::optional<Layer> open_layer_state(dom::Element const* e) {
  if (!e || e->has_attribute("hidden")) return std::nullopt;
  bool const popover = is_popover(e), menu = is_menu(e);
  if (!popover && !menu) return std::nullopt;
  std::string id(e->id());
  if (id.empty()) return std::nullopt;  // nothing to find it by after the reload
  return Layer{id, std::string(e->get_attribute("style")), std::string(e->get_attribute(names::kAttrBaseStyle)),
               "#" + id, popover, menu, 0};
}

bool reopen_layer(DocumentImpl& doc, Layer const& layer, dom::Element* e) {
  if (!e) return false;
  if (layer.popover && !is_popover(e)) return false;
  if (layer.menu && !detail::class_list_contains(e, names::kMenu) && !detail::class_list_contains(e, names::kQvxSelectMenu))
    return false;
  bool changed = detail::remove_attribute_on_element(doc, e, "hidden");
  if (!layer.style.empty()) changed |= detail::set_attribute_on_element(doc, e, "style", layer.style);
  if (!layer.base_style.empty())
    changed |= detail::set_attribute_on_element(doc, e, names::kAttrBaseStyle, layer.base_style);
  dom::Element* trigger = detail::find_trigger_for_target(doc, layer.trigger_target, e);
  dom::Element* field = layer.popover ? enclosing_colorfield(e) : nullptr;
  if (trigger && detail::set_attribute_on_element(doc, trigger, "aria-expanded", "true")) {
    if (field) resync_colorfield(doc, field);
    return true;
  }
  if (field && resync_colorfield(doc, field)) return true;
  return changed;
}

}  // namespace detail

Document::TransientState Document::capture_transient_state() const {
  TransientState state;
  dom::Node* root = detail::document_dom_root(*impl_);
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    std::optional<Layer> layer = detail::open_layer_state(n->as_element());
    if (!layer) continue;
    layer->occurrence = occurrence_of(*impl_, n->as_element());
    state.layers.push_back(std::move(*layer));
  }
  return state;
}

namespace {

void restore_now(detail::DocumentImpl& doc, Document::TransientState const& state) {
  for (Layer const& layer : state.layers)
    if (detail::reopen_layer(doc, layer, element_by_occurrence(doc, layer.id, layer.occurrence)))
      doc.frame.content_size = {};
}

}  // namespace

// While the document is at work this waits (deferred_changes.hpp).
void Document::restore_transient_state(TransientState const& state) {
  if (!detail::document_changes_wait(*impl_)) return restore_now(*impl_, state);
  detail::defer_change(*impl_, [&doc = *impl_, state] { restore_now(doc, state); });
}

}  // namespace quorvex
