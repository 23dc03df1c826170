// The docking workspace's document side on a View-built workspace of 40 dock panels (about 2,000
// blocks, with the framework stylesheet): the structure refresh after a drop (a View-built
// document re-matching only what the drop wrote, against a whole-document re-match), the pane
// sizes a rebuild reads, element rects on a fresh and a stale layout, and the cost the dock
// trace adds to a layout pass, off (one switch check) and on (the state summary built).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex;

constexpr int kPanels = 40;
constexpr int kRowsPerPanel = 28;

std::string workspace_page() {
  View v(ViewTheme::Pellax);
  RemotePatchQueue queue;
  v.rebuild(&queue, [](View& view) {
    view.document_view("ws", [](View& w) {
      w.document([](View& d) { d.text("doc", "__c"); });
      // Half the panels docked on the four sides, each of the others a second tab of one of them.
      DockHandle anchors[kPanels / 2];
      Dock const sides[4] = {Dock::Left, Dock::Right, Dock::Bottom, Dock::Top};
      for (int i = 0; i < kPanels; ++i) {
        auto body = [i](View& p) {
          for (int r = 0; r < kRowsPerPanel; ++r)
            p.paragraph("panel " + std::to_string(i) + " row " + std::to_string(r), {}, "__r" + std::to_string(r));
        };
        std::string const title = "P" + std::to_string(i);
        if (i < kPanels / 2)
          anchors[i] = w.dockpanel(title, DockLocation::docked(sides[i % 4], 40), body);
        else
          w.dockpanel(title, DockLocation::tab().in(anchors[i - kPanels / 2]), body);
      }
    });
  });
  return v.to_html_document();
}

// A laid-out workspace; `view_built` gives it the View-batch mark.
void load(Document& doc, bool view_built) {
  doc.set_user_stylesheet(pellax::css_bundle());
  doc.set_html(workspace_page());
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

}  // namespace

BENCHMARK(BM_DockStructureChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DockPaneSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindElementRect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutWithDockTrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DockStateSummary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DockTraceSwitchOff)->Unit(benchmark::kNanosecond);
