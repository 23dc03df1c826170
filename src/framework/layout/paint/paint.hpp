// Document painting: what turns a laid-out, styled block list into painter calls. Read this
// header first; each header below opens with its own details.
//
// Order and effects (paint_order.hpp, paint_driver.hpp): the stacking order (the layers of each
// stacking context: in-flow boxes, floats, content, positioned blocks; core/stacking.hpp),
// display none and visibility, keyframe animation sampling once per paint, scroll offsets,
// transforms, clips and opacity around each item. The driver works over a PaintTree, which the
// document implements over its blocks.
// Boxes (box_paint.hpp): shadows, background colour, gradients, grid pattern, background layers,
// inset shadows, images and borders side by side.
// Text (text_paint.hpp): block text, text controls with selection, caret and input-method
// underline, decorations.
// Control glyphs (control_paint.hpp): the built-in controls' marks, knobs, sliders, grips,
// chevrons, list markers and drop indicators, and which block gets which.
// Custom paint (push_guard.hpp): an application's callback behind a guard that keeps the
// painter's stacks balanced and reports what it throws.
// Geometry (paint_geometry.hpp): rounding, insets, corner radii and arcs shared by the above.
//
// Rules:
// - Ownership: everything painted is borrowed for the call; the per-paint arrays (PaintState)
//   belong to the document and keep their storage between paints.
// - Threading: the UI thread, inside one paint; nothing here locks.
// - Balance: every push onto the painter is popped by the code that pushed it, last first, also
//   when painting throws; display-list culling and diffing rely on it.
// - Errors: nothing is reported except a custom paint callback that throws (logged, and the
//   paint goes on). Absent or unreadable values take their defaults; empty boxes paint nothing.
// - Depth: no walk recurses on the depth of the block list; parents are visited before their
//   children, so per-block state is carried down in one pass.
// - Diagnostics: QUORVEX_PAINT_TRACE (read once per process) prints one line per painted item of
//   a submenu block.
#pragma once

#include "framework/layout/paint/box_paint.hpp"
#include "framework/layout/paint/control_paint.hpp"
#include "framework/layout/paint/paint_driver.hpp"
#include "framework/layout/paint/paint_geometry.hpp"
#include "framework/layout/paint/paint_order.hpp"
#include "framework/layout/paint/push_guard.hpp"
#include "framework/layout/paint/text_paint.hpp"
