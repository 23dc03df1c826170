// Live value controls: writing a value into the document.
#include "framework/core/framework_names.hpp"
#include "framework/document/controls/live_controls.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/core/ascii.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {

namespace {

// The combo that owns a number control: the element or its nearest "plx-combo" ancestor, else
// the element itself when it is marked as a combo.
dom::Element* combo_owner(dom::Element* element) {
  if (dom::Element* owner = nearest_ancestor_with_class(element, names::kCombo)) return owner;
  return element->has_attribute(names::kAttrCombo) ? element : nullptr;
}

// The smallest number of decimals that shows the step exactly (9 when none up to 8 does).
int step_decimals(double step) {
  double scaled = step;
  for (int k = 0; k <= 8; ++k, scaled *= 10)
    if (std::fabs(scaled - std::round(scaled)) <= 1e-12) return k;
  return 9;
}

bool set_attr(DocumentImpl& doc, dom::Element* e, std::string_view name, std::string_view value) {
  return e && set_attribute_on_element(doc, e, name, value);
}

// The fader's style with its "--pos" declaration replaced, the other declarations trimmed and
// kept in order.
std::string fader_style(std::string_view old, double position) {
  std::string out;
  size_t start = 0;
  while (start <= old.size()) {
    size_t end = std::min(old.find(';', start), old.size());
    std::string_view piece = trim_ascii_ws(old.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    size_t colon = piece.find(':');
    std::string_view name = trim_ascii_ws(colon == std::string_view::npos ? piece : piece.substr(0, colon));
    if (name == "--pos") continue;
    out.append(piece).append(";");
  }
  return out + "--pos:" + percent_string(position);
}

bool write_number_extras(DocumentImpl& doc, dom::Element* element, dom::Element* owner, std::string const& text,
                         double v, double min, double hi) {
  int32_t i = block_index_for_exact_element(doc, element);
  if (i >= 0 && doc.model.blocks[size_t(i)].accepts_text)
    set_live_text_value(doc, i, doc.model.blocks[size_t(i)], text);
  if (!owner) return false;
  double fill_min = element_attr_double(element, "data-fill-min", min);
  double fill_max = element_attr_double(element, "data-fill-max", hi);
  bool changed = set_attr(doc, owner, "data-value", text);
  changed |= set_attr(doc, owner, "aria-valuenow", text);
  changed |= set_attr(doc, owner, "style", "--fill:" + percent_string(normalized_control_value(v, fill_min, fill_max)));
  return changed;
}

bool write_slider(DocumentImpl& doc, dom::Element* element, double t, bool bipolar) {
  std::string fill_style =
      bipolar ? "left:" + percent_string(std::min(t, 0.5)) + ";right:auto;width:" + percent_string(std::fabs(t - 0.5))
              : "width:" + percent_string(t);
  bool changed = set_attr(doc, first_descendant_with_class(element, names::kSliderFill), "style", fill_style);
  changed |=
      set_attr(doc, first_descendant_with_class(element, names::kSliderThumb), "style", "left:" + percent_string(t));
  return changed;
}

bool write_knob_text(DocumentImpl& doc, dom::Element* element, std::string_view cls, std::string const& text) {
  dom::Element* holder = first_descendant_with_class(element, cls);
  return holder && set_text_on_element(doc, holder, text);
}

}  // namespace

bool update_live_control_value(DocumentImpl& doc, dom::Element* element, LiveControlKind kind, double min, double max,
                               double value, bool bipolar, bool emit) {
  if (!element) return false;
  double hi = max > min ? max : min + 1;
  double v = std::clamp(value, min, hi);
  dom::Element* owner = combo_owner(element);
  double step = element_attr_double(
      element, "step", element_attr_double(element, "data-step", element_attr_double(owner, "data-step", 0)));
  int decimals = 2;
  if (step > 0) {
    v = std::clamp(std::round(v / step) * step, min, hi);  // multiples of the step from 0, not from min
    decimals = step_decimals(step);
  }
  std::string text = compact_number(v, decimals);
  bool value_changed = set_attr(doc, element, "value", text);
  bool changed = value_changed;
  if (kind == LiveControlKind::Number && value_changed)
    changed |= write_number_extras(doc, element, owner, text, v, min, hi);
  bool has_data_value = kind == LiveControlKind::Knob || kind == LiveControlKind::Slider ||
                        kind == LiveControlKind::Fader || kind == LiveControlKind::PellaxKnob;
  if (has_data_value) changed |= set_attr(doc, element, "data-value", text);
  if (value_changed && emit) emit_widget_change(doc, element, text, true);
  double t = normalized_control_value(v, min, hi);
  if (kind == LiveControlKind::Slider) changed |= write_slider(doc, element, t, bipolar);
  if (kind == LiveControlKind::Fader)
    changed |= set_attr(doc, element, "style", fader_style(element->get_attribute("style"), 1 - t));
  if (kind == LiveControlKind::Knob) changed |= write_knob_text(doc, element, "qvx-knob__value", text);
  if (kind == LiveControlKind::PellaxKnob) changed |= write_knob_text(doc, element, names::kKnobValue, text);
  return changed;
}

}  // namespace quorvex::detail
