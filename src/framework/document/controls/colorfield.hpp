// The framework's colour field as the document writes it: one colour kept consistent across the
// field's parts (chip, hex input, picker chip and input, saturation/value square with its cursor,
// hue bar cursor), read back from them, and converted between HSV, RGB and the "#RRGGBB" text
// that the DOM and change records carry; and the pointer drags on the chip, the square and the
// hue bar, whose record is ControlState::colorfield_drag (input dispatch decides when they run).
//
// Every write goes through the attribute mutation path (mutation.hpp). UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

// Hue in degrees, saturation and value in 0..1.
struct HsvColor {
  double h = 0, s = 0, v = 0;
};
// Where a colour text does not parse.
inline constexpr HsvColor kFallbackColorfieldHsv{210, 0.7, 0.85};

Color hsv_to_color(HsvColor hsv);
// Trimmed "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (the "#" may be left out) as "#RRGGBB" in
// upper case, alpha dropped; empty when it does not parse.
std::string normalize_hex_color(std::string_view text);
HsvColor parse_color_hsv(std::string_view text, HsvColor fallback);

// The element that carries the field's value and name: the element or its nearest ancestor whose
// "data-qvx-widget" is "colorfield", else the nearest with a "data-qvx-name", else the element.
dom::Element* colorfield_root(dom::Element* element);
// The first colour text that parses of: the root's "data-value", the element's own, the chip's
// "data-plx-color", the hex input's "value"; the fallback colour when none does.
HsvColor current_plx_colorfield_hsv(dom::Element* element);
// Writes the colour into the field's parts (found from `element` down); with `emit`, queues a
// widget change on the root when its colour text changed. True when an attribute changed.
bool sync_plx_colorfield(DocumentImpl& doc, dom::Element* element, HsvColor hsv, bool emit, bool live);
// The same for a colour text; false without a change for text that does not parse.
bool sync_plx_colorfield(DocumentImpl& doc, dom::Element* element, std::string_view text, bool emit, bool live);

// ---- drags ----
// A press on a chip, square or hue bar inside a colour field (found by walking up from the block
// the press hit, what is painted on top; only when it hit none, by the part boxes under the
// point, later blocks first) records the drag; false when none.
bool begin_plx_colorfield_drag(DocumentImpl& doc, int32_t block, Event const& event);
// The colour for the pointer: the chip moves value (200 px for the range, up is brighter) and
// hue (a degree per pixel, wrapping) or, with Ctrl or Super, saturation (200 px for the range);
// the square sets saturation and value and the bar the hue from the point. Synced with `live`.
bool update_plx_colorfield_drag(DocumentImpl& doc, Event const& event, bool emit);
// The last step without a change of its own, then one final change when the colour differs from
// the one at the press.
bool finish_plx_colorfield_drag(DocumentImpl& doc, Event const& event);

}  // namespace quorvex::detail
