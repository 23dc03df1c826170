// The docking workspace at scale: emitting a workspace of 40 declared panels (first build and
// an unchanged rebuild, which must make no sink call), and reading the live arrangement back
// from a document of about 2,000 blocks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/view.hpp"

#include "counting_sink.hpp"

namespace {

using namespace quorvex;

using bench::CountingSink;

// 40 panels: ten docked on each side pattern (left, right, bottom, nested), ten as tabs, ten
// floating, each with a little content.
void declare(View& w, std::vector<std::string> const& keys, int rows) {
  w.document([rows](View& d) {
    for (int r = 0; r < rows; ++r) d.element_ref("div", {}, "__l" + std::to_string(r));
  });
  std::vector<DockHandle> docked;
  for (int i = 0; i < 40; ++i) {
    std::string const& key = keys[size_t(i)];
    DockLocation where;
    switch (i % 4) {
      case 0: where = DockLocation::docked(i % 8 == 0 ? Dock::Left : Dock::Right); break;
      case 1: where = DockLocation::docked(Dock::Bottom); break;
      case 2: where = docked.empty() ? DockLocation::tab() : DockLocation::tab().in(docked.back()); break;
      default: where = DockLocation::floating(DockCorner(i % 4), {10 + i, 10 + i}, {200, 150}); break;
    }
    DockHandle h = w.dockpanel(key, where, [rows](View& p) {
      for (int r = 0; r < rows; ++r) p.element_ref("div", {}, "__r" + std::to_string(r));
    }, "icon", key);
    if (i % 4 == 0 || i % 4 == 1) docked.push_back(h);
  }
}

std::vector<std::string> panel_keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("panel" + std::to_string(i));
  return keys;
}

void BM_DockWorkspaceFirstBuild(benchmark::State& state) {
  std::vector<std::string> const keys = panel_keys();
  for (auto _ : state) {
    View v;
    CountingSink sink;
    v.rebuild(&sink, [&](View& w) { w.document_view("ws", [&](View& d) { declare(d, keys, 5); }); });
    benchmark::DoNotOptimize(sink.calls);
  }
}
BENCHMARK(BM_DockWorkspaceFirstBuild)->Unit(benchmark::kMicrosecond);

void BM_DockWorkspaceUnchangedRebuild(benchmark::State& state) {
  std::vector<std::string> const keys = panel_keys();
  View v;
  CountingSink sink;
  auto build = [&](View& w) { w.document_view("ws", [&](View& d) { declare(d, keys, 5); }); };
  v.rebuild(&sink, build);
  sink.calls = 0;
  for (auto _ : state) v.rebuild(&sink, build);
  if (sink.calls != 0) state.SkipWithError("an unchanged rebuild made sink calls");
}
BENCHMARK(BM_DockWorkspaceUnchangedRebuild)->Unit(benchmark::kMicrosecond);

void BM_DockLayoutSnapshot(benchmark::State& state) {
  std::vector<std::string> const keys = panel_keys();
  View v;
  CountingSink sink;
  // Content rows so that the document holds about 2,000 blocks.
  v.rebuild(&sink, [&](View& w) { w.document_view("ws", [&](View& d) { declare(d, keys, 45); }); });
  Document doc;
  doc.set_html(v.to_html_document());
  Document::DockLayout layout;
  for (auto _ : state) {
    layout = doc.dock_layout();
    benchmark::DoNotOptimize(layout.floats.data());
  }
  state.counters["floats"] = double(layout.floats.size());
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}
BENCHMARK(BM_DockLayoutSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
