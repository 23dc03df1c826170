// Named widgets of a live document: values set by the application, custom paint registrations
// and repaint requests, and the scroll geometry virtual lists read.
#include <cmath>
#include <optional>

#include "framework/core/ascii.hpp"
#include "framework/core/framework_names.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/colorfield.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/live_controls.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex {

namespace {

using detail::LiveControlKind;

// A number as the whole text, white space around it allowed; nothing for anything else (also
// for numbers out of the double range).
std::optional<double> parse_whole_number(std::string_view text) {
  detail::NumberRead n = detail::read_leading_number(text);
  if (n.length == 0 || !std::isfinite(n.value)) return std::nullopt;
  if (!detail::trim_c_space(text.substr(n.length)).empty()) return std::nullopt;
  return n.value;
}

struct LiveWidget {
  LiveControlKind kind = LiveControlKind::None;
  dom::Element* value_element = nullptr;
};

LiveWidget live_widget_of(dom::Element* widget) {
  if (detail::class_list_contains(widget, names::kCombo) || widget->has_attribute(names::kAttrCombo)) {
    dom::Element* value = detail::first_descendant_with_class(widget, names::kComboValue);
    return {LiveControlKind::Number, value ? value : widget};
  }
  if (detail::class_list_contains(widget, names::kSlider)) return {LiveControlKind::Slider, widget};
  if (detail::class_list_contains(widget, names::kFader)) return {LiveControlKind::Fader, widget};
  if (detail::class_list_contains(widget, names::kKnob)) return {LiveControlKind::PellaxKnob, widget};
  return {};
}

bool set_live_widget_value(detail::DocumentImpl& doc, dom::Element* widget, LiveWidget live, std::string_view text) {
  std::optional<double> value = parse_whole_number(text);
  if (!value) return false;
  // Without a declared range any finite number stands: the range is the value +- 1e9.
  double min = detail::element_attr_double(live.value_element, "min", *value - 1e9);
  min = detail::element_attr_double(widget, "data-min", min);
  double max = detail::element_attr_double(live.value_element, "max", *value + 1e9);
  max = detail::element_attr_double(widget, "data-max", max);
  return detail::update_live_control_value(doc, live.value_element, live.kind, min, max, *value, false, false);
}

}  // namespace

// ---- values ----

namespace {

bool set_widget_value_now(detail::DocumentImpl& doc, std::string_view name, std::string_view value) {
  if (!doc.model.dom || name.empty()) return false;
  dom::Element* widget = detail::first_element_with_attribute(doc, "data-qvx-name", name);
  if (!widget) return false;
  if (detail::class_list_contains(widget, names::kColorfield) || widget->get_attribute(names::kQvxAttrWidget) == "colorfield")
    return detail::sync_plx_colorfield(doc, widget, value, false, false);
  if (LiveWidget live = live_widget_of(widget); live.kind != LiveControlKind::None)
    return set_live_widget_value(doc, widget, live, value);
  bool changed = detail::set_attribute_on_element(doc, widget, "value", value);
  int32_t i = detail::block_index_for_exact_element(doc, widget);
  if (i < 0 || !doc.model.blocks[size_t(i)].accepts_text) return changed;
  detail::set_live_text_value(doc, i, doc.model.blocks[size_t(i)], std::string(value));
  return true;
}

// texts: the widget's name and value. A widget that is there and took nothing already showed the
// value (or read it as no value of its kind, as its controls would): nothing to report.
char const* set_widget_value_refusal(detail::DocumentImpl& doc, std::span<std::string_view const> texts) {
  if (!doc.model.dom) return "no page";
  bool const found = !texts[0].empty() && detail::first_element_with_attribute(doc, "data-qvx-name", texts[0]);
  return found ? nullptr : "no such widget";
}

constexpr detail::ChangeLabel kSetWidgetValue{"set_widget_value", 1, &set_widget_value_refusal};

}  // namespace

// While the document is at work the change waits (deferred_changes.hpp) and the call answers true.
bool Document::set_widget_value(std::string_view name, std::string_view value) {
  return detail::change_now_or_later(*impl_, kSetWidgetValue, &set_widget_value_now, name, value);
}

// ---- custom paint ----

bool Document::request_custom_repaint(std::string_view name) {
  detail::DocumentImpl& doc = *impl_;
  if (name.empty()) return false;
  bool any = false;
  for (Block const& b : doc.model.blocks) {
    std::optional<std::string_view> const paint = detail::block_attr_value(doc, b, "data-qvx-paint");
    if (!paint || *paint != name) continue;
    detail::add_dirty_rect(doc, b.rect);
    any = true;
  }
  if (any) doc.frame.paint_dirty = true;
  return any;
}

// ---- custom paint ----

void Document::set_custom_paint(std::string_view name, CustomPaint paint) {
  if (name.empty()) return;
  if (paint)
    impl_->model.custom_paints[std::string(name)] = std::move(paint);
  else
    impl_->model.custom_paints.erase(std::string(name));
}

// ---- scroll geometry ----

ScrollGeometry Document::virtual_scroll_geometry(std::string_view name, bool horizontal) const {
  for (Block const& b : impl_->model.blocks) {
    std::optional<std::string_view> const widget = detail::block_attr_value(*impl_, b, "data-qvx-name");
    if (widget ? *widget != name : !name.empty()) continue;
    if (horizontal) return {0, double(b.rect.w), true};
    return {b.scroll_y, double(b.rect.h), true};
  }
  return {};
}

}  // namespace quorvex
