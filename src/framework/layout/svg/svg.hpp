// Inline SVG: svg elements written inside an HTML document, painted into the block that holds
// them. Read this header first; each header below opens with its own details.
//
// Geometry (svg_geometry.hpp): the 2x3 transform, the path builder, shape rules, path data and
// transform lists. Everything becomes moves, lines, cubics and closes in the painter's flat
// path format; ellipses, rounded corners, quadratic segments and arcs are cubics.
// Paints (svg_paint.hpp): fill and stroke values into PathPaint, solid or gradient.
// Rendering (svg_render.hpp): the path cache, the paint state, the render context, and the
// entry point paint_direct_child_svgs.
// DOM access (svg_dom.hpp): names, attributes, the nesting cap and the walk over a drawing.
//
// What document painting does with it:
// - The block collection makes no block for an svg element or its subtree.
// - The box pass calls paint_direct_child_svgs for every painted block that has an element,
//   after the block's background and image and before its custom paint and borders, with the
//   block's transform, clip and opacity pushed. It fills an SvgBlock (element, the block
//   rectangle moved up by the block's scroll offset, computed and animated style, the block's
//   custom properties) and passes the document's SvgPathCache.
// - The document owns one SvgPathCache, empties it when new HTML is loaded and destroys it
//   with itself.
//
// Supported: groups (g, a, nested svg), path, circle, ellipse, rect, line, polyline, polygon;
// fill, stroke, opacity, fill-opacity, stroke-opacity, stroke-width, stroke-linecap,
// stroke-linejoin and transform read from attributes only (never from CSS); linear and radial
// gradients by url(#id). A view box always fills the block (aspect ratio not kept). Clip paths,
// masks, symbols, use, text and images are not drawn.
//
// Rules:
// - Ownership: the path cache belongs to the document; the render context and its gradient
//   table live while one svg element is painted. Views into the DOM are valid for that time.
// - Threading: the UI thread, inside document painting; painting writes the path cache.
// - Errors: nothing is reported. Missing or unreadable numbers take their fallbacks, malformed
//   path data keeps what was read before the fault, and whatever names no paint or outline
//   paints nothing. A block rectangle without area, or a view box whose width or height is
//   not a positive finite number, draws nothing.
// - Hostile input: no recursion on the nesting of a drawing (walks are loops, capped at
//   kMaxSvgNesting); numbers are read locale-independently and never as "inf", "nan" or
//   hexadecimal; arcs whose numbers leave the finite range become lines; the path cache is
//   emptied whole above SvgPathCache::kMaxEntries.
#pragma once

#include "framework/layout/svg/svg_dom.hpp"
#include "framework/layout/svg/svg_geometry.hpp"
#include "framework/layout/svg/svg_paint.hpp"
#include "framework/layout/svg/svg_render.hpp"
