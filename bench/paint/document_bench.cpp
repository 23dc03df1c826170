// Recording a whole document's painting into a display list with Document::draw: the generated
// application-like pages of the layout benchmarks (about 1k and 10k blocks), laid out once with
// real fonts on a recording back end, then drawn every iteration (canvas, stacking order, the
// three passes with their effects, boxes, borders and text; text is measured by the vector
// painter behind the builder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "../layout/generated_page.hpp"
#include "../layout/measuring_painter.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/render/display_list.hpp"
#include "quorvex/document.hpp"

namespace quorvex {
namespace {

using bench::MeasuringPainter;

void BM_RecordDocumentDraw(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, m.painter.get());
  detail::DisplayListBuilder builder(m.painter.get());
  for (auto _ : state) {
    builder.begin_frame(1024, 768, 1);
    doc.draw(builder);
    builder.end_frame();
    benchmark::DoNotOptimize(builder.list());
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["ops"] = double(builder.list().ops.size());
}
BENCHMARK(BM_RecordDocumentDraw)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Recording culled to a 1024 x 768 window over the page's middle (the page scrolled as a whole,
// as the preview scrolls it). `changed` = 0: the scene stands still between frames and each
// frame moves the window by 7 px (a scroll); 1: every frame follows a change (the scene version
// advances, as a queued repaint does), so every frame measures the scene again.
void BM_RecordDocumentDrawCulled(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, m.painter.get());
  (void)doc.take_paint_dirty();
  (void)doc.take_dirty_rects();
  bool const changed = state.range(1) != 0;
  int32_t const middle = std::max(0, doc.content_size().h / 2 - 384);
  detail::DisplayListBuilder builder(m.painter.get());
  auto frame = [&](int32_t top) {
    builder.begin_frame(1024, 768, 1);
    builder.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(top)});
    doc.draw(builder, Rect{0, top, 1024, 768});
    builder.pop_transform();
    builder.end_frame();
  };
  frame(middle);  // the first frame measures the scene
  int32_t step = 0;
  for (auto _ : state) {
    if (changed) ++doc.impl().frame.scene_version;
    step = (step + 7) % 700;
    frame(middle + step);
    benchmark::DoNotOptimize(builder.list());
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["ops"] = double(builder.list().ops.size());
  // A frame whose text went missing is no measure.
  state.counters["text_ops"] = double(std::count_if(builder.list().ops.begin(), builder.list().ops.end(), [](auto const& op) {
    return op.kind() == detail::PaintOpKind::TextBox || op.kind() == detail::PaintOpKind::Text;
  }));
}
BENCHMARK(BM_RecordDocumentDrawCulled)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
