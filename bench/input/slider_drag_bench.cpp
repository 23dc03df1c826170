// A slider dragged at frame rate on a laid-out page of about 10k blocks with the framework-size
// stylesheet: each timed step is one pointer move through Document::dispatch that moves the
// slider to a new value (the value, the fill and thumb styles written, one live change queued).
// Between moves the frame's work runs as the shell would: the queues are drained and the page laid
// out when the move left a layout due; BM_SliderDragMove keeps that work outside the timing (the
// cost of the move itself), BM_SliderDragFrame times it with the move. The counter says how often
// a move made a layout due. Each run is a fixed number of moves: a frame's layout of the whole
// page is slow enough that a time-based run would take minutes.
#include <benchmark/benchmark.h>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "control_page.hpp"

namespace {

using namespace quorvex;
using detail::bench::pointer;

constexpr char const* kSlider =
    "<div id=\"vol\" data-qvx-name=\"vol\" data-plx-slider data-min=\"0\" data-max=\"1000\" value=\"500\""
    " style=\"display:block;position:relative;width:1000px;height:16px\">"
    "<div class=\"plx-slider__track\"><div class=\"plx-slider__fill\" style=\"width:50%\"></div>"
    "<div class=\"plx-slider__thumb\" style=\"left:50%\"></div></div></div>";

void run_drag(benchmark::State& state, bool time_the_frame) {
  Document doc;
  detail::bench::load_control_page(doc, int(state.range(0)), kSlider);
  detail::DocumentImpl& d = doc.impl();
  Rect slider;
  for (Block const& b : d.model.blocks)
    if (detail::block_id(d, b) == "vol") slider = b.rect;
  Point const start{slider.x + slider.w / 2, slider.y + slider.h / 2};
  doc.dispatch(pointer(EventType::MouseDown, start));
  int64_t layouts_due = 0, moves = 0, changes = 0;
  for (auto _ : state) {
    // A new value every move: the pointer sweeps across the track and back.
    int32_t const step = int32_t(moves % 800);
    int32_t const x = slider.x + 100 + (step < 400 ? step : 800 - step);
    benchmark::DoNotOptimize(doc.dispatch(pointer(EventType::MouseMove, {x, start.y})));
    if (!time_the_frame) state.PauseTiming();
    ++moves;
    if (d.frame.content_size.w == 0) {
      ++layouts_due;
      doc.layout(1280, 800);
    }
    if (time_the_frame) state.PauseTiming();
    changes += int64_t(doc.take_widget_changes().size());
    doc.take_dirty_rects();
    doc.take_paint_dirty();
    d.frame.relayout_roots.clear();
    state.ResumeTiming();
  }
  doc.dispatch(pointer(EventType::MouseUp, start));
  if (changes != moves) state.SkipWithError("a move did not queue exactly one change");
  state.counters["blocks"] = double(d.model.blocks.size());
  state.counters["layouts_due_per_move"] = moves ? double(layouts_due) / double(moves) : 0.0;
}

void BM_SliderDragMove(benchmark::State& state) { run_drag(state, false); }
void BM_SliderDragFrame(benchmark::State& state) { run_drag(state, true); }

}  // namespace

BENCHMARK(BM_SliderDragMove)->Arg(10000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliderDragFrame)->Arg(10000)->Iterations(100)->Unit(benchmark::kMicrosecond);
