// Fill and stroke values of inline SVG: no paint, a solid colour, or a linear or radial
// gradient defined inside the same svg element, resolved into the painter's PathPaint.
//
// Colours are read by the style engine's rules (currentcolor and var() from the block that
// holds the svg). Gradients are read from "lineargradient" and "radialgradient" elements with
// their direct "stop" children; href, gradientTransform, spreadMethod, fx and fy are not read.
// Failures are silent: the fill or stroke is simply not painted.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

class SvgPathBuilder;
struct SvgRenderContext;

struct SvgGradientStop {
  double offset = 0;                 // 0..1
  std::string_view color = "black";  // colour text, a view into the DOM
  double opacity = 1;                // 0..1
};

struct SvgGradient {
  std::string_view id;  // never empty
  bool radial = false;
  bool user_space = false;                // gradientUnits="userSpaceOnUse"; else object-bounding-box units
  double x1 = 0, y1 = 0, x2 = 1, y2 = 0;  // linear vector
  double cx = 0.5, cy = 0.5, r = 0.5;     // radial centre and radius
  std::vector<SvgGradientStop> stops;     // document order; never empty in a table
};

// Gradients by id; views into the DOM, valid while one svg element is painted.
using SvgGradientTable = std::unordered_map<std::string_view, SvgGradient>;

// Adds the gradients found anywhere below `element` (definitions included) to the table. The
// first definition of an id in document order wins; gradients without an id or without stops
// are left out, and nothing inside a gradient is searched.
void collect_svg_gradients(dom::Element const& element, SvgGradientTable& table);

// Resolves a fill or stroke text into `paint`, with every alpha multiplied by `factor`. The
// builder's bounds and transform place gradients. False when nothing is to be painted ("none",
// "transparent", an unknown colour or reference, a solid colour whose alpha ends at 0).
bool svg_paint_from_attribute(std::string_view value, SvgPathBuilder const& builder, SvgRenderContext const& context,
                              PathPaint& paint, double factor);

// A colour text (var() substituted from the block's style): currentcolor, the CSS named colours,
// hex, rgb()/rgba() and hsl()/hsla(), into 0xRRGGBBAA; false when it names no colour.
bool svg_color(std::string_view value, ResolvedStyle const& style, uint32_t& out);

// The packed 0xRRGGBBAA colour with its alpha times `factor`, rounded (halves away from zero)
// and clamped to 0..255.
Color color_with_alpha_scale(uint32_t packed, double factor);

}  // namespace quorvex::detail
