// Document layout: gives every block of a document a laid-out rectangle for a viewport. Read this
// header first; the headers beside it hold the steps:
//   block_measure.hpp    baselines, layout inputs, automatic minimum sizes (CSS min-*: auto)
//   margin_collapse.hpp  block-flow margin collapsing on the pass's own styles
//   flex_bridge.hpp      the flex tree kept between passes, text measuring, read-back
//   flex_style.hpp       each node's flex style from its block's computed style
//   table_columns.hpp    table column widths between two flex runs
//   grid_columns.hpp     grid fraction columns between two flex runs
//   float_placement.hpp  floats beside the flow
//   layout_dump.hpp      the QUORVEX_LAYOUT_DUMP lines
//   pass_caches.hpp      what layout and painting keep in the document between runs
// Document painting (document_paint.cpp, Document::draw) is this area's too: it hands the laid-out
// blocks to the painters under paint/ and svg/ as a paint tree.
// Framework vector fields, which restack by their laid-out width and ask for another pass, are
// the controls' (framework/document/controls/vector_fields.hpp).
//
// The pass (Document::layout, layout_document) is a pipeline over the pre-order block list:
// react to a viewport change (media blocks and the resolver; the document is re-resolved in
// place, never reloaded), register font faces, measure, resolve percentage margins and paddings,
// collapse margins, run the flex engine (a second time when tables or grids need column widths or
// column items their content height; the body is a box of the tree, fixed boxes are placed in the
// viewport and absolute ones without a positioned ancestor in the initial containing block),
// write the boxes back, place floats, then derive the content size, content heights, scroll clamps and
// dirty rectangles.
//
// Rules of the area:
// - The area sits above the document model: it includes the model's headers, never the reverse.
// - Layout never writes the style store: it works on its own table of the computed styles.
// - What persists lives in the document: viewport, media signature, resolver, block rectangles,
//   content heights, scroll offsets, content size, and this area's pass caches (the flex tree and
//   the storage of the working arrays), which the document owns but only this area reads. The kept tree only saves work: every pass gives the same
//   boxes as a fresh tree would (a node is described again only when its input, its style or its
//   parent's changed, and stays clean only when its style, text and constraints did not change).
// - Measured inputs are kept too: a pass over the same blocks, stored styles (but for placement
//   fields: insets, alignment, flex factors), painter and root style takes them as they were and
//   runs only the flex engine and what follows it (a width change, a control moving its thumb).
//   Pages with percentage margins or paddings, clearance or images measure on every pass.
// - The painter is optional and never owned: with one, text and images are measured through it;
//   without one (headless), fixed estimates stand in.
// - Work the pass asks for itself is bounded: at most one more flex run per round, a second
//   round only when percentage margins or paddings met other widths than the first assumed, and
//   at most three passes when framework vector fields restack themselves by their laid-out width.
// - No recursion on the depth of the block list. Nothing throws but allocation.
// - UI thread only. The dump switch is the one process-wide state (read once).
#pragma once

#include "framework/document/document_impl.hpp"
#include "framework/layout/flex_bridge.hpp"

namespace quorvex::detail {

// The whole pass; Document::layout forwards here.
void layout_document(DocumentImpl& doc, int width, int height, Painter* painter);

// The body laid out as a block of a viewport `width` wide: its width from width, min-width and
// max-width, auto side margins centring it, percentages of the viewport's width. `box` is what
// the flex tree lays out (its top the uncollapsed top margin); `top`, `right`, `bottom` and `left`
// are the insets of its content box from the viewport's edges (`right` is negative where the body
// is wider than the viewport; `top` and `bottom` hold the vertical margins, paddings and
// borders). All zero without a body or a resolver.
struct BodyEdges {
  BodyBox box;
  int top = 0, right = 0, bottom = 0, left = 0;
  int margin_top = 0;
  // Block flow with no top padding or border: the top margin collapses with the first children's;
  // with no bottom padding or border and an auto height, the bottom one with the last children's.
  bool top_margin_collapses = false;
  bool bottom_margin_collapses = false;
  bool percentages = false;  // some margin or padding is a percentage
};
BodyEdges body_edges(DocumentImpl& doc, int width);

}  // namespace quorvex::detail
