// The whole-document refresh after the DOM's structure changed in ways no block can scope (a
// dock drop, a tree drag, a global settle of a view batch): styles re-matched, the block list
// rebuilt, hover and active state forgotten (kept by a view batch's settle) and the old document
// area repainted. Beside it, the
// raw DOM writes of dock surgery and tab upkeep, which restyle nothing themselves and leave the
// elements they touched for the next refresh. UI thread only; nothing recurses on DOM depth.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// While a view batch has been seen and the dock structure flag is set (a drop on a View-built
// document), only the subtrees touched by raw writes since the last refresh are re-parsed and
// re-matched ("bootstrap" in the trace); otherwise the whole document is.
// A drop happens under the pointer's own release, which forgets the hovered and pressed
// elements; a view batch changes the page under a resting pointer, whose elements keep their
// states until the pointer is hit-tested again.
enum class PointerStates : uint8_t { Forget, Keep };
void dock_structure_changed(DocumentImpl& doc, PointerStates states = PointerStates::Forget);

// Remembers that the element (or its position) changed behind the restyle machinery; the next
// dock_structure_changed re-matches it with its parent's subtree. Null does nothing.
void note_dock_touched(dom::Element* element);

// ---- raw DOM primitives (no restyle, dirty marking or batch bookkeeping) ----
// A new detached element with "class" set when `classes` is not empty; null when the DOM cannot
// create it (or without a DOM).
dom::Element* create_element_with_class(DocumentImpl& doc, std::string_view tag, std::string_view classes);
void set_attribute_raw(dom::Element* element, std::string_view name, std::string_view value);
void remove_attribute_raw(dom::Element* element, std::string_view name);
// Adds or removes one class token, the other tokens kept in order.
void set_class_raw(dom::Element* element, std::string_view token, bool present);
// Moves `node` under `parent` before `before` (null appends) with the DOM's removal that sends no
// notification, so the document keeps what it knows of the node (weak handles, drags); notes the
// old and new places. On a refused insertion the node goes back where it was; false then, and
// for null arguments, a `before` of another parent or a move into the node's own subtree.
bool move_dock_node(dom::Node* parent, dom::Node* node, dom::Node* before);
// Counts the raw writes and moves noted on this thread (note_dock_touched), so that a caller can
// tell whether a sequence of surgery steps changed the DOM.
uint64_t dock_raw_write_count();
// Test seam: after `successes` more successful creations, create_element_with_class fails until
// this is called with a negative count (the default). This thread only.
void set_dock_creation_failure_after(int32_t successes);

// ---- pane upkeep ----
// "plx-dockpane--single-tab" for one tab, "plx-dockpane--multi-tab" for more (the title tab
// counted), "plx-dockpane--title-only" with a title tab; each removed when it does not hold.
void refresh_pane_tab_classes(dom::Element* pane);
// A "panels" pane in a floating panel with exactly one tab gets the title-bar form: the tab
// moves into a title bar (made when missing) and the tab bar is hidden.
void ensure_floating_title_bar(DocumentImpl& doc, dom::Element* pane);

}  // namespace quorvex::detail
