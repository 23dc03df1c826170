// The built-in controls' glyphs that the style language cannot express: drop indicators and
// list markers (box pass), and the grip texture, select chevron, native check, radio and switch
// marks, knob arcs and pointer, framework check and radio marks, colour swatch, text-area
// resize grip and range slider (content pass). Each is a function of the block's rectangle
// (scroll applied), the few values that drive it and the painter; which block gets which glyph
// is decided by document painting from tags, classes and attributes.
//
// Angles of the knob paths are degrees on screen: 0 points right and positive turns clockwise.
// Nothing is reported: a value that does not parse takes its default, a box too small for a
// glyph paints nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

// ---- box pass ----

enum class DropIndicator : uint8_t { None = 0, Into = 1, Before = 2, After = 3 };
// The accent is 0xRRGGBBAA.
void paint_drop_indicator(Painter& painter, Rect const& rect, DropIndicator kind, uint32_t accent);
// The accent of a drop indicator: the "--plx-accent" custom property as a hex colour, else the
// framework's blue.
uint32_t drop_indicator_accent(CustomPropertyMap const* properties);

// A list item's marker left of its box: a dot, ring or square, or the ordinal and a full stop.
void paint_list_marker(Painter& painter, Rect const& rect, ComputedStyle const& computed, AnimatedStyle const& animated,
                       std::string_view font_family, int32_t ordinal);

// The line-height factor the painter's text boxes take: hundredths of the size above 0, a px
// value divided by the size below 0, 0 for normal.
float line_height_factor(ComputedStyle const& style);

// ---- content pass ----

// A 5 x 4 pixel tile repeated across the box and centred, clipped to the box. Drawn as a few
// fills (one per colour), not pixel by pixel.
void paint_grip_texture(Painter& painter, Rect const& rect);

// The drop-down chevron at the right end of a single-line select.
void paint_select_chevron(Painter& painter, Rect const& rect, bool form_select, Color text);

// A tick in the box's 20 x 20 grid.
void paint_check_mark(Painter& painter, Rect const& rect, Color color);
// The dot of a checked radio button; `min_radius` keeps tiny boxes visible.
void paint_radio_dot(Painter& painter, Rect const& rect, float min_radius, Color color);
// The knob of a native switch: right and white when on, left and translucent when off.
void paint_switch_knob(Painter& painter, Rect const& rect, bool checked);

struct KnobValue {
  double min = 0, max = 1, value = 0;
  bool bipolar = false;
};
// The knob's 270-degree track and its value arc; `framework` picks the framework's track colour.
void paint_knob(Painter& painter, Rect const& rect, KnobValue const& value, bool framework, Color accent);
// The pointer line of a knob's cap.
void paint_knob_pointer(Painter& painter, Rect const& cap, KnobValue const& value, Color accent);
// The accent of a knob: var(--plx-accent) resolved against the knob's own style, else the
// default of its kind.
Color knob_accent(ComputedStyle const& computed, AnimatedStyle const& animated,
                  std::shared_ptr<CustomPropertyMap const> const& properties, bool framework);

// The colour of a colour input, inside its borders and part of its padding.
void paint_color_swatch(Painter& painter, Rect const& rect, ComputedStyle const& style, uint32_t color);
// Two diagonal strokes in the bottom-right corner of a resizable text area.
void paint_textarea_grip(Painter& painter, Rect const& rect, ComputedStyle const& style, Color color);
// The track, the filled part and the thumb of a range input.
void paint_range_slider(Painter& painter, Rect const& rect, double min, double max, double value, bool form_range,
                        Color text);

// ---- path routines ----

// Starts a path at the point of the circle at angle `a`.
void knob_circle_start(std::vector<float>& path, float cx, float cy, float r, float a);

// (value - min) / (max - min) clamped to 0..1; 0 when max is not above min.
double control_fraction(double value, double min, double max);

// ---- which glyphs a block gets ----

// What the glyph triggers read of a block and of its parent block.
struct ControlBlock {
  Rect rect;  // scroll applied
  std::string_view tag;
  std::string_view input_type;
  std::string_view role;
  bool checked = false;
  dom::Element const* element = nullptr;  // its classes and attributes; null: none
  ComputedStyle const* computed = nullptr;
  AnimatedStyle const* animated = nullptr;
  std::shared_ptr<CustomPropertyMap const> custom_properties;
  std::string_view font_family;
  int32_t list_ordinal = 0;
  // The parent block, for knob caps and framework check boxes; no element when there is none.
  dom::Element const* parent_element = nullptr;
  ComputedStyle const* parent_computed = nullptr;
  AnimatedStyle const* parent_animated = nullptr;
  std::shared_ptr<CustomPropertyMap const> parent_custom_properties;
};

// Drop indicators and the list marker (after the borders).
void paint_box_pass_controls(Painter& painter, ControlBlock const& block);
// The grip texture (before the text).
void paint_controls_before_text(Painter& painter, ControlBlock const& block);
// Chevron, native marks, knob, knob pointer, framework marks, swatch, text-area grip and slider
// (after the text).
void paint_controls_after_text(Painter& painter, ControlBlock const& block);

// The drop indicator a "class" attribute asks for: into wins over before, before over after.
DropIndicator drop_indicator_of(std::string_view class_name);

}  // namespace quorvex::detail
