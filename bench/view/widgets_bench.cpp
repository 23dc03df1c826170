// The widget library and export at scale: building a form of N widgets, rebuilding it unchanged
// (which must make no sink call), and exporting a View of N nodes as a fragment and as a page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "quorvex/view.hpp"

#include "counting_sink.hpp"

namespace {

using namespace quorvex;

using bench::CountingSink;

// Every key is made here, before timing starts, so the benchmarks don't measure string formatting.
// build_form indexes `keys` by widget number, so its `widgets` argument must not exceed the count
// given to this constructor.
struct FormKeys {
  std::vector<std::string> keys;
  std::vector<std::string> options{"Low", "Medium", "High"};
  explicit FormKeys(int widgets) {
    for (int i = 0; i < widgets; ++i) keys.push_back("w" + std::to_string(i));
  }
};

// A settings form of `widgets` controls in panels of 20, cycling through the common builders.
void build_form(View& v, FormKeys const& f, int widgets) {
  for (int i = 0; i < widgets; ++i) {
    // Widgets 0, 20, 40 and so on start a new panel. At i = 20 the first panel is closed and
    // "__panel1" is opened, while i = 0 has nothing to close.
    if (i % 20 == 0) {
      if (i > 0) v.close_node();
      v.open_node(WidgetKind::Panel, "section", "plx-panel", "__panel" + std::to_string(i / 20),
                  std::source_location::current(), true);
    }
    std::string const& key = f.keys[size_t(i)];
    // Kind and values depend on i alone, so running the builder again describes the same form: 0
    // gives a checkbox, 1 a slider at level 1, 8 a checkbox again. The unchanged rebuild benchmark
    // relies on this.
    switch (i % 8) {
      case 0: v.checkbox("Enabled", i % 3 == 0, key); break;
      case 1: v.slider("Level", double(i % 11), 0, 10, key); break;
      case 2: v.input("Name", "value", "", key); break;
      case 3: v.dropdown("Quality", f.options, "Medium", key); break;
      case 4: v.button("Apply", i % 2 == 0, key); break;
      case 5: v.knob("Pan", 0.25, -1, 1, true, key); break;
      case 6: v.combo("Step", 1.5, 0.1, key); break;
      default: v.tree_row("Row", i % 4 == 0, i % 3, key); break;
    }
  }
}

void BM_BuildForm(benchmark::State& state) {
  int const widgets = int(state.range(0));
  FormKeys const f(widgets);
  for (auto _ : state) {
    // View and sink are new in each iteration, so what is timed is a first build into an empty
    // View, with setup and teardown of both included.
    View v;
    CountingSink sink;
    v.rebuild(&sink, [&](View& view) { build_form(view, f, widgets); });
    benchmark::DoNotOptimize(sink.calls);
  }
  state.SetItemsProcessed(state.iterations() * widgets);
}

void BM_RebuildFormUnchanged(benchmark::State& state) {
  int const widgets = int(state.range(0));
  FormKeys const f(widgets);
  View v;
  CountingSink sink;
  auto const build = [&](View& view) { build_form(view, f, widgets); };
  v.rebuild(&sink, build);
  // The first build has to create the form, so its sink calls are cleared here. What the counter
  // then shows comes from the timed rebuilds alone.
  sink.calls = 0;
  for (auto _ : state) v.rebuild(&sink, build);
  state.counters["sink_calls_per_rebuild"] = double(sink.calls) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * widgets);
}

// A View of about `nodes` nodes: rows of a container with a text, a button and an input.
void build_nodes(View& v, int nodes) {
  // Four nodes make a row: 1000 nodes give 250 rows, and a remainder is dropped.
  for (int i = 0; i < nodes / 4; ++i) {
    v.open_node(WidgetKind::Container, "div", "row", {}, std::source_location::current(), true);
    v.text("Item & more", "__label");
    v.button("Go", false, "__go");
    WidgetNode& input = v.open_node(WidgetKind::TextInput, "input", "plx-input", "__value",
                                    std::source_location::current(), false);
    // The quotes here and the ampersand in the label give the exporter characters to escape. The
    // row's single close_node() pairs with the container, which was opened with true.
    v.set_attr(input, "value", "a \"quoted\" value");
    v.close_node();
  }
}

void run_export(benchmark::State& state, bool page) {
  int const nodes = int(state.range(0));
  View v;
  v.rebuild(nullptr, [&](View& view) { build_nodes(view, nodes); });
  size_t bytes = 0;
  for (auto _ : state) {
    std::string const out = page ? v.to_html_document() : v.to_html_fragment();
    // The View doesn't change between iterations, so the last size stands for each export when the
    // total is computed below.
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * nodes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_ExportFragment(benchmark::State& state) { run_export(state, false); }
void BM_ExportDocument(benchmark::State& state) { run_export(state, true); }

}  // namespace

BENCHMARK(BM_BuildForm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildFormUnchanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFragment)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
