// Live value controls: writing a value into the document.
#include "framework/core/framework_names.hpp"
#include "framework/document/controls/live_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/core/ascii.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"

namespace quorvex::detail {

namespace {

// The combo that owns a number control: the element or its nearest "plx-combo" ancestor, else
// the element itself when it is marked as a combo.
dom::Element* combo_owner(dom::Element* element) {
  // The lookup by class comes first, so a number input inside a combo resolves to the surrounding
  // combo. The element must not be null, because the marker test reads it. A plain number input
  // gives null, which callers pass on as it is: the attribute readers turn a null owner into their
  // fallback.
  if (dom::Element* owner = nearest_ancestor_with_class(element, names::kCombo)) return owner;
  return element->has_attribute(names::kAttrCombo) ? element : nullptr;
}

// The smallest number of decimals that shows the step exactly (9 when none up to 8 does).
int step_decimals(double step) {
  // Multiplies by ten until the result is a whole number: 0.25 gives 2.5, then 25, so the answer
  // is 2. The small tolerance absorbs the binary rounding of values such as 0.07, which need not
  // land exactly on an integer.
  double scaled = step;
  for (int k = 0; k <= 8; ++k, scaled *= 10)
    if (std::fabs(scaled - std::round(scaled)) <= 1e-12) return k;
  return 9;
}

// The null test lets callers pass the result of a lookup straight in; a missing part counts as
// unchanged.
bool set_attr(DocumentImpl& doc, dom::Element* e, std::string_view name, std::string_view value) {
  return e && set_attribute_on_element(doc, e, name, value);
}

// The fader's style with its "--pos" declaration replaced, the other declarations trimmed and
// kept in order.
std::string fader_style(std::string_view old, double position) {
  std::string out;
  size_t start = 0;
  // A missing last semicolon makes the end the text's size, so the next start lies past it and the
  // loop stops. For example "height: 80px; --pos:20%" at position 0.25 becomes "height:
  // 80px;--pos:25%".
  while (start <= old.size()) {
    size_t end = std::min(old.find(';', start), old.size());
    std::string_view piece = trim_ascii_ws(old.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    size_t colon = piece.find(':');
    std::string_view name = trim_ascii_ws(colon == std::string_view::npos ? piece : piece.substr(0, colon));
    // The whole name is compared, so a longer property that merely begins with the same letters is
    // kept.
    if (name == "--pos") continue;
    out.append(piece).append(";");
  }
  return out + "--pos:" + percent_string(position);
}

// Runs after the element's "value" has changed and brings the rest of a number control in line:
// the live text of its block, then the attributes of its combo. The result covers the combo's
// attributes alone; the caller has already counted the change of "value".
bool write_number_extras(DocumentImpl& doc, dom::Element* element, dom::Element* owner, std::string const& text,
                         double v, double min, double hi) {
  int32_t i = block_index_for_exact_element(doc, element);
  if (i >= 0 && doc.model.blocks[size_t(i)].accepts_text)
    set_live_text_value(doc, i, doc.model.blocks[size_t(i)], text);
  if (!owner) return false;
  // The fill may be drawn over a different range than the value is clamped to; without its own
  // bounds it uses the clamping range.
  double fill_min = element_attr_double(element, "data-fill-min", min);
  double fill_max = element_attr_double(element, "data-fill-max", hi);
  bool changed = set_attr(doc, owner, "data-value", text);
  changed |= set_attr(doc, owner, "aria-valuenow", text);
  changed |= set_attr(doc, owner, "style", "--fill:" + percent_string(normalized_control_value(v, fill_min, fill_max)));
  return changed;
}

// Here t is the normalized position, 0 to 1. A bipolar fill grows from the middle: 0.2 gives left
// 20% and width 30%, while 0.8 gives left 50% and width 30%. The thumb sits at t in both modes.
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

// The record's declared range, start value and number-field settings from the element's (and its
// combo's) attributes.
void fill_range(DocumentImpl const& doc, dom::Element* element, LiveControlKind kind, LiveControlDrag& out) {
  // The owner is looked up for number controls alone, so for the other kinds every owner lookup
  // below yields its fallback.
  dom::Element* const owner = kind == LiveControlKind::Number ? combo_owner(element) : nullptr;
  auto has = [](dom::Element const* e, std::string_view name) { return e && e->has_attribute(name); };
  // These flags test presence, not content. A bound that is present but not numeric still counts
  // as declared, so it keeps the default 0 or 1 and is not widened below.
  bool const has_min = has(element, "min") || has(element, "data-min") || has(owner, "data-min");
  bool const has_max = has(element, "max") || has(element, "data-max") || has(owner, "data-max");
  bool const fill_min = has(element, "data-fill-min") || has(owner, "data-fill-min");
  bool const fill_max = has(element, "data-fill-max") || has(owner, "data-fill-max");
  // The innermost call is the weakest source: the combo's "data-min" wins, then the element's
  // "min", then its "data-min", then 0. The maximum follows the same order and ends at 1.
  double min = element_attr_double(
      owner, "data-min", element_attr_double(element, "min", element_attr_double(element, "data-min", 0)));
  double max = element_attr_double(
      owner, "data-max", element_attr_double(element, "max", element_attr_double(element, "data-max", 1)));
  // Fill bounds replace the declared ones for the drag: with a maximum of 100 and a fill maximum
  // of 50, the drag ends at 50.
  if (fill_min) min = element_attr_double(owner, "data-fill-min", element_attr_double(element, "data-fill-min", min));
  if (fill_max) max = element_attr_double(owner, "data-fill-max", element_attr_double(element, "data-fill-max", max));
  // Must be read before the open bounds are widened, since those are measured from the start
  // value; a control with no value starts at its minimum.
  out.start_value = element_attr_double(element, "value", element_attr_double(element, "data-value", min));
  if (kind == LiveControlKind::Number) {
    // Only a combo can map the pointer's position directly to a value. A plain number input with
    // bounds still drags relatively and is merely clamped to them.
    out.explicit_range = owner && (has_min || has_max || fill_min || fill_max);
    if (owner) {
      int32_t const owner_block = block_index_for_exact_element(doc, owner);
      // The pointer is mapped across the whole combo, not just the field in it. If the combo has
      // no block, the box the caller stored earlier stays.
      if (owner_block >= 0) out.rect = block_border_visual_rect(doc, owner_block);
    }
    // Without a declared bound a field drags freely, a long way either side of where it started.
    if (!has_min && !fill_min) min = out.start_value - 100000;
    // Each side is opened separately: a field at 5 with just a minimum of 0 ranges from 0 to
    // 100005.
    if (!has_max && !fill_max) max = out.start_value + 100000;
    double step = element_attr_double(
        element, "step", element_attr_double(element, "data-step", element_attr_double(owner, "data-step", 0.01)));
    // A zero or negative step would leave a relative drag at value 0 without any movement per
    // pixel.
    out.step = step > 0 ? step : 0.01;
    out.linear = has(element, "data-linear") || has(owner, "data-linear");
  }
  if (max <= min) max = min + 1;
  out.min = min;
  out.max = max;
  out.bipolar = element->has_attribute("data-bipolar");
}

// A text area's grip drag: the user's size of the dragged axes stored (it survives restyles) and
// patched into the computed style at once.
bool resize_textarea(DocumentImpl& doc, LiveControlDrag const& drag, Event const& event) {
  int32_t const block = block_index_for_exact_element(doc, drag.element);
  if (block < 0) return false;
  UserTextAreaSize& stored = doc.text.user_textarea_sizes[drag.element];
  // The size is the start size plus the travel since the press: pressed at x 300 with width 200, a
  // pointer at 340 gives 240. The 64-bit difference cannot overflow, and the result stays at least
  // 1. An axis not being dragged keeps its stored size, or the start size when none is stored.
  int32_t const w = drag.resize_w ? std::max(1, saturate_i32(int64_t(event.pos.x) - drag.press.x + drag.start_w))
                                  : (stored.width > 0 ? stored.width : drag.start_w);
  int32_t const h = drag.resize_h ? std::max(1, saturate_i32(int64_t(event.pos.y) - drag.press.y + drag.start_h))
                                  : (stored.height > 0 ? stored.height : drag.start_h);
  if (w == stored.width && h == stored.height) return false;
  // Taken before the style changes, because the area covered so far has to be handed to the dirty
  // marking as well.
  Rect const old_area = subtree_visual_rect(doc, block);
  stored = {w, h};
  ElementId const id = doc.model.blocks[size_t(block)].element;
  // A copy is patched and written back. Although both axes are stored, only the dragged ones are
  // changed here, and their percentage is cleared so that the pixel size stands alone.
  ComputedStyle style = doc.styles.style_store.computed(id);
  if (drag.resize_w) {
    style.width = std::min(w, 32767);
    style.width_percent = -1;
  }
  if (drag.resize_h) {
    style.height = std::min(h, 32767);
    style.height_percent = ComputedStyle::kNoHeightPercent;
  }
  doc.styles.style_store.set_computed(id, style);
  mark_live_mutation_dirty(doc, block, old_area, true);
  return true;
}

}  // namespace

// The first match wins, so the order matters: an input of type range stays a Range even when it
// also carries a slider or knob marker, and a combo marker outranks the remaining markers.
LiveControlKind live_control_kind_for_block(DocumentImpl const& doc, Block const& block) {
  if (block.tag == "input" && block.type() == "range") return LiveControlKind::Range;
  if (block.tag == "input" && block.type() == "number") return LiveControlKind::Number;
  if (block_has_attr(doc, block, names::kAttrCombo)) return LiveControlKind::Number;
  if (block_has_attr(doc, block, names::kQvxAttrKnob)) return LiveControlKind::Knob;
  if (block_has_attr(doc, block, names::kAttrSlider)) return LiveControlKind::Slider;
  if (block_has_attr(doc, block, "data-plx-fader")) return LiveControlKind::Fader;
  if (block_has_attr(doc, block, names::kAttrKnob)) return LiveControlKind::PellaxKnob;
  return LiveControlKind::None;
}

bool point_in_textarea_resize_grip(DocumentImpl const& doc, int32_t block, Point point, bool& resize_width,
                                   bool& resize_height) {
  resize_width = resize_height = false;
  if (!valid_block_index(doc.model.blocks, block)) return false;
  Block const& b = doc.model.blocks[size_t(block)];
  if (b.tag != "textarea" || b.disabled || !doc.styles.style_store.is_current(b.element)) return false;
  auto const resize = doc.styles.style_store.computed(b.element).resize;
  resize_width = resize == ComputedStyle::Resize::Both || resize == ComputedStyle::Resize::Horizontal;
  resize_height = resize == ComputedStyle::Resize::Both || resize == ComputedStyle::Resize::Vertical;
  if (!resize_width && !resize_height) return false;
  Rect const r = block_border_visual_rect(doc, block);
  // A 200 by 80 box gets a 16 px grip, a box 10 px high a 10 px one. The right and bottom edges
  // are exclusive: with the right edge at 300, x from 284 to 299 hits.
  int32_t const g = std::clamp(std::min(r.w, r.h), 1, 16);
  int64_t const right = rect_right(r), bottom = rect_bottom(r);
  return point.x >= right - g && point.x < right && point.y >= bottom - g && point.y < bottom;
}

// Climbs from the block to its parents and stops at the first usable control. The press point and
// the moved flag of the record are not set here, yet the drag reads both, so the caller has to set
// them.
bool find_live_control_at(DocumentImpl& doc, int32_t block, Point point, LiveControlDrag& out) {
  for (int32_t i = block; valid_block_index(doc.model.blocks, i);) {
    Block const& b = doc.model.blocks[size_t(i)];
    dom::Element* const element = element_for_block(doc, i);
    bool rw = false, rh = false;
    // Tested before the kind, so the grip wins over a control around the text area. A press
    // elsewhere in the text area goes on to the tests below and then to the parents.
    if (element && point_in_textarea_resize_grip(doc, i, point, rw, rh)) {
      out.kind = uint8_t(LiveControlKind::TextAreaResize);
      out.element = element;
      out.block = i;
      out.rect = block_border_visual_rect(doc, i);
      out.start_w = out.rect.w;
      out.start_h = out.rect.h;
      out.resize_w = rw;
      out.resize_h = rh;
      return true;
    }
    LiveControlKind const kind = live_control_kind_for_block(doc, b);
    if (kind != LiveControlKind::None && !b.disabled && !block_has_attr(doc, b, "disabled") && element) {
      out.kind = uint8_t(kind);
      out.element = element;
      out.block = i;
      out.rect = block_border_visual_rect(doc, i);
      // Needs the box stored just above, which it may replace with the combo's.
      fill_range(doc, element, kind, out);
      out.last_x = point.x;
      return true;
    }
    if (b.parent >= i) break;  // a damaged list cannot loop
    i = b.parent;
  }
  return false;
}

// With a box at x 100 and 200 wide, x 150 in a range of 0 to 10 gives 2.5. Positions outside the
// box stop at the nearer bound; rounding to the step is left to update_live_control_value.
double value_from_x(Rect const& rect, int32_t x, double min, double max) {
  if (rect.w <= 0) return min;
  double const t = (double(x) - rect.x) / double(rect.w);
  return t < 0 ? min : min + (max - min) * std::min(t, 1.0);
}

// The vertical axis is inverted: in a box from y 0 with height 100 and a range of 0 to 10, y 25
// gives 7.5.
double value_from_y(Rect const& rect, int32_t y, double min, double max) {
  if (rect.h <= 0) return max;
  double const t = (double(y) - rect.y) / double(rect.h);
  if (t < 0) return max;
  if (t > 1) return min;
  return min + (max - min) * (1 - t);
}

// The differences are taken in 64 bits so that extreme coordinates cannot overflow. Exactly 2 px
// does not count as moved.
bool pointer_moved_past_threshold(Event const& event, LiveControlDrag const& drag) {
  return std::abs(int64_t(event.pos.x) - drag.press.x) > 2 || std::abs(int64_t(event.pos.y) - drag.press.y) > 2;
}

bool update_active_live_control(DocumentImpl& doc, Event const& event) {
  LiveControlDrag& drag = doc.controls.live_control_drag;
  auto const kind = LiveControlKind(drag.kind);
  if (kind == LiveControlKind::None || !drag.element) return false;
  // The flag latches: once past the threshold, the drag goes on even when the pointer returns to
  // the press point.
  if (!drag.moved && pointer_moved_past_threshold(event, drag)) drag.moved = true;
  // Number fields and text areas ignore small movements, so a plain click leaves them unchanged.
  // The other kinds react to the first event.
  bool const waits = kind == LiveControlKind::Number || kind == LiveControlKind::TextAreaResize;
  if (waits && !drag.moved) return false;
  double value = drag.start_value;
  switch (kind) {
    case LiveControlKind::Range:
    case LiveControlKind::Slider: value = value_from_x(drag.rect, event.pos.x, drag.min, drag.max); break;
    case LiveControlKind::Fader: value = value_from_y(drag.rect, event.pos.y, drag.min, drag.max); break;
    // Measured from the press, not from the last event, so repeated events at one position give
    // one value. Moving up raises it: from 0.5 in a range of 0 to 1, 30 px upward gives 0.7.
    case LiveControlKind::Knob:
    case LiveControlKind::PellaxKnob:
      // 150 px of vertical travel spans the whole range.
      value = drag.start_value + (double(drag.press.y) - event.pos.y) / 150.0 * (drag.max - drag.min);
      break;
    case LiveControlKind::Number:
      if (drag.explicit_range) {
        value = value_from_x(drag.rect, event.pos.x, drag.min, drag.max);
      } else {
        // The value is read back from the element, so each move builds on what the previous one
        // wrote. One pixel is worth 1% of the value but at least one step: at 500 with step 1, 3
        // px add 15, or 60 with shift. Linear fields use the bare step.
        double const current = element_attr_double(
            drag.element, "value", element_attr_double(drag.element, "data-value", drag.start_value));
        double const per_pixel = drag.linear ? drag.step : std::max(std::fabs(current) / 100.0, drag.step);
        value = current + (double(event.pos.x) - drag.last_x) * per_pixel * (event.shift ? 4.0 : 1.0);
        // Moves below the threshold return before this point, so the first effective move still
        // counts the whole distance from the press.
        drag.last_x = event.pos.x;
      }
      break;
    case LiveControlKind::TextAreaResize: return resize_textarea(doc, drag, event);
    case LiveControlKind::None: return false;
  }
  return update_live_control_value(doc, drag.element, kind, drag.min, drag.max, value, drag.bipolar, true);
}

// The 270 degree sweep is centred on zero: 7.5 in a range of 0 to 10 gives 67.5. An empty range
// gives -135.
double pellax_knob_angle(double min, double max, double value) {
  return normalized_control_value(value, min, max) * 270.0 - 135.0;
}

// The common end of a drag: clamp, round, write "value", then bring the parts that mirror it in
// line. Everything after the rounding uses the rounded value, so text, fill and thumb agree.
bool update_live_control_value(DocumentImpl& doc, dom::Element* element, LiveControlKind kind, double min, double max,
                               double value, bool bipolar, bool emit) {
  if (!element) return false;
  double hi = max > min ? max : min + 1;
  double v = std::clamp(value, min, hi);
  dom::Element* owner = combo_owner(element);
  // Without a step the value is not rounded to a multiple, and its text gets at most two decimals.
  double step = element_attr_double(
      element, "step", element_attr_double(element, "data-step", element_attr_double(owner, "data-step", 0)));
  int decimals = 2;
  if (step > 0) {
    // The second clamp is needed because rounding can leave the range: with step 5 and minimum 2,
    // a value of 2.2 rounds to 0 and comes back to 2, which is not a multiple of the step.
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
  // Tied to the change of "value" alone, so moves that round to the same text queue nothing, even
  // if a style or "data-value" is rewritten.
  if (value_changed && emit) emit_widget_change(doc, element, text, true);
  double t = normalized_control_value(v, min, hi);
  if (kind == LiveControlKind::Slider) changed |= write_slider(doc, element, t, bipolar);
  // The fader's position counts from the top, where the maximum lies, hence the inversion: a value
  // at 75% of the range writes "--pos:25%".
  if (kind == LiveControlKind::Fader)
    changed |= set_attr(doc, element, "style", fader_style(element->get_attribute("style"), 1 - t));
  if (kind == LiveControlKind::Knob) changed |= write_knob_text(doc, element, "qvx-knob__value", text);
  if (kind == LiveControlKind::PellaxKnob) changed |= write_knob_text(doc, element, names::kKnobValue, text);
  return changed;
}

}  // namespace quorvex::detail
