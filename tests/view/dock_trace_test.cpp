// The dock trace channel: its switch, numbering and destinations, the state summary and its text
// builders, the hardening of the trace file, the capture callback under threads and re-entry,
// and the timing lines of a structure refresh and of a stale element-rect lookup. The switch of
// the timing lines is read once per process, so it is set before any test runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/log.hpp"
#include "quorvex/view.hpp"

namespace {

using quorvex::Document;
using quorvex::LogLevel;
using quorvex::LogRecord;
using quorvex::Rect;
namespace qd = quorvex::detail;
namespace fs = std::filesystem;

// Set while the program's globals are initialised, ahead of main and so of the tests. It holds
// setenv's return value, 0 on success, which the timing test checks first.
int const kTimingTraceOn = setenv("QUORVEX_MENU_TRACE", "", 1);

// Called at the start of tests that depend on the switches, so a value inherited from the shell or
// left by an earlier test cannot change which destinations are active.
void clear_switches() {
  unsetenv("QUORVEX_DOCK_TRACE");
  unsetenv("QUORVEX_DOCK_TRACE_FILE");
}

// Lines that reach the capture callback while it lives.
struct Captured {
  std::mutex m;
  std::vector<std::string> lines;
  Captured() {
    // The lambda refers to this object and is removed by the destructor. While it is set the
    // channel counts as enabled, even with both environment switches unset.
    qd::set_dock_trace_capture([this](std::string const& line) {
      std::lock_guard<std::mutex> hold(m);
      lines.push_back(line);
    });
  }
  ~Captured() { qd::set_dock_trace_capture({}); }
};

// Debug records that reach the log while it lives.
struct Logged {
  std::mutex m;
  std::vector<std::string> lines;
  Logged() {
    quorvex::set_log_handler([this](LogRecord const& r) {
      // Trace lines reach the log as Debug records. Other levels are skipped so that unrelated
      // messages do not disturb the counts.
      if (r.level != LogLevel::Debug) return;
      std::lock_guard<std::mutex> hold(m);
      lines.emplace_back(r.text);
    });
  }
  // The handler holds a pointer to this object, so it is taken out before the vector and the mutex
  // are destroyed.
  ~Logged() { quorvex::set_log_handler({}); }
};

// A file that does not exist reads as an empty string, which lets callers take the size of a trace
// file before it has been created.
std::string read_file(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path fresh_dir(std::string const& name) {
  // The process id keeps test processes that run side by side apart. Leftovers under the same name
  // are removed before the directory is made anew.
  fs::path const dir = fs::path(testing::TempDir()) / ("dock_trace_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The number of a "[quorvex:dock #n] " line.
uint64_t number_of(std::string const& line) {
  // "[quorvex:dock #12] a" gives 12. A line without the prefix gives 0, which no written line
  // carries because numbering starts at 1.
  std::smatch m;
  static std::regex const re(R"(^\[quorvex:dock #(\d+)\] )");
  return std::regex_search(line, m, re) ? std::stoull(m[1]) : 0;
}

// ---- the channel ----

// First in the file: the process's first line is number 1.
TEST(DockTrace, OffWritesNothingAndTheFirstLineIsNumberOne) {
  clear_switches();
  Logged log;
  // A log handler alone does not switch the channel on. The capture installed a few lines down
  // does.
  EXPECT_FALSE(qd::dock_trace_enabled());
  qd::dock_trace("not written");
  EXPECT_TRUE(log.lines.empty());
  Captured cap;
  EXPECT_TRUE(qd::dock_trace_enabled());
  qd::dock_trace("first");
  ASSERT_EQ(cap.lines.size(), 1u);
  // Being number 1 also proves that the dropped line above took no number. A line written earlier
  // in the process would break this check.
  EXPECT_EQ(cap.lines[0], "[quorvex:dock #1] first");
  EXPECT_EQ(log.lines, cap.lines);  // a capture does not silence the log
}

TEST(DockTrace, SwitchesAndDestinations) {
  fs::path const dir = fresh_dir("switch");
  std::string const file = (dir / "trace.log").string();
  std::string const unopenable = (dir / "missing" / "trace.log").string();
  // "0" and an empty value mean off, while other text means on, "00" and "false" included. A
  // usable file name switches the channel on even against "0" and takes the lines away from the
  // log. An empty name counts as no file, and a file that cannot be opened sends the lines to the
  // log instead.
  struct Case {
    char const* trace;  // null: unset
    char const* file;
    bool enabled;
    bool to_log, to_file;
  } const cases[] = {
      {nullptr, nullptr, false, false, false}, {"0", nullptr, false, false, false}, {"", nullptr, false, false, false},
      {"00", nullptr, true, true, false},      {"false", nullptr, true, true, false}, {"1", "", true, true, false},
      {"0", file.c_str(), true, false, true},  {nullptr, unopenable.c_str(), true, true, false},
  };
  for (Case const& c : cases) {
    clear_switches();
    if (c.trace) setenv("QUORVEX_DOCK_TRACE", c.trace, 1);
    if (c.file) setenv("QUORVEX_DOCK_TRACE_FILE", c.file, 1);
    std::string const label = std::string(c.trace ? c.trace : "(unset)") + " / " + (c.file ? c.file : "(unset)");
    // The file is the same for the whole table, so only the bytes added by this case are examined.
    size_t const file_before = read_file(file).size();
    Logged log;
    EXPECT_EQ(qd::dock_trace_enabled(), c.enabled) << label;
    qd::dock_trace("probe");
    EXPECT_EQ(log.lines.size(), c.to_log ? 1u : 0u) << label;
    std::string const written = read_file(file).substr(file_before);
    EXPECT_EQ(!written.empty(), c.to_file) << label;
    if (c.to_file) {
      // regex_match has to cover the whole text: exactly one line, ended by a newline.
      EXPECT_TRUE(std::regex_match(written, std::regex(R"(\[quorvex:dock #\d+\] probe\n)"))) << written;
    }
  }
  clear_switches();
}

TEST(DockTrace, NumbersOnlyAdvanceForWrittenLines) {
  clear_switches();
  Captured cap;
  qd::dock_trace("a");
  // With the switches cleared the capture was the only thing keeping the channel on, so removing
  // it turns tracing off for the next call.
  qd::set_dock_trace_capture({});
  qd::dock_trace("off");  // no number taken
  // Collects into the same vector, so the lines before and after the gap stand next to each other
  // and their numbers can be compared.
  qd::set_dock_trace_capture([&](std::string const& line) { cap.lines.push_back(line); });
  qd::dock_trace("b");
  ASSERT_EQ(cap.lines.size(), 2u);
  EXPECT_EQ(number_of(cap.lines[1]), number_of(cap.lines[0]) + 1);
}

// ---- hardening ----

TEST(DockTraceFile, CreatedPrivateCloseOnExecAndOpenedOnce) {
  clear_switches();
  fs::path const dir = fresh_dir("once");
  fs::path const path = dir / "trace.log";
  fs::path const victim = dir / "victim";
  std::ofstream(victim) << "";
  // The test goes through the public switch, and the first line written afterwards is what opens
  // the file.
  setenv("QUORVEX_DOCK_TRACE_FILE", path.c_str(), 1);
  qd::dock_trace("one");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The descriptor that holds the file is closed on exec.
  int held = -1;
  for (auto const& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // Finds the open descriptor by the path its /proc link shows. The error_code overload is used
    // so that a descriptor that disappears during the scan does not throw.
    if (fs::read_symlink(entry.path(), ec) == path) held = std::stoi(entry.path().filename().string());
  }
  ASSERT_GE(held, 0);
  EXPECT_TRUE(::fcntl(held, F_GETFD) & FD_CLOEXEC);
  // Swapping the name for a symlink between lines changes nothing: the file stays open.
  fs::rename(path, dir / "trace.old");
  fs::create_symlink(victim, path);
  // If the file were opened again by name for each line, "two" would go through the new symlink
  // into victim. It has to land in the renamed file, behind "one".
  qd::dock_trace("two");
  EXPECT_EQ(read_file(victim), "");
  std::string const kept = read_file(dir / "trace.old");
  EXPECT_NE(kept.find("] one\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("] two\n"), std::string::npos) << kept;
  clear_switches();
}

TEST(DockTraceFile, SymlinksAndNonRegularFilesAreRefused) {
  clear_switches();
  fs::path const dir = fresh_dir("refuse");
  fs::path const victim = dir / "victim";
  std::ofstream(victim) << "";
  fs::create_symlink(victim, dir / "link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The third target is the directory itself. For each of the three the line must fall back to the
  // log, exactly once.
  for (fs::path const& target : {dir / "link", dir / "fifo", dir}) {
    setenv("QUORVEX_DOCK_TRACE_FILE", target.c_str(), 1);
    Logged log;
    qd::dock_trace("refused");  // a FIFO without reader must not block the open
    ASSERT_EQ(log.lines.size(), 1u) << target;
    EXPECT_NE(log.lines[0].find("] refused"), std::string::npos);
  }
  // Still empty, so the symlink was not followed for writing.
  EXPECT_EQ(read_file(victim), "");
  clear_switches();
}

TEST(DockTraceText, ControlBytesAreEscaped) {
  clear_switches();
  Captured cap;
  qd::dock_trace("title=a\nb\r\x7f\x01 \\ é");
  ASSERT_EQ(cap.lines.size(), 1u);
  std::string const& line = cap.lines[0];
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // Control bytes and DEL become \x with two uppercase hex digits, so a newline turns into the
  // four characters \x0A and a message stays on one line. A backslash and the bytes of "é" pass
  // through unchanged.
  EXPECT_EQ(line.substr(line.find("] ") + 2), "title=a\\x0Ab\\x0D\\x7F\\x01 \\ é");
  EXPECT_EQ(qd::escape_trace_text("\t"), "\\x09");
}

TEST(DockTraceCapture, ACallbackThatTracesDoesNotDeadlock) {
  clear_switches();
  Logged log;
  std::vector<std::string> seen;
  qd::set_dock_trace_capture([&](std::string const& line) {
    seen.push_back(line);
    // Traces again from inside the callback. The inner line still goes to the log but not back
    // into the callback, which would otherwise recurse without end.
    qd::dock_trace("from the callback");
  });
  qd::dock_trace("outer");
  // Removed by hand because the lambda refers to the local vector.
  qd::set_dock_trace_capture({});
  ASSERT_EQ(seen.size(), 1u);  // the inner line does not reach the callback again
  ASSERT_EQ(log.lines.size(), 2u);
  // The inner line comes first, so the callback runs before the outer line is handed to the log.
  EXPECT_NE(log.lines[0].find("] from the callback"), std::string::npos);
  EXPECT_NE(log.lines[1].find("] outer"), std::string::npos);
}

TEST(DockTraceCapture, ALogHandlerThatTracesDoesNotDeadlock) {
  clear_switches();
  // No capture is installed here, so the switch is needed to have the line written at all.
  setenv("QUORVEX_DOCK_TRACE", "1", 1);
  int records = 0;
  quorvex::set_log_handler([&](LogRecord const&) {
    ++records;
    qd::dock_trace("from the log");  // dropped: the log is delivering this channel's line
  });
  qd::dock_trace("line");
  quorvex::set_log_handler({});
  // One record only: the line traced inside the handler was dropped, so the handler was not
  // entered a second time.
  EXPECT_EQ(records, 1);
  clear_switches();
}

TEST(DockTraceCapture, ReplacedFromAnotherThreadWhileLinesAreWritten) {
  clear_switches();
  // Takes the records and ignores them, so thousands of lines do not go to the default log output.
  quorvex::set_log_handler([](LogRecord const&) {});
  // Atomic because the callback counts on the writer's thread while the main thread reads the
  // total at the end.
  std::atomic<int> delivered{0};
  std::atomic<bool> stop{false};
  auto counting = [&](std::string const& line) {
    if (line.find("] x") != std::string::npos) delivered.fetch_add(1);
  };
  qd::set_dock_trace_capture(counting);
  std::thread writer([] {
    for (int i = 0; i < 3000; ++i) qd::dock_trace("x");
  });
  std::thread swapper([&] {
    // Two rounds out of three install the counting callback and the third removes it. While none
    // is set the channel is off and the writer's lines are skipped.
    for (int i = 0; !stop.load(); ++i) qd::set_dock_trace_capture(i % 3 == 2 ? nullptr : std::function(counting));
  });
  // The swapper runs until told to stop, so the writer is joined first. The capture is cleared
  // only after both threads have ended, while the counters it refers to still exist.
  writer.join();
  stop = true;
  swapper.join();
  qd::set_dock_trace_capture({});
  quorvex::set_log_handler({});
  // Only an upper limit can be checked, because the number of lines that meet an installed
  // callback depends on scheduling. The rest of the test is that it finishes without a deadlock or
  // a crash.
  EXPECT_LE(delivered.load(), 3000);
}

// ---- text builders ----

TEST(DockTraceText, JoinsRectsAndPlacements) {
  // Empty items are dropped, duplicates merged and the rest sorted by bytes, so "B" comes before
  // "a". Sorting works on whole items: "a" precedes "a|", which joins to "a|a|".
  struct JoinCase {
    std::vector<std::string> items;
    char const* separator;
    char const* joined;
  } const joins[] = {
      {{}, ";", ""},          {{"b", "a", "b"}, ";", "a;b"}, {{"", "a"}, ";", "a"},
      {{"a", ""}, ";", "a"},  {{"a|", "a"}, "|", "a|a|"},    {{"B", "a"}, ";", "B;a"},
  };
  for (JoinCase const& c : joins) EXPECT_EQ(qd::sorted_join(c.items, c.separator), c.joined);

  EXPECT_EQ(qd::dock_rect_summary({10, 20, 300, 200}), "(10,20,300x200)");
  EXPECT_EQ(qd::dock_rect_summary({-5, 0, 0, 0}), "(-5,0,0x0)");

  // The rectangle is filled in for each placement built here, so the docked cases also show that
  // it is left out unless the panel floats.
  auto placement = [](bool present, bool floating, std::string parent, int32_t side, int32_t size) {
    Document::DockPlacement p;
    p.present = present;
    p.floating = floating;
    p.parent = std::move(parent);
    p.side = side;
    p.size = size;
    p.x = 40;
    p.y = 30;
    p.w = 320;
    p.h = 240;
    return p;
  };
  // An absent placement is "none" even if marked floating, and floating outranks parent, side and
  // size. An empty parent is printed as __document__, an unknown side as its number, and a size
  // only when it is above zero.
  struct PlacementCase {
    Document::DockPlacement p;
    char const* text;
  } const placements[] = {
      {Document::DockPlacement{}, "none"},
      {placement(true, true, "x", 1, 9), "float rect=(40,30,320x240)"},
      {placement(true, false, "", 0, 0), "dock parent=__document__ side=left"},
      {placement(true, false, "files", 4, 200), "dock parent=files side=tab size=200"},
      {placement(true, false, "files", 7, -3), "dock parent=files side=7"},
      {placement(false, true, "files", 0, 0), "none"},
  };
  for (PlacementCase const& c : placements) EXPECT_EQ(qd::dock_placement_summary(c.p), c.text);
}

TEST(DockTraceText, GraphWarnings) {
  using G = qd::DockGraph;
  // A cycle is reported once for each member, starting from that member. A node that merely leads
  // into one gets no warning: with a->b, b->c and c->b only b and c are named. A parent of
  // __document__ is not missing although it has no entry.
  struct Case {
    char const* name;
    G graph;
    char const* warnings;
  } const cases[] = {
      {"empty", {}, "none"},
      {"docked", {{"a", {false, "__document__", 0}}, {"b", {false, "a", 4}}}, "none"},
      {"two-cycle", {{"a", {false, "b", 0}}, {"b", {false, "a", 1}}}, "cycle:a->b->a;cycle:b->a->b"},
      {"missing", {{"q", {false, "p", 4}}}, "missing-parent:q->p"},
      {"floating parent", {{"a", {false, "f", 4}}, {"f", {true, "", 0}}}, "none"},
      {"self", {{"a", {false, "a", 0}}}, "cycle:a->a"},
      {"tail into cycle", {{"a", {false, "b", 0}}, {"b", {false, "c", 0}}, {"c", {false, "b", 0}}},
       "cycle:b->c->b;cycle:c->b->c"},
  };
  for (Case const& c : cases) EXPECT_EQ(qd::dock_graph_warnings(c.graph), c.warnings) << c.name;
}

// A pane "files" docked left of the document with a second tab "outline", the document pane, and
// a floating override of "log".
char const* const kWorkspace =
    "<body>"
    "<section id=files class=plx-dockpane data-qvx-name=pane-files data-qvx-dock-parent='' data-qvx-dock-side=0>"
    "<div class=plx-dockpane__tabs>"
    "<button class=plx-dockpane__tab aria-selected=true data-plx-target=#files-body></button>"
    "<button class=plx-dockpane__tab data-plx-target=#outline-body></button></div></section>"
    "<section id=doc class='plx-dockpane plx-dockpane--center' data-qvx-name=pane-__document__>"
    "<div class=plx-dockpane__tabs>"
    "<button class=plx-dockpane__tab data-plx-target=#__document__-body></button></div></section>"
    "</body>";

void place(Document& doc, std::string_view id, Rect r) {
  // Found by the element's id, which differs from the panel id the summary prints: the element
  // "doc" is the pane "__document__".
  int32_t const b = qd::block_index_for_exact_element(doc.impl(), qd::find_dom_element_by_id(doc.impl(), id));
  ASSERT_GE(b, 0);
  // Writes the rectangle straight into the block instead of running a layout, so the expected text
  // does not depend on styles.
  doc.impl().model.blocks[size_t(b)].rect = r;
}

TEST(DockStateSummary, AWorkspaceWithOverridesAndTabs) {
  Document doc;
  doc.set_html(kWorkspace);
  place(doc, "files", {0, 0, 240, 600});
  place(doc, "doc", {240, 0, 560, 600});
  // Entries are sorted by panel id. The first tab of "files" is the pane's own panel, so only the
  // second one becomes an edge, outline->files:tab. The central pane shows "document" where others
  // show parent and side.
  EXPECT_EQ(qd::dock_state_summary(doc.impl()),
            "overrides={} active={} graph={files->__document__:left;outline->files:tab} warnings={none} "
            "rendered={__document__@(240,0,560x600):document:tabs=[__document__];"
            "files@(0,0,240x600):__document__:left:tabs=[files|outline]}");
  Document::DockPlacement log;
  log.present = log.floating = true;
  log.x = 40;
  log.y = 30;
  log.w = 320;
  log.h = 240;
  // "log" has no pane in the page. It enters the graph through the override alone.
  doc.impl().dock.dock_overrides["log"] = log;
  doc.impl().dock.dock_active_tabs["files"] = "outline";
  std::string const s = qd::dock_state_summary(doc.impl());
  // Cut before the warnings, so only the overrides, active tabs and graph are compared.
  EXPECT_EQ(s.substr(0, s.find(" warnings=")),
            "overrides={log=float rect=(40,30,320x240)} active={files->outline} "
            "graph={files->__document__:left;log->float;outline->files:tab}");
}

TEST(DockStateSummary, CyclesMissingParentsAndUnplacedPanes) {
  Document doc;
  doc.set_html(
      "<body>"
      "<section class=plx-dockpane data-qvx-name=pane-a data-qvx-dock-parent=b data-qvx-dock-side=0>"
      "<div class=plx-dockpane__tabs><button class=plx-dockpane__tab data-plx-target=#a-body></button></div></section>"
      "<section class=plx-dockpane data-qvx-name=pane-b data-qvx-dock-parent=a data-qvx-dock-side=1></section>"
      "<section class=plx-dockpane data-qvx-name=pane-p><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab data-plx-target=#q-body></button></div></section>"
      "<section class=plx-dockpane data-qvx-name=pane-f data-qvx-dock-floating=true data-qvx-dock-side=2></section>"
      "</body>");
  // No layout has run, so the rectangles are zero. Pane p has no dock parent: it is listed as
  // unplaced and does not appear as a node, which makes its tab q point at a missing parent. Pane
  // f floats, and its side is ignored.
  EXPECT_EQ(qd::dock_state_summary(doc.impl()),
            "overrides={} active={} graph={a->b:left;b->a:right;f->float;q->p:tab} "
            "warnings={cycle:a->b->a;cycle:b->a->b;missing-parent:q->p} "
            "rendered={a@(0,0,0x0):b:left:tabs=[a];b@(0,0,0x0):a:right:tabs=[];f@(0,0,0x0):float:tabs=[];"
            "p@(0,0,0x0):unplaced:tabs=[q]}");
}

TEST(DockStateLines, LayoutWritesAStateLineOnlyWhenTheStateChanged) {
  clear_switches();
  Document doc;
  doc.set_html(kWorkspace);
  // Installed after the page is loaded and before the first layout, whose line is the first one
  // expected.
  Captured cap;
  auto state_lines = [&] {
    size_t n = 0;
    for (std::string const& line : cap.lines) n += line.find("] state reason=layout overrides={") != std::string::npos;
    return n;
  };
  doc.layout(400, 300);
  EXPECT_EQ(state_lines(), 1u);
  doc.layout(400, 300);
  EXPECT_EQ(state_lines(), 1u);  // unchanged: no line
  // Changes only the remembered tab, without touching the page. That is enough for the next layout
  // to see a different state.
  doc.impl().dock.dock_active_tabs["files"] = "outline";
  doc.layout(400, 300);
  ASSERT_EQ(state_lines(), 2u);
  EXPECT_NE(cap.lines.back().find("active={files->outline}"), std::string::npos);
  size_t const before = cap.lines.size();
  qd::dock_trace_state(doc.impl(), "probe");
  qd::dock_trace_state(doc.impl(), "probe");  // written again, changed or not
  EXPECT_EQ(cap.lines.size(), before + 2);
  EXPECT_NE(cap.lines.back().find("] state reason=probe overrides={} active={files->outline}"), std::string::npos);
}

TEST(DockStateLines, NothingIsBuiltWithTracingOff) {
  clear_switches();
  Document doc;
  doc.set_html(kWorkspace);
  doc.layout(400, 300);
  // The last state is remembered as text. It staying empty shows that the summary was not even put
  // together, by the layout or by the direct call.
  EXPECT_EQ(doc.impl().dock.dock_trace_last, "");
  qd::dock_trace_state(doc.impl(), "x");
  EXPECT_EQ(doc.impl().dock.dock_trace_last, "");
}

// ---- timing lines ----

std::string view_page() {
  quorvex::View v;
  quorvex::RemotePatchQueue queue;
  v.rebuild(&queue, [](quorvex::View& view) {
    view.document_view("ws", [](quorvex::View& w) {
      w.document([](quorvex::View& d) { d.text("doc", "__c"); });
      w.dockpanel("Files", quorvex::DockLocation::docked(quorvex::Dock::Left), [](quorvex::View& p) { p.text("f", "__c"); });
    });
  });
  return v.to_html_document();
}

TEST(DockTimingLines, SettleLineOfADropAndOfALoadedPage) {
  ASSERT_EQ(kTimingTraceOn, 0);
  Document built;
  built.set_html(view_page());
  // This empty pair is the only difference in set-up from the second document below. With it the
  // refresh skips the rematch and says so at the end of its line; without it the plain line is
  // written.
  built.begin_view_mutations();
  built.end_view_mutations();
  // Set by hand, standing in for a drop, so that the refresh has a structure change to settle.
  built.impl().dock.dock_structure_dirty = true;
  // Captures around this single call, so the whole-text match below also proves that nothing else
  // was printed.
  testing::internal::CaptureStderr();
  qd::dock_structure_changed(built.impl());
  std::string const skipped = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(
      skipped, std::regex(R"(\[settle\]   rematch\(all\)=\d+\.\d ms  recollect=\d+\.\d ms  \(rematch skipped: bootstrap\)\n)")))
      << skipped;

  Document loaded;
  loaded.set_html(view_page());
  loaded.impl().dock.dock_structure_dirty = true;
  testing::internal::CaptureStderr();
  qd::dock_structure_changed(loaded.impl());
  std::string const full = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(full, std::regex(R"(\[settle\]   rematch\(all\)=\d+\.\d ms  recollect=\d+\.\d ms\n)")))
      << full;
}

TEST(DockTimingLines, AStaleRectLookupLaysOutOnceAndSaysSo) {
  Document doc;
  doc.set_html("<body style='margin:0'><div id=box style='width:30px;height:10px'></div></body>");
  doc.layout(200, 100);
  // Written past the usual attribute route, so the call on the next line is what has to make the
  // old layout count as outdated.
  qd::set_attribute_raw(qd::find_dom_element_by_id(doc.impl(), "box"), "style", "width:50px;height:10px");
  qd::dock_structure_changed(doc.impl());  // stale now
  testing::internal::CaptureStderr();
  Rect const r = doc.find_element_rect("#box");
  std::string const first = testing::internal::GetCapturedStderr();
  // 50 rather than 30, so the lookup ran a layout of its own before answering instead of returning
  // the old rectangle.
  EXPECT_EQ(r.w, 50);
  EXPECT_TRUE(std::regex_match(first, std::regex(R"(\[rect\] hidden relayout took \d+\.\d\d ms\n)"))) << first;
  testing::internal::CaptureStderr();
  EXPECT_EQ(doc.find_element_rect("#box").w, 50);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // fresh: no relayout
}

}  // namespace
