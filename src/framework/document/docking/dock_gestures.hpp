// The pointer gestures of floating panels and splitters: the probes that arm a move, a resize or
// a splitter drag at a press, the updates of each pointer move and the commit of a move. Input
// dispatch owns the event flow and the records' lives; these functions fill, read and apply the
// records. A move changes no attribute until its commit (painting shows the offset); a resize
// and a splitter drag rewrite one `style` attribute per move through the document's restyling
// attribute path. Every refusal is silent: a probe returns false and the press goes on.
// UI thread only; the walks follow block parents and never recurse.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

// Minimum size of a resized floating panel.
inline constexpr int32_t kFloatMinWidth = 160, kFloatMinHeight = 80;

// ---- floating panel move ----
// Arms a move when the press is inside a drag handle of a `data-plx-drag` element and not on a
// tab, a form control or a framework control; writes "float-drag-arm ..." to the dock trace.
bool find_float_drag_at(DocumentImpl const& doc, int32_t block, Point pointer, FloatDrag& out);
// The shown position follows the pointer (clamped into the bounds); true when it changed. Marks
// the document for repaint; the DOM is not changed.
bool update_float_drag(DocumentImpl& doc, Event const& event);
// Writes the final `left` and `top` into the element's style (other declarations kept, the four
// insets dropped); true when the attribute changed.
bool commit_float_drag(DocumentImpl& doc, Event const& event);

// ---- floating panel resize ----
// Arms a resize on a resize zone or within the corner squares (12 px) and edge bands (5 px) of a
// resizable floating panel or toolbar; writes "float-resize-arm ..." to the dock trace.
bool find_float_resize_at(DocumentImpl const& doc, int32_t block, Point pointer, FloatResize& out);
// The rectangle the resize gives at the event's pointer, in document coordinates.
Rect float_resize_rect(FloatResize const& resize, Event const& event);
// Rewrites the style with the new rectangle; true when the attribute changed.
bool update_float_resize(DocumentImpl& doc, Event const& event);
// 8 (nwse) for top-left and bottom-right, 9 (nesw) for the other corners, 6 sideways, 7 up and
// down, 0 for no direction.
int32_t cursor_for_float_resize_dir(int32_t dir);

// ---- hosts, origins, selectors ----
Rect root_float_host_bounds(DocumentImpl const& doc);
Rect document_float_host_bounds(DocumentImpl const& doc);
Point float_containing_block_origin(DocumentImpl const& doc, int32_t block);
// "#id", ".class" or a bare class name, matched on strict ancestors (nearest first).
dom::Element* closest_ancestor_matching(dom::Element* element, std::string_view selector);
// The declarations of `style` without those named in `dropped` (names trimmed, pieces trimmed,
// empty pieces gone), joined with ";", then ";" and `appended` (no ";" when nothing was kept).
std::string rewrite_inline_style(std::string_view style, std::initializer_list<std::string_view> dropped,
                                 std::string_view appended);

// ---- splitter drag ----
// Arms a drag of the splitter at or above the hit block; both neighbours need blocks.
bool find_splitter_at(DocumentImpl const& doc, int32_t block, Point pointer, SplitterDrag& out);
// Sizes the neighbours from their sizes at the press plus the pointer's travel (at least 24 px
// each); true when a style attribute changed.
bool update_splitter_drag(DocumentImpl& doc, Event const& event);
// The element's whole style becomes "flex:0 0 <size>px;min-width:0;min-height:0".
bool set_pane_flex_size(DocumentImpl& doc, dom::Element* element, int32_t size);

}  // namespace quorvex::detail
