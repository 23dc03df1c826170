// Framework trees and the row reports of virtual lists and trees. A tree is flat in the DOM: the
// "plx-tree" element holds its "plx-tree__row" rows as one sequence, each row's level is the
// "--depth" custom property of its inline style, and a row's children are the rows right after
// it one level deeper (a row without them is a leaf). Rows below a closed row carry "hidden",
// rows past a gap in levels included: a row hangs under the nearest row before it that is less
// deep, a leaf too, whose chevron shows it while open. A chevron click opens or closes a
// row; a dragged row moves with its subtree before, after or into another row. Virtual
// containers ("data-qvx-virtual") render their rows themselves, so a chevron or checkbox there
// only queues a report ("toggle:<row>", "check:<index>:1|0") for the application.
//
// Input dispatch decides when these run; the press record lives in ControlState::tree_drag.
// UI thread only; null elements and bad indices find nothing and change nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

enum class TreeDropPosition : int32_t { None = 0, Before = 1, After = 2, Into = 3 };

// ---- rows ----
// "--depth" of the row's inline style read as a decimal integer prefix, clamped to 0..128;
// 0 when absent or not a number.
int tree_row_depth(dom::Element const* row);
// Every descendant row of the element in document order (rows inside rows included).
void collect_tree_rows(dom::Element* element, std::vector<dom::Element*>& out);
// The row followed by its following sibling rows that are deeper than it; empty for a non-row.
std::vector<dom::Element*> collect_tree_row_subtree(dom::Element* row);

// ---- opening and closing ----
// A press on a row's chevron (not a leaf one) flips it, recomputes which rows are hidden and
// queues "open" or "closed" on the tree. False when nothing changed or no chevron is there.
bool toggle_plx_tree_chevron_control(DocumentImpl& doc, int32_t hovered);

// ---- dragging ----
bool find_plx_tree_row_at(DocumentImpl& doc, int32_t hovered, dom::Element*& tree, dom::Element*& row);
// False for null, "draggable" "false" and "aria-disabled" "true".
bool plx_tree_row_draggable(dom::Element const* row);
// The first visible row whose box (widened to the tree's width) holds the point; null when none.
dom::Element* tree_row_at_point(DocumentImpl& doc, dom::Element* tree, Point p);
// Upper 30 %: before, lower 30 %: after, else into (also without a box or of height 0).
TreeDropPosition tree_drop_position(DocumentImpl& doc, dom::Element* target, int32_t y);
// A move of the pending press: past 6 px it becomes a drag and marks the drop target.
bool update_plx_tree_drag(DocumentImpl& doc, Event const& event);
bool clear_tree_drop_classes(DocumentImpl& doc, dom::Element* row);
// The marks removed and the record emptied; true when a class changed.
bool cancel_plx_tree_drag(DocumentImpl& doc);
// The drop: moves the row and its subtree and rewrites depths, changing no row's open state (the
// moved rows hide only under a row that hides its children), refreshes the document and queues
// "reorder". False (the caller cancels) when there is nothing to drop on.
bool finish_plx_tree_drag(DocumentImpl& doc, Event const& event);

// ---- virtual rows ----
bool toggle_virtual_tree_chevron(DocumentImpl& doc, int32_t hovered);
// For a checkbox toggled in a virtual row (block of the checkbox): "check:<data-index>:1|0" on
// the nearest virtual container; nothing outside one.
void emit_virtual_row_check(DocumentImpl& doc, int32_t block, bool checked);

}  // namespace quorvex::detail
