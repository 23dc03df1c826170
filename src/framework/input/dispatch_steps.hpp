// The steps every pointer handler shares, and the handlers themselves (pointer.cpp: moves and
// presses; release.cpp: releases). A handler works on one DispatchContext: the document, the
// painter dispatch was given (may be null) and the result being built. "Redraw" sets the
// result's redraw_requested.
#pragma once

#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"

namespace quorvex::detail {

struct DispatchContext {
  Document& document;
  DocumentImpl& doc;
  Painter* painter;
  DispatchResult result;

  void redraw_if(bool changed) { result.redraw_requested = result.redraw_requested || changed; }
};

// Lays the document out when a layout is due (no content width since the last structural
// change) and the viewport is known; otherwise nothing.
void ensure_layout(DispatchContext& c);
// Brings the hover chain (and, with `active`, the active chain) in step with the indices,
// redrawing when a chain changed; runs the re-hit step when a state change revealed content
// that had no block yet.
void refresh_chains(DispatchContext& c, bool active);
// After a reveal: the block list collected again, laid out when due, the hovered block hit
// anew at the pointer, the active block found again by element, both chains refreshed; redraw.
void rehit(DispatchContext& c);
// The block under the point, or -1 when nothing is, or the point is on a vertical scrollbar.
int32_t hover_target_at(DocumentImpl const& doc, Point point);
// The steady clock in nanoseconds, or the injected clock of the document's dispatch state.
int64_t dispatch_now(DocumentImpl const& doc);

// dock_pointer.cpp: the splitter and floating-panel gestures. The press probes (left button
// under the framework controls) arm one and end the press; a move or a release with one active
// belongs to it alone. Each is true when it took the event.
bool press_dock_gestures(DispatchContext& c, Event const& event);
bool move_dock_gestures(DispatchContext& c, Event const& event);
bool release_dock_gestures(DispatchContext& c, Event const& event);

// dock_tabs.cpp: the dock tab gestures. The press switches the pane to the tab and arms a drag
// (under the controls gate, left button, after the other press probes); a move arms and starts
// the drag past 6 px and drives a started one (it never ends the move); a release ends a drag or
// a pending press and then takes the release alone (true).
void press_dock_tab(DispatchContext& c, Event const& event);
void move_dock_tab(DispatchContext& c, Event const& event);
bool release_dock_tab(DispatchContext& c, Event const& event);

void pointer_move(DispatchContext& c, Event const& event);
void pointer_press(DispatchContext& c, Event const& event);
void pointer_release(DispatchContext& c, Event const& event);
// keys.cpp: the wheel scrolls; keys scroll or edit the focused text control, which typed text
// and input-method composition reach.
void wheel(DispatchContext& c, Event const& event);
void key_down(DispatchContext& c, Event const& event);
void text_input(DispatchContext& c, Event const& event);
void composition(DispatchContext& c, Event const& event);

}  // namespace quorvex::detail
