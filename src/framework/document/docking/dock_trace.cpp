// The dock trace channel and the state summary.
#include "framework/document/docking/dock_trace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/log.hpp"

namespace quorvex::detail {

namespace {

using Capture = std::function<void(std::string const&)>;

// The file lines go to: opened once for the path the variable names, reopened only when the
// variable names another path. A path that could not be opened is not tried again.
struct TraceFile {
  // The path last tried, whether or not it opened; for_path opens again only when the wanted path
  // differs from it.
  std::string path;
  int fd = -1;
  bool failed = false;

  ~TraceFile() { close_fd(); }
  void close_fd() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // The descriptor for `wanted`, or -1 (then the line goes to the log).
  int for_path(std::string_view wanted) {
    // After a failed open, `path` equals `wanted` and `fd` is -1, so later lines skip the open.
    // Changing to another path and back does try again.
    if (wanted != path) {
      close_fd();
      path.assign(wanted);
      failed = false;
      open_path();
    }
    return fd;
  }
  void open_path() {
    // No symlink is followed and nothing but a regular file is written; O_NONBLOCK keeps a FIFO
    // without reader from blocking the open.
    int const d = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (d < 0) {
      failed = true;
      return;
    }
    // Asked of the descriptor, not the path, so the answer concerns the file that was really
    // opened even if the path has since been changed.
    struct stat st {};
    if (::fstat(d, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(d);
      failed = true;
      return;
    }
    fd = d;
  }
};

// State shared by all tracing threads. The lock guards `capture` and `file`; the two atomics are
// used without it, so the enabled check and the numbering do not wait for a line being written.
struct Channel {
  std::mutex lock;
  std::shared_ptr<Capture const> capture;  // swapped under the lock
  // Mirrors whether `capture` is set, so that dock_trace_enabled need not take the lock.
  std::atomic<bool> capture_installed{false};
  std::atomic<uint64_t> counter{1};
  TraceFile file;
};

Channel& channel() {
  static Channel* c = new Channel;  // lives until exit: lines may come from static destructors
  return *c;
}

// Where this thread is in a line's delivery: a callback that traces must neither reach itself
// again nor take the lock its caller holds.
enum class Stage : uint8_t { Idle, Capture, Delivery };
// Kept per thread, so a delivery on one thread does not silence lines from another.
thread_local Stage t_stage = Stage::Idle;

// Puts back the saved stage, not Idle. When a callback traces, its line goes from Capture to
// Delivery and back to Capture, so the callback still cannot reach itself.
struct StageGuard {
  Stage saved;
  explicit StageGuard(Stage s) : saved(t_stage) { t_stage = s; }
  ~StageGuard() { t_stage = saved; }
  StageGuard(StageGuard const&) = delete;
  StageGuard& operator=(StageGuard const&) = delete;
};

// Carries on after a short write: if 60 of 100 bytes are taken, the next call starts at byte 60.
// An interrupted call is repeated; any other failure gives false, possibly with part of the line
// already written.
bool write_all(int fd, std::string const& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t const n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// An unset variable and an empty one look the same to callers. The view points into the
// environment's own storage, so use it at once and do not keep it.
std::string_view env_view(char const* name) {
  char const* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

}  // namespace

// Any one of the three switches is enough: a file path turns tracing on even when
// QUORVEX_DOCK_TRACE is "0".
bool dock_trace_enabled() {
  if (channel().capture_installed.load(std::memory_order_acquire)) return true;
  std::string_view const on = env_view("QUORVEX_DOCK_TRACE");
  if (!on.empty() && on != "0") return true;
  return !env_view("QUORVEX_DOCK_TRACE_FILE").empty();
}

// An empty function removes the callback. A thread that has already copied the old pointer in
// dock_trace may still call the old callback after this returns.
void set_dock_trace_capture(Capture capture) {
  std::shared_ptr<Capture const> next = capture ? std::make_shared<Capture const>(std::move(capture)) : nullptr;
  Channel& c = channel();
  {
    std::lock_guard<std::mutex> hold(c.lock);
    c.capture.swap(next);
    c.capture_installed.store(c.capture != nullptr, std::memory_order_release);
  }
  // The old callback is released here, outside the lock.
}

// Keeps one trace call on one line: a newline becomes \x0A. Bytes from 0x80 up pass unchanged, so
// UTF-8 text survives; backslashes are not escaped, so the result cannot be reliably turned back.
std::string escape_trace_text(std::string_view text) {
  static char const kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Plain char may be signed, and then bytes from 0x80 up would be negative and pass the "below
    // 0x20" test.
    auto const b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7f) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

void dock_trace(std::string text) {
  // A log handler reached from this thread's own delivery: the log is busy with this channel.
  if (t_stage == Stage::Delivery || !dock_trace_enabled()) return;
  Channel& c = channel();
  // Numbered before delivery, so with several threads the lines can reach the file out of number
  // order.
  uint64_t const n = c.counter.fetch_add(1, std::memory_order_relaxed);
  std::string const line = "[quorvex:dock #" + std::to_string(n) + "] " + escape_trace_text(text);
  // A line traced by the callback itself skips the callback but still goes on to the file or log.
  if (t_stage != Stage::Capture) {
    std::shared_ptr<Capture const> capture;
    {
      std::lock_guard<std::mutex> hold(c.lock);
      // The copy keeps the callback alive if it is replaced during the call, and the lock is
      // released first so that the callback may trace or install another one.
      capture = c.capture;
    }
    if (capture) {
      StageGuard stage(Stage::Capture);
      (*capture)(line);
    }
  }
  // Held through the write, so lines do not mix and no other thread closes the descriptor in use.
  // If the file cannot be opened or written, the line goes to the log.
  std::lock_guard<std::mutex> hold(c.lock);
  StageGuard stage(Stage::Delivery);
  std::string_view const path = env_view("QUORVEX_DOCK_TRACE_FILE");
  if (!path.empty()) {
    int const fd = c.file.for_path(path);
    if (fd >= 0 && write_all(fd, line + "\n")) return;
  }
  log_msg(LogLevel::Debug, line.c_str());
}

void dock_trace_state(DocumentImpl& doc, std::string_view reason) {
  if (!dock_trace_enabled()) return;
  // Stored even though this function always traces, because dock_trace_state_if_changed compares
  // against it.
  doc.dock.dock_trace_last = dock_state_summary(doc);
  dock_trace("state reason=" + std::string(reason) + " " + doc.dock.dock_trace_last);
}

void dock_trace_state_if_changed(DocumentImpl& doc, std::string_view reason) {
  if (!dock_trace_enabled()) return;
  std::string summary = dock_state_summary(doc);
  // The reason is not compared: the same state under a new reason traces nothing.
  if (summary == doc.dock.dock_trace_last) return;
  doc.dock.dock_trace_last = std::move(summary);
  dock_trace("state reason=" + std::string(reason) + " " + doc.dock.dock_trace_last);
}

// ---- text builders ----

std::string sorted_join(std::vector<std::string> items, std::string_view separator) {
  std::sort(items.begin(), items.end());
  // unique drops only adjacent repeats, which is why the sort comes first.
  items.erase(std::unique(items.begin(), items.end()), items.end());
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    out += items[i];
    // An empty item sorts to the front and adds no separator while `out` is empty: "", "a", "b"
    // joined with ";" give "a;b".
    if (i + 1 < items.size() && !out.empty()) out += separator;
  }
  return out;
}

std::string dock_rect_summary(Rect const& r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "x" +
         std::to_string(r.h) + ")";
}

std::string dock_placement_summary(Document::DockPlacement const& p) {
  if (!p.present) return "none";
  if (p.floating) return "float rect=" + dock_rect_summary(Rect{p.x, p.y, p.w, p.h});
  std::string out = "dock parent=" + (p.parent.empty() ? std::string("__document__") : p.parent) +
                    " side=" + dock_side_name(p.side);
  if (p.size >= 1) out += " size=" + std::to_string(p.size);
  return out;
}

// Walks from each non-floating entry up its parents until it meets a floating entry, the document,
// a parent without an entry, or an id already passed. Several starts can find the same missing
// parent; sorted_join folds the repeats.
std::string dock_graph_warnings(DockGraph const& graph) {
  // Bounds each walk; a chain that uses up all 32 steps ends without a warning.
  constexpr int kMaxSteps = 32;
  std::vector<std::string> warnings;
  for (auto const& [start, start_entry] : graph) {
    if (start_entry.floating) continue;
    std::string cur = start;
    std::vector<std::string> path;
    for (int step = 0; step < kMaxSteps; ++step) {
      // at() finds `cur` every time: it is either a key of the graph or a parent whose entry was
      // checked below.
      DockGraphEntry const& e = graph.at(cur);
      if (e.floating || e.parent.empty() || e.parent == "__document__") break;
      if (!graph.count(e.parent)) {
        warnings.push_back("missing-parent:" + cur + "->" + e.parent);
        break;
      }
      // With a -> b and b -> a, the walk from a has path a, b when it meets a again and reports
      // "cycle:a->b->a". The walk from b reports the same loop as "cycle:b->a->b".
      auto const seen = std::find(path.begin(), path.end(), cur);
      if (seen != path.end()) {
        std::string text = "cycle:";
        for (auto it = seen; it != path.end(); ++it) text += *it + "->";
        warnings.push_back(text + cur);
        break;
      }
      path.push_back(cur);
      cur = e.parent;
    }
  }
  return warnings.empty() ? "none" : sorted_join(std::move(warnings), ";");
}

std::string dock_state_summary(DocumentImpl const& doc) {
  std::vector<std::string> overrides, active, graph_items, rendered;
  for (auto const& [id, placement] : doc.dock.dock_overrides) overrides.push_back(id + "=" + dock_placement_summary(placement));
  for (auto const& [pane, tab] : doc.dock.dock_active_tabs) active.push_back(pane + "->" + tab);

  // The panes in block order, each with its tabs' panel ids (one pass over the tabs).
  struct Pane {
    dom::Element const* element;
    Rect rect;
    std::string id;
    std::vector<std::string> tabs;
  };
  std::vector<Pane> panes;
  // Holds positions, not pointers, because `panes` moves its items as it grows.
  std::unordered_map<dom::Element const*, size_t> pane_index;
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = 0; size_t(i) < blocks.size(); ++i) {
    dom::Element* e = element_for_block(doc, i);
    if (!e) continue;
    if (element_has_class(e, "plx-dockpane")) {
      pane_index.emplace(e, panes.size());
      panes.push_back({e, blocks[size_t(i)].rect, pane_panel_id(e), {}});
    }
    if (!element_has_class(e, "plx-dockpane__tab")) continue;
    // Works in one pass because a parent's block precedes its children's, so a tab's pane is
    // already indexed. A tab without such a pane is left out.
    auto const it = pane_index.find(ancestor_with_class(e, "plx-dockpane"));
    if (it == pane_index.end()) continue;
    std::string id = dockpane_tab_panel_id(e);
    std::vector<std::string>& tabs = panes[it->second].tabs;
    if (!id.empty() && std::find(tabs.begin(), tabs.end(), id) == tabs.end()) tabs.push_back(std::move(id));
  }

  // Filled in layers where a later write to an id replaces the earlier one: first pane attributes
  // and tabs, in pane order, then the overrides, which therefore win.
  DockGraph graph;
  for (Pane const& p : panes) {
    if (p.id.empty() || p.id == "__document__") continue;
    std::string_view const side = p.element->get_attribute("data-qvx-dock-side");
    if (p.element->get_attribute("data-qvx-dock-floating") == "true") {
      graph[p.id] = {true, {}, 0};
    } else if (!side.empty()) {
      std::string_view const parent = p.element->get_attribute("data-qvx-dock-parent");
      graph[p.id] = {false, parent.empty() ? "__document__" : std::string(parent),
                     int_attr(p.element, "data-qvx-dock-side", 0)};
    }
    // The pane's own panel is skipped, since it would become its own parent and show up as a
    // cycle. Pane "a" with tabs "a" and "b" adds only b -> a.
    for (std::string const& tab : p.tabs)
      if (tab != p.id) graph[tab] = {false, p.id, 4};
  }
  for (auto const& [id, placement] : doc.dock.dock_overrides) {
    if (!placement.present) continue;
    if (placement.floating)
      graph[id] = {true, {}, 0};
    else
      graph[id] = {false, placement.parent.empty() ? "__document__" : placement.parent, placement.side};
  }
  for (auto const& [id, e] : graph)
    graph_items.push_back(id + "->" + (e.floating ? std::string("float") : e.parent + ":" + dock_side_name(e.side)));

  // Describes each pane from its attributes alone, without the overrides, so a placement not yet
  // carried into the markup shows as a difference between "graph" and "rendered".
  for (Pane const& p : panes) {
    if (p.id.empty()) continue;
    std::string kind;
    std::string_view const side = p.element->get_attribute("data-qvx-dock-side");
    if (p.id == "__document__") {
      kind = "document";
    } else if (p.element->get_attribute("data-qvx-dock-floating") == "true") {
      kind = "float";
    } else if (side.empty()) {
      kind = "unplaced";
    } else {
      std::string_view const parent = p.element->get_attribute("data-qvx-dock-parent");
      kind = (parent.empty() ? std::string("__document__") : std::string(parent)) + ":" +
             dock_side_name(int_attr(p.element, "data-qvx-dock-side", 0));
    }
    rendered.push_back(p.id + "@" + dock_rect_summary(p.rect) + ":" + kind + ":tabs=[" + sorted_join(p.tabs, "|") + "]");
  }

  // Sorting makes the text independent of map order, which the comparison in
  // dock_trace_state_if_changed needs. Tab ids are sorted as well, so their order in the strip
  // does not show, while a changed pane rectangle does.
  return "overrides={" + sorted_join(std::move(overrides), ";") + "} active={" + sorted_join(std::move(active), ";") +
         "} graph={" + sorted_join(std::move(graph_items), ";") + "} warnings={" + dock_graph_warnings(graph) +
         "} rendered={" + sorted_join(std::move(rendered), ";") + "}";
}

}  // namespace quorvex::detail
