// Where an overlay (menu, popover, dropdown menu) opens next to its anchor: the viewport it must
// fit into, an estimate of its height while it is still hidden, and the placement, which picks a
// side, flips once when the overlay does not fit, limits its height and keeps it 8 px inside the
// viewport. Lengths are integer CSS pixels in on-screen coordinates. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

struct OverlayPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t max_height = 1;  // never more than the wanted height after its viewport clamp
  std::string side;        // "bottom", "top", "left" or "right"
};

// The viewport's extent when positive, else the laid-out content's; at least 1.
int viewport_width_for_overlay(DocumentImpl const& doc);
int viewport_height_for_overlay(DocumentImpl const& doc);
// The estimated outer height of an element not laid out (callers pass depth 0); 0 when nothing
// can be estimated. Looks at most eight levels below the element.
int estimate_overlay_content_height(DocumentImpl const& doc, dom::Element const* element, int depth);
// The laid-out height, else min(estimate, 240), else from the number of menu items, else the
// fallback (1 when not positive).
int overlay_height_fallback(DocumentImpl const& doc, dom::Element const* element, int fallback);
// The element's own CSS height (with padding and set borders in content-box sizing) when it has
// one, else overlay_height_fallback.
int overlay_height(DocumentImpl const& doc, dom::Element const* element, int fallback);
// Places a width x height overlay next to `anchor`. `placement` begins with the side ("top",
// "left", "right"; anything else is bottom) and asks for end alignment by containing "end".
OverlayPlacement place_overlay(DocumentImpl const& doc, Rect anchor, int width, int height, std::string_view placement,
                               int gap);

}  // namespace quorvex::detail
