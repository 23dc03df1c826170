// Live value controls (range and number inputs, the framework's combos, sliders, faders and
// knobs) as the document writes their values: the value clamped to the range and rounded to the
// step, then the "value" and "data-value" attributes, the inline styles the framework's sheet
// draws from (fill width, thumb position, "--pos", "--fill") and a knob's value text. The pointer
// drags that produce values belong to input dispatch.
//
// Every write goes through the attribute and text mutation path (mutation.hpp). UI thread only.
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

enum class LiveControlKind : uint8_t {
  None = 0,
  Range = 1,
  Number = 2,  // a number input or a combo ("data-plx-combo")
  TextAreaResize = 3,
  Knob = 4,  // "data-qvx-knob"
  Slider = 5,
  Fader = 6,
  PellaxKnob = 7,  // "data-plx-knob"
};

// Writes `value` (clamped into [min, max], max becoming min + 1 when not above min, and rounded
// to the control's step) into the control; with `emit`, a changed "value" queues a live widget
// change. True when any attribute, style or text changed.
bool update_live_control_value(DocumentImpl& doc, dom::Element* element, LiveControlKind kind, double min, double max,
                               double value, bool bipolar, bool emit);

}  // namespace quorvex::detail
