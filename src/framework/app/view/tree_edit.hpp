// Steps shared by the build pass, the attribute operations and the child builds.
#pragma once

#include <cstddef>
#include <functional>

#include "framework/app/view/view_state.hpp"

namespace quorvex::detail {

// Forgets the handlers and widget names of the subtrees of nodes [first, last).
void forget_subtrees(ViewState& s, WidgetNode const* first, WidgetNode const* last);

// At a pass's end: drops every click, change and commit handler the pass did not give, and the
// clickable mark of a node whose click handler goes.
void drop_handlers_not_given(View& view);

// At a pass's end: "Duplicate widget id" for each name the pass gave a node while its earlier
// holder is still live with it. A holder the pass removed had its widget moved, which is no
// duplicate.
void report_duplicate_names(ViewState& s);

// Removes parent.children from index `first` on: forgets their handlers and names, reports
// each to `sink` (may be null), cuts every open-node stack entry that lies inside them (so a
// builder that clears an open ancestor cannot leave a dangling entry), then erases them.
void drop_children(ViewState& s, WidgetNode& parent, size_t first, ViewSink* sink);

// Removes every child of `node`, reporting the removals to the View's current sink, else to the
// routed one; the handlers and names are forgotten and the tree changes even when no sink
// takes the removals.
void drop_all_children_routed(View& view, WidgetNode& node);

// Reports a change made now: to the current sink, else through View::emit_mutation.
template <class Op>
void report_now(View& view, Op const& op) {
  if (ViewSink* sink = view.current_sink()) {
    op(*sink);
  } else {
    view.emit_mutation([&op](ViewSink& routed) { op(routed); });
  }
}

}  // namespace quorvex::detail
