// The docking workspace's document side on a View-built workspace of 40 dock panels (about 2,000
// blocks, with the framework stylesheet): the structure refresh after a drop (a View-built
// document re-matching only what the drop wrote, against a whole-document re-match), the pane
// sizes a rebuild reads, element rects on a fresh and a stale layout, and the cost the dock
// trace adds to a layout pass, off (one switch check) and on (the state summary built), the drop
// target of a dragged tab on every pointer move, and a whole tab drop with its one settle.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "framework/document/docking/dock_drop.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/docking/dock_surgery.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/view.hpp"
#include "dock_workspace_page.hpp"

namespace {

using namespace quorvex;

// A laid-out workspace; `view_built` gives it the View-batch mark.
void load(Document& doc, bool view_built) {
  doc.set_user_stylesheet(pellax::css_bundle());
  doc.set_html(bench::dock_workspace_page(false));
  if (view_built) {
    doc.begin_view_mutations();
    doc.end_view_mutations();
  }
  doc.layout(1280, 800);
}

// A drop's raw writes: one tab panel hidden and another shown, one tab selected; then the
// refresh. Arg 1: on a View-built document after a drop; arg 0: on a loaded page.
void BM_DockStructureChanged(benchmark::State& state) {
  Document doc;
  load(doc, state.range(0) != 0);
  dom::Element* a = detail::find_dom_element_by_id(doc.impl(), "p20-body");
  dom::Element* b = detail::find_dom_element_by_id(doc.impl(), "p0-body");
  bool flip = false;
  for (auto _ : state) {
    detail::set_attribute_raw(flip ? a : b, "hidden", "");
    detail::remove_attribute_raw(flip ? b : a, "hidden");
    flip = !flip;
    doc.impl().dock.dock_structure_dirty = true;
    detail::dock_structure_changed(doc.impl());
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

void BM_DockPaneSizes(benchmark::State& state) {
  Document doc;
  load(doc, true);
  for (auto _ : state) benchmark::DoNotOptimize(doc.dock_pane_sizes());
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["sizes"] = double(doc.dock_pane_sizes().size());
}

// Arg 0: a fresh layout; arg 1: a stale one (laid out again inside the lookup).
void BM_FindElementRect(benchmark::State& state) {
  Document doc;
  load(doc, true);
  bool const stale = state.range(0) != 0;
  for (auto _ : state) {
    if (stale) doc.impl().frame.content_size = {};
    // The float layer comes after every pane: the walk passes all their elements first.
    benchmark::DoNotOptimize(doc.find_element_rect("dock-float-layer"));
  }
  state.counters["found"] = doc.find_element_rect("[data-qvx-name=dock-float-layer]") == Rect{} ? 0 : 1;
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

// Arg 0: tracing off; arg 1: on through a capture (an unchanged summary writes no line).
void BM_LayoutWithDockTrace(benchmark::State& state) {
  unsetenv("QUORVEX_DOCK_TRACE");
  unsetenv("QUORVEX_DOCK_TRACE_FILE");
  set_log_handler([](LogRecord const&) {});
  Document doc;
  load(doc, true);
  if (state.range(0)) detail::set_dock_trace_capture([](std::string const&) {});
  for (auto _ : state) doc.layout(1280, 800);
  detail::set_dock_trace_capture({});
  set_log_handler({});
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

void BM_DockStateSummary(benchmark::State& state) {
  Document doc;
  load(doc, true);
  for (auto _ : state) benchmark::DoNotOptimize(detail::dock_state_summary(doc.impl()));
  state.counters["bytes"] = double(detail::dock_state_summary(doc.impl()).size());
}

void BM_DockTraceSwitchOff(benchmark::State& state) {
  unsetenv("QUORVEX_DOCK_TRACE");
  unsetenv("QUORVEX_DOCK_TRACE_FILE");
  for (auto _ : state) benchmark::DoNotOptimize(detail::dock_trace_enabled());
}

// The tab button of a panel.
dom::Element* tab_of(Document& doc, std::string const& panel) {
  return detail::find_element_with_attr_value(doc.impl().model.dom->document_element(), "data-plx-target",
                                              "#" + panel + "-body");
}

// One pointer move of a tab drag: the pointer sweeps a grid over the whole workspace, so panes,
// tab bars, edges, bands and the floating layer all come up.
void BM_ComputeDropTarget(benchmark::State& state) {
  set_log_handler([](LogRecord const&) {});
  Document doc;
  load(doc, true);
  dom::Element* source = detail::ancestor_with_class(tab_of(doc, "p20"), "plx-dockpane");
  int i = 0, valid = 0, calls = 0;
  for (auto _ : state) {
    Point const p{(i * 37) % 1280, (i * 53) % 800};
    ++i;
    DropTarget const t = detail::compute_drop_target(doc.impl(), p, "panels", source);
    valid += t.valid;
    ++calls;
    benchmark::DoNotOptimize(t);
  }
  set_log_handler({});
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["valid%"] = calls ? 100.0 * valid / calls : 0;
}

// A tab dropped on another pane's tab bar and settled; the next iteration drops it back. The
// layout that a drop needs before it (and that the next frame would do) is outside the timing.
// Arg 1: a View-built document; arg 0: a loaded page (the settle re-matches everything).
void BM_DockDropAndSettle(benchmark::State& state) {
  set_log_handler([](LogRecord const&) {});
  Document doc;
  load(doc, state.range(0) != 0);
  dom::Element* tab = tab_of(doc, "p20");
  dom::Element* panel = detail::find_dom_element_by_id(doc.impl(), "p20-body");
  dom::Element* panes[2] = {detail::ancestor_with_class(tab, "plx-dockpane"),
                            detail::ancestor_with_class(tab_of(doc, "p1"), "plx-dockpane")};
  int next = 1, dropped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.layout(1280, 800);
    int32_t const b = detail::block_index_for_exact_element(
        doc.impl(), detail::child_with_class(panes[next], "plx-dockpane__tabbar"));
    Rect const bar = b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{};
    state.ResumeTiming();
    detail::DockDropResult const r =
        detail::dock_drop_tab(doc.impl(), tab, panel, "p20", "panels", {bar.x + bar.w - 4, bar.y + bar.h / 2});
    dropped += r.outcome == detail::DockDropOutcome::Tab;
    next = 1 - next;
  }
  set_log_handler({});
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["dropped%"] = state.iterations() ? 100.0 * dropped / double(state.iterations()) : 0;
}

}  // namespace

BENCHMARK(BM_ComputeDropTarget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DockDropAndSettle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DockStructureChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DockPaneSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindElementRect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutWithDockTrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DockStateSummary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DockTraceSwitchOff)->Unit(benchmark::kNanosecond);
