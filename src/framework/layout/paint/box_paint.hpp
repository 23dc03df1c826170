// Box painting: everything of a block's box that is not text or a control glyph. A driver calls
// paint_box_background, then the block's inline drawings and custom paint, then
// paint_box_borders, all inside the block's transform, clip and alpha.
//
// Backgrounds, gradients and inset shadows are cut by background-clip and rounded by the box's
// own corners, or by the inner corners of the clipping container the box touches; shadows and
// borders always use the box's own corners.
//
// Borders are painted side by side, each side in its own strip: a side that has no width or no
// colour paints nothing at all, so a rounded box with borders on some sides shows no line where
// the others would be. One colour and one width all round is a single ring.
#pragma once

#include <string_view>
#include <vector>

#include "framework/layout/paint/paint_geometry.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// The nearest clipping container of a clipped box: the clip in force and the container's own
// box and style, whose inner corner rounding the background takes where the box touches the
// clip.
struct ClipContainer {
  Rect clip;
  Rect rect;
  ComputedStyle const* computed = nullptr;
};

// One box to paint. The styles and payloads are borrowed for the call.
struct BoxPaint {
  Rect rect;  // border box, scroll applied
  ComputedStyle const* computed = nullptr;
  AnimatedStyle const* animated = nullptr;
  std::vector<BoxShadowLayer> const* shadows = nullptr;  // null: the animated style's single shadow
  std::vector<GradientStop> const* gradient_stops = nullptr;
  std::vector<BackgroundLayer> const* background_layers = nullptr;
  ClipContainer const* clip_container = nullptr;  // set only for a clipped box
  std::string_view image_source;                  // an image block's source
};

// Outer shadows, background colour, gradients, grid pattern, background layers, inset shadows
// and the image of an image block, in that order.
void paint_box_background(Painter& painter, BoxPaint const& box);

// The four borders.
void paint_box_borders(Painter& painter, BoxPaint const& box);

// ---- steps, exposed for their tests ----

// The background's corner radii: the box's own, raised to the container's inner radii at the
// corners where the box touches the container's clip.
CornerRadii background_corner_radii(BoxPaint const& box);

// The rectangle backgrounds are painted in (background-clip) and its corner radii, reduced by
// the larger adjacent inset.
void background_area(BoxPaint const& box, CornerRadii const& radii, Rect& area, CornerRadii& area_radii);

// One border side drawn as a line of the given style (dashed as dashes, dotted as dots, double
// as two rules, solid as one rule), centred on the segment.
void paint_border_line(Painter& painter, ComputedStyle::BorderStyle style, Color color, float x0, float y0, float x1,
                       float y1, float width);

// Appends, for a rounded box, the outline of the border strip of the sides first..last
// (clockwise from the top: 0 top, 1 right, 2 bottom, 3 left; last may be first + 3 at most, and
// wraps). A corner shared with a side outside the run is split where the two widths meet; a side
// of width 0 leaves its neighbour the whole corner, so the strip tapers to nothing there.
// `overlap` (degrees) extends both split ends into the neighbours' corners.
void append_border_strip(std::vector<float>& path, RectF const& box, CornerRadii const& radii, float const widths[4],
                         int first, int last, float overlap = 0);

}  // namespace quorvex::detail
