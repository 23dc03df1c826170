// The pointer gestures of the docking workspace on a View-built workspace of 40 dock panels and
// a floating panel (about 2,000 blocks, with the framework stylesheet and the controls script):
// each timed step is one pointer move through Document::dispatch while a floating panel is
// moved, while it is resized from its bottom-right corner, and while a splitter is dragged.
// A move only shifts the painted offset; a resize and a splitter drag rewrite one or two styles.
// Between moves the frame's layout runs outside the timing when the move left one due; the
// counter says how often that was.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/view.hpp"
#include "dock_workspace_page.hpp"

namespace {

using namespace quorvex;

Event pointer(EventType type, Point p) {
  Event e;
  e.type = type;
  e.pos = p;
  return e;
}

void load(Document& doc) {
  doc.set_user_stylesheet(pellax::css_bundle());
  doc.set_html(bench::dock_workspace_page(true));
  doc.begin_view_mutations();
  doc.end_view_mutations();
  doc.attach_script(DocumentScript::UiControls);
  doc.layout(1280, 800);
}

Rect rect_where(Document& doc, std::string_view attr, std::string_view value) {
  for (Block const& b : doc.impl().model.blocks) {
    std::optional<std::string_view> const v = detail::block_attr_value(doc.impl(), b, attr);
    if (v && *v == value) return b.rect;
  }
  return {};
}

// Presses at `press`, then moves the pointer back and forth by up to 200 px along x (and y when
// `diagonal`), one move per step.
void run(benchmark::State& state, Point press, bool diagonal, bool (*armed)(detail::DocumentImpl const&)) {
  Document doc;
  load(doc);
  detail::DocumentImpl& d = doc.impl();
  doc.dispatch(pointer(EventType::MouseDown, press));
  if (!armed(d)) {
    state.SkipWithError("the press armed no gesture");
    return;
  }
  int64_t moves = 0, layouts_due = 0;
  for (auto _ : state) {
    int32_t const step = int32_t(moves % 400);
    int32_t const offset = 1 + (step < 200 ? step : 400 - step);
    benchmark::DoNotOptimize(
        doc.dispatch(pointer(EventType::MouseMove, {press.x + offset, press.y + (diagonal ? offset / 2 : 0)})));
    state.PauseTiming();
    ++moves;
    if (d.frame.content_size.w == 0) {
      ++layouts_due;
      doc.layout(1280, 800);
    }
    doc.take_dirty_rects();
    doc.take_paint_dirty();
    d.frame.relayout_roots.clear();
    state.ResumeTiming();
  }
  doc.dispatch(pointer(EventType::MouseUp, press));
  state.counters["blocks"] = double(d.model.blocks.size());
  state.counters["layouts_due_per_move"] = moves ? double(layouts_due) / double(moves) : 0.0;
}

void BM_FloatMove(benchmark::State& state) {
  Document probe;
  load(probe);
  Rect const panel = rect_where(probe, "data-plx-dock-id", "float");
  // The empty end of the title bar, clear of the resize bands.
  run(state, {panel.x + panel.w - 24, panel.y + 15}, true,
      [](detail::DocumentImpl const& d) { return d.dock.float_drag.element != nullptr; });
}

void BM_FloatResize(benchmark::State& state) {
  Document probe;
  load(probe);
  Rect const panel = rect_where(probe, "data-plx-dock-id", "float");
  run(state, {panel.x + panel.w - 3, panel.y + panel.h - 3}, true,
      [](detail::DocumentImpl const& d) { return d.dock.float_resize.element != nullptr; });
}

void BM_SplitterDrag(benchmark::State& state) {
  Document probe;
  load(probe);
  Rect splitter;
  for (Block const& b : probe.impl().model.blocks)
    if (detail::block_has_attr(probe.impl(), b, "data-plx-splitter") && b.rect.w > 0 && b.rect.h > 100) {
      splitter = b.rect;
      break;
    }
  run(state, {splitter.x + splitter.w / 2, splitter.y + splitter.h / 2}, false,
      [](detail::DocumentImpl const& d) { return d.dock.splitter_drag.splitter >= 0; });
}

}  // namespace

BENCHMARK(BM_FloatMove)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatResize)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterDrag)->Iterations(200)->Unit(benchmark::kMicrosecond);
