// Numeric and colour controls: slider, knob, drag combo, vector field, swatch colour field and the
// Pellax colour field with its picker. The numbers they write are what the document's live value
// controls read when a drag starts.
#include <cmath>
#include <string>

#include "framework/app/view/widgets.hpp"
#include "framework/core/framework_names.hpp"

namespace quorvex {

using detail::branch;
using detail::builder_ref;
using detail::close_and_ref;
using detail::leaf;
using detail::role_spec;
using detail::set_attr_when;
using detail::text_leaf;

namespace {

// The slider's fill fraction: 0 for an empty or inverted range, else the value's place in the
// range clamped to [0, 1] (0 when that is not a number).
double fill_fraction(double value, double min, double max) {
  // The test is negated so that a NaN bound, for which every comparison is false, also returns 0
  // here and never reaches the division.
  if (!(min < max)) return 0.0;
  // For example, 30 in the range 0 to 120 gives 30 / 120 = 0.25.
  double const t = (value - min) / (max - min);
  // Infinite inputs pass the range check but can still give NaN, such as infinity divided by
  // infinity. This must come before the clamp, because NaN fails both of its comparisons and would
  // be returned as it is.
  if (std::isnan(t)) return 0.0;
  // A value of 150 in 0 to 100 gives 1.5 and is cut to 1; a value of -20 gives -0.2 and is raised
  // to 0.
  return t < 0 ? 0.0 : t > 1 ? 1.0 : t;
}

// The swatch menu's id: the key (or "color") followed by "__picker". An id cannot hold white
// space (a trigger's target ends at the first blank), so a key with any is slugged first.
std::string swatch_picker_id(std::string_view key) {
  // Handled apart so that a field with no key still gets a non-empty id for its trigger to target.
  if (key.empty()) return "color__picker";
  bool const blank = key.find_first_of(" \t\n\f\r") != std::string_view::npos;
  // A key without white space is kept exactly as given, so "tint" gives "tint__picker". The suffix
  // is added after slugging, so it reads the same in both cases.
  return (blank ? detail::slugify(key) : std::string(key)) + "__picker";
}

// Shorthand for the purely decorative parts, such as caps and cursors, which carry neither text
// nor attributes of their own.
void div_leaf(View& view, std::string_view classes, std::string_view key, std::source_location const& loc) {
  leaf(view, WidgetKind::Container, "div", classes, key, loc);
}

// The knob attributes under Plain and Bootstrap, in their order.
void plain_knob_attrs(View& view, WidgetNode& knob, std::string const& min, std::string const& max,
                      std::string const& value, bool bipolar) {
  // Under Plain this node is the outer one, which knob() has already marked with this same value.
  // In the default case it is the inner node, inside a field that carries the mark too.
  view.set_attr(knob, names::kQvxAttrWidget, "knob");
  view.set_attr(knob, "role", "slider");
  view.set_attr(knob, "aria-valuemin", min);
  view.set_attr(knob, "aria-valuemax", max);
  view.set_attr(knob, "aria-valuenow", value);
  view.set_attr(knob, names::kQvxAttrKnob, "");
  // The range and value are written as both aria and data attributes from the same three strings,
  // so the two sets cannot disagree. A change to one set needs the same change in the other.
  view.set_attr(knob, "data-min", min);
  view.set_attr(knob, "data-max", max);
  view.set_attr(knob, "data-value", value);
  view.set_attr(knob, "value", value);
  // The attribute has no value of its own: its presence alone says that the knob is bipolar.
  set_attr_when(view, knob, "data-bipolar", "", bipolar);
}

void plain_knob_children(View& view, std::string_view label, std::string const& value,
                         std::source_location const& loc) {
  // The three parts go into whichever node is open, so the caller must have the knob as the
  // innermost open node. The part keys are fixed, which means one call per knob.
  div_leaf(view, names::kQvxKnobCap, "__cap", loc);
  text_leaf(view, WidgetKind::Container, "div", "qvx-knob__value", "__value", value, loc);
  text_leaf(view, WidgetKind::Container, "div", "qvx-knob__label", "__label", label, loc);
}

}  // namespace

// Builds a field holding a label and an input. Outside Pellax the input is a native range control;
// under Pellax it is drawn from a track, a fill and a thumb. Both the field and the input carry
// the range and value, taken from the same formatted strings.
WidgetRef View::slider(std::string_view label, double value, double min, double max, std::string_view key,
                       Location loc) {
  bool const pellax = theme() == ViewTheme::Pellax;
  ElementSpec const field = role_spec(*this, MarkupRole::SliderField);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::SliderLabel);
  ElementSpec const input_spec = role_spec(*this, MarkupRole::Slider);
  std::string const min_text = format_number(min);
  std::string const max_text = format_number(max);
  std::string const value_text = format_number(value);
  // The depth is taken before anything is opened, so the final close_and_ref can unwind to the
  // caller's level however many nodes the theme branch leaves open.
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Slider, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "slider");
  set_attr(outer, "role", "slider");
  set_attr(outer, "aria-valuemin", min_text);
  set_attr(outer, "aria-valuemax", max_text);
  set_attr(outer, "aria-valuenow", value_text);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  // The input is left open because the Pellax branch builds the track inside it; under the other
  // themes it gets no children. This is why pellax is passed on here.
  WidgetNode& input = open_node(WidgetKind::Slider, input_spec.tag, input_spec.classes, "__input", loc, pellax);
  set_attr(input, "min", min_text);
  set_attr(input, "max", max_text);
  set_attr(input, "value", value_text);
  if (pellax) {
    // One string drives both the fill's width and the thumb's left offset, so the thumb sits where
    // the fill ends. With value 30 in 0 to 120 the fraction is 0.25.
    std::string const fill = format_percent(fill_fraction(value, min, max));
    set_attr(input, names::kAttrSlider, "");
    set_attr(input, "data-min", min_text);
    set_attr(input, "data-max", max_text);
    set_attr(input, "data-value", value_text);
    // The track stays open, so the fill and the thumb that follow become its children.
    branch(*this, WidgetKind::Container, "div", "plx-slider__track", "__track", loc);
    set_attr(leaf(*this, WidgetKind::Container, "div", names::kSliderFill, "__fill", loc), "style", "width:" + fill);
    set_attr(leaf(*this, WidgetKind::Container, "div", names::kSliderThumb, "__thumb", loc), "style", "left:" + fill);
  } else {
    set_attr(input, "type", "range");
  }
  // Closes the outer node along with the input and, under Pellax, the track, none of which is
  // closed above.
  return close_and_ref(*this, depth, &outer, id);
}

// Unlike the slider, which writes its value as given, the knob first corrects the range and then
// the value. The theme then decides the shape: a label with a knob beside it, a single node that
// is itself the knob, or a field around a plain knob.
WidgetRef View::knob(std::string_view label, double value, double min, double max, bool bipolar,
                     std::string_view key, Location loc) {
  // An empty or inverted range becomes one unit wide, so min 5 and max 5 turn into 5 to 6. This
  // has to come first, since the value is clamped against the corrected max.
  if (!(min < max)) max = min + 1;
  // NaN needs its own test because NaN < min is false. It falls back to min, as does a value below
  // the range.
  if (std::isnan(value) || value < min) value = min;
  if (value > max) value = max;
  // Formatted only after the corrections above, so every attribute and the visible text show the
  // clamped value: 12 in 0 to 10 is written as 10.
  std::string const min_text = format_number(min);
  std::string const max_text = format_number(max);
  std::string const value_text = format_number(value);
  ElementSpec const field = role_spec(*this, MarkupRole::KnobField);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::KnobLabel);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Knob, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "knob");
  switch (theme()) {
    case ViewTheme::Pellax: {
      ElementSpec const knob_spec = role_spec(*this, MarkupRole::Knob);
      text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
      // The knob is opened after the label leaf, which makes them siblings inside the field; the
      // cap and the value text then land inside the knob.
      WidgetNode& knob = branch(*this, WidgetKind::Knob, knob_spec.tag, knob_spec.classes, "__knob", loc);
      set_attr(knob, names::kAttrKnob, "");
      set_attr(knob, "role", "slider");
      set_attr(knob, "aria-valuemin", min_text);
      set_attr(knob, "aria-valuemax", max_text);
      set_attr(knob, "aria-valuenow", value_text);
      set_attr(knob, "data-min", min_text);
      set_attr(knob, "data-max", max_text);
      set_attr(knob, "data-value", value_text);
      set_attr(knob, "value", value_text);
      // The key went to the outer field, while the inner knob is built under "__knob". The name
      // attribute carries the caller's key onto the knob itself, and is skipped when there is no
      // key.
      set_attr_when(*this, knob, "data-qvx-name", key, !key.empty());
      set_attr_when(*this, knob, "data-bipolar", "", bipolar);
      div_leaf(*this, names::kKnobCap, "__cap", loc);
      text_leaf(*this, WidgetKind::Container, "div", names::kKnobValue, "__value", value_text, loc);
      break;
    }
    case ViewTheme::Plain:
      // The outer node is the knob itself.
      set_attr(outer, "class", "qvx-knob");
      // No inner node is opened here, so the children below go straight into the outer node.
      plain_knob_attrs(*this, outer, min_text, max_text, value_text, bipolar);
      plain_knob_children(*this, label, value_text, loc);
      break;
    // Handles each theme other than Pellax and Plain. The knob sits inside a field here, so it
    // needs the name attribute that the Plain case leaves out.
    default: {
      text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
      WidgetNode& knob = branch(*this, WidgetKind::Knob, "div", "qvx-knob", "__knob", loc);
      set_attr_when(*this, knob, "data-qvx-name", key, !key.empty());
      plain_knob_attrs(*this, knob, min_text, max_text, value_text, bipolar);
      plain_knob_children(*this, label, value_text, loc);
      break;
    }
  }
  return close_and_ref(*this, depth, &outer, id);
}

// Builds a number control in one of two forms: a bare number input, or under Pellax a spinbutton
// container with a fill, an optional label and an inner input. vec() uses it for each of its
// channels.
WidgetRef View::combo(std::string_view label, double value, double step, std::string_view key, bool linear,
                      Location loc) {
  std::string const value_text = format_number(value);
  // This form is a single leaf and opens nothing, so it returns without recording a depth or
  // closing anything.
  if (theme() != ViewTheme::Pellax) {
    WidgetNode& input = leaf(*this, WidgetKind::TextInput, "input", "form-control", key, loc);
    set_attr(input, "type", "number");
    set_attr(input, "value", value_text);
    set_attr(input, "step", format_number(step));
    set_attr_when(*this, input, "data-linear", "", linear);
    // No visible label is built in this form, so the text is kept as the input's accessible name.
    set_attr_when(*this, input, "aria-label", label, !label.empty());
    return builder_ref(*this, input);
  }
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Container, "div", names::kCombo, key, loc);
  StableId const id = outer.id;
  set_attr(outer, "role", "spinbutton");
  set_attr(outer, "aria-valuenow", value_text);
  set_attr(outer, names::kAttrCombo, "");
  set_attr(outer, "data-value", value_text);
  set_attr(outer, "data-step", format_number(step));
  set_attr_when(*this, outer, "data-linear", "", linear);
  set_attr_when(*this, outer, "data-label", label, !label.empty());
  // A combo takes no range, so there is nothing to measure the value against; the fill is a
  // constant half whatever the value.
  set_attr(outer, "style", "--fill:" + format_percent(0.5));
  div_leaf(*this, "plx-combo__fill", "__fill", loc);
  if (!label.empty()) text_leaf(*this, WidgetKind::Container, "div", "plx-combo__label", "__label", label, loc);
  // The inner input gets the same text as data-value and aria-valuenow on the container, so all
  // three start out equal.
  WidgetNode& input = leaf(*this, WidgetKind::TextInput, "input", names::kComboValue, "__input", loc);
  set_attr(input, "type", "number");
  set_attr(input, "value", value_text);
  return close_and_ref(*this, depth, &outer, id);
}

// Lays out one combo per channel inside a labelled field, with the same step and linear setting
// for each.
WidgetRef View::vec(std::string_view label, std::vector<std::string> const& channels,
                    std::vector<double> const& values, std::string_view key, double step, bool linear, Location loc) {
  // A channel count outside 2 to 4 is reported but not refused: the field is still built with as
  // many combos as there are channels, even none.
  if (channels.size() < 2 || channels.size() > 4) {
    detail::ViewAccess::state(*this).diagnostics.push_back("View::vec expects 2-4 channels; got " +
                                                           std::to_string(channels.size()));
  }
  bool const pellax = theme() == ViewTheme::Pellax;
  ElementSpec const field = role_spec(*this, MarkupRole::Field);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  size_t const depth = open_nodes().size();
  // Both arms are made std::string so that the conditional has one type; only Pellax adds the
  // extra vector class.
  WidgetNode& outer = branch(*this, WidgetKind::Container, field.tag,
                             pellax ? detail::join_classes(field.classes, names::kFieldVec) : std::string(field.classes),
                             key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "vec");
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  // Left open so that the combos built in the loop become its children. Each combo returns with
  // its own nodes closed, so the next one lands beside it.
  branch(*this, WidgetKind::Container, "div", pellax ? names::kVec : "qvx-vec", "__vec", loc);
  // Channel keys are the base plus the index: key "pos" gives "pos-0", "pos-1" and so on, and an
  // empty key uses "vec" as the base.
  std::string const base = key.empty() ? std::string("vec") : std::string(key);
  for (size_t i = 0; i < channels.size(); ++i) {
    // The channels set the count. A missing value is taken as 0, so three channels with two values
    // give a third combo of 0, and surplus values are ignored.
    combo(channels[i], i < values.size() ? values[i] : 0.0, step, base + "-" + std::to_string(i), linear, loc);
  }
  return close_and_ref(*this, depth, &outer, id);
}

// Builds a labelled field with a chip button and a hidden menu of swatches. The parts are tied
// together by two ids: the chip targets the menu, and the menu names the field.
WidgetRef View::color_field(std::string_view label, std::string_view value, std::vector<std::string> const& swatches,
                            std::string_view key, Location loc) {
  ElementSpec const field = role_spec(*this, MarkupRole::Field);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  // Worked out once and used for both the trigger's target and the menu's id; the two must stay
  // identical or the chip would open nothing.
  std::string const picker_id = swatch_picker_id(key);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Container, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  // The menu names the field by its id, so that choosing a swatch sets the field's colour, syncs
  // its chip (the trigger) and reports the change under the field's name.
  std::string const field_id = "qvx-color-" + detail::slugify(key.empty() ? std::string_view(outer.element_id) : key);
  set_attr(outer, names::kQvxAttrWidget, "color");
  set_attr(outer, "data-value", value);
  set_attr(outer, "id", field_id);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  WidgetNode& trigger = leaf(*this, WidgetKind::Button, "button", "plx-swatch plx-colorfield__chip", "__trigger", loc);
  set_attr(trigger, "type", "button");
  set_attr(trigger, names::kAttrToggle, "menu");
  set_attr(trigger, names::kAttrTarget, "#" + picker_id);
  set_attr(trigger, names::kAttrPlacement, "bottom");
  set_attr(trigger, "style", "background:" + std::string(value));
  // The trigger is a leaf, so this menu becomes its sibling, and it stays open to receive the
  // swatches.
  WidgetNode& menu = branch(*this, WidgetKind::Container, "div", "plx-menu plx-menu--swatches", "__menu", loc);
  set_attr(menu, "id", picker_id);
  set_attr(menu, "hidden", "");
  set_attr(menu, "data-qvx-colorfield", field_id);
  std::string part;
  for (size_t i = 0; i < swatches.size(); ++i) {
    part = "__swatch-" + std::to_string(i);
    WidgetNode& swatch = leaf(*this, WidgetKind::Button, "button", "plx-swatch plx-menu__item", part, loc);
    set_attr(swatch, "type", "button");
    // The swatch's text serves as both the value it offers and its own background, so it must be a
    // colour that CSS accepts. An empty swatch list leaves the menu with no items.
    set_attr(swatch, names::kAttrValue, swatches[i]);
    set_attr(swatch, "style", "background:" + swatches[i]);
  }
  return close_and_ref(*this, depth, &outer, id);
}

// Builds a labelled colour field. Outside Pellax that is a native colour input; under Pellax it is
// a chip, a hex input and a caret that targets a hidden popover with a square, a hue bar and a
// preview row.
WidgetRef View::colorfield(std::string_view label, std::string_view value, std::string_view key, Location loc) {
  ElementSpec const field = role_spec(*this, MarkupRole::Field);
  ElementSpec const label_spec = role_spec(*this, MarkupRole::FieldLabel);
  size_t const depth = open_nodes().size();
  WidgetNode& outer = branch(*this, WidgetKind::Container, field.tag, field.classes, key, loc);
  StableId const id = outer.id;
  set_attr(outer, names::kQvxAttrWidget, "colorfield");
  set_attr(outer, "data-value", value);
  std::string const base = detail::slugify(key.empty() ? std::string_view(outer.element_id) : key);
  text_leaf(*this, WidgetKind::Container, label_spec.tag, label_spec.classes, "__label", label, loc);
  // The native input needs none of the picker's ids or parts, so this branch closes the field and
  // returns early.
  if (theme() != ViewTheme::Pellax) {
    WidgetNode& input = leaf(*this, WidgetKind::TextInput, "input", "form-control", "__input", loc);
    set_attr(input, "type", "color");
    set_attr(input, "value", value);
    return close_and_ref(*this, depth, &outer, id);
  }
  // The ids of the box, popover, square and hue bar all grow from this one. With a base of "tint"
  // they are "qvx-cf-tint" and the same with "-picker", "-sv" and "-hue".
  std::string const field_id = "qvx-cf-" + base;
  std::string const picker_id = field_id + "-picker";
  std::string const v(value);

  WidgetNode& box = branch(*this, WidgetKind::Container, "div", names::kColorfield, "__field", loc);
  set_attr(box, "id", field_id);
  // The box is the positioned ancestor for what is built inside it, the popover included, since it
  // stays open to the end.
  set_attr(box, "style", "position:relative");
  WidgetNode& chip = leaf(*this, WidgetKind::Container, "span", names::kColorfieldChip, "__chip", loc);
  set_attr(chip, names::kAttrColor, v);
  set_attr(chip, "title", "drag: \u2190\u2192 hue \u00b7 \u2195 value \u00b7 Ctrl saturation");
  set_attr(chip, "style", "background:" + v);
  WidgetNode& hex = leaf(*this, WidgetKind::TextInput, "input", names::kColorfieldHex, "__hex", loc);
  set_attr(hex, "type", "text");
  set_attr(hex, "value", v);
  set_attr(hex, "spellcheck", "false");
  // Opened as a branch, unlike the chip and the hex input, because it holds an icon.
  WidgetNode& caret = branch(*this, WidgetKind::Container, "span", "plx-colorfield__caret", "__caret", loc);
  set_attr(caret, names::kAttrToggle, "popover");
  set_attr(caret, names::kAttrTarget, "#" + picker_id);
  leaf(*this, WidgetKind::Container, "i", "qxi qxi-chevron-down", "__caret-icon", loc);
  // Without this close the popover would be built inside the caret that toggles it.
  close_node();  // __caret

  WidgetNode& picker = branch(*this, WidgetKind::Container, "div", names::kPopover, "__picker", loc);
  set_attr(picker, "id", picker_id);
  set_attr(picker, "style", "width:204px");
  // The popover starts out hidden, with the caret as its toggle.
  set_attr(picker, "hidden", "");
  WidgetNode& pop_body = branch(*this, WidgetKind::Container, "div", "plx-popover__body", "__pop-body", loc);
  set_attr(pop_body, "style",
           "padding:var(--plx-s-3);display:flex;flex-direction:column;gap:var(--plx-s-2);flex-grow:0;flex-shrink:0;"
           "width:100%;box-sizing:border-box;align-items:stretch");
  WidgetNode& picker_body = branch(*this, WidgetKind::Container, "div", "plx-colorfield__picker", "__picker-body", loc);
  set_attr(picker_body, "style",
           "width:100%;min-width:188px;box-sizing:border-box;align-self:stretch;display:flex;flex-direction:column;"
           "gap:8px;flex-grow:0;flex-shrink:0");
  // The square and the hue bar each hold a cursor and are closed right after it, which keeps them
  // and the preview row as siblings in the picker body.
  WidgetNode& sv = branch(*this, WidgetKind::Container, "div", names::kColorSquare, "__sv", loc);
  set_attr(sv, "id", field_id + "-sv");
  set_attr(sv, "style",
           "width:100%;height:134px;aspect-ratio:1.4/1;box-sizing:border-box;align-self:stretch;flex-grow:0;"
           "flex-shrink:0");
  div_leaf(*this, names::kColorSquareCursor, "__sv-cursor", loc);
  close_node();  // __sv
  WidgetNode& hue = branch(*this, WidgetKind::Container, "div", names::kHueBar, "__hue", loc);
  set_attr(hue, "id", field_id + "-hue");
  set_attr(hue, "style", "width:100%;height:12px;box-sizing:border-box;align-self:stretch;flex-grow:0;flex-shrink:0");
  div_leaf(*this, names::kHueBarCursor, "__hue-cursor", loc);
  close_node();  // __hue
  WidgetNode& preview = branch(*this, WidgetKind::Container, "div", "plx-colorfield__picker-row", "__preview", loc);
  set_attr(preview, "style", "display:flex;align-items:center;gap:6px;flex-grow:0;flex-shrink:0");
  WidgetNode& preview_chip =
      leaf(*this, WidgetKind::Container, "div", names::kColorfieldPickerChip, "__preview-chip", loc);
  // The colour is given both as the custom property --c and as the background, so a change to how
  // one is written must reach the other.
  set_attr(preview_chip, "style", "--c:" + v + ";background:" + v);
  WidgetNode& preview_hex = leaf(*this, WidgetKind::TextInput, "input",
                                 "plx-input plx-mono plx-colorfield__picker-input", "__preview-hex", loc);
  set_attr(preview_hex, "type", "text");
  // The popover's hex input starts from the same text as the one beside the chip.
  set_attr(preview_hex, "value", v);
  set_attr(preview_hex, "spellcheck", "false");
  WidgetNode& eyedropper =
      branch(*this, WidgetKind::Button, "button", "plx-btn plx-btn--icon plx-btn--sm plx-colorfield__picker-eyedropper",
             "__eyedropper", loc);
  set_attr(eyedropper, "type", "button");
  set_attr(eyedropper, "title", "Pick colour from screen");
  leaf(*this, WidgetKind::Container, "i", "qxi qxi-eyedropper", "__eyedropper-icon", loc);
  // Seven nodes are still open here, from the eyedropper and its row out through the picker body,
  // popover body, popover and box to the field; this one call closes them all.
  return close_and_ref(*this, depth, &outer, id);
}

}  // namespace quorvex
