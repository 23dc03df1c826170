// The dock trace: numbered diagnostic lines "[quorvex:dock #n] text" that the dock gestures
// write, and state lines that describe a document's whole dock state in one sorted text.
//
// Switch: on while a capture callback is installed, or QUORVEX_DOCK_TRACE is non-empty and not
// exactly "0", or QUORVEX_DOCK_TRACE_FILE is non-empty; both variables are read at every check.
// A line goes to the capture callback, then to the trace file (opened once per path: append,
// create, close-on-exec, no symlink, mode 0600, regular files only) or, without one that can be
// opened, to the log at level debug. Control bytes in a line are written as \xNN, so text taken
// from the document cannot start a line of its own.
//
// Threads: the line counter is atomic and the file or log write happens under the trace lock.
// The callback is swapped under that lock and called outside it, on a copy; a callback that
// writes dock lines itself does not reach itself again on that thread (its lines still reach the
// file or log). State lines are built on the thread that owns the document.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

bool dock_trace_enabled();
// Replaces the capture callback; an empty function removes it.
void set_dock_trace_capture(std::function<void(std::string const&)> capture);
void dock_trace(std::string text);
// "state reason=<reason> <summary>", remembering the summary.
void dock_trace_state(DocumentImpl& doc, std::string_view reason);
// The same, only when the summary differs from the remembered one.
void dock_trace_state_if_changed(DocumentImpl& doc, std::string_view reason);

// ---- text builders ----
struct DockGraphEntry {
  bool floating = false;
  std::string parent;
  int32_t side = 0;
};
using DockGraph = std::map<std::string, DockGraphEntry>;

std::string dock_state_summary(DocumentImpl const& doc);
// "cycle:..." and "missing-parent:..." warnings of the placement graph, sorted; "none" for none.
std::string dock_graph_warnings(DockGraph const& graph);
// Sorted, duplicates removed, joined with `separator`; empty strings add nothing.
std::string sorted_join(std::vector<std::string> items, std::string_view separator);
// "(x,y,wxh)".
std::string dock_rect_summary(Rect const& rect);
// "none", "float rect=(x,y,wxh)" or "dock parent=P side=S[ size=N]".
std::string dock_placement_summary(Document::DockPlacement const& placement);
// The text with bytes below 0x20 and 0x7f written as \xNN (two upper-case hex digits).
std::string escape_trace_text(std::string_view text);

}  // namespace quorvex::detail
