// Live value controls (range and number inputs, the framework's combos, sliders, faders and
// knobs), and the resize grip of a text area that rides on the same drag: which block is one,
// the probe that fills the drag record at a press, how the pointer becomes a value, and how a
// value is written into the document: clamped to the range and rounded to the step, then the
// "value" and "data-value" attributes, the inline styles the framework's sheet draws from (fill
// width, thumb position, "--pos", "--fill") and a knob's value text. Input dispatch drives the
// drag record (press, moves, release).
//
// Every write goes through the attribute and text mutation path (mutation.hpp). UI thread only.
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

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

// The kind a block is by its tag, type and attributes (never TextAreaResize).
LiveControlKind live_control_kind_for_block(DocumentImpl const& doc, Block const& block);

// The point lies on the bottom-right resize grip (a square of min(w, h) clamped to 1..16 px) of
// an enabled text area whose computed resize is not none; the flags tell the axes it resizes
// (they stay set when the point misses).
bool point_in_textarea_resize_grip(DocumentImpl const& doc, int32_t block, Point point, bool& resize_width,
                                   bool& resize_height);

// The live control (or text-area grip) at or above the block, disabled ones passed over: fills
// `out` with its kind, element, box, range, start value, step and flags. False, and `out`
// untouched, when there is none.
bool find_live_control_at(DocumentImpl& doc, int32_t block, Point point, LiveControlDrag& out);

// The value at x across the rectangle (the left edge is min); min for an empty rectangle.
double value_from_x(Rect const& rect, int32_t x, double min, double max);
// The value at y down the rectangle (the top edge is max); max for an empty rectangle.
double value_from_y(Rect const& rect, int32_t y, double min, double max);
// More than 2 px from the press on either axis.
bool pointer_moved_past_threshold(Event const& event, LiveControlDrag const& drag);

// One pointer event of the drag in progress: the value it points at written into the control
// (a text area resized). True when something changed.
bool update_active_live_control(DocumentImpl& doc, Event const& event);

// A knob pointer's angle in degrees: -135 at min, 0 in the middle, +135 at max.
double pellax_knob_angle(double min, double max, double value);

// Writes `value` (clamped into [min, max], max becoming min + 1 when not above min, and rounded
// to the control's step) into the control; with `emit`, a changed "value" queues a live widget
// change. True when any attribute, style or text changed.
bool update_live_control_value(DocumentImpl& doc, dom::Element* element, LiveControlKind kind, double min, double max,
                               double value, bool bipolar, bool emit);

}  // namespace quorvex::detail
