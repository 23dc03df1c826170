// The docking workspace from an embedded interpreter: one build pass of a document_view with 50
// panels, with the four dock providers answered by Python, by native functions and not wired at
// all; and the Python workspace example from App construction to its first frame (that one needs
// a display; it is skipped without one).
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "quorvex/dock.hpp"
#include "quorvex/document.hpp"
#include "quorvex/view.hpp"

#include "embedded_python.hpp"

namespace {

using quorvex::bench::Ref;

constexpr int kPanels = 50;

// Panels round-robin over the four sides and a tab of the first, two of them floating.
char const* const kSetup = R"(
import sys, time
import _quorvex as q

SIDES = [q.Dock.Left, q.Dock.Right, q.Dock.Top, q.Dock.Bottom]

def declare(v):
    v.document(lambda v: v.text("doc"))
    first = None
    for i in range(50):
        if i % 25 == 24:
            where = q.DockLocation.floating(q.DockCorner.TopRight, (10 * i, 10), (200, 120))
        elif i % 5 == 4 and first is not None:
            where = q.DockLocation.tab().in_(first)
        else:
            where = q.DockLocation.docked(SIDES[i % 4], 120)
        h = v.dockpanel("Panel %d" % i, where, lambda v: v.text("body"), "", "p%d" % i)
        first = first or h

def make_view(wired):
    v = q.View()
    if wired:
        v.set_dock_layout_provider(lambda: q.DockLayout())
        v.set_dock_placement_provider(lambda panel: q.DockPlacement())
        v.set_dock_size_provider(lambda panel: 0)
        v.set_dock_active_tab_provider(lambda pane: "")
    return v

python_view = make_view(True)
bare_view = make_view(False)

def one_pass(v):
    v.begin()
    v.document_view("ws", declare)
    v.end()

def first_frame(folder):
    """Seconds from App construction to the first frame of the workspace example."""
    if folder not in sys.path:
        sys.path.insert(0, folder)
    import workspace
    state = workspace.State()
    t0 = time.perf_counter()
    app = q.App(title="bench", width=1100, height=720, vsync=False)
    state.app = app
    app.set_custom_paint("wave", workspace.paint_wave(state))
    doc = app.document()
    app.set_view(lambda view: workspace.build(view, state, doc))
    seen = []
    def tick(dt):
        seen.append(time.perf_counter())
        if len(seen) >= 2:  # the first frame has been rendered when the second begins
            app.quit(0)
    app.on_frame(tick)
    app.run()
    return seen[1] - t0
)";

PyObject* globals() {
  static PyObject* const g = quorvex::bench::run_in_new_namespace(kSetup);
  return g;
}

void python_statement(benchmark::State& state, char const* expression) {
  quorvex::bench::time_expression(state, globals(), expression);
}

// One pass of the 50-panel workspace, declared from Python, the four providers in Python.
void BM_DocumentView50PanelsPythonProviders(benchmark::State& state) {
  python_statement(state, "one_pass(python_view)");
}
BENCHMARK(BM_DocumentView50PanelsPythonProviders)->Unit(benchmark::kMicrosecond);

// The same declarations from Python without providers: what the providers add.
void BM_DocumentView50PanelsPythonNoProviders(benchmark::State& state) { python_statement(state, "one_pass(bare_view)"); }
BENCHMARK(BM_DocumentView50PanelsPythonNoProviders)->Unit(benchmark::kMicrosecond);

// The same workspace declared natively with native providers answering the same.
void BM_DocumentView50PanelsNative(benchmark::State& state) {
  using namespace quorvex;
  View v;
  v.set_dock_layout_provider([] { return Document::DockLayout(); });
  v.set_dock_placement_provider([](std::string_view) { return Document::DockPlacement(); });
  v.set_dock_size_provider([](std::string_view) { return 0; });
  v.set_dock_active_tab_provider([](std::string_view) { return std::string(); });
  Dock const sides[] = {Dock::Left, Dock::Right, Dock::Top, Dock::Bottom};
  auto const declare = [&](View& w) {
    w.document([](View& d) { d.text("doc"); });
    DockHandle first;
    for (int i = 0; i < kPanels; ++i) {
      DockLocation where = i % 25 == 24 ? DockLocation::floating(DockCorner::TopRight, {10 * i, 10}, {200, 120})
                           : i % 5 == 4 && !first.id.empty() ? DockLocation::tab().in(first)
                                                             : DockLocation::docked(sides[i % 4], 120);
      std::string const key = "p" + std::to_string(i);
      DockHandle h = w.dockpanel("Panel " + std::to_string(i), where, [](View& b) { b.text("body"); }, {}, key);
      if (first.id.empty()) first = h;
    }
  };
  for (auto _ : state) {
    v.begin(nullptr);
    v.document_view("ws", declare);
    v.end();
  }
}
BENCHMARK(BM_DocumentView50PanelsNative)->Unit(benchmark::kMicrosecond);

// The workspace example from App construction to its first rendered frame.
void BM_WorkspaceExampleFirstFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display");
    return;
  }
  std::string const call = std::string("first_frame(") + "'" + QUORVEX_PYTHON_EXAMPLES_DIR + "')";
  globals();
  for (auto _ : state) {
    Ref const seconds(PyRun_String(call.c_str(), Py_eval_input, globals(), globals()));
    state.SetIterationTime(PyFloat_AsDouble(seconds.p));
  }
}
BENCHMARK(BM_WorkspaceExampleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
