// The host facade without a GPU: a click through 100 event handlers and 100 click bindings; and
// re-runs of an immediate-mode view of 1000 elements that changes nothing, through the runtime
// alone and through the document (which also collects its blocks again).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/imm_runtime.hpp"
#include "quorvex/ui.hpp"

namespace {

using namespace quorvex;

Event mouse(EventType type, int x, int y) {
  Event e;
  e.type = type;
  e.pos = {x, y};
  e.button = MouseButton::Left;
  return e;
}

// Press and release over a button, with `n` event handlers that decline and `n` bindings of
// which every tenth names the button.
void BM_UiDispatchClick(benchmark::State& state) {
  int const n = int(state.range(0));
  Ui ui;
  ui.html(
      "<style>body{margin:0} button{display:block;width:100px;height:40px;border:0;padding:0}</style>"
      "<div class=panel><button id=ok class='primary big'>OK</button></div>");
  ui.document().layout(320, 240);
  int handled = 0, clicked = 0;
  for (int i = 0; i < n; ++i) {
    ui.on_event([&](Event const&, std::vector<Document::HoverInfo> const&) { return ++handled, false; });
    std::string const selectors = i % 10 == 0 ? " .big , #ok" : "#other" + std::to_string(i) + ", .x, span";
    ui.on_click(selectors, [&] { ++clicked; });
  }
  Event const down = mouse(EventType::MouseDown, 10, 10), up = mouse(EventType::MouseUp, 10, 10);
  ui.dispatch(mouse(EventType::MouseMove, 10, 10));
  for (auto _ : state) {
    ui.dispatch(down);
    benchmark::DoNotOptimize(ui.dispatch(up));
  }
  state.counters["callbacks_per_click"] = double(clicked) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiDispatchClick)->Arg(100)->Unit(benchmark::kMicrosecond);

// 100 rows of a div with a label span, a value span and seven cells: 1000 elements.
void rows_view() {
  detail::ImmRuntime& rt = *detail::imm_active_runtime();
  static std::vector<std::string> const labels = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i) out.push_back("row " + std::to_string(i));
    return out;
  }();
  for (uint64_t r = 0; r < 100; ++r) {
    rt.open_element("div", r << 8, "row");
    rt.open_element("span", (r << 8) | 1, "label");
    rt.append_text_to_current(labels[r]);
    rt.close_element();
    rt.open_element("span", (r << 8) | 2, "value");
    rt.append_text_to_current("42");
    rt.close_element();
    for (uint64_t c = 0; c < 7; ++c) {
      rt.open_element("i", (r << 8) | (3 + c), "cell");
      rt.close_element();
    }
    rt.close_element();
  }
}

// Re-runs that change nothing. Counters: DOM structure changes and attribute writes over all runs (target 0 each).
void run_unchanged(benchmark::State& state, bool through_document) {
  Document doc;
  doc.set_imm_view(rows_view);
  doc.tick_imm();
  dom::Document& dom = *doc.impl().model.dom;
  detail::ImmRuntime& runtime = *doc.impl().model.imm_runtime;
  uint64_t const version = dom.tree_version();
  double attribute_writes = 0;
  dom::LayerCallbacks counting;
  counting.on_attribute_changed = [](dom::Element*, std::string_view, void* user) { ++*static_cast<double*>(user); };
  counting.user = &attribute_writes;
  dom.register_layer(dom::Layer::Tools, counting);
  for (auto _ : state) {
    if (through_document) {
      doc.invalidate_imm();
      doc.tick_imm();
    } else {
      runtime.run_view_fn();
    }
  }
  state.counters["tree_changes"] = double(dom.tree_version() - version);
  state.counters["attribute_writes"] = attribute_writes;
  state.counters["nodes"] = double(dom.node_count());
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ImmRerunUnchanged1k(benchmark::State& state) { run_unchanged(state, false); }
BENCHMARK(BM_ImmRerunUnchanged1k)->Unit(benchmark::kMicrosecond);

void BM_ImmTickUnchanged1k(benchmark::State& state) { run_unchanged(state, true); }
BENCHMARK(BM_ImmTickUnchanged1k)->Unit(benchmark::kMicrosecond);

}  // namespace
