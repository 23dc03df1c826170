// Framework trees of 1k and 10k rows: groups of 100 rows (a root row with a chevron and 99 child
// rows), every root closed so that only the roots show. BM_TreeToggle times one chevron press
// through Document::dispatch that opens or closes the first root (its 99 rows shown or hidden,
// the visibility pass over every row, one settle of the recorded writes); BM_TreeToggleLayout
// adds the layout that follows. BM_TreeDrop times one drag of the first group after the second (press, two moves,
// release through dispatch: the drop moves 100 rows, rewrites visibility and refreshes the
// document once); BM_TreeDropLayout adds the layout. Both should grow linearly with the rows.
// BM_TreeDragStep times one step of that gesture alone (the second argument: 0 the press,
// 1 the move that starts the drag, 2 the move onto the target, 3 the release that drops, 4 the
// layout after the drop), and BM_TreeHover one pointer move from a row to the next with no button;
// each should cost what the step changes, whatever the rows.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/document/controls/tree_controls.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "control_page.hpp"

namespace {

using namespace quorvex;
using detail::bench::pointer;

constexpr int kGroup = 100;
constexpr int32_t kRowHeight = 20;

std::string tree_html(int rows) {
  std::string html =
      "<style>body{margin:0} .plx-tree{width:600px} .plx-tree__row{display:flex;height:20px;padding-left:4px} .plx-tree__row[hidden]{display:none} "
      ".plx-tree__row--drop-before{border-top:2px solid blue} .plx-tree__row--drop-after{border-bottom:2px solid blue} "
      ".plx-tree__row--drop-into{background:#ccd} .plx-tree__chevron{width:12px;height:12px} "
      ".plx-tree__chevron--open{transform:rotate(90deg)}</style>"
      "<div class=plx-tree data-qvx-name=tree data-plx-select=single>";
  html.reserve(size_t(rows) * 120);
  for (int i = 0; i < rows; ++i) {
    bool const root = i % kGroup == 0;
    html += "<div class=plx-tree__row style=\"--depth:";
    html += root ? "0\"" : "1\" hidden";
    html += " data-plx-value=r" + std::to_string(i) + ">";
    if (root) html += "<span class=plx-tree__chevron></span>";
    html += "<span>row " + std::to_string(i) + "</span></div>";
  }
  return html + "</div>";
}

void load_tree(Document& doc, int rows) {
  doc.impl().styles.viewport_width = 1280;
  doc.impl().styles.viewport_height = 800;
  doc.set_html(tree_html(rows));
  doc.attach_script(DocumentScript::UiControls);
  doc.layout(1280, 800);
}

void run_toggle(benchmark::State& state, bool time_the_layout) {
  Document doc;
  load_tree(doc, int(state.range(0)));
  Point const chevron{10, kRowHeight / 2};
  for (auto _ : state) {
    doc.dispatch(pointer(EventType::MouseDown, chevron));  // the toggle
    if (!time_the_layout) state.PauseTiming();
    doc.layout(1280, 800);
    if (time_the_layout) state.PauseTiming();
    doc.dispatch(pointer(EventType::MouseUp, chevron));
    doc.take_widget_changes();
    doc.take_dirty_rects();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

// The press alone (the toggle and its settle); and the press with the layout that follows.
void BM_TreeToggle(benchmark::State& state) { run_toggle(state, false); }
void BM_TreeToggleLayout(benchmark::State& state) { run_toggle(state, true); }

void run_drop(benchmark::State& state, bool time_the_layout) {
  Document doc;
  load_tree(doc, int(state.range(0)));
  // Every root closed: the first root at row 0, the second at row 1.
  Point const press{300, kRowHeight / 2}, after_second{300, kRowHeight + kRowHeight * 9 / 10};
  int64_t drops = 0;
  for (auto _ : state) {
    doc.dispatch(pointer(EventType::MouseDown, press));
    doc.dispatch(pointer(EventType::MouseMove, {press.x, press.y + 30}));
    doc.dispatch(pointer(EventType::MouseMove, after_second));
    doc.dispatch(pointer(EventType::MouseUp, after_second));
    if (!time_the_layout) state.PauseTiming();
    doc.layout(1280, 800);
    if (time_the_layout) state.PauseTiming();
    for (auto const& c : doc.take_widget_changes()) drops += c.value == "reorder";
    doc.take_dirty_rects();
    state.ResumeTiming();
  }
  if (drops != int64_t(state.iterations())) state.SkipWithError("a drag did not drop");
  state.counters["rows"] = double(state.range(0));
}

// The gesture alone (the drop and its refresh); and the gesture with the layout that follows.
void BM_TreeDrop(benchmark::State& state) { run_drop(state, false); }
void BM_TreeDropLayout(benchmark::State& state) { run_drop(state, true); }

void BM_TreeDragStep(benchmark::State& state) {
  Document doc;
  load_tree(doc, int(state.range(0)));
  int64_t const step = state.range(1);
  Point const press{300, kRowHeight / 2}, after_second{300, kRowHeight + kRowHeight * 9 / 10};
  Event const events[] = {pointer(EventType::MouseDown, press), pointer(EventType::MouseMove, {press.x, press.y + 30}),
                          pointer(EventType::MouseMove, after_second), pointer(EventType::MouseUp, after_second)};
  int64_t drops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t k = 0; k < 4; ++k) {
      if (k == step) state.ResumeTiming();
      doc.dispatch(events[k]);
      if (k == step) state.PauseTiming();
    }
    if (step == 4) state.ResumeTiming();
    doc.layout(1280, 800);
    if (step == 4) state.PauseTiming();
    for (auto const& c : doc.take_widget_changes()) drops += c.value == "reorder";
    doc.take_dirty_rects();
    state.ResumeTiming();
  }
  if (drops != int64_t(state.iterations())) state.SkipWithError("a drag did not drop");
  state.counters["rows"] = double(state.range(0));
}

void BM_TreeHover(benchmark::State& state) {
  Document doc;
  load_tree(doc, int(state.range(0)));
  int32_t y = kRowHeight / 2;
  for (auto _ : state) {
    y = y == kRowHeight / 2 ? kRowHeight * 3 / 2 : kRowHeight / 2;
    doc.dispatch(pointer(EventType::MouseMove, {300, y}));
    state.PauseTiming();
    doc.layout(1280, 800);
    doc.take_dirty_rects();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

}  // namespace

BENCHMARK(BM_TreeDragStep)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2, 3, 4}})
    ->ArgNames({"rows", "step"})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeHover)->Arg(1000)->Arg(10000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeToggle)->Arg(1000)->Arg(10000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeToggleLayout)->Arg(1000)->Arg(10000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeDrop)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeDropLayout)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
